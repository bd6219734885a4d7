// The game's levels under the game's one game-levels manager, kept in the settings file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/storage/Files.h"
#include "game/Constants.h"
#include "game/GameLevels.h"
#include "game/Screens/ScreenGame/GameConfiguration.h"
#include "qvlibrary/core/QVGameLevelsManager.h"
#include "tests/game/levels/LevelsFixture.h"

using namespace game;
using engine::Table;
using engine::Value;

namespace {

class GameLevelsStore : public levels_test::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        // Points GameLevels::levels() at the built assets and makes it load the list again.
        GameLevels::setResourcesFolder(std::filesystem::path(PLIMMETS_ASSETS_DIR).parent_path());
        GameConfiguration::resetForTests();
    }
    void TearDown() override {
        setGameLevelsManager(nullptr);
        GameLevels::setResourcesFolder({});
        GameConfiguration::resetForTests();
        Fixture::TearDown();
    }
    // The settings file as a previous run left it, before the store reads it.
    void leaveSettingsFile(const std::string& text) {
        // The file is written first and the shared settings dropped after, so that the next use of
        // settings() reads this text.
        ASSERT_TRUE(engine::files::writeAtomic((documents() / qv::QVSettingsFile::kFileName).string(), text));
        qv::QVSettingsFile::resetShared();
    }
    Table playLevelsMode() {
        settings().write("currentGameMode", kGameModeLevels);
        settings().write("currentGameDifficulty", kGameDifficultyMedium);
        // create() also refreshes the shared record, which is why tests can look at
        // GameConfiguration::current() after this call.
        return GameConfiguration::create().level;
    }
};

}  // namespace

TEST_F(GameLevelsStore, StartUpMakesTheManagerOverTheShippedLevels) {
    auto manager = createGameLevelsManager(GameLevels::levels());
    ASSERT_EQ(manager->count(), 64);
    Table record = settings().read(manager->key()).asTable();
    EXPECT_EQ(manager->key(), "QVGameLevelsManager");
    EXPECT_EQ(record.get("currentLevel"), Value(1));
    ASSERT_EQ(record.get("levels").asTable().length(), 64);
    // A first start leaves level 1 open and the other 63 locked.
    for (int i = 1; i <= 64; ++i)
        EXPECT_EQ(record.get("levels").asTable().get(i).asTable().get("locked"), Value(i != 1)) << i;
    EXPECT_EQ(playLevelsMode().get("index"), Value(1));
}

TEST_F(GameLevelsStore, ProgressSurvivesARecreatedStore) {
    {
        auto manager = createGameLevelsManager(GameLevels::levels());
        // 25 moves from level 1 end on level 26. The inner block lets go of this manager before
        // the store is restarted, so what is checked later comes from the saved settings.
        for (int i = 0; i < 25; ++i) ASSERT_TRUE(manager->goToNextLevel(true));
    }
    restartStore();
    GameLevels::setResourcesFolder(
        std::filesystem::path(PLIMMETS_ASSETS_DIR).parent_path());  // reloads the list
    auto manager = createGameLevelsManager(GameLevels::levels());
    EXPECT_EQ(manager->currentLevel(), 26);
    // The default passed to boolean() is the opposite of the expected value here and in the next
    // check, so a missing field fails the test.
    EXPECT_FALSE(manager->getLevelForIndex(26)->boolean("locked", true));
    EXPECT_TRUE(manager->getLevelForIndex(27)->boolean("locked", false));
    Table level = playLevelsMode();
    EXPECT_EQ(level.get("index"), Value(26));
    EXPECT_EQ(GameConfiguration::current().firstWave, 2);
    EXPECT_TRUE(level.has("gridConfiguration"));
}

TEST_F(GameLevelsStore, ACorruptStoredRecordLeavesLevelOnePlayable) {
    // The damage goes from wrong values inside a record, through records that are a list or a
    // text, to a file that does not parse.
    const char* files[] = {
        R"({"QVGameLevelsManager": {"currentLevel": 500, "levels": "zzz"}})",
        R"({"QVGameLevelsManager": {"currentLevel": -3, "levels": [null, 5, {"locked": 12}]}})",
        R"({"QVGameLevelsManager": [1, 2, 3]})",
        R"({"QVGameLevelsManager": "levels"})",
        R"(not JSON at all {)",
    };
    for (const char* text : files) {
        SCOPED_TRACE(text);
        leaveSettingsFile(text);
        // Reloading gives each pass fresh level tables, apart from those the previous manager
        // worked on.
        GameLevels::setResourcesFolder(std::filesystem::path(PLIMMETS_ASSETS_DIR).parent_path());
        auto manager = createGameLevelsManager(GameLevels::levels());
        // Both 500 and -3 name no level, so they end at 1 like a record that cannot be read.
        EXPECT_EQ(manager->currentLevel(), 1);
        Table level = playLevelsMode();
        EXPECT_EQ(level.get("index"), Value(1));
        EXPECT_EQ(level.get("locked"), Value(false));
        EXPECT_EQ(GameConfiguration::current().firstWave, 1);
        // Repair must not open further levels: level 2 stays locked even when the file says
        // nothing usable about it.
        EXPECT_TRUE(manager->getLevelForIndex(2)->boolean("locked", false));
        // The repaired record is what the next save writes.
        EXPECT_TRUE(settings().save());
    }
}
