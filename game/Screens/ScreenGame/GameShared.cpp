/*
 * Sends each game sound to the matching member of an installed sink, or to the audio manager when
 * that member is empty and the audio configuration exists; otherwise the call does nothing. It
 * also forwards analytics events, chains the tweens of a shake, and keeps the opened Game sheet.
 * The sink and the sheet live in function-local statics, built on first use and shared by every
 * caller.
 */
#include "game/Screens/ScreenGame/GameShared.h"

#include <optional>

#include "game/Constants.h"
#include "qvlibrary/core/QVAudio.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/services/QVAnalytics.h"

namespace game {

namespace {

GameSoundSink& sink() {
    static GameSoundSink s;
    return s;
}

std::optional<GameSheet>& sheetCache() {
    static std::optional<GameSheet> cache;
    return cache;
}

// Without its table the audio manager refuses to start.
bool audioConfigured() {
    return qv::qvConfig(qv::QVAudio::kConfigName).has_value();
}

}  // namespace

void setGameSoundSink(GameSoundSink s) {
    sink() = std::move(s);
}

void playGameSound(const std::string& key, double volume, double pitch) {
    // Members are tested one by one, so a sink with only play set still lets stops and group loads
    // reach the audio manager.
    if (sink().play) return sink().play(key, volume, pitch);
    if (audioConfigured()) qv::QVAudio::shared().playSound(key, volume, pitch);
}

void stopGameSound(const std::string& key) {
    if (sink().stop) return sink().stop(key);
    if (audioConfigured()) qv::QVAudio::shared().stopSound(key);
}

void loadGameSoundGroup(const std::string& group) {
    if (sink().loadGroup) return sink().loadGroup(group);
    if (audioConfigured()) qv::QVAudio::shared().loadSoundGroup(group);
}

void logAnalyticsEvent(const std::string& event) {
    qv::analytics().logEvent(event);
}

void shake(qv::ImprovedTransitionControls& tweens, const std::shared_ptr<engine::DisplayObject>& object,
           double restX, double restY, std::function<void()> done, std::string key) {
    constexpr int kSteps = 10;
    constexpr double kStepMs = 50, kOffset = 2;
    // Step i (1 to 10) goes to the rest place plus the offset, alternating +, -, +...; step 11
    // returns to it. The controls cancel every step with their owner, so none runs after it.
    auto step = std::make_shared<std::function<void(int)>>();
    *step = [controls = &tweens, target = std::weak_ptr(object), restX, restY, done = std::move(done),
             key = std::move(key), stepRef = std::weak_ptr(step)](int i) {
        auto object = target.lock();
        // The function holds itself weakly, because a strong capture would be a cycle; between
        // steps the onComplete of the running tween owns it.
        auto next = stepRef.lock();
        if (!object || !next) return;
        const bool last = i > kSteps;
        // With restX 100, odd steps go to 102, even ones to 98, and step 11 to 100.
        const double dx = last ? 0 : (i % 2 == 1 ? kOffset : -kOffset);
        auto tween = qv::QVTransitionImproved::to(object, {.x = restX + dx,
                                                           .y = restY,
                                                           .time = kStepMs,
                                                           .transition = "outBounce",
                                                           .onComplete = [next, i, last, done] {
                                                               if (!last) return (*next)(i + 1);
                                                               if (done) done();
                                                           }});
        if (key.empty())
            controls->startTransition(tween);
        else
            controls->startTransition(key, tween);
    };
    (*step)(1);
}

const GameSheet& gameSheet() {
    auto& cache = sheetCache();
    if (!cache) {
        // A failed opening is cached as well, so it is not tried again before unloadGameSheet().
        auto [sheet, info] = qv::newImageSheet(std::string(gameResourcesFolder) + "Game-sheet.png",
                                               std::string(gameResourcesPath) + "Game-sheet");
        cache = GameSheet{sheet, info};
    }
    // The reference points into the cache and must not be kept across unloadGameSheet().
    return *cache;
}

void unloadGameSheet() {
    sheetCache().reset();
}

}  // namespace game
