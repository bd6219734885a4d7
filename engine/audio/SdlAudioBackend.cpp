// The SDL_mixer backend. Every sound, music included, is decoded into a mixer chunk, so all of
// them play on the numbered mixer channels with the same loops, fades and volumes (the music is a
// short loop, so decoding it whole costs little).
//
// The mixer reports the end of a playback from its own thread (or from inside a halt on ours):
// the callback only queues the channel number, and pump() runs the listeners on the main loop.
// Each channel keeps its playbacks in order; every playback ends exactly once, so the n-th end
// reported for a channel belongs to the n-th playback started on it.

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/Resample.h"
#include "engine/core/Log.h"

namespace engine::audio {
namespace {

constexpr int kChannelCount = 32;
constexpr int kFrequency = 44100;
constexpr int kChunkSize = 1024;
constexpr size_t kMaxPitchedCopies = 8;

using ChunkRef = std::shared_ptr<Mix_Chunk>;

ChunkRef adoptChunk(Mix_Chunk* chunk) {
    return ChunkRef(chunk, [](Mix_Chunk* c) { Mix_FreeChunk(c); });
}

class SdlSound : public Sound {
  public:
    SdlSound(std::string path, bool stream, ChunkRef chunk, const void* owner)
        : Sound(std::move(path), stream), chunk(std::move(chunk)), owner(owner) {}

