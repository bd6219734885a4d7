#include "game/Screens/ScreenGame/ScreenGame.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/runtime/Connection.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/Constants.h"
#include "game/QVConfig.h"
#include "game/Screens/ScreenGame/GameConfiguration.h"
#include "game/Screens/ScreenGame/GameShared.h"
#include "game/Screens/ScreenSupport.h"
#include "qvlibrary/core/QVNotification.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "qvlibrary/core/QVTimer.h"

namespace game {

namespace {

// The order is the contract with the notification: value i is stored under name i, so the third
// value becomes "levelBonus". Moving a name here means moving the value at the sender too.
constexpr const char* kGameOverFields[] = {
    "gameMode", "score",    "levelBonus",  "totalScore",          "highScore",
    "time",     "maxCombo", "totalBlocks", "blockTypeStatistics", "joinStatistics"};

void listenToLifecycle(ScreenGame::Visit& visit);

}  // namespace

// Derives from enable_shared_from_this so that the system listener can hold it weakly; a strong
// pointer would form a cycle through the lifecycle connection stored here.
struct ScreenGame::Visit : std::enable_shared_from_this<Visit> {
    std::shared_ptr<Hud> hud;
    std::shared_ptr<Game> game;
    bool playing = false;  // from sceneEntered until sceneWillExit
    engine::Connection lifecycle;
    std::vector<engine::Connection> handlers;
};

namespace {

// While the scene is in front without an overlay, a suspend or an exit pauses the game.
void listenToLifecycle(ScreenGame::Visit& visit) {
    // Both entering the scene and closing an overlay lead here; the check keeps a suspend from
    // being handled twice.
    if (visit.lifecycle.connected()) return;
    visit.lifecycle = engine::runtime().addEventListener(
        "system", [weak = visit.weak_from_this()](const engine::Table& event) {
            const std::string type = event.text("type");
            if (type != "applicationSuspend" && type != "applicationExit") return;
            auto v = weak.lock();
            if (v && v->hud) v->hud->pauseGame();
        });
}

// A scene that is not registered would be a misuse that throws inside a timer; the game stays
// where it is instead, with a warning.
bool known(const char* path) {
    if (engine::sceneManager().hasScene(path)) return true;
    engine::log::warning(std::string("WARNING : ScreenGame : scene not found - ") + path);
    return false;
}

// Needs nothing from the visit, since all that the next screen shows travels in the values.
void gameOver(const engine::ValueList& values) {
    if (!known(gameOverScreenModule)) return;
    engine::sceneManager().gotoScene(
        gameOverScreenModule,
        {.effect = "crossFade", .time = kGameOverEffectMs, .params = ScreenGame::gameOverParameters(values)});
}

void exitGame(const ScreenGame::Visit& visit) {
    // Leaving a level returns to the level selection; any other mode, or a visit without a
    // controller, goes to the lobby.
    const bool levels = visit.game && visit.game->mode == kGameModeLevels;
    const char* destination = levels ? levelSelectionScreenModule : lobbyScreenModule;
    if (!known(destination)) return;
    engine::sceneManager().gotoScene(destination, {.effect = "crossFade", .time = kExitEffectMs});
}

}  // namespace

std::shared_ptr<ScreenGame::Visit> ScreenGame::visit() const {
    return visitOf<Visit>(*this);
}

std::shared_ptr<Hud> ScreenGame::hud() const {
    auto v = visit();
    return v ? v->hud : nullptr;
}

std::shared_ptr<Game> ScreenGame::game() const {
    auto v = visit();
    return v ? v->game : nullptr;
}

bool ScreenGame::listensToLifecycle() const {
    auto v = visit();
    return v && v->lifecycle.connected();
}

std::shared_ptr<ScreenGame> ScreenGame::create() {
    return std::shared_ptr<ScreenGame>(new ScreenGame());
}

engine::Table ScreenGame::gameOverParameters(const engine::ValueList& values) {
    engine::Table params;
    // Stops at the shorter of the two lists. Nil values leave their field out without shifting the
    // rest: {"x", 1200, nil, 1500} sets gameMode, score and totalScore, but no levelBonus.
    for (size_t i = 0; i < std::size(kGameOverFields) && i < values.size(); ++i)
        if (!values[i].isNil()) params.set(kGameOverFields[i], values[i]);
    return params;
}

void ScreenGame::countPlay() {
    auto& settings = qv::QVSettings();
    const engine::Value stored = settings.read(kPlayCountKey);
    // Anything stored that is not a number restarts the count, so the value written is then 1.
    const double count = stored.isNumber() ? stored.asNumber() : 0;
    settings.write(kPlayCountKey, count + 1);
}

void ScreenGame::sceneCreated(const engine::SceneEvent&) {
    loadGameSoundGroup(kGameSoundGroup);
    countPlay();

    const GameConfiguration& configuration = GameConfiguration::create();
    auto v = newVisit<Visit>(*view());
    // The display first, so that it hears what the controller sends while it sets itself up.
    v->hud = Hud::create(configuration);
    v->game = Game::create(configuration);
    // Inserted in the reverse of the order of creation: the display goes in last so that it is
    // drawn above the game.
    view()->insert(v->game);
    view()->insert(v->hud);
}

void ScreenGame::sceneEntered(const engine::SceneEvent&) {
    auto v = visit();
    // Without a visit there is no game to start, so nothing is logged or registered.
    if (!v) return;
    logAnalyticsEvent("startGame");
    v->playing = true;
    listenToLifecycle(*v);
    auto& centre = qv::QVNotification::shared();
    v->handlers.push_back(centre.registerCallback(
        kGameOverNotification,
        [](qv::QVNotification&, const engine::ValueList& values) { gameOver(values); }));
    v->handlers.push_back(
        centre.registerCallback(kExitGameNotification, withVisit(v, [](Visit& visit) { exitGame(visit); })));
}

void ScreenGame::sceneWillExit(const engine::SceneEvent&) {
    auto v = visit();
    if (!v) return;
    v->playing = false;
    qv::QVTimer::cancelAll();
    v->lifecycle.disconnect();
    v->handlers.clear();
    if (v->game) {
        // A game left before its end (EXIT) is recorded here, and nothing else saves it until the
        // application goes to the background: a crash must not lose it. A game that ended is saved
        // by the game-over screen, once all it stores is in.
        const bool abandoned = !v->game->isFinished();
        v->game->finish(true);
        v->game->removeEventListeners();
        if (abandoned) qv::QVSettings().save();
    }
    if (v->hud) v->hud->removeEventListeners();
}

void ScreenGame::overlayOpened(const engine::SceneEvent&) {
    // With an overlay such as the pause screen already in front, a suspend must not try to open
    // another.
    if (auto v = visit()) v->lifecycle.disconnect();
}

void ScreenGame::overlayClosed(const engine::SceneEvent&) {
    // An overlay can also close because the scene is being left; the flag tells that apart from a
    // return to the game.
    if (auto v = visit(); v && v->playing) listenToLifecycle(*v);
}

void registerGameScene() {
    auto& scenes = engine::sceneManager();
    // Makes repeated calls harmless: the first registration stands.
    if (scenes.hasScene(gameScreenModule)) return;
    scenes.registerScene(gameScreenModule, [] {
        // What the module did when it was first loaded: the general sounds are ready for every game.
        loadGameSoundGroup(kGeneralSoundGroup);
        return std::static_pointer_cast<engine::Screen>(ScreenGame::create());
    });
}

}  // namespace game
