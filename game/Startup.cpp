/*
 * Runs the launch steps in order and keeps the listeners they install. startup() reads the
 * services table once and passes it to the configuration, analytics and online services, then
 * prepares the levels, the back key and the screens. Two function-local statics hold the
 * connections that must outlast startup(). The back-key functions share one of them, so screens
 * can switch that listener off and on later.
 */
#include "game/Startup.h"

#include "engine/app/HttpBridges.h"
#include "engine/input/Input.h"
#include "engine/native/Alert.h"
#include "engine/net/Services.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/FileAnalytics.h"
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
#include "qvlibrary/core/QVContentSettings.h"
#include "qvlibrary/core/QVDebug.h"
#include "qvlibrary/services/QVLocalNotifications.h"

namespace game {

namespace {

engine::Connection& captureBackKeyConnection() {
    static engine::Connection connection;
    return connection;
}

// Keeps the launch and resume listener for the rest of the run; a connection local to startup()
// would drop it on return.
engine::Connection& lifecycleConnection() {
    static engine::Connection connection;
    return connection;
}

// Runs before startup() goes to the first screen, which is chosen by its module path.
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

// With an analytics address in the services settings, events also go there in batches; without
// one they stay in the documents folder's file.
void installAnalytics(const engine::Table& services) {
    // A missing "analytics" table is read as an empty one. When no address results, the function
    // returns and the analytics already in place stay.
    const std::string url = services.table("analytics").value_or(engine::Table()).text("url");
    auto address = engine::net::serviceAddress("QVAnalytics", url);
    if (!address) return;
    engine::services::setAnalytics(engine::services::FileAnalytics::create(
        {.address = *address, .poster = engine::httpAnalyticsPoster()}));
}

}  // namespace

const char* firstScreenModule() {
    return homeScreenModule;
}

void installCaptureBackKey() {
    auto& c = captureBackKeyConnection();
    // Makes a repeated install harmless: the listener already connected is kept and no second one
    // is added.
    if (c.connected()) return;
    c = engine::input::addKeyListener([](const engine::input::KeyEvent& e) { return e.isBack(); });
}

void removeCaptureBackKey() {
    // Afterwards connected() is false, so installCaptureBackKey() can add the listener again.
    captureBackKeyConnection().disconnect();
}
bool captureBackKeyInstalled() {
    return captureBackKeyConnection().connected();
}

void startup(const StartupParams& params) {
    // The content settings, as the program's own code reads them; main.cpp handed them to the display.
    (void)contentSettings();

    // Comes first because the three calls below all take their settings from this table.
    const engine::Table services = loadServices(servicesFile(params.servicesFile));
    loadQVConfig(services);
    installAnalytics(services);  // before the loader starts it
    installOnlineServices(services);
    // Seed and platform are handed over before QV::load() runs, so the loader can use them.
    QV::setOptions({.seed = params.seed, .platform = params.platform});
    QV::load();
    if (params.showFPS) qv::QVDebug::showFPS();

    // The folder is set before levels() is asked for the records on the next line. The manager
    // made there must also exist before applyFixture1() below: without one the fix would unlock
    // nothing, yet still mark itself as applied and not run again.
    GameLevels::setResourcesFolder(engine::paths().resources());
    createGameLevelsManager(GameLevels::levels());

    installCaptureBackKey();
    // Alerts speak in the game's own font.
    engine::native::alertStyle() = {.font = Style::defaultFont(), .boldFont = Style::defaultFont() + ":bold"};
    qv::QVLocalNotifications::load();

    registerScreens();
    auto& scenes = engine::sceneManager();
    // Set before the first gotoScene, so the rule holds from the first scene change.
    scenes.setPurgeOnSceneChange(true);
    // main leaves firstScreen empty unless a demo was asked for, so a normal launch ends at the
    // home screen.
    scenes.gotoScene(params.firstScreen.empty() ? firstScreenModule() : params.firstScreen);

    applyFixture1();
    // At every start and resume: no badge, and the one reminder a week from that moment.
    lifecycleConnection() =
        qv::QVLocalNotifications::rescheduleAtLaunch(kBasicLocalNotification, kReminderDelaySeconds, true);
}

// main calls this before startup() and stops with exit code 1 on null, so startup() runs only with
// an application in place.
std::unique_ptr<engine::App> createApp(const engine::CommandLine& commandLine) {
    return engine::App::create(commandLine, {.content = qv::contentSettingsFromTable(contentSettings())});
}

}  // namespace game