    ChunkRef chunk;  // empty once disposed
    // Only compared with the backend's address in mine(), not used to reach it.
    const void* owner;
    std::map<long, ChunkRef> pitched;  // resampled copies by pitch in thousandths
};

struct Playback {
    std::shared_ptr<SdlSound> sound;
    ChunkRef chunk;  // keeps the samples alive until the mixer reported the end
    CompletionListener onComplete;
    // Set when a stop, fade-out, dispose or reuse of the channel cuts the playback short; pump()
    // hands the opposite to the listener.
    bool stopped = false;
};

// Filled by the mixer's callback, emptied by pump().
struct FinishQueue {
    std::mutex mutex;
    std::vector<int> channels;
};
// Points at the open backend's queue and doubles as the sign that one exists: open() refuses to
// start while it is set. The mixer's callback carries no user data, so it reaches the queue
// through here.
std::atomic<FinishQueue*> gFinished{nullptr};
// Atomic because play() writes them on the main loop while the mixer's thread reads them.
std::array<std::atomic<float>, kChannelCount> gCaps;  // per-channel loudness cap of the playback
std::atomic<float> gMaster{1.0f};

void SDLCALL onChannelFinished(int channel) {
    FinishQueue* queue = gFinished.load();
    if (!queue) return;
    std::lock_guard lock(queue->mutex);
    queue->channels.push_back(channel);
}

void scale(Uint8* stream, int len, float gain) {
    auto* samples = reinterpret_cast<int16_t*>(stream);
    const int count = len / static_cast<int>(sizeof(int16_t));
    for (int i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(std::clamp(std::lround(samples[i] * gain), -32768L, 32767L));
}

// Caps the playback at its maximum volume: the mixer then applies the channel's volume, so the
// result is the smaller of the two.
void SDLCALL capEffect(int channel, void* stream, int len, void*) {
    if (channel < 0 || channel >= kChannelCount) return;
    const float cap = gCaps[static_cast<size_t>(channel)].load();
    const float volume = static_cast<float>(Mix_Volume(channel, -1)) / MIX_MAX_VOLUME;
    // With volume 96 of 128 (0.75) and cap 0.5 the samples are scaled by 0.667, and 0.667 x 0.75
    // gives 0.5. At volume 0.25 the cap isn't reached and the samples pass untouched.
    if (volume <= cap || volume <= 0) return;
    scale(static_cast<Uint8*>(stream), len, cap / volume);
}

void SDLCALL masterEffect(void*, Uint8* stream, int len) {
    const float gain = gMaster.load();
    if (gain != 1.0f) scale(stream, len, gain);
}

class SdlAudioBackend final : public AudioBackend {
  public:
    static std::unique_ptr<AudioBackend> open() {
        if (gFinished.load()) {
            log::warning("WARNING : audio : open - the sound device is already in use");
            return nullptr;
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log::warning(std::string("WARNING : audio : open - no sound device: ") + SDL_GetError());
            return nullptr;
        }
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        // Samples stay signed 16-bit so pitch and caps can work on them directly.
        if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, 2, kChunkSize, nullptr,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
            log::warning(std::string("WARNING : audio : open - no sound device: ") + Mix_GetError());
            // Undoes the steps above, so a failed open doesn't keep the audio subsystem held.
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        return std::unique_ptr<AudioBackend>(new SdlAudioBackend());
    }

    ~SdlAudioBackend() override {
        // The callback and the queue pointer go first, so the halt below reports nothing and no
        // listener runs during shutdown. The playbacks drop their chunks after the halt, before
        // the device closes.
        Mix_ChannelFinished(nullptr);
        gFinished.store(nullptr);
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        for (auto& list : playbacks_) list.clear();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::string name() const override { return "sdl"; }
    int channelCount() const override { return kChannelCount; }

    SoundHandle loadSound(const std::string& path) override { return load(path, false); }
    SoundHandle loadStream(const std::string& path) override { return load(path, true); }

    // Halting queues the end of each playback, whose own chunk reference keeps the samples until
    // pump() takes it off the list. The handle stays usable but empty, and play() then refuses it.
    void dispose(const SoundHandle& handle) override {
        auto sound = mine(handle, "dispose");
        if (!sound) return;
        for (int c = 0; c < kChannelCount; ++c)
            if (current(c) && current(c)->sound == sound) halt(c);
        sound->chunk.reset();
        sound->pitched.clear();
    }

    // Every playback starts at the beginning of its decoded samples.
    void rewind(const SoundHandle&) override {}

    PlayResult play(const SoundHandle& handle, const PlayOptions& options) override {
        auto sound = mine(handle, "play");
        if (!sound || !sound->chunk) return {};
        if (options.channel < 0 || options.channel > kChannelCount) return {};
        // A stream plays on one channel at a time; starting it again while it is busy, even
        // paused, is refused.
        if (sound->isStream())
            for (int c = 0; c < kChannelCount; ++c)
                if (current(c) && current(c)->sound == sound) return {};

        // Callers count channels from 1, the mixer from 0. A request for 0 becomes -1 and takes
        // the first idle channel; with all 32 busy the play fails rather than cutting a sound off.
        int channel = options.channel - 1;
        if (channel < 0) {
            for (int c = 0; c < kChannelCount && channel < 0; ++c)
                if (!Mix_Playing(c)) channel = c;
            if (channel < 0) return {};
        } else if (Mix_Playing(channel)) {
            halt(channel);  // ends the old playback (and its effects) before the new one is set up
        }

        ChunkRef chunk = chunkFor(*sound, options.pitch);
        const float cap = static_cast<float>(std::clamp(options.maxVolume, 0.0, 1.0));
        // Stored before the effect is registered, since the mixer's thread reads it once the
        // channel runs. The mixer drops a channel's effects when its playback ends, so each capped
        // playback registers its own.
        gCaps[static_cast<size_t>(channel)].store(cap);
        if (cap < 1.0f) Mix_RegisterEffect(channel, capEffect, nullptr, nullptr);

        // The mixer takes -1 as no time limit, and 0 as well, so a duration of 0.3 ms, which
        // rounds to 0, is raised to 1 instead of playing on to the end.
        const int ticks =
            options.durationMs ? std::max(1, static_cast<int>(std::lround(*options.durationMs))) : -1;
        const int loops = std::max(-1, options.loops);
        int played;
        if (options.fadeInMs > 0)
            played = Mix_FadeInChannelTimed(channel, chunk.get(), loops,
                                            static_cast<int>(std::lround(options.fadeInMs)), ticks);
        else
            played = Mix_PlayChannelTimed(channel, chunk.get(), loops, ticks);
        if (played < 0) {
            // Nothing started, so no end will come to clear the effect, and it would stay on for
            // the channel's next sound.
            Mix_UnregisterAllEffects(channel);
            return {};
        }
        // Added only once the mixer has accepted it: an entry without a matching end would shift
        // later ends on this channel to the wrong playback.
        playbacks_[static_cast<size_t>(channel)].push_back({sound, chunk, options.onComplete, false});
        return {channel + 1, channel + 1};
    }

    int stop(int channel) override {
        if (!valid(channel)) return -1;
        return halt(channel - 1) ? 1 : 0;
    }

    int fadeOut(int channel, double ms) override {
        if (!valid(channel)) return -1;
        const int c = channel - 1;
        if (!Mix_Playing(c)) return 0;
        if (ms <= 0) return halt(c) ? 1 : 0;
        // Marked now, because the end is reported only when the fade has run out and would
        // otherwise count as completed.
        markStopped(c);
        return Mix_FadeOutChannel(c, static_cast<int>(std::lround(ms))) > 0 ? 1 : 0;
    }

    int pause(int channel) override {
        if (!valid(channel)) return -1;
        const int c = channel - 1;
        // The mixer counts a paused channel as playing, so the second test is what makes a
        // repeated pause return 0.
        if (!Mix_Playing(c) || Mix_Paused(c)) return 0;
        Mix_Pause(c);
        return 1;
    }

    int resume(int channel) override {
        if (!valid(channel)) return -1;
        const int c = channel - 1;
        if (!Mix_Playing(c) || !Mix_Paused(c)) return 0;
        Mix_Resume(c);
        return 1;
    }

    bool isPlaying(int channel) const override { return valid(channel) && Mix_Playing(channel - 1) != 0; }

    double volume(int channel) const override {
        if (!valid(channel)) return 0;
        return static_cast<double>(Mix_Volume(channel - 1, -1)) / MIX_MAX_VOLUME;
    }

    bool setVolume(int channel, double volume) override {
        if (!valid(channel)) return false;
        // The mixer works in whole steps up to 128, so 0.3 becomes 38 and reads back as about
        // 0.297.
        Mix_Volume(channel - 1, static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME)));
        return true;
    }

    void setMasterVolume(double volume) override {
        gMaster.store(static_cast<float>(std::clamp(volume, 0.0, 1.0)));
    }

    void pump() override {
        // Swapping the queue out releases the lock before listeners run. A listener may call
        // play() or stop(), and a halt there enters onChannelFinished() on this same thread, which
        // takes the same mutex. Ends queued that way wait for the next pump.
        std::vector<int> ended;
        {
            std::lock_guard lock(finished_.mutex);
            ended.swap(finished_.channels);
        }
        for (int c : ended) {
            if (c < 0 || c >= kChannelCount) continue;
            auto& list = playbacks_[static_cast<size_t>(c)];
            if (list.empty()) continue;
            // Taken off the list before the call, so a listener can start a new sound on this
            // channel.
            Playback done = std::move(list.front());
            list.pop_front();
            if (done.onComplete) done.onComplete({c + 1, !done.stopped});
        }
    }

  private:
    SdlAudioBackend() {
        Mix_AllocateChannels(kChannelCount);
        Mix_Volume(-1, MIX_MAX_VOLUME);
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        // The device may have opened with a channel count other than 2, and chunks are decoded to
        // its layout; chunkFor() needs the real count to split samples into frames.
        Mix_QuerySpec(&frequency, &format, &channels);
        deviceChannels_ = channels > 0 ? channels : 2;
        gMaster.store(1.0f);
        // Published before the callback is installed, so the first reported end already has a
        // queue to go to.
        gFinished.store(&finished_);
        Mix_ChannelFinished(onChannelFinished);
        Mix_SetPostMix(masterEffect, nullptr);
    }

    static bool valid(int channel) { return channel >= 1 && channel <= kChannelCount; }

    SoundHandle load(const std::string& path, bool stream) {
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            log::warning("WARNING : audio : load - can't load '" + path + "': " + Mix_GetError());
            return nullptr;
        }
        return std::make_shared<SdlSound>(path, stream, adoptChunk(chunk), this);
    }

