// The project template's start-up in the test's own process, as its program runs it headless over
// its committed placeholder services: what its loader brought up, and in which order, and how the
// template's configuration reaches the rating prompt and the social-network client.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/native/RecordingAlerts.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/SocialSdk.h"
#include "engine/storage/Paths.h"
#include "qvlibrary/QVTemplates/QV.h"
#include "qvlibrary/QVTemplates/Startup.h"
#include "qvlibrary/QVTemplates/config.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVContentSettings.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "qvlibrary/services/QVAds.h"
#include "qvlibrary/services/QVAnalytics.h"
#include "qvlibrary/services/QVFB.h"
#include "qvlibrary/services/QVLocalNotifications.h"
#include "qvlibrary/services/QVPush.h"
#include "qvlibrary/services/QVRating.h"
#include "qvlibrary/services/QVRegister.h"
#include "tests/support/RecordingNatives.h"
#include "tests/support/TempDir.h"

namespace {

// The tests run the template's real start-up inside the test process and then look at what it left
// in the process-wide registries. SetUp clears shared state, creates a headless App over a
// temporary documents folder, and only then calls startup() with the example services file. One
// test checks the load order and the warnings; the others put a recorder in place of the native
// alerts or the social client and follow configured values to it. Much of this state outlives the
// fixture, so TearDown resets it component by component.
class TemplateStartup : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(documents);
        engine::CommandLine commandLine;
        commandLine.headless = true;
        commandLine.frames = std::numeric_limits<int64_t>::max();
        commandLine.documents = documents.str();
        commandLine.resources = PLIMMETS_BINARY_DIR;
        // These three hold state for the whole process, so they are emptied before the App is
        // created and nothing from an earlier test is taken up.
        qv::QVSettingsFile::resetShared();
        engine::input::router().reset();
        engine::sceneManager().reset();
        app = engine::App::create(commandLine,
                                  {.content = qv::contentSettingsFromTable(qvtemplate::contentSettings())});
        ASSERT_TRUE(app);
        // A second load runs nothing, so the record of loaded components is cleared first;
        // otherwise startup() would skip those an earlier test had loaded.
        qvtemplate::QV::reset();
        qvtemplate::startup({.servicesFile = std::string(PLIMMETS_SOURCE_DIR) +
                                             "/qvlibrary/QVTemplates/template-services.example.json"});
    }
    void TearDown() override {
        // SetUp can stop at an assertion before there is an App, and the runtime may already have
        // ended, so exit() is called only where it still applies.
        if (app && !engine::runtime().hasExited()) engine::runtime().exit();
        engine::sceneManager().reset();
        engine::input::router().reset();
        app.reset();
        engine::services::setSocialSdk(nullptr);
        qv::QVFB::reset();
        qv::QVAds::reset();
        qv::QVRating::unload();
        qv::QVPush::reset();
        qv::QVRegister::reset();
        qv::QVLocalNotifications::reset();
        qv::QVAnalytics::reset();
        qv::QVSettingsFile::resetShared();
        qv::clearQVConfigs();
        qvtemplate::QV::reset();
        engine::paths().reset();
    }

    testsupport::TempDir documents{"plimmets-template-startup"};
    // Built before SetUp runs, so warnings from start-up itself are captured. Members are
    // destroyed in reverse order, which leaves the documents folder until last.
    engine::log::Capture log;
    std::unique_ptr<engine::App> app;
};

}  // namespace

TEST_F(TemplateStartup, LoadsEveryComponentOfItsListInOrder) {
    const std::vector<std::string> expected = {"QVUtil",      "QVScreenDimensions",
                                               "QVDevices",   "QVAnalytics",
                                               "QVTimer",     "QVTransition",
                                               "QVUI",        "QVSettingsFile",
                                               "QVLogger",    "QVRating",
                                               "QVMoreGames", "QVAds",
                                               "QVAudio",     "QVPush",
                                               "QVRegister",  "QVFB",
                                               "QVCredits",   "QVScoreNormalizer"};
    // Whole lists are compared, so a component added, dropped or moved in the template's list
    // fails here until this one is changed to match.
    EXPECT_EQ(qvtemplate::QV::order(), expected);
    EXPECT_EQ(qvtemplate::QV::loaded(), expected);  // none is left out
    qvtemplate::QV::load();                         // a second load runs nothing
    EXPECT_EQ(qvtemplate::QV::order().size(), expected.size());

    // What loading started: analytics, the ads facade (its overlay waits under the library's
    // path), the social client's configuration.
    EXPECT_TRUE(qv::QVAnalytics::isStarted());
    EXPECT_EQ(qv::QVAds::admediatorLibPath(), "qvlibrary.QVAdmediator.");
    EXPECT_TRUE(engine::sceneManager().hasScene(qv::QVAds::overlayModulePath()));
    EXPECT_TRUE(qv::qvConfig("configQVFB").has_value());
    EXPECT_TRUE(qv::qvConfig("configQVAdNetworks")->table("tapit").has_value());

    // With placeholder addresses the ads are off and say so once; nothing else complains.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(app->iterate());
    EXPECT_EQ(log.count("WARNING : ads : service - off"), 1u);
    // Two kinds of warning are accepted, a service off for its placeholder address and something
    // that does not exist; any other line fails the test and is printed.
    for (const std::string& line : log.warnings())
        EXPECT_TRUE(line.find(" - off (placeholder address") != std::string::npos ||
                    line.find("does not exist") != std::string::npos)
            << line;
}

TEST_F(TemplateStartup, TheRatingPromptReadsTheCurrentFormOfItsTable) {
    // Created after start-up and before the event that prompts, so the alert and the opened
    // address go to these recorders.
    testsupport::RecordingNatives natives;
    const engine::Table config = *qv::qvConfig("configQVRating");
    EXPECT_FALSE(config.has("buttons"));  // the older form was replaced
    EXPECT_FALSE(config.has("buttonOkIndex"));

    qv::QVRating::logEvent("show");  // its one custom event, at count 1
    const auto& shown = natives.alerts->shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].params.title, "Rate Super Game");
    EXPECT_EQ(shown[0].params.buttons, (std::vector<std::string>{"Not now", "Let's do it!"}));
    // Index 1 is the second button checked above. The address is expected at once, with no frame
    // run in between.
    ASSERT_TRUE(natives.alerts->answer(1));  // "Let's do it!"
    ASSERT_EQ(natives.opener->opened().size(), 1u);
    EXPECT_EQ(natives.opener->opened()[0],
              "https://apps.example.invalid/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=000000000"
              "&pageNumber=0&sortOrdering=1&type=Purple+Software");
}

TEST_F(TemplateStartup, TheSocialClientAsksItsFourBuiltInPermissions) {
    auto recording = std::make_unique<engine::services::RecordingSocialSdk>();
    // The raw pointer is taken before the move, because setSocialSdk() takes ownership; it is good
    // for reading the calls as long as the recorder stays installed.
    auto* sdk = recording.get();
    engine::services::setSocialSdk(std::move(recording));
    qv::QVFB::login();
    ASSERT_EQ(sdk->calls().size(), 1u);
    EXPECT_EQ(sdk->calls()[0].appId, "000000000000000");
    EXPECT_EQ(sdk->calls()[0].permissions,
              (std::vector<std::string>{"publish_stream", "user_likes", "friends_likes", "publish_actions"}));
}
