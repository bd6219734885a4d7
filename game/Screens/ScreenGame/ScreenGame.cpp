#include "game/Screens/ScreenGame/ScreenGame.h"

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/Constants.h"
#include "game/QVConfig.h"
#include "game/Screens/ScreenGame/GameConfiguration.h"
#include "game/Screens/ScreenGame/GameShared.h"
#include "qvlibrary/QVNotification.h"
#include "qvlibrary/QVSettingsFile.h"
#include "qvlibrary/QVTimer.h"

namespace game {

namespace {

constexpr const char* kGameOverFields[] = {
    "gameMode", "score",    "levelBonus",  "totalScore",          "highScore",
    "time",     "maxCombo", "totalBlocks", "blockTypeStatistics", "joinStatistics"};

}  // namespace

std::shared_ptr<ScreenGame> ScreenGame::create() {
    return std::shared_ptr<ScreenGame>(new ScreenGame());
}

engine::Table ScreenGame::gameOverParameters(const engine::ValueList& values) {
    engine::Table params;
    for (size_t i = 0; i < std::size(kGameOverFields) && i < values.size(); ++i)
        if (!values[i].isNil()) params.set(kGameOverFields[i], values[i]);
    return params;
}

void ScreenGame::countPlay() {
    auto& settings = qv::QVSettings();
    const engine::Value stored = settings.read(kPlayCountKey);
    const double count = stored.isNumber() ? stored.asNumber() : 0;
    settings.write(kPlayCountKey, count + 1);
}

void ScreenGame::sceneCreated(const engine::SceneEvent&) {
    loadGameSoundGroup(kGameSoundGroup);
    countPlay();

    const GameConfiguration& configuration = GameConfiguration::create();
    // The display first, so that it hears what the controller sends while it sets itself up.
    hud_ = Hud::create(configuration);
    game_ = Game::create(configuration);
    view()->insert(game_);
    view()->insert(hud_);
}

void ScreenGame::sceneEntered(const engine::SceneEvent&) {
    logAnalyticsEvent("startGame");
    playing_ = true;
    listenToLifecycle();
    std::weak_ptr<ScreenGame> weak = std::static_pointer_cast<ScreenGame>(shared_from_this());
    auto& centre = qv::QVNotification::shared();
    handlers_.push_back(centre.registerCallback(kGameOverNotification,
                                                [weak](qv::QVNotification&, const engine::ValueList& values) {
                                                    if (auto screen = weak.lock()) screen->gameOver(values);
                                                }));
    handlers_.push_back(
        centre.registerCallback(kExitGameNotification, [weak](qv::QVNotification&, const auto&) {
            if (auto screen = weak.lock()) screen->exitGame();
        }));
}

void ScreenGame::listenToLifecycle() {
    if (lifecycle_.connected()) return;
    std::weak_ptr<ScreenGame> weak = std::static_pointer_cast<ScreenGame>(shared_from_this());
    lifecycle_ = engine::runtime().addEventListener("system", [weak](const engine::Table& event) {
        const std::string type = event.text("type");
        if (type != "applicationSuspend" && type != "applicationExit") return;
        auto screen = weak.lock();
        if (screen && screen->hud_) screen->hud_->pauseGame();
    });
}

void ScreenGame::sceneWillExit(const engine::SceneEvent&) {
    playing_ = false;
    qv::QVTimer::cancelAll();
    lifecycle_.disconnect();
    handlers_.clear();
    if (game_) {
        game_->finish(true);
        game_->removeEventListeners();
    }
    if (hud_) hud_->removeEventListeners();
}

void ScreenGame::sceneDestroyed(const engine::SceneEvent&) {
    // The view goes with everything in it; the next visit builds a new game.
    hud_.reset();
    game_.reset();
}

void ScreenGame::overlayOpened(const engine::SceneEvent&) {
    lifecycle_.disconnect();
}

void ScreenGame::overlayClosed(const engine::SceneEvent&) {
    if (playing_) listenToLifecycle();
}

// A scene that is not registered would be a misuse that throws inside a timer; the game stays
// where it is instead, with a warning.
static bool known(const char* path) {
    if (engine::sceneManager().hasScene(path)) return true;
    engine::log::warning(std::string("WARNING : ScreenGame : scene not found - ") + path);
    return false;
}

void ScreenGame::gameOver(const engine::ValueList& values) {
    if (!known(gameOverScreenModule)) return;
    engine::sceneManager().gotoScene(
        gameOverScreenModule,
        {.effect = "crossFade", .time = kGameOverEffectMs, .params = gameOverParameters(values)});
}

void ScreenGame::exitGame() {
    const bool levels = game_ && game_->mode == kGameModeLevels;
    if (!known(levels ? levelSelectionScreenModule : lobbyScreenModule)) return;
    engine::sceneManager().gotoScene(levels ? levelSelectionScreenModule : lobbyScreenModule,
                                     {.effect = "crossFade", .time = kExitEffectMs});
}

void registerGameScene() {
    auto& scenes = engine::sceneManager();
    if (scenes.hasScene(gameScreenModule)) return;
    scenes.registerScene(gameScreenModule, [] {
        // What the module did when it was first loaded: the general sounds are ready for every game.
        loadGameSoundGroup(kGeneralSoundGroup);
        return std::static_pointer_cast<engine::Screen>(ScreenGame::create());
    });
}

}  // namespace game
