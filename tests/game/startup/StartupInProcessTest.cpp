// Start-up in the test's own process: what it leaves behind for the screens.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/backend/Backend.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Paths.h"
#include "game/Constants.h"
#include "game/QV.h"
#include "game/Startup.h"
#include "qvlibrary/QVAnalytics.h"
#include "qvlibrary/QVConfigRegistry.h"
#include "qvlibrary/QVCredits.h"
#include "qvlibrary/QVSettingsFile.h"
#include "tests/support/InstalledFake.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using namespace engine;

TEST(Startup, LeavesTheLibraryLoadedTheBackKeySwallowedAndTheFirstScreenInFront) {
    testsupport::TempDir tmp("plimmets-startup-inprocess");
    ASSERT_TRUE(tmp);
    const fs::path documents = tmp / "documents";
    paths().setDocuments(documents.string());
    paths().setResources(PLIMMETS_BINARY_DIR);
    qv::QVSettingsFile::resetShared();
    Runtime::reset();
    auto backend = Backend::create({.headless = true});
    ASSERT_TRUE(backend);
    input::router().reset();
    input::router().setRoot(backend->stageRef());
    sceneManager().reset();
    sceneManager().setRoot(backend->stageRef());
    game::QV::reset();
    testsupport::InstalledAnalytics analytics;

    game::startup({.servicesFile = std::string(PLIMMETS_SOURCE_DIR) + "/settings/services.example.json"});

    // The loader ran every component in its fixed order, skipping those this build lacks by name.
    const auto& order = game::QV::order();
    ASSERT_EQ(order.size(), 28u);
    EXPECT_EQ(order.front(), "QVUtil");
    EXPECT_EQ(order[8], "QVSettingsFile");
    EXPECT_EQ(order[17], "QVCredits");
    EXPECT_EQ(order.back(), "QVGameLevelsManager");
    EXPECT_EQ(game::QV::loaded().size() + game::QV::skipped().size(), 28u);
    game::QV::load();  // a second load runs nothing
    EXPECT_EQ(game::QV::order().size(), 28u);
    for (const char* name : {"QVAnalytics", "QVMoreGames"})
        EXPECT_NE(std::ranges::find(game::QV::loaded(), name), game::QV::loaded().end()) << name;
    // Analytics started with this platform's key (the iOS one off Android).
    EXPECT_EQ(analytics->keys(), std::vector<std::string>{"AAAAAAAAAAAAAAAAAAAA"});

    EXPECT_TRUE(qv::QVSettings().savesOnLifecycle());
    EXPECT_EQ(qv::QVSettings().read("appliedFixture"), Value(true));
    EXPECT_TRUE(sceneManager().purgeOnSceneChange());
    EXPECT_EQ(sceneManager().currentSceneName(), game::firstScreenModule());

    // Home answers the back key itself; every other screen has it swallowed unless it answers.
    EXPECT_EQ(sceneManager().currentSceneName(), game::homeScreenModule);
    EXPECT_FALSE(game::captureBackKeyInstalled());
    EXPECT_TRUE(sceneManager().gotoScene(game::lobbyScreenModule));
    runtime().advanceMs(1000);
    EXPECT_EQ(sceneManager().currentSceneName(), game::lobbyScreenModule);
    EXPECT_TRUE(game::captureBackKeyInstalled());
    bool left = false;
    input::router().setDefaultBackAction([&] { left = true; });
    EXPECT_TRUE(input::router().dispatchKey({.keyName = "back", .phase = input::KeyPhase::down}));
    EXPECT_FALSE(left);
    EXPECT_FALSE(input::router().dispatchKey({.keyName = "a", .phase = input::KeyPhase::up}));

    sceneManager().reset();
    input::router().reset();
    qv::QVSettingsFile::resetShared();
    qv::clearQVConfigs();
    qv::QVAnalytics::reset();
    paths().reset();
}
