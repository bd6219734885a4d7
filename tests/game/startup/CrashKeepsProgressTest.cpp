// A game's progress reaches the settings file when the game ends, not only when the application
// goes to the background or exits: the real binary is killed outright (SIGKILL, as a crash or the
// system would end it) right after its game-over screen, and the file holds what that game won.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/game/startup/GameRun.h"
#include "tests/support/BackgroundRun.h"
#include "tests/support/TempDir.h"

namespace {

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

}  // namespace
