/*
 * Plays, stops and fades sounds that callers name by title. A play checks the switch of the
 * sound's kind, loads the sound if needed, starts it on a backend channel and records that channel
 * in playing_. A stop finds the channels there and either halts them at once or hands them to a
 * Fade, which a timer finishes later. Counters of successful plays, per channel and per title,
 * tell that late step whether something newer has taken over, so they must rise together with
 * every new entry in playing_.
 */
#include "qvlibrary/core/QVAudio.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/Paths.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVSettingsFile.h"

namespace qv {

namespace audio = engine::audio;

// One running fade-out. Its channels leave playing_ when the fade begins, so this record holds
// what finishFade needs to stop them and put their volume back.
struct QVAudio::Fade {
    struct Channel {
        int channel = 0;
        double volume = 1;   // the channel's volume before the fade
        uint64_t plays = 0;  // plays on the channel when the fade began
        bool done = false;   // another playback took the channel and got its volume back
    };
    std::string title;
    bool dispose = false;
    uint64_t titlePlays = 0;  // plays of the title when the fade began
    std::vector<Channel> channels;
    engine::TimerRef timer;
    // Set by the first finishFade, so that a second call for the same fade does nothing.
    bool finished = false;
};

namespace {

// The one slot behind shared, load and resetShared; empty until one of the first two fills it.
std::unique_ptr<QVAudio>& sharedSlot() {
    static std::unique_ptr<QVAudio> manager;
    return manager;
}

// Missing, non-number, NaN and infinite values all count as absent, so the clamps and integer
// casts in entry never see them.
std::optional<double> optionalNumber(const engine::Table& t, const char* key) {
    engine::Value v = t.get(key);
    if (!v.isNumber() || !std::isfinite(v.asNumber())) return std::nullopt;
    return v.asNumber();
}

}  // namespace

QVAudio::QVAudio(Params params)
    : backend_(params.backend), settings_(params.settings), resources_(std::move(params.resources)) {
    auto config = params.config ? params.config : qvConfig(kConfigName);
    engine::qvAssert(config.has_value(), "ERROR : QVAudio - configQVAudio not found!");
    config_ = *config;
    if (resources_.empty()) resources_ = engine::paths().resources();
    initEnabledBgm();
    initEnabledSfx();
    backend().setMasterVolume(1);
    // Completions are queued by the backend and run here, on the loop.
    pump_ = engine::runtime().addHook(engine::FramePhase::Network, [this] { backend().pump(); });
}

QVAudio::~QVAudio() {
    // The timer callbacks capture this, so they must not fire once the manager is gone.
    for (auto& fade : fades_)
        if (fade->timer) fade->timer->cancel();
}

QVAudio& QVAudio::shared() {
    if (!sharedSlot()) sharedSlot() = std::make_unique<QVAudio>();
    return *sharedSlot();
}

QVAudio& QVAudio::load(Params params) {
    // The new manager is fully built before the old one is destroyed. References obtained earlier
    // from shared() dangle afterwards.
    sharedSlot() = std::make_unique<QVAudio>(std::move(params));
    return *sharedSlot();
}

void QVAudio::resetShared() {
    // The next shared() builds a manager with default parameters, not with those last given to
    // load.
    sharedSlot().reset();
}

audio::AudioBackend& QVAudio::backend() {
    return backend_ ? *backend_ : audio::backend();
}

QVSettingsFile& QVAudio::settings() {
    return settings_ ? *settings_ : QVSettings();
}

// ---------------------------------------------------------------- configuration

std::optional<QVAudio::Entry> QVAudio::entry(std::string_view title) const {
    auto table = config_.get(title).tableOrNone();
    if (!table) return std::nullopt;
    Entry e;
    e.file = table->text("file");
    e.isBackground = table->get("isBackground").truthy();
    // Clamped as a double first, because casting an out-of-range double to int is undefined. A
    // channel of -2 becomes 0 and 3.9 becomes 3.
    e.channel = static_cast<int>(std::clamp(optionalNumber(*table, "channel").value_or(0), 0.0, 1e6));
    e.loops = static_cast<int>(std::clamp(optionalNumber(*table, "loops").value_or(0), -1.0, 1e6));
    e.duration = optionalNumber(*table, "duration");
    e.fadein = std::max(0.0, optionalNumber(*table, "fadein").value_or(0));
    // Stays optional because stopSound tests its presence, not its value: a fadeout of 0 still
    // takes the fade path, while an absent one stops the channels directly.
    e.fadeout = optionalNumber(*table, "fadeout");
    if (auto groups = table->table("groups"))
        for (const auto& g : groups->items())
            if (g.isText()) e.groups.push_back(g.asText());
    return e;
}

std::vector<std::string> QVAudio::titlesOfGroup(std::string_view group) const {
    std::vector<std::string> titles;
    config_.forEach([&](const engine::Value& key, const engine::Value&) {
        if (!key.isText()) return;
        auto e = entry(key.asText());
        if (e && std::find(e->groups.begin(), e->groups.end(), group) != e->groups.end())
            titles.push_back(key.asText());
    });
    return titles;
}

// With the folder "res" or "res/", "a.ogg" becomes "res/a.ogg"; "/tmp/a.ogg" stays as it is.
std::string QVAudio::resolve(const std::string& file) const {
    if (file.empty() || file.front() == '/' || resources_.empty()) return file;
    return resources_ + (resources_.back() == '/' ? "" : "/") + file;
}

// Returns a copy, so callers may erase from playing_ while they walk the result. A sound that ends
// by itself keeps its entry until its title is stopped or another play lands on the channel.
std::vector<int> QVAudio::channelsOf(std::string_view title) const {
    std::vector<int> channels;
    for (const auto& [channel, t] : playing_)
        if (t == title) channels.push_back(channel);
    return channels;
}

// ---------------------------------------------------------------- loading

audio::SoundHandle QVAudio::loadSound(std::string_view title) {
    auto e = entry(title);
    if (!e) {
        engine::log::warning("WARNING : QVAudio : loadSound - sound not found for title '" +
                             std::string(title) + "'!");
        return nullptr;
    }
    if (soundIsLoaded(title)) return nullptr;
    engine::qvAssert(!e->file.empty(), "ERROR : QVAudio : loadSound - sound.file not found!");
    const std::string path = resolve(e->file);
    audio::SoundHandle handle = e->isBackground ? backend().loadStream(path) : backend().loadSound(path);
    // A failed load is not recorded, so the next playSound of the title tries again.
    if (handle) loaded_.emplace(std::string(title), handle);
    return handle;
}

void QVAudio::loadSoundGroup(std::string_view group) {
    for (const auto& title : titlesOfGroup(group)) loadSound(title);
}

bool QVAudio::soundIsLoaded(std::string_view title) const {
    return loaded_.find(title) != loaded_.end();
}

void QVAudio::release(const std::string& title) {
    auto it = loaded_.find(title);
    if (it == loaded_.end()) return;
    // The handle is copied out first, since erasing the entry invalidates the iterator.
    audio::SoundHandle handle = it->second;
    loaded_.erase(it);
    backend().dispose(handle);
}

// ---------------------------------------------------------------- playing

std::optional<audio::PlayResult> QVAudio::playSound(std::string_view title, double volume, double pitch,
                                                    audio::CompletionListener onComplete) {
    auto e = entry(title);
    if (!e) {
        engine::log::warning("WARNING : QVAudio : playSound - sound not found for title '" +
                             std::string(title) + "'!");
        return std::nullopt;
    }
    // Checked before any fade is touched: a play refused by its switch leaves a running fade-out
    // to finish normally.
    if (e->isBackground ? !getEnableBgm() : !getEnableSfx()) return std::nullopt;

    // Music plays on one channel at a time: played again while it fades out, it ends that fade
    // at once so it can start over (switching the music off and on again quickly).
    if (e->isBackground) {
        // Collected into a separate list because finishFade erases from fades_, which would break
        // a loop over it. The copies also keep the fades alive during the call.
        std::vector<std::shared_ptr<Fade>> own;
        for (const auto& fade : fades_)
            if (fade->title == title) own.push_back(fade);
        for (const auto& fade : own) {
            if (fade->timer) fade->timer->cancel();
            finishFade(fade, true);
        }
    }

    if (!soundIsLoaded(title)) {
        engine::log::warning(
            "WARNING : QVAudio : playSound - playing sound was not loaded (will load sound title: '" +
            std::string(title) + "')!");
        loadSound(title);
    }

    // A channel that a fade-out still holds gets its volume back before a new title plays on it.
    auto reclaim = [&](int channel) {
        for (const auto& fade : fades_)
            for (auto& c : fade->channels)
                if (c.channel == channel && !c.done) {
                    c.done = true;
                    backend().setVolume(channel, c.volume);
                }
    };
    // A configured channel is known now, so its volume is restored before the sound starts. With 0
    // the channel is known only from the play result, which the second reclaim below handles.
    if (e->channel != 0) reclaim(e->channel);

    audio::PlayResult result;
    // Looked up again instead of using loadSound's result, which is null for a sound already
    // loaded. If loading failed, nothing is played and the channel stays 0.
    auto it = loaded_.find(title);
    if (it != loaded_.end()) {
        audio::PlayOptions options;
        options.channel = e->channel;
        options.loops = e->loops;
        options.durationMs = e->duration;
        options.fadeInMs = e->fadein;
        options.maxVolume = volume;
        options.pitch = pitch;
        options.onComplete = std::move(onComplete);
        result = backend().play(it->second, options);
    }
    if (result.channel == 0) {
        engine::log::warning("WARNING: QVAudio : playSound - Failed on audio.play!");
        return audio::PlayResult{};
    }
    reclaim(result.channel);
    // Reached only after a successful play, so a failed one neither records a channel nor makes a
    // pending fade believe it was superseded.
    playing_[result.channel] = std::string(title);
    ++channelPlays_[result.channel];
    ++titlePlays_[std::string(title)];
    return result;
}

// ---------------------------------------------------------------- stopping

std::optional<QVAudio::StopResult> QVAudio::stopSound(std::string_view title, bool dispose) {
    auto e = entry(title);
    if (!e) return std::nullopt;
    if (e->fadeout) return stopWithFadeOut(title, *e->fadeout, dispose);

    StopResult result;
    for (int channel : channelsOf(title)) {
        const int stopped = backend().stop(channel);
        // A return of -1 is left out of the count, so it cannot lower the total.
        if (stopped != -1) result.count += stopped;
        playing_.erase(channel);
    }
    if (dispose) {
        release(std::string(title));
    } else if (auto it = loaded_.find(title); it != loaded_.end()) {
        backend().rewind(it->second);
    }
    return result;
}

QVAudio::StopResult QVAudio::stopWithFadeOut(std::string_view title, const engine::Value& time,
                                             bool dispose) {
    engine::qvAssert(time.isNumber(), std::string("ERROR : QVAudio : fadeOutSound - number expected got ") +
                                          engine::Value::kindName(time.kind()) + " instead!");
    const double ms = std::isfinite(time.asNumber()) ? std::max(0.0, time.asNumber()) : 0.0;
    const std::vector<int> channels = channelsOf(title);
    // With no recorded channel there is nothing to wait for, so a requested release happens now.
    if (channels.empty()) {
        if (dispose) release(std::string(title));
        return {0, true};
    }

    auto fade = std::make_shared<Fade>();
    fade->title = std::string(title);
    fade->dispose = dispose;
    fade->titlePlays = titlePlays_[fade->title];
    for (int channel : channels) {
        // The volume is read before fadeOut begins to change it; otherwise a partly faded level
        // would be restored later.
        fade->channels.push_back({channel, backend().volume(channel), channelPlays_[channel], false});
        backend().fadeOut(channel, ms);
        // From here on pauseSound, resumeSound and stopSound no longer reach this channel; the
        // Fade alone tracks it.
        playing_.erase(channel);
    }
    fades_.push_back(fade);
    // The fade stores its timer, so a strong reference in the callback could keep the two alive
    // through each other. fades_ is the owner until finishFade removes the entry.
    std::weak_ptr<Fade> weak = fade;
    fade->timer = engine::timer::performWithDelay(
        ms,
        [this, weak](const engine::TimerEvent&) {
            if (auto f = weak.lock()) finishFade(f);
        },
        1, engine::WeakOwner(alive_));
    return {0, true};
}

// Ends a fade when its timer fires or when playSound replays the title. The caller must pass its
// own shared_ptr, not an element of fades_, because the erase below would change or destroy that
// element while it is still in use.
void QVAudio::finishFade(const std::shared_ptr<Fade>& pending, bool replaying) {
    if (pending->finished) return;
    pending->finished = true;
    std::erase(fades_, pending);
    const Fade& fade = *pending;

    for (const auto& c : fade.channels) {
        // A channel another playSound took since the fade began belongs to that playback now.
        if (c.done || channelPlays_[c.channel] != c.plays) continue;
        // Stopped before the volume is restored, so the faded sound does not become loud again for
        // a moment.
        backend().stop(c.channel);
        backend().setVolume(c.channel, c.volume);
    }
    // A title played again since the fade began is in use: neither released nor rewound.
    if (replaying || titlePlays_[fade.title] != fade.titlePlays) return;
    if (fade.dispose) {
        release(fade.title);
    } else if (auto it = loaded_.find(fade.title); it != loaded_.end()) {
        backend().rewind(it->second);
    }
}

void QVAudio::pauseSound(std::string_view title) {
    for (int channel : channelsOf(title)) backend().pause(channel);
}

void QVAudio::resumeSound(std::string_view title) {
    for (int channel : channelsOf(title)) backend().resume(channel);
}

QVAudio::StopResult QVAudio::resumeChannels(const std::vector<int>& channels) {
    StopResult result;
    for (int channel : channels) {
        const int resumed = backend().resume(channel);
        if (resumed != -1) result.count += resumed;
    }
    return result;
}

// The count covers channels halted at once. Titles that fade out add 0, so a group where one title
// fades and another stops on one channel reports 1.
QVAudio::StopResult QVAudio::stopGroup(std::string_view group) {
    StopResult result;
    for (const auto& title : titlesOfGroup(group))
        if (auto r = stopSound(title, false)) {
            result.count += r->count;
            result.ok = result.ok && r->ok;
        }
    return result;
}

QVAudio::StopResult QVAudio::stopLoaded(bool background, bool effects, bool dispose) {
    // Titles are copied first because stopSound with dispose can erase from loaded_, which would
    // invalidate a loop over it.
    std::vector<std::string> titles;
    for (const auto& [title, handle] : loaded_) {
        auto e = entry(title);
        if (e && (e->isBackground ? background : effects)) titles.push_back(title);
    }
    StopResult result;
    for (const auto& title : titles) {
        auto r = stopSound(title, dispose);
        if (!r) {
            result.ok = false;
            continue;
        }
        result.count += r->count;
        result.ok = result.ok && r->ok;
    }
    return result;
}

QVAudio::StopResult QVAudio::stopBgm(bool dispose) {
    return stopLoaded(true, false, dispose);
}
QVAudio::StopResult QVAudio::stopSfx(bool dispose) {
    return stopLoaded(false, true, dispose);
}
QVAudio::StopResult QVAudio::stopAll(bool dispose) {
    return stopLoaded(true, true, dispose);
}

// ---------------------------------------------------------------- switches

bool QVAudio::initEnabledBgm() {
    engine::Value stored = settings().read(kBgmEnabledKey);
    // An unset key means on. A direct call reads the store again and replaces the held value.
    isEnabled_ = stored.isNil() ? true : stored.truthy();
    return *isEnabled_;
}

bool QVAudio::initEnabledSfx() {
    engine::Value stored = settings().read(kSfxEnabledKey);
    isSfxEnabled_ = stored.isNil() ? true : stored.truthy();
    return *isSfxEnabled_;
}

bool QVAudio::getEnableBgm() {
    return isEnabled_ ? *isEnabled_ : initEnabledBgm();
}
bool QVAudio::getEnableSfx() {
    return isSfxEnabled_ ? *isSfxEnabled_ : initEnabledSfx();
}

void QVAudio::setEnableBgm(bool on, bool force) {
    // The getter reads the store if the switch is unset, so the comparison has a real value. With
    // force, an unchanged value is still written, and an off value stops the music again.
    if (on == getEnableBgm() && !force) return;
    isEnabled_ = on;
    // Reaches the file with the store's next save (at the latest on suspend or exit).
    settings().write(kBgmEnabledKey, on);
    // Without dispose the music stays loaded, so it can play again without a new load. Switching
    // on restarts nothing by itself.
    if (!on) stopBgm(false);
}

// Works like setEnableBgm, for the titles not marked as background.
void QVAudio::setEnableSfx(bool on, bool force) {
    if (on == getEnableSfx() && !force) return;
    isSfxEnabled_ = on;
    settings().write(kSfxEnabledKey, on);
    if (!on) stopSfx(false);
}

}  // namespace qv
