#pragma once
// A backend for tests: it plays nothing, records every call as a line of text, and lets the test
// decide when a playback ends (finish) and whether the device refuses to play (refusePlays).
// A fade takes the channel's volume to 0 at once (where a device ends it) and the channel plays on
// until it is stopped or endFades() ends every fade. As on a device, a playback started on a busy
// channel ends the one before it, and the channel keeps its volume.

#include <array>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine::audio {

class RecordingAudioBackend final : public AudioBackend {
  public:
    static constexpr int kChannelCount = 8;

    struct Channel {
        SoundHandle sound;
        PlayOptions options;
        bool paused = false;
        bool fading = false;
        double volume = 1;
    };

    std::string name() const override { return "recording"; }
    int channelCount() const override { return kChannelCount; }

    SoundHandle loadSound(const std::string& path) override;
    SoundHandle loadStream(const std::string& path) override;
    void dispose(const SoundHandle& sound) override;
    void rewind(const SoundHandle& sound) override;
    PlayResult play(const SoundHandle& sound, const PlayOptions& options) override;
    int stop(int channel) override;
    int fadeOut(int channel, double ms) override;
    int pause(int channel) override;
    int resume(int channel) override;
    bool isPlaying(int channel) const override;
    double volume(int channel) const override;
    bool setVolume(int channel, double volume) override;
    void setMasterVolume(double volume) override;
    void pump() override;

    // Test controls.
    void finish(int channel);  // the playback on the channel reaches its end
    void endFades();           // every fading playback ends
    void refusePlays(bool refuse) { refuse_ = refuse; }
    void failLoadsOf(std::string path) { failingPaths_.push_back(std::move(path)); }

    const Channel& channel(int number) const { return channels_.at(static_cast<size_t>(number - 1)); }
    std::vector<int> playingChannels() const;
    const std::vector<std::string>& calls() const { return calls_; }
    size_t countCalls(const std::string& prefix) const;  // calls that start with prefix
    void clearCalls() { calls_.clear(); }
    int loadedCount() const { return loaded_; }  // sounds loaded and not disposed
    double masterVolume() const { return master_; }

  private:
    SoundHandle load(const std::string& path, bool stream);
    void end(int channel, bool completed);
    Channel& at(int number) { return channels_[static_cast<size_t>(number - 1)]; }
    static bool valid(int number) { return number >= 1 && number <= kChannelCount; }

    std::array<Channel, kChannelCount> channels_;
    std::vector<std::pair<CompletionListener, Completion>> pending_;
    std::vector<std::string> calls_;
    std::vector<std::string> failingPaths_;
    bool refuse_ = false;
    int loaded_ = 0;
    double master_ = 0;
};

}  // namespace engine::audio
