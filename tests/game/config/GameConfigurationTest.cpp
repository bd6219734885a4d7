/*
 * These tests pin the wave table and the way GameConfiguration::create() turns stored settings and
 * the current level into one shared record. The wave tests need no fixture, since they read a
 * fixed table and pure functions. The others write a mode and a difficulty with choose(), call
 * create(), then compare the returned record. Levels games also need createGameLevelsManager()
 * first, because create() takes the level from the installed manager. SetUp() and TearDown() both
 * reset the record, as it would otherwise carry values from one test into the next.
 */
#include "game/Screens/ScreenGame/GameConfiguration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "game/Constants.h"
#include "game/GameLevels.h"
#include "qvlibrary/core/QVGameLevelsManager.h"
#include "tests/game/levels/LevelsFixture.h"

using namespace game;
using engine::Table;
using engine::Value;

namespace {

// Builds a level list holding just what create() looks at, with one unlocked level per wave given:
// {2, 3, 12} makes level 3 start at wave 12. The waves are Values so that a test can pass text,
// fractions or nothing.
Table levelDefinitions(std::initializer_list<Value> initialWaves) {
    Table list;
    for (const auto& wave : initialWaves)
        list.append(Table{{"goals", Table()}, {"initialWave", wave}, {"locked", false}});
    return list;
}

class GameConfigurationTest : public levels_test::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        GameConfiguration::resetForTests();
    }
    void TearDown() override {
        // The manager is taken out while the fixture's settings still exist, since its record
        // lives in them.
        setGameLevelsManager(nullptr);
        GameConfiguration::resetForTests();
        Fixture::TearDown();
    }
    // Nothing changes in the configuration until create() is called. The arguments are Values so
    // that wrong kinds can be stored too, and Value() stands for no choice.
    void choose(Value mode, Value difficulty) {
        settings().write("currentGameMode", mode);
        settings().write("currentGameDifficulty", difficulty);
    }
};

// A wave as one line: colours/goal/numbered chance/numbers/capsule chance.
std::string describe(const Wave& w) {
    // Wave 9 reads 4/5000/7.5/3:67,4:20,5:10,6:2.5/8, and a dash marks an empty number list.
    // Chances go through Value so that 5 prints as 5 and 2.5 keeps its fraction, where
    // std::to_string would print 5.000000.
    std::string numbers;
    for (const auto& n : w.numberedBlocks.numbers)
        numbers += (numbers.empty() ? "" : ",") + std::to_string(n.number) + ":" + Value(n.chance).describe();
    return std::to_string(w.blocksNumber) + "/" + std::to_string(w.goalScore) + "/" +
           Value(w.numberedBlocks.chance).describe() + "/" + (numbers.empty() ? "-" : numbers) + "/" +
           Value(w.capsuleBlocks.chance).describe();
}

}  // namespace

TEST(GameConfigurationWaves, TheTableHoldsTheTwentyTwoWaves) {
    const char* expected[] = {
        "4/5000/0/-/0",
        "4/5000/0/-/0",
        "4/5000/0/-/4",
        "4/5000/1/3:70,4:30/8",
        "4/5000/2.5/3:70,4:30/8",
        "4/5000/5/3:70,4:30/12",
        "4/5000/5/3:70,4:30/15",
        "4/5000/7.5/3:70,4:20,5:10/8",
        "4/5000/7.5/3:67,4:20,5:10,6:2.5/8",
        "4/10000/5/3:50,4:25,5:10,6:5/8",
        "4/10000/5/3:50,4:25,5:20,6:5/12",
        "4/10000/7.5/3:50,4:25,5:20,6:5/12",
        "5/5000/0/-/0",
        "5/5000/0/-/4",
        "5/5000/0/-/8",
        "5/5000/0/-/12",
        "5/5000/2.5/3:70,4:30/8",
        "5/5000/5/3:70,4:20,5:10/8",
        "5/5000/7.5/3:67,4:20,5:10,6:2.5/8",
        "5/5000/5/3:50,4:25,5:10,6:5/8",
        "5/5000/5/3:50,4:25,5:20,6:5/12",
        "5/5000/7.5/3:50,4:25,5:20,6:5/12",
    };
    const auto& waves = GameConfiguration::waves();
    ASSERT_EQ(waves.size(), 22u);
    for (int i = 1; i <= 22; ++i) {
        SCOPED_TRACE(i);
        // Wave numbers start at 1 and vector indices at 0. Comparing addresses shows that wave()
        // points into the table and does not hand out a copy.
        ASSERT_EQ(GameConfiguration::wave(i), &waves[i - 1]);
        EXPECT_EQ(describe(waves[i - 1]), expected[i - 1]);
        EXPECT_FALSE(waves[i - 1].duration);
        EXPECT_FALSE(waves[i - 1].capsuleBlocks.maxNumber);
    }
    // Outside 1 to 22 wave() gives null, so a caller has to bring the number into range first, as
    // create() does for firstWave.
    EXPECT_EQ(GameConfiguration::wave(0), nullptr);
    EXPECT_EQ(GameConfiguration::wave(23), nullptr);
}

