#include "qvlibrary/QVTemplates/Startup.h"

#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/DesktopSocialSdk.h"
#include "qvlibrary/QVTemplates/Constants.h"
#include "qvlibrary/QVTemplates/QV.h"
#include "qvlibrary/QVTemplates/QVConfig.h"
#include "qvlibrary/QVTemplates/ScreenHome.h"
#include "qvlibrary/QVTemplates/config.h"
#include "qvlibrary/services/QVLocalNotifications.h"
#include "qvlibrary/services/QVPush.h"
#include "qvlibrary/services/QVServicesSettings.h"

namespace qvtemplate {

namespace {

constexpr double kReminderDelaySeconds = 604800;  // seven days

engine::Connection& captureBackKeyConnection() {
    static engine::Connection connection;
    return connection;
}

engine::Connection& lifecycleConnection() {
    static engine::Connection connection;
    return connection;
}

}  // namespace

void installCaptureBackKey() {
    auto& c = captureBackKeyConnection();
    if (!c.connected())
        c = engine::input::addKeyListener([](const engine::input::KeyEvent& e) { return e.isBack(); });
}

void removeCaptureBackKey() {
    captureBackKeyConnection().disconnect();
}

void startup(const StartupParams& params) {
    (void)contentSettings();  // the display already draws by them (main.cpp)
    const engine::Table services = qv::loadServicesSettings(servicesFile(params.servicesFile), "QVConfig");
    loadQVConfig(services);
    // The social-network client logs in through this machine's SDK: off, and saying so once at
    // the first login, while the graph address or the user token is missing.
    const engine::Table facebook = services.get("facebook").asTable();
    engine::services::setSocialSdk(engine::services::DesktopSocialSdk::create(
        {.graphURL = facebook.text("graphURL"), .userToken = facebook.text("userToken")}));
    QV::load({.seed = params.seed, .platform = params.platform});

    installCaptureBackKey();

    qv::QVPush::init();  // loaded by the loader already: this runs nothing
    // Opened from a push: it shows before the first screen, and its link waits for View.
    if (!params.launchPush.empty())
        qv::QVPush::receivedNotification({.alert = params.launchPush, .applicationState = "inactive"});

    qv::QVLocalNotifications::load();

    registerScreenHome();
    auto& scenes = engine::sceneManager();
    scenes.setPurgeOnSceneChange(true);
    scenes.gotoScene(homeScreenModule);

    lifecycleConnection() =
        qv::QVLocalNotifications::rescheduleAtLaunch(kBasicLocalNotification, kReminderDelaySeconds, false);
}

}  // namespace qvtemplate
