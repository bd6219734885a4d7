#include "game/Startup.h"

#include "engine/input/Input.h"
#include "engine/native/Alert.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Paths.h"
#include "game/Constants.h"
#include "game/GameLevels.h"
#include "game/OnlineServices.h"
#include "game/QV.h"
#include "game/QVConfig.h"
#include "game/Screens/ScreenCredits/ScreenCredits.h"
#include "game/Screens/ScreenGame/ScreenGame.h"
#include "game/Screens/ScreenGameOver/ScreenGameOver.h"
#include "game/Screens/ScreenHome/ScreenHome.h"
#include "game/Screens/ScreenLevelSelection/ScreenLevelSelection.h"
#include "game/Screens/ScreenLobby/ScreenLobby.h"
#include "game/Screens/ScreenPause/ScreenPause.h"
#include "game/Screens/ScreenSettings/ScreenSettings.h"
#include "game/Screens/ScreenTutorial/ScreenTutorial.h"
#include "game/Screens/Style.h"
#include "game/config.h"
#include "game/fixture1.h"
#include "qvlibrary/QVDebug.h"

namespace game {

namespace {

engine::Connection& captureBackKeyConnection() {
    static engine::Connection connection;
    return connection;
}

void registerScreens() {
    registerScreenHome();
    registerScreenLobby();
    registerScreenCredits();
    registerScreenSettings();
    registerScreenTutorial();
    registerScreenLevelSelection();
    registerGameScene();
    registerScreenPause();
    registerScreenGameOver();
}

}  // namespace

const char* firstScreenModule() {
    return homeScreenModule;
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

    const engine::Table services = loadServices(servicesFile(params.servicesFile));
    loadQVConfig(services);
    installOnlineServices(services);
    QV::setOptions({.seed = params.seed, .platform = params.platform});
    QV::load();
    if (params.showFPS) qv::QVDebug::showFPS();

    GameLevels::setResourcesFolder(engine::paths().resources());
    createGameLevelsManager(GameLevels::levels());

    installCaptureBackKey();
    // Alerts speak in the game's own font.
    engine::native::alertStyle() = {.font = Style::defaultFont(), .boldFont = Style::defaultFont() + ":bold"};

    registerScreens();
    auto& scenes = engine::sceneManager();
    scenes.setPurgeOnSceneChange(true);
    scenes.gotoScene(params.firstScreen.empty() ? firstScreenModule() : params.firstScreen);

    applyFixture1();
}

}  // namespace game