TEST(GameConfigurationWaves, DrawsPickNumbersByRunningWeights) {
    struct Case {
        int wave, draw;
        std::optional<int> number;
    };
    // The weights are added up in order, and the first number whose running sum reaches the draw
    // wins. Wave 9 has the sums 67, 87, 97 and 99.5, so 67 still gives 3, 99 gives 6 and 100 gives
    // nothing. A list that adds up to less than 100 thus leaves some draws without a number.
    const Case cases[] = {
        {4, 1, 3},
        {4, 70, 3},
        {4, 71, 4},
        {4, 100, 4},  // adds up to 100
        {9, 67, 3},
        {9, 99, 6},
        {9, 100, std::nullopt},   // adds up to 99.5
        {19, 100, std::nullopt},  //
        {10, 90, 6},
        {10, 91, std::nullopt},
        {20, 100, std::nullopt},  // adds up to 90
        {1, 1, std::nullopt},     // no numbers at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("wave " + std::to_string(c.wave) + " draw " + std::to_string(c.draw));
        EXPECT_EQ(numberForDraw(GameConfiguration::wave(c.wave)->numberedBlocks, c.draw), c.number);
    }
    // Weight 0 never gives its number.
    EXPECT_EQ(numberForDraw({.chance = 5, .numbers = {{7, 0}, {8, 100}}}, 1), 8);
    // Whole draws: 2.5 acts as 2, 7.5 as 7; a chance of 0 is never met.
    EXPECT_TRUE(chanceMet(2.5, 2));
    // A draw meets a chance when it is not above it. Draws are whole and start at 1, which is why
    // the fraction has no effect here.
    EXPECT_FALSE(chanceMet(2.5, 3));
    EXPECT_TRUE(chanceMet(7.5, 7));
    EXPECT_FALSE(chanceMet(7.5, 8));
    EXPECT_FALSE(chanceMet(0, 1));
}

TEST_F(GameConfigurationTest, WithNothingStoredTheGameIsClassicWithoutDifficulty) {
    GameConfiguration& c = GameConfiguration::create();
    EXPECT_EQ(c.gameMode, kGameModeClassic);
    EXPECT_FALSE(c.difficulty);
    // With no difficulty stored, create() leaves the level and the bonus alone, so these two are
    // the values of the freshly reset record.
    EXPECT_EQ(c.level, GameConfiguration::normalClassicLevel());
    EXPECT_EQ(c.firstWave, 1);
    EXPECT_EQ(c.gameChronometer.tick, -500);
    EXPECT_EQ(c.gameChronometer.initialTime, 120000);
    EXPECT_EQ(c.difficultyScoreBonus, 1);
    EXPECT_EQ(c.levelScoreBonus, 0.01);
    EXPECT_EQ(c.gridDimensions.columns, 8);
    EXPECT_EQ(c.gridDimensions.rows, 8);
    EXPECT_EQ(c.gridDimensions.rowsOffset, 8);
    EXPECT_EQ(c.blockSize.width, 37);
    EXPECT_EQ(c.blockSize.height, 37);
    EXPECT_FALSE(GameConfiguration::highScoreCategoryForGameModeAndDifficulty(c.gameMode, c.difficulty));
}

