/*
 * Keeps a model of numbered channels and a text log in place of real playback. Calls that load,
 * play or change something first add a line to calls_, even when they are then refused, and only
 * afterwards touch channels_. A playback that ends goes through end, which frees the channel and
 * puts its listener in pending_, where it waits for pump. loaded_ follows successful loads and
 * disposals.
 */
#include "engine/audio/RecordingAudioBackend.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"

namespace engine::audio {
namespace {

class RecordedSound : public Sound {
  public:
    RecordedSound(std::string path, bool stream, const void* owner)
        : Sound(std::move(path), stream), owner(owner) {}
    // Compared with this in play and dispose, so a sound from another instance is refused.
    const void* owner;
    bool disposed = false;
};

// %g drops trailing zeros, so 0.50 is logged as 0.5, and keeps six significant digits: 1234567
// becomes 1.23457e+06.
std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

std::string describe(const SoundHandle& sound) {
    return sound ? sound->path() : "(none)";
}

}  // namespace

SoundHandle RecordingAudioBackend::loadSound(const std::string& path) {
    return load(path, false);
}
SoundHandle RecordingAudioBackend::loadStream(const std::string& path) {
    return load(path, true);
}

SoundHandle RecordingAudioBackend::load(const std::string& path, bool stream) {
    calls_.push_back(std::string(stream ? "loadStream " : "loadSound ") + path);
    // Compares the full path; a refused load is logged but leaves loaded_ alone.
    if (std::find(failingPaths_.begin(), failingPaths_.end(), path) != failingPaths_.end()) {
        log::warning("WARNING : audio : load - can't load '" + path + "': refused by the test");
        return nullptr;
    }
    ++loaded_;
    return std::make_shared<RecordedSound>(path, stream, this);
}

void RecordingAudioBackend::dispose(const SoundHandle& sound) {
    calls_.push_back("dispose " + describe(sound));
    auto* mine = dynamic_cast<RecordedSound*>(sound.get());
    // A second dispose of the same sound returns here, so loaded_ drops once per sound.
    if (!mine || mine->owner != this || mine->disposed) return;
    for (int c = 1; c <= kChannelCount; ++c)
        if (at(c).sound == sound) end(c, false);
    mine->disposed = true;
    --loaded_;
}

void RecordingAudioBackend::rewind(const SoundHandle& sound) {
    calls_.push_back("rewind " + describe(sound));
}

PlayResult RecordingAudioBackend::play(const SoundHandle& sound, const PlayOptions& options) {
    std::string line = "play " + describe(sound) + " channel=" + std::to_string(options.channel) +
                       " loops=" + std::to_string(options.loops);
    // duration appears whenever one is given, even 0, but fadein only above 0. An endless sound
    // with a 500 ms fade reads: play a.ogg channel=0 loops=-1 fadein=500 volume=1 pitch=1.
    if (options.durationMs) line += " duration=" + number(*options.durationMs);
    if (options.fadeInMs > 0) line += " fadein=" + number(options.fadeInMs);
    line += " volume=" + number(options.maxVolume) + " pitch=" + number(options.pitch);
    calls_.push_back(line);

    auto* mine = dynamic_cast<RecordedSound*>(sound.get());
    if (refuse_ || !mine || mine->owner != this || mine->disposed) return {};
    if (options.channel < 0 || options.channel > kChannelCount) return {};
    // Checked before the channel is cleared, so a stream played again on its own channel is
    // refused and keeps playing.
    if (sound->isStream())
        for (int c = 1; c <= kChannelCount; ++c)
            if (at(c).sound == sound) return {};
    int channel = options.channel;
    if (channel == 0) {
        for (int c = 1; c <= kChannelCount && channel == 0; ++c)
            if (!at(c).sound) channel = c;
        if (channel == 0) return {};
    } else if (at(channel).sound) {
        end(channel, false);
    }
    // volume is left alone: after a fadeOut on this channel it is still 0 until setVolume changes
    // it. maxVolume is only stored in options.
    Channel& c = at(channel);
    c.sound = sound;
    c.options = options;
    c.paused = false;
    c.fading = false;
    return {channel, channel};
}

int RecordingAudioBackend::stop(int channel) {
    calls_.push_back("stop " + std::to_string(channel));
    if (!valid(channel)) return -1;
    if (!at(channel).sound) return 0;
    end(channel, false);
    return 1;
}

int RecordingAudioBackend::fadeOut(int channel, double ms) {
    calls_.push_back("fadeOut " + std::to_string(channel) + " " + number(ms));
    if (!valid(channel)) return -1;
    if (!at(channel).sound) return 0;
    // Only marks the playback; sound stays set, so isPlaying remains true until stop, finish,
    // endFades, dispose or a new play on the channel ends it.
    at(channel).fading = true;
    at(channel).volume = 0;
    return 1;
}

int RecordingAudioBackend::pause(int channel) {
    calls_.push_back("pause " + std::to_string(channel));
    if (!valid(channel)) return -1;
    Channel& c = at(channel);
    if (!c.sound || c.paused) return 0;
    c.paused = true;
    return 1;
}

int RecordingAudioBackend::resume(int channel) {
    calls_.push_back("resume " + std::to_string(channel));
    if (!valid(channel)) return -1;
    Channel& c = at(channel);
    if (!c.sound || !c.paused) return 0;
    c.paused = false;
    return 1;
}

bool RecordingAudioBackend::isPlaying(int channel) const {
    return valid(channel) && channels_[static_cast<size_t>(channel - 1)].sound != nullptr;
}

double RecordingAudioBackend::volume(int channel) const {
    return valid(channel) ? channels_[static_cast<size_t>(channel - 1)].volume : 0;
}

bool RecordingAudioBackend::setVolume(int channel, double volume) {
    calls_.push_back("setVolume " + std::to_string(channel) + " " + number(volume));
    if (!valid(channel)) return false;
    at(channel).volume = volume;
    return true;
}

void RecordingAudioBackend::setMasterVolume(double volume) {
    calls_.push_back("setMasterVolume " + number(volume));
    master_ = volume;
}

void RecordingAudioBackend::pump() {
    std::vector<std::pair<CompletionListener, Completion>> pending;
    // Emptying pending_ first lets a listener start or stop sounds; the ends this causes wait for
    // the next pump.
    pending.swap(pending_);
    for (auto& [listener, completion] : pending) listener(completion);
}

// Adds no line to the log and ignores an idle or invalid channel. The listener gets completed true
// at the next pump.
void RecordingAudioBackend::finish(int channel) {
    if (valid(channel) && at(channel).sound) end(channel, true);
}

void RecordingAudioBackend::endFades() {
    // A faded playback counts as stopped, so its listener gets completed false.
    for (int c = 1; c <= kChannelCount; ++c)
        if (at(c).sound && at(c).fading) end(c, false);
}

std::vector<int> RecordingAudioBackend::playingChannels() const {
    std::vector<int> out;
    for (int c = 1; c <= kChannelCount; ++c)
        if (channels_[static_cast<size_t>(c - 1)].sound) out.push_back(c);
    return out;
}

size_t RecordingAudioBackend::countCalls(const std::string& prefix) const {
    // rfind from position 0 can only match at the start, so the prefix load counts both loadSound
    // and loadStream lines.
    return static_cast<size_t>(std::count_if(calls_.begin(), calls_.end(),
                                             [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

// The listener has to be copied out before options is reset, since the reset clears it. volume is
// not reset, so it passes to the channel's next playback.
void RecordingAudioBackend::end(int channel, bool completed) {
    Channel& c = at(channel);
    if (c.options.onComplete) pending_.push_back({c.options.onComplete, {channel, completed}});
    c.sound = nullptr;
    c.options = {};
    c.paused = false;
    c.fading = false;
}

}  // namespace engine::audio