    // Casts the handle back and checks that this backend made it. A null handle gives nullptr
    // quietly; a foreign one also logs a warning.
    std::shared_ptr<SdlSound> mine(const SoundHandle& handle, const char* operation) const {
        auto sound = std::dynamic_pointer_cast<SdlSound>(handle);
        if (!sound || sound->owner != this) {
            if (handle)
                log::warning(std::string("WARNING : audio : ") + operation + " - a sound of another backend");
            return nullptr;
        }
        return sound;
    }

    // The playback the channel is busy with, if any.
    const Playback* current(int c) const {
        const auto& list = playbacks_[static_cast<size_t>(c)];
        // An entry stays until pump() runs, so a filled list doesn't prove the channel is busy.
        // When it is, the sound being heard is the newest entry, even if ended ones still wait in
        // front of it.
        if (list.empty() || !Mix_Playing(c)) return nullptr;
        return &list.back();
    }

    void markStopped(int c) {
        auto& list = playbacks_[static_cast<size_t>(c)];
        if (!list.empty() && Mix_Playing(c)) list.back().stopped = true;
    }

    bool halt(int c) {
        if (!Mix_Playing(c)) return false;
        // Has to precede the halt, since markStopped() only marks a channel that is still playing.
        markStopped(c);
        Mix_HaltChannel(c);
        return true;
    }