TEST_F(GameConfigurationTest, EachChoiceConfiguresItsGame) {
    // Level 3 is made current and its wave 12 differs from the classic first waves 1 and 13, so a
    // mix-up between the modes shows in firstWave.
    auto manager = createGameLevelsManager(levelDefinitions({2, 3, 12}));
    ASSERT_TRUE(manager->setLevel(3));
    struct Case {
        const char* mode;
        const char* difficulty;
        Table level;
        int firstWave;
        double tick, initialTime, bonus;
        std::optional<std::string> category;
    };
    // Classic runs down from 120000 in steps of 500, which takes 240 steps to reach 0, while a
    // levels game runs up from 0. The difficulty sets the bonus in both modes but picks the level
    // in classic alone. Easy plays like medium yet has no high score category.
    const Case cases[] = {
        {kGameModeClassic, kGameDifficultyMedium, GameConfiguration::normalClassicLevel(), 1, -500, 120000, 1,
         kHighScoreCategoryClassicNormal},
        {kGameModeClassic, kGameDifficultyHard, GameConfiguration::hardClassicLevel(), 13, -500, 120000, 2,
         kHighScoreCategoryClassicHard},
        {kGameModeLevels, kGameDifficultyMedium, manager->levels().get(3).asTable(), 12, 500, 0, 1,
         std::nullopt},
        {kGameModeLevels, kGameDifficultyHard, manager->levels().get(3).asTable(), 12, 500, 0, 2,
         std::nullopt},
        {kGameModeClassic, kGameDifficultyEasy, GameConfiguration::normalClassicLevel(), 1, -500, 120000, 1,
         std::nullopt},
    };
    // The record is not reset between the cases, so a value left over from the hard game would
    // fail the medium case after it.
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.mode) + " " + k.difficulty);
        choose(k.mode, k.difficulty);
        GameConfiguration& c = GameConfiguration::create();
        EXPECT_EQ(c.gameMode, k.mode);
        EXPECT_EQ(c.difficulty, std::optional<std::string>(k.difficulty));
        EXPECT_EQ(c.level, k.level);
        EXPECT_EQ(c.firstWave, k.firstWave);
        EXPECT_EQ(c.gameChronometer.tick, k.tick);
        EXPECT_EQ(c.gameChronometer.initialTime, k.initialTime);
        EXPECT_EQ(c.gameChronometer.minTime, 0);
        EXPECT_TRUE(std::isinf(c.gameChronometer.maxTime));
        EXPECT_EQ(c.difficultyScoreBonus, k.bonus);
        EXPECT_EQ(GameConfiguration::highScoreCategoryForGameModeAndDifficulty(c.gameMode, c.difficulty),
                  k.category);
    }
    EXPECT_FALSE(
        GameConfiguration::highScoreCategoryForGameModeAndDifficulty(kGameModeClassic, std::nullopt));
}

TEST_F(GameConfigurationTest, EveryConfigureReturnsTheSameRecordWithNewValues) {
    choose(kGameModeClassic, kGameDifficultyHard);
    GameConfiguration& first = GameConfiguration::create();
    EXPECT_EQ(first.difficultyScoreBonus, 2);
    choose(kGameModeClassic, kGameDifficultyMedium);
    GameConfiguration& second = GameConfiguration::create();
    // Both names refer to one object, so the checks on first below see what the second create()
    // wrote. Code that must keep old values has to copy them.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.level, GameConfiguration::normalClassicLevel());
    EXPECT_EQ(first.difficultyScoreBonus, 1);
    // Without a difficulty the level and the bonus stay as they were.
    choose(kGameModeClassic, kGameDifficultyHard);
    // This call fills the record with the hard level and bonus, which gives the next one something
    // to leave in place.
    GameConfiguration::create();
    choose(kGameModeClassic, Value());
    GameConfiguration& third = GameConfiguration::create();
    EXPECT_EQ(third.level, GameConfiguration::hardClassicLevel());
    EXPECT_EQ(third.difficultyScoreBonus, 2);
    EXPECT_FALSE(third.difficulty);
}

TEST_F(GameConfigurationTest, ALevelsGameTakesTheLevelTheManagerMovedTo) {
    auto manager = createGameLevelsManager(levelDefinitions({1, 2, 3}));
    choose(kGameModeLevels, kGameDifficultyMedium);
    EXPECT_EQ(GameConfiguration::create().level.get("index"), Value(1));
    ASSERT_TRUE(manager->goToNextLevel(true));
    // Moving the manager is followed by a new create(), because that call is what reads the
    // current level. Level 2 also has wave 2, so index and firstWave change together.
    GameConfiguration& c = GameConfiguration::create();
    EXPECT_EQ(c.level.get("index"), Value(2));
    EXPECT_EQ(c.firstWave, 2);
}

