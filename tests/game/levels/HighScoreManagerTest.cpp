/*
 * Follows a score through HighScoreManager in both directions: into the settings store, where
 * bests and running sums are kept, and out to the leaderboards. Each test starts on an empty store
 * with a poster that only records, so what was kept is read through the getters or the raw
 * settings and what was sent is read from the posted list. The poster has to be in place before a
 * score is set, and it is taken away again before the base fixture drops the store.
 */
#include "game/HighScoreManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/Constants.h"
#include "tests/game/levels/LevelsFixture.h"

using namespace game;
using engine::Table;
using engine::Value;

namespace {

class HighScoreManagerTest : public levels_test::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        // The callback captures this test object, so it must not stay installed once the test is
        // over; TearDown puts an empty one in its place.
        HighScoreManager::setLeaderboardPoster(
            [this](const std::string& board, double score) { posted.emplace_back(board, score); });
        // Comes after the base SetUp because it stores its maps in the settings store that SetUp
        // has just renewed.
        HighScoreManager::init();
    }
    void TearDown() override {
        HighScoreManager::setLeaderboardPoster({});
        Fixture::TearDown();
    }

    // Board and score of each post in order of arrival, so a comparison also catches a repeated,
    // missing or reordered post.
    std::vector<std::pair<std::string, double>> posted;
};

}  // namespace

TEST_F(HighScoreManagerTest, InitCreatesBothMapsEmptyAndKeepsStoredOnes) {
    EXPECT_EQ(settings().read(kHighScoresSettingsKey).asTable().size(), 0u);
    EXPECT_EQ(settings().read(kAccumulatedScoresSettingsKey).asTable().size(), 0u);
    HighScoreManager::setHighScoreForCategory(kHighScoreCategoryClassicNormal, 10);
    // An init that wrote empty maps every time would turn the stored 10 back into 0.
    HighScoreManager::init();
    EXPECT_EQ(HighScoreManager::getHighScoreForCategory(kHighScoreCategoryClassicNormal), 10);
}

TEST_F(HighScoreManagerTest, EveryScoreIsPostedAndOnlyABestIsKept) {
    // The steps share one store, so bestAfter depends on the rows before it and their order
    // matters.
    struct Step {
        const char* category;
        double score;
        double bestAfter;
    };
    const Step steps[] = {
        {kHighScoreCategoryClassicNormal, 1234.5, 1234.5},  // the first game is the best
        {kHighScoreCategoryClassicNormal, 1000, 1234.5},    // posted, not kept
        {kHighScoreCategoryClassicNormal, 1234.5, 1234.5},  // an equal score is kept again
        {kHighScoreCategoryClassicHard, -50, 0},            // negative, no best yet: posted, not kept
        {kHighScoreCategoryClassicHard, 7000, 7000},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.category) + " " + std::to_string(s.score));
        HighScoreManager::setHighScoreForCategory(s.category, s.score);
        EXPECT_EQ(HighScoreManager::getHighScoreForCategory(s.category), s.bestAfter);
    }
    // Categories are translated to board names on the way out. All five steps appear, even the
    // 1000 below the best and the -50.
    const std::vector<std::pair<std::string, double>> expected = {
        {kLeaderboardClassicNormalHighScores, 1234.5}, {kLeaderboardClassicNormalHighScores, 1000},
        {kLeaderboardClassicNormalHighScores, 1234.5}, {kLeaderboardClassicHardHighScores, -50},
        {kLeaderboardClassicHardHighScores, 7000},
    };
    EXPECT_EQ(posted, expected);
}

TEST_F(HighScoreManagerTest, ACategoryWithoutLeaderboardIsKeptButNotPosted) {
    HighScoreManager::setHighScoreForCategory("custom", 42);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(HighScoreManager::getHighScoreForCategory("custom"), 42);
    // A category with no entry reads as 0, which is also why a first score of -50 does not become
    // a best.
    EXPECT_EQ(HighScoreManager::getHighScoreForCategory("never played"), 0);
}

TEST_F(HighScoreManagerTest, AccumulatedScoresAddUpPerKey) {
    EXPECT_EQ(HighScoreManager::getAccumulatedScoreForCategory(kGameModeClassic), 0);
    HighScoreManager::addAccumulatedScoreToCategory(1000.5, kGameModeClassic);
    // A negative amount is subtracted: 1000.5 - 200 = 800.5, a value doubles hold exactly, so
    // plain equality works.
    HighScoreManager::addAccumulatedScoreToCategory(-200, kGameModeClassic);
    EXPECT_EQ(HighScoreManager::getAccumulatedScoreForCategory(kGameModeClassic), 800.5);
    // Setting replaces the sum where adding extends it; the classic sum is read again to show that
    // the keys do not affect each other.
    HighScoreManager::setAccumulatedScoreForCategory(5, kGameModeLevels);
    EXPECT_EQ(HighScoreManager::getAccumulatedScoreForCategory(kGameModeLevels), 5);
    EXPECT_EQ(HighScoreManager::getAccumulatedScoreForCategory(kGameModeClassic), 800.5);
}

TEST_F(HighScoreManagerTest, ScoresSurviveARecreatedStore) {
    HighScoreManager::setHighScoreForCategory(kHighScoreCategoryClassicHard, 20600);
    HighScoreManager::addAccumulatedScoreToCategory(20600, kGameModeClassic);
    // Without the restart, both checks would also pass on values that were held in memory and
    // never reached the file.
    restartStore();
    EXPECT_EQ(HighScoreManager::getHighScoreForCategory(kHighScoreCategoryClassicHard), 20600);
    EXPECT_EQ(HighScoreManager::getAccumulatedScoreForCategory(kGameModeClassic), 20600);
}

TEST_F(HighScoreManagerTest, DamagedOrUnstorableScoresDoNotBreakTheStore) {
    // Two kinds of damage: a number where the whole map belongs, and a proper map whose entry is
    // text. Both must read as 0.
    settings().write(kHighScoresSettingsKey, 17);
    settings().get().set(kAccumulatedScoresSettingsKey, Table{{kGameModeClassic, "lots"}});
    EXPECT_EQ(HighScoreManager::getHighScoreForCategory(kHighScoreCategoryClassicNormal), 0);
    EXPECT_EQ(HighScoreManager::getAccumulatedScoreForCategory(kGameModeClassic), 0);
    // The first score after the damage has to replace the 17 with a usable map, or the 300 could
    // not be read back.
    HighScoreManager::setHighScoreForCategory(kHighScoreCategoryClassicNormal, 300);
    EXPECT_EQ(HighScoreManager::getHighScoreForCategory(kHighScoreCategoryClassicNormal), 300);
    // JSON has no infinity: such a score is posted but never stored, so the file stays writable.
    HighScoreManager::setHighScoreForCategory(kHighScoreCategoryClassicNormal, INFINITY);
    HighScoreManager::addAccumulatedScoreToCategory(NAN, kGameModeClassic);
    // Infinity is greater than 300, so a bare comparison would have made it the new best.
    EXPECT_EQ(HighScoreManager::getHighScoreForCategory(kHighScoreCategoryClassicNormal), 300);
    EXPECT_TRUE(settings().save());
}
