// A backend without a sound device: it checks that sound files can be read, hands out channels as
// a device would, and ends each playback at the next pump(); only endless loops go on until they
// are stopped. The game's logic sees the same channels, ends and warnings as with sound.

#include <array>
#include <fstream>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Log.h"

namespace engine::audio {
namespace {

constexpr int kChannelCount = 32;

class NullSound : public Sound {
  public:
    NullSound(std::string path, bool stream, const void* owner)
        : Sound(std::move(path), stream), owner(owner) {}
    // The backend that loaded the sound; play compares it with this and never dereferences it.
    const void* owner;
};

// slots_ holds what each channel plays, ended_ the playbacks due to end at the next pump, and
// calls_ the listeners waiting to run. play fills a slot and queues its end; finish clears the
// slot and puts its listener in calls_, from where pump runs it. So stop, fadeOut and dispose
// never run a listener themselves.
class NullAudioBackend final : public AudioBackend {
  public:
    std::string name() const override { return "null"; }
    int channelCount() const override { return kChannelCount; }

    SoundHandle loadSound(const std::string& path) override { return load(path, false); }
    SoundHandle loadStream(const std::string& path) override { return load(path, true); }

    void dispose(const SoundHandle& sound) override {
        for (int c = 1; c <= kChannelCount; ++c)
            if (slot(c).sound == sound) stop(c);
    }
    void rewind(const SoundHandle&) override {}

    PlayResult play(const SoundHandle& sound, const PlayOptions& options) override {
        auto* mine = dynamic_cast<NullSound*>(sound.get());
        // A null handle or a sound loaded by another backend or instance gives channel 0.
        if (!mine || mine->owner != this) return {};
        if (options.channel < 0 || options.channel > kChannelCount) return {};
        // This comes before the stop below, so playing a stream again on its own channel is
        // refused and the running playback goes on.
        if (sound->isStream())
            for (int c = 1; c <= kChannelCount; ++c)
                if (slot(c).sound == sound) return {};
        int channel = options.channel;
        if (channel == 0) {
            for (int c = 1; c <= kChannelCount && channel == 0; ++c)
                if (!slot(c).sound) channel = c;
            if (channel == 0) return {};
        } else {
            // Ends the playback already there, with completed false for its listener, and drops
            // its queued end.
            stop(channel);
        }
        Slot& s = slot(channel);
        // The new value is built before the assignment, so s.volume carries the channel's volume
        // over. loops -1 alone is endless; loops -1 with a duration of 500 ms ends at the next
        // pump like a sound without loops.
        s = {sound, options.onComplete, options.loops < 0 && !options.durationMs, false, s.volume};
        if (!s.endless) ended_.push_back({channel, true});
        return {channel, channel};
    }

    int stop(int channel) override {
        if (channel < 1 || channel > kChannelCount) return -1;
        Slot& s = slot(channel);
        if (!s.sound) return 0;
        finish(channel, false);
        return 1;
    }
    int fadeOut(int channel, double) override { return stop(channel); }
    int pause(int channel) override {
        if (channel < 1 || channel > kChannelCount) return -1;
        Slot& s = slot(channel);
        if (!s.sound || s.paused) return 0;
        s.paused = true;
        return 1;
    }
    int resume(int channel) override {
        if (channel < 1 || channel > kChannelCount) return -1;
        Slot& s = slot(channel);
        if (!s.sound || !s.paused) return 0;
        s.paused = false;
        return 1;
    }
    bool isPlaying(int channel) const override {
        return channel >= 1 && channel <= kChannelCount &&
               slots_[static_cast<size_t>(channel - 1)].sound != nullptr;
    }
    double volume(int channel) const override {
        return channel >= 1 && channel <= kChannelCount ? slots_[static_cast<size_t>(channel - 1)].volume : 0;
    }
    bool setVolume(int channel, double volume) override {
        if (channel < 1 || channel > kChannelCount) return false;
        slot(channel).volume = volume;
        return true;
    }
    void setMasterVolume(double) override {}

    void pump() override {
        std::vector<Ended> ended;
        // Swapped out first because finish erases from ended_, which would otherwise change the
        // vector under the loop.
        ended.swap(ended_);
        for (const Ended& e : ended) {
            Slot& s = slot(e.channel);
            if (!s.sound) continue;
            if (e.natural) finish(e.channel, true);
        }
        std::vector<std::pair<CompletionListener, Completion>> calls;
        // Listeners run last and from a local vector, so one that calls play or stop can add to
        // ended_ and calls_ without disturbing this loop; what it adds waits for the next pump.
        calls.swap(calls_);
        for (auto& [listener, completion] : calls) listener(completion);
    }

  private:
    struct Slot {
        SoundHandle sound;
        CompletionListener onComplete;
        bool endless = false;
        bool paused = false;
        double volume = 1;
    };
    struct Ended {
        int channel;
        bool natural;
    };

    // Channels count from 1 and the array from 0, so channel 32 is slots_[31]. The number must
    // already be in range.
    Slot& slot(int channel) { return slots_[static_cast<size_t>(channel - 1)]; }

    SoundHandle load(const std::string& path, bool stream) {
        if (!std::ifstream(path, std::ios::binary).good()) {
            log::warning("WARNING : audio : load - can't load '" + path + "': no such file");
            return nullptr;
        }
        return std::make_shared<NullSound>(path, stream, this);
    }

    // Queues the listener and empties the slot, keeping only the volume, which belongs to the
    // channel rather than to the playback.
    void finish(int channel, bool completed) {
        Slot& s = slot(channel);
        if (s.onComplete) calls_.push_back({s.onComplete, {channel, completed}});
        const double volume = s.volume;
        s = {};
        s.volume = volume;
        // A natural end queued for this playback must not end a later one on the same channel.
        std::erase_if(ended_, [channel](const Ended& e) { return e.channel == channel; });
    }

    std::array<Slot, kChannelCount> slots_;
    std::vector<Ended> ended_;
    std::vector<std::pair<CompletionListener, Completion>> calls_;
};

}  // namespace

std::unique_ptr<AudioBackend> createNullAudioBackend() {
    return std::make_unique<NullAudioBackend>();
}

}  // namespace engine::audio