    ChunkRef chunkFor(SdlSound& sound, double pitch) {
        if (!(pitch > 0) || std::abs(pitch - 1) < 0.0005 || !std::isfinite(pitch)) return sound.chunk;
        // Pitches are grouped by thousandths: 1.2498 and 1.2503 both give key 1250 and share the
        // copy made for whichever came first.
        const long key = std::lround(pitch * 1000);
        if (auto it = sound.pitched.find(key); it != sound.pitched.end()) return it->second;
        const Mix_Chunk& base = *sound.chunk;
        const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(deviceChannels_);
        const size_t frames = base.alen / frameBytes;
        auto samples = std::make_shared<std::vector<int16_t>>(
            resampleS16(reinterpret_cast<const int16_t*>(base.abuf), frames, deviceChannels_, pitch));
        // A high pitch can leave a very short sound without frames (3 frames at pitch 4 give 0);
        // it then plays unpitched.
        if (samples->empty()) return sound.chunk;
        // The mixer borrows this buffer without copying it, and freeing the chunk leaves the
        // buffer alone.
        Mix_Chunk* raw = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(samples->data()),
                                           static_cast<Uint32>(samples->size() * sizeof(int16_t)));
        if (!raw) return sound.chunk;
        // The samples live as long as the chunk that plays them.
        ChunkRef copy(raw, [samples](Mix_Chunk* c) { Mix_FreeChunk(c); });
        // The map is sorted by pitch, so the lowest pitch is dropped, not the oldest copy. A
        // playback still using it holds its own reference.
        if (sound.pitched.size() >= kMaxPitchedCopies) sound.pitched.erase(sound.pitched.begin());
        sound.pitched.emplace(key, copy);
        return copy;
    }

    FinishQueue finished_;
    // Oldest first. play() appends and pump() removes, both on the main loop, so the lists need no
    // lock.
    std::array<std::deque<Playback>, kChannelCount> playbacks_;
    int deviceChannels_ = 2;
};

}  // namespace

std::unique_ptr<AudioBackend> createSdlAudioBackend() {
    return SdlAudioBackend::open();
}

}  // namespace engine::audio
