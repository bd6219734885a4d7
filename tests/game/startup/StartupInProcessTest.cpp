// Start-up in the test's own process: what it leaves behind for the screens.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/core/Clock.h"
#include "engine/input/Input.h"
#include "engine/native/LocalNotifications.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Paths.h"
#include "game/Constants.h"
#include "game/QV.h"
#include "game/Startup.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVCredits.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "qvlibrary/services/QVAnalytics.h"
#include "qvlibrary/services/QVLocalNotifications.h"
#include "qvlibrary/services/QVPush.h"
#include "qvlibrary/services/QVRating.h"
#include "qvlibrary/services/QVRegister.h"
#include "tests/support/InstalledFake.h"
#include "tests/support/TempFolder.h"

using namespace engine;

namespace {

// Start-up over a fresh documents folder and a headless backend, and everything it brought up
// taken down again.
class Startup : public ::testing::Test {
  protected:
    // GoogleTest calls TearDown even when an ASSERT in here fails, so the clean-up also has to run
    // with no backend made.
    void SetUp() override {
        ASSERT_TRUE(documents.ok());
        // The paths are set before anything is brought up, so whatever start-up stores goes to
        // this test's own folder and not to a player's documents.
        paths().setDocuments(documents.path());
        paths().setResources(PLIMMETS_BINARY_DIR);
        qv::QVSettingsFile::resetShared();
        Runtime::reset();
        backend = Backend::create({.headless = true});
        ASSERT_TRUE(backend);
        input::router().reset();
        // The router and the scene manager get the same stage reference, so input and scenes work
        // on one display tree.
        input::router().setRoot(backend->stageRef());
        sceneManager().reset();
        sceneManager().setRoot(backend->stageRef());
        game::QV::reset();
    }
    // What is reset here is process-wide and would otherwise carry over into the next test. The
    // body runs before the fixture's members are destroyed, so the scenes and the router let go
    // while the backend still exists.
    void TearDown() override {
        sceneManager().reset();
        input::router().reset();
        native::setLocalNotifications(nullptr);
        // The second test hands out the address of the clock member; it has to be withdrawn before
        // that member dies with the fixture.
        setWallClock(nullptr);
        qv::QVRating::unload();
        qv::QVPush::reset();
        qv::QVRegister::reset();
        qv::QVLocalNotifications::reset();
        qv::QVSettingsFile::resetShared();
        qv::clearQVConfigs();
        qv::QVAnalytics::reset();
        paths().reset();
    }

