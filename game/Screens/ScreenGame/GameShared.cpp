/*
 * Routes the game's sounds and analytics events and keeps the one open Game sheet. A sound call
 * goes to the installed sink if that has the matching function, otherwise to the audio manager if
 * its configuration exists, and is dropped if neither holds.
 */
#include "game/Screens/ScreenGame/GameShared.h"

#include <optional>

#include "game/Constants.h"
#include "qvlibrary/QVAnalytics.h"
#include "qvlibrary/QVAudio.h"
#include "qvlibrary/QVConfigRegistry.h"

namespace game {

namespace {

// Built at the first call, so it does not depend on the order in which static objects are
// initialised.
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

const GameSheet& gameSheet() {
    auto& cache = sheetCache();
    if (!cache) {
        auto [sheet, info] = qv::newImageSheet(std::string(gameResourcesFolder) + "Game-sheet.png",
                                               std::string(gameResourcesPath) + "Game-sheet");
        // The result is kept even when both parts are null, so a missing sheet is not looked for
        // again until unloadGameSheet. That call also ends the life of references handed out
        // earlier.
        cache = GameSheet{sheet, info};
    }
    return *cache;
}

void unloadGameSheet() {
    sheetCache().reset();
}

}  // namespace game