TEST_F(GameConfigurationTest, AnUnknownStoredModeIsPlayedAsClassic) {
    // The returned pointer can be dropped because the game keeps the installed manager itself.
    // Having a level ready shows that an unknown mode does not slip into a levels game.
    createGameLevelsManager(levelDefinitions({2}));
    for (const Value& mode : {Value("kGameModeArcade"), Value(7), Value(Table())}) {
        SCOPED_TRACE(mode.describe());
        choose(mode, kGameDifficultyMedium);
        // A new capture for each mode keeps the count at one warning per create().
        engine::log::Capture log;
        GameConfiguration& c = GameConfiguration::create();
        EXPECT_EQ(c.gameMode, kGameModeClassic);
        EXPECT_EQ(c.level, GameConfiguration::normalClassicLevel());
        EXPECT_EQ(c.gameChronometer.tick, -500);
        EXPECT_EQ(GameConfiguration::highScoreCategoryForGameModeAndDifficulty(c.gameMode, c.difficulty),
                  std::optional<std::string>(kHighScoreCategoryClassicNormal));
        EXPECT_EQ(log.count("WARNING : GameConfiguration : new - unknown game mode"), 1u);
    }
    // A difficulty that is no text counts as none.
    choose(kGameModeClassic, 3);
    EXPECT_FALSE(GameConfiguration::create().difficulty);
}

TEST_F(GameConfigurationTest, AMissingCurrentLevelFallsBackToLevelOne) {
    auto manager = createGameLevelsManager(levelDefinitions({3, 2}));
    // The bad number is set after creation because making a manager repairs a stored current level
    // that does not exist, which would hide this case.
    manager->savedInfos().set("currentLevel", 99);  // damaged after it was read
    choose(kGameModeLevels, kGameDifficultyMedium);
    engine::log::Capture log;
    GameConfiguration& c = GameConfiguration::create();
    EXPECT_EQ(c.level.get("index"), Value(1));
    // Level 1 starts at wave 3, which tells the fallback apart from a plain default of 1 and from
    // level 2.
    EXPECT_EQ(c.firstWave, 3);
    EXPECT_TRUE(log.contains("current level not found, playing level 1"));

    // With no levels at all the game still gets a level to play.
    createGameLevelsManager(Table());
    // The stored mode is still levels here. An empty manager and no manager at all end in the same
    // classic level.
    GameConfiguration& none = GameConfiguration::create();
    EXPECT_EQ(none.level, GameConfiguration::normalClassicLevel());
    setGameLevelsManager(nullptr);
    EXPECT_EQ(GameConfiguration::create().level, GameConfiguration::normalClassicLevel());
}

TEST_F(GameConfigurationTest, AFirstWaveOutsideTheTableIsClamped) {
    struct Case {
        Value initialWave;
        int firstWave;
    };
    // Numbers are bounded to 1 to 22 and lose their fraction, so 2.7 gives 2. Text counts as no
    // number even when it reads "5". 1e12 does not fit a 32-bit int, so the bounds have to be
    // applied before the conversion.
    const Case cases[] = {{1, 1},     {22, 22}, {0, 1},   {-4, 1},     {23, 22},
                          {1e12, 22}, {2.7, 2}, {"5", 1}, {Value(), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.initialWave.describe());
        createGameLevelsManager(levelDefinitions({c.initialWave}));
        choose(kGameModeLevels, kGameDifficultyMedium);
        EXPECT_EQ(GameConfiguration::create().firstWave, c.firstWave);
    }
}

TEST_F(GameConfigurationTest, TheShippedLevelsConfigureFromTheStartUpManager) {
    // The list is read by path from the source tree, so this test does not depend on the folder
    // set through setResourcesFolder().
    Table levels = GameLevels::load(std::filesystem::path(PLIMMETS_SOURCE_DIR) / "game" / "GameLevels.json");
    auto manager = createGameLevelsManager(levels);
    EXPECT_EQ(gameLevelsManager(), manager);
    ASSERT_TRUE(manager->setLevel(14));
    choose(kGameModeLevels, kGameDifficultyMedium);
    GameConfiguration& c = GameConfiguration::create();
    EXPECT_EQ(c.level, levels.get(14).asTable());
    EXPECT_EQ(c.firstWave, 13);
    // Wave 13 is the first with five colours, so this ties the level's start to the right row of
    // the table.
    EXPECT_EQ(GameConfiguration::wave(c.firstWave)->blocksNumber, 5);
}
