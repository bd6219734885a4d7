// A game's progress reaches the settings file when the game ends, not only when the application
// goes to the background or exits: the real binary is killed outright (SIGKILL, as a crash or the
// system would end it) right after its game-over screen, and the file holds what that game won;
// and in the whole game in process, the file on disk holds a game's high score as soon as the game
// ended or was left by EXIT, while the game still runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/Constants.h"
#include "game/Screens/ScreenGame/ScreenGame.h"
#include "game/Screens/ScreenPause/ScreenPause.h"
#include "tests/game/startup/GameRun.h"
#include "tests/support/BackgroundRun.h"
#include "tests/support/RealGame.h"
#include "tests/support/TempDir.h"

namespace {

using engine::sceneManager;
using engine::Table;

TEST(ScreenGameOver, ItsProgressIsInTheSettingsFileWhenTheGameIsKilledAfterIt) {
    testsupport::TempDir dir("plimmets-killed");
    const std::filesystem::path docs = dir.path(), shot = docs / "over.png";
    std::ofstream(docs / "script.txt") << "wait 2500\nscreenshot " << shot.string() << "\nwait 600000\n";
    testsupport::BackgroundRun run;
    ASSERT_TRUE(run.start(std::string(PLIMMETS_BINARY_DIR) + "/plimmets --headless --window 1 --seed 2 " +
                              "--demo gameover --documents '" + docs.string() + "' --temporary '" +
                              (docs / "temporary").string() + "' --script '" +
                              (docs / "script.txt").string() + "'",
                          (docs / "output.txt").string()));
    ASSERT_TRUE(run.waitFor([&] { return std::filesystem::exists(shot); }))
        << startuptest::readText(docs / "output.txt");
    run.kill(SIGKILL);

    const Table settings = startuptest::readJson(docs / "QVSettingsFile.json");
    EXPECT_EQ(settings.number("playCount"), 1);
    // A classic game unlocks the level after the levels mode's current one.
    auto levels = settings.table("QVGameLevelsManager").value_or(Table()).table("levels").value_or(Table());
    EXPECT_EQ(levels.get(2).asTable().get("locked"), engine::Value(false))
        << startuptest::readText(docs / "QVSettingsFile.json");
    EXPECT_GT(settings.table("kLevelManagerKey").value_or(Table()).number("currentExperience"), 0)
        << startuptest::readText(docs / "QVSettingsFile.json");
}

// The high score and play count of a classic game, as the file on disk holds them now.
std::pair<double, double> storedProgress(const std::string& documents) {
    const Table settings = startuptest::readJson(std::filesystem::path(documents) / "QVSettingsFile.json");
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
        qv::QVSettings().write("currentGameMode", game::kGameModeClassic);
        qv::QVSettings().write("currentGameDifficulty", game::kGameDifficultyMedium);
        ASSERT_TRUE(sceneManager().gotoScene(game::gameScreenModule, {.effect = "crossFade", .time = 500}));
        ASSERT_TRUE(run.runMs(600));
        auto scene =
            std::dynamic_pointer_cast<game::ScreenGame>(sceneManager().findScene(game::gameScreenModule));
        ASSERT_TRUE(scene && scene->game());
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