    // Declared first and so destroyed last: the folder outlives the backend.
    testsupport::TempFolder documents{"plimmets-startup-inprocess"};
    std::unique_ptr<Backend> backend;
    // Seconds, moved on only by advance(), so the reminder times can be checked exactly.
    FixedWallClock clock{1'800'000'000};
    testsupport::InstalledAnalytics analytics;
};

}  // namespace

TEST_F(Startup, LeavesTheLibraryLoadedTheBackKeySwallowedAndTheFirstScreenInFront) {
    game::startup({.servicesFile = std::string(PLIMMETS_SOURCE_DIR) + "/settings/services.example.json"});

    // The loader ran every component of the library in its fixed order, and left none out.
    const std::vector<std::string> expected = {"QVUtil",
                                               "QVScreenDimensions",
                                               "QVDevices",
                                               "QVAnalytics",
                                               "QVTimer",
                                               "QVTransition",
                                               "QVTransitionImproved",
                                               "QVUI",
                                               "QVSettingsFile",
                                               "QVLogger",
                                               "QVRating",
                                               "QVMoreGames",
                                               "QVAds",
                                               "QVAudio",
                                               "QVPush",
                                               "QVRegister",
                                               "QVFB",
                                               "QVCredits",
                                               "QVStateMachine",
                                               "QVStage",
                                               "QVCache",
                                               "QVStateButton",
                                               "QVDebug",
                                               "QVScoreNormalizer",
                                               "QVGameNetwork",
                                               "QVAchievementsManager",
                                               "QVAchievementsReporter",
                                               "QVGameLevelsManager"};
    EXPECT_EQ(game::QV::order(), expected);
    EXPECT_EQ(game::QV::loaded(), expected);
    EXPECT_TRUE(game::QV::skipped().empty());
    // Had the components run again, order() would have grown beyond its 28 names.
    game::QV::load();  // a second load runs nothing
    EXPECT_EQ(game::QV::order().size(), expected.size());
    // Analytics started with this platform's key (the iOS one off Android).
    EXPECT_EQ(analytics->keys(), std::vector<std::string>{"AAAAAAAAAAAAAAAAAAAA"});

    EXPECT_TRUE(qv::QVSettings().savesOnLifecycle());
    // The documents folder began empty, so this value can only have come from start-up itself.
    EXPECT_EQ(qv::QVSettings().read("appliedFixture"), Value(true));
    EXPECT_TRUE(sceneManager().purgeOnSceneChange());
    EXPECT_EQ(sceneManager().currentSceneName(), game::firstScreenModule());

    // Home answers the back key itself; every other screen has it swallowed unless it answers.
    EXPECT_EQ(sceneManager().currentSceneName(), game::homeScreenModule);
    // Checked before leaving home, so that the true further down shows the change of screen
    // installed the capture.
    EXPECT_FALSE(game::captureBackKeyInstalled());
    EXPECT_TRUE(sceneManager().gotoScene(game::lobbyScreenModule));
    // One simulated second lets the change of scene finish before the current screen is checked.
    runtime().advanceMs(1000);
    EXPECT_EQ(sceneManager().currentSceneName(), game::lobbyScreenModule);
    EXPECT_TRUE(game::captureBackKeyInstalled());
    bool left = false;
    // This stands in for leaving the game. A swallowed back key is reported as handled, yet never
    // gets as far as this action.
    input::router().setDefaultBackAction([&] { left = true; });
    EXPECT_TRUE(input::router().dispatchKey({.keyName = "back", .phase = input::KeyPhase::down}));
    EXPECT_FALSE(left);
    EXPECT_FALSE(input::router().dispatchKey({.keyName = "a", .phase = input::KeyPhase::up}));
}

TEST_F(Startup, KeepsTheWeeklyReminderAWeekAheadWhileTheSwitchIsOn) {
    // The fixed clock goes in before start-up, so no fire time is worked out from the real one.
    setWallClock(&clock);
    auto recording = std::make_unique<native::RecordingLocalNotifications>();
    // Ownership moves to the engine on the next line; this plain pointer stays good until TearDown
    // installs nullptr.
    auto* platform = recording.get();
    native::setLocalNotifications(std::move(recording));
    // Starting from 1 makes the later check for 0 prove that the badge was cleared, not merely
    // never set.
    platform->setBadge(1);

    game::startup({.servicesFile = std::string(PLIMMETS_SOURCE_DIR) + "/settings/services.example.json"});
    EXPECT_TRUE(qv::QVRating::isLoaded());

    runtime().start();
    // ASSERT rather than EXPECT, because the lines below index the first entry.
    ASSERT_EQ(platform->scheduled().size(), 1u);
    EXPECT_EQ(platform->scheduled()[0].name, "BasicLocalNotification");
    EXPECT_EQ(platform->scheduled()[0].alert, "The Plims need you! Come and play!");
    // 604800 is 7 x 86400 seconds, so the reminder is due at 1800604800.
    EXPECT_EQ(platform->scheduled()[0].fireAt, 1'800'000'000 + 604800);
    EXPECT_EQ(platform->badge(), 0);

    // A day later a suspend and resume must move the reminder to 1800691200. The count staying at
    // one shows that the old entry was replaced, not joined by a second.
    clock.advance(86400);
    runtime().suspend();
    runtime().resume();
    ASSERT_EQ(platform->scheduled().size(), 1u);
    EXPECT_EQ(platform->scheduled()[0].fireAt, 1'800'086'400 + 604800);

    // The schedule is looked at after another suspend and resume, by which time the pending
    // reminder must be gone and no new one made.
    qv::QVLocalNotifications::setEnableLocalNotifications(false);
    runtime().suspend();
    runtime().resume();
    EXPECT_TRUE(platform->scheduled().empty());
}
