#include "game/Startup.h"

#include "engine/display/TestScene.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Paths.h"
#include "game/Constants.h"
#include "game/GameLevels.h"
#include "game/QV.h"
#include "game/QVConfig.h"
#include "game/Screens/ScreenGame/ScreenGame.h"
#include "game/Screens/ScreenGameOver/ScreenGameOver.h"
#include "game/Screens/ScreenLevelSelection/ScreenLevelSelection.h"
#include "game/Screens/ScreenPause/ScreenPause.h"
#include "game/Screens/ScreenSettings/ScreenSettings.h"
#include "game/Screens/ScreenTutorial/ScreenTutorial.h"
#include "game/config.h"
#include "game/fixture1.h"

namespace game {

namespace {

engine::Connection& captureBackKeyConnection() {
    static engine::Connection connection;
    return connection;
}

// Until the home screen is built, the game opens on the engine's test scene.
constexpr const char* kEngineTestScene = "engine.TestScene";

void registerScreens() {
    registerGameScene();
    registerScreenPause();
    registerScreenGameOver();
    registerScreenLevelSelection();
    registerScreenTutorial();
    registerScreenSettings();
    auto& scenes = engine::sceneManager();
    if (!scenes.hasScene(kEngineTestScene)) {
        auto screen = scenes.newScene();
        screen->handlers.sceneCreated = [](engine::Screen& s, const engine::SceneEvent&) {
            engine::TestScene::build(*s.view());
        };
        scenes.registerScene(kEngineTestScene, screen);
    }
}

}  // namespace

const char* firstScreenModule() {
    return kEngineTestScene;
}

void installCaptureBackKey() {
    auto& c = captureBackKeyConnection();
    if (c.connected()) return;
    c = engine::input::addKeyListener([](const engine::input::KeyEvent& e) { return e.isBack(); });
}

void removeCaptureBackKey() {
    captureBackKeyConnection().disconnect();
}
bool captureBackKeyInstalled() {
    return captureBackKeyConnection().connected();
}

void startup(const StartupParams& params) {
    (void)contentSettings();  // the content settings, as the program's own code reads them

    loadQVConfig(loadServices(servicesFile(params.servicesFile)));
    QV::setOptions({.seed = params.seed, .platform = params.platform});
    QV::load();

    GameLevels::setResourcesFolder(engine::paths().resources());
    createGameLevelsManager(GameLevels::levels());

    installCaptureBackKey();

    registerScreens();
    auto& scenes = engine::sceneManager();
    scenes.setPurgeOnSceneChange(true);
    scenes.gotoScene(params.firstScreen.empty() ? firstScreenModule() : params.firstScreen);

    applyFixture1();
}

}  // namespace game
