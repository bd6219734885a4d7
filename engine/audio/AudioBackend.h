#pragma once
// The platform's sound interface: sounds loaded whole or as streams, played on numbered channels
// (1 to channelCount(); 0 means "let the platform choose" when playing and "nothing plays" in a
// result), with loops, a longest duration, fades, volume and pitch.
//
// Completion listeners never run on the audio thread: a backend queues the end of a playback and
// runs the listener from pump(), which the main loop calls once a frame.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine::audio {

// A loaded sound. Only the backend that loaded it can play it.
class Sound {
  public:
    virtual ~Sound() = default;
    const std::string& path() const { return path_; }
    bool isStream() const { return stream_; }

  protected:
    Sound(std::string path, bool stream) : path_(std::move(path)), stream_(stream) {}

  private:
    std::string path_;
    bool stream_;
};
using SoundHandle = std::shared_ptr<Sound>;

struct Completion {
    int channel = 0;
    bool completed = false;  // true when the sound played to its end; false when it was stopped
};
using CompletionListener = std::function<void(const Completion&)>;

struct PlayOptions {
    int channel = 0;                                  // 0: the first free channel
    int loops = 0;                                    // extra passes after the first; -1 until stopped
    std::optional<double> durationMs = std::nullopt;  // longest playing time; absent plays it all
    double fadeInMs = 0;                              // ramp from silence to the channel's volume
    double maxVolume = 1;                             // cap of this playback's loudness, 0 to 1
    double pitch = 1;                                 // playback speed and pitch; 1 leaves it unchanged
    CompletionListener onComplete = {};               // may be empty
};

struct PlayResult {
    int channel = 0;  // 0: nothing plays
    int source = 0;   // the playback's source id for the source-level calls; 0 with channel 0
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    virtual std::string name() const = 0;
    virtual int channelCount() const = 0;

    // nullptr with one WARNING line when the file can't be read.
    virtual SoundHandle loadSound(const std::string& path) = 0;
    virtual SoundHandle loadStream(const std::string& path) = 0;
    // Stops every playback of the sound and releases it.
    virtual void dispose(const SoundHandle& sound) = 0;
    // Makes the next playback of a stream start at the beginning.
    virtual void rewind(const SoundHandle& sound) = 0;

    // A stream plays on one channel at a time: playing it again while it plays gives channel 0.
    virtual PlayResult play(const SoundHandle& sound, const PlayOptions& options) = 0;

    // Channel operations return how many channels they acted on (0 or 1), or -1 for a channel
    // number out of range.
    virtual int stop(int channel) = 0;
    virtual int fadeOut(int channel, double ms) = 0;  // fades to silence, then stops
    virtual int pause(int channel) = 0;
    virtual int resume(int channel) = 0;
    virtual bool isPlaying(int channel) const = 0;  // also while paused

    // The channel's own volume, 0 to 1; a fade changes it.
    virtual double volume(int channel) const = 0;
    virtual bool setVolume(int channel, double volume) = 0;
    virtual void setMasterVolume(double volume) = 0;

    // Runs the completion listeners of playbacks that ended since the last call.
    virtual void pump() = 0;
};

// The SDL_mixer backend, or nullptr with one WARNING line when no sound device opens.
std::unique_ptr<AudioBackend> createSdlAudioBackend();
// Plays nothing: every playback ends at the next pump(), except endless loops, which last until
// stopped. Used when there is no sound device.
std::unique_ptr<AudioBackend> createNullAudioBackend();
// The SDL backend, falling back to the null one; headless runs always get the null one.
std::unique_ptr<AudioBackend> createAudioBackend(bool headless);

// The process-wide backend (a null backend until one is installed). setBackend returns the
// previous one so tests can restore it.
AudioBackend& backend();
std::unique_ptr<AudioBackend> setBackend(std::unique_ptr<AudioBackend> backend);

}  // namespace engine::audio
