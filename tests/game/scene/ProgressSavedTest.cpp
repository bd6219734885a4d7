// In the whole game in process: the settings file on disk holds a game's high score and play count
// as soon as the game ended or was left by EXIT, while the application still runs (so a crash
// then would keep them).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "game/Constants.h"
#include "game/Screens/ScreenGame/ScreenGame.h"
#include "game/Screens/ScreenPause/ScreenPause.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "tests/support/RealGame.h"
#include "tests/support/RunBinary.h"

namespace {

using engine::sceneManager;
using engine::Table;

// The high score and play count of a classic game, as the file on disk holds them now.
std::pair<double, double> storedProgress(const std::string& documents) {
    const Table settings = testsupport::readJsonFile(documents + "/QVSettingsFile.json");
    return {settings.table(game::kHighScoresSettingsKey)
                .value_or(Table())
                .number(game::kHighScoreCategoryClassicNormal),
            settings.number("playCount")};
}

TEST(ScreenGame, AGameThatEndsOrIsLeftIsInTheSettingsFileAtOnce) {
    for (const bool leftByExit : {false, true}) {
        SCOPED_TRACE(leftByExit ? "left by EXIT" : "the clock ran out");
        testsupport::RealGame run;
        ASSERT_TRUE(run.open({.documents = "plimmets-progress", .seed = 3}));
        auto scene = run.startGame();
        ASSERT_TRUE(scene);
        scene->game()->scoreCurrent = 1500;
        const std::string documents = engine::paths().documents();
        ASSERT_EQ(storedProgress(documents).first, 0);

        if (leftByExit) {
            ASSERT_TRUE(run.tapCentre(*scene->hud()->pauseButton));
            ASSERT_TRUE(run.runMs(450));
            ASSERT_TRUE(run.tapCentre(*game::ScreenPause::parts()->exit));
            ASSERT_TRUE(run.runMs(300));
        } else {
            scene->game()->chronometer->setTime(500);
            ASSERT_TRUE(run.runMs(1000 + 1100 + 600));
            ASSERT_EQ(sceneManager().currentSceneName(), game::gameOverScreenModule);
        }
        const auto [highScore, playCount] = storedProgress(documents);
        EXPECT_GE(highScore, 1500);
        EXPECT_EQ(playCount, 1);
        run.close();
    }
}

}  // namespace
