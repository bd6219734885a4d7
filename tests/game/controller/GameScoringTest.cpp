// The controller's arithmetic on the virtual clock: joins and capsules scored and counted, the
// waves that pace the spawning, the level goals, and the values the game ends with.

#include <cmath>

#include "game/HighScoreManager.h"
#include "game/QVConfig.h"
#include "tests/game/controller/GameFixture.h"

using namespace game;
using gametest::GameFixture;
using gametest::NotificationLog;

namespace {

using Types = std::vector<const char*>;
const char* R = kBlockType1;
const char* W = kDoubleBlockType1;
const char* K = kDoubleBlockType2;
const char* Y = kTripleBlockType1;
const char* J = kJokerType;
const char* C = kCapsuleType;

// One joined path and its effect on score and clock. The points are the change in score, the same
// in both modes; the bonus time is expected in classic mode only.
struct JoinCase {
    const char* name;
    Types path;
    double points;
    double classicBonusMs;
};

class GameScoring : public GameFixture, public ::testing::WithParamInterface<JoinCase> {};

// Each path is joined once in a classic and once in a levels game. The score must change at once,
// with one notification, but the bonus time must reach the chronometer only on the next frame.
TEST_P(GameScoring, JoinGivesItsPointsAndBonusTime) {
    const JoinCase& c = GetParam();
    for (const char* mode : {kGameModeClassic, kGameModeLevels}) {
        SCOPED_TRACE(mode);
        // The mode is a char pointer, so one side becomes a std::string to compare text and not
        // addresses. The goal of 99 blocks keeps the level open, as the longest path has six.
        auto game = start(mode == std::string(kGameModeClassic) ? configure(mode, kGameDifficultyMedium)
                                                                : configureLevel({{kBlockType5, 99}}));
        game->chronometer->stop();  // only the bonus moves the clock
        advance(50);
        const double score = game->scoreCurrent, time = game->chronometer->time();
        NotificationLog scores(kScoreChangedNotification);
        notifyJoin(c.path);
        ASSERT_EQ(scores.calls.size(), 1u);
        EXPECT_DOUBLE_EQ(scores.calls[0][0].asNumber(), score + c.points);
        EXPECT_EQ(game->chronometer->time(), time) << "the bonus waits for the next frame";
        frame();
        const bool classic = mode == std::string(kGameModeClassic);
        EXPECT_DOUBLE_EQ(game->chronometer->time(), time + (classic ? c.classicBonusMs : 0));
        // Bad joins count too: TwoRed costs 100 points but still adds two blocks and makes a combo
        // of two.
        EXPECT_EQ(game->blocksCount, static_cast<int64_t>(c.path.size()));
        EXPECT_EQ(game->maxCombo, static_cast<int64_t>(c.path.size()));
        // The loop runs both modes in one fixture, so the first game is finished silently and let
        // go, and input gets a new stage as its root before the next start.
        game->finish(true);
        game_.reset();
        stage = engine::Stage::create();
        engine::input::router().setRoot(stage);
    }
}

// Three red blocks give 100 and each further one 150, so six give 100 + 3 * 150 = 550; white grows
// from 500 by 300 and gold from 1500 by 600. The bonus time is per block: 1000 ms for white, 2000
// for black, 5000 for gold, so four gold add 20000. A joker lengthens the path for the points but
// brings no time: two white and a joker score 500 like three white, yet add 2000 ms and not 3000.
INSTANTIATE_TEST_SUITE_P(
    Paths, GameScoring,
    ::testing::Values(
        JoinCase{"TwoRed", {R, R}, -100, 0}, JoinCase{"TwoJokers", {J, J}, 0, 0},
        JoinCase{"JokerAndCapsule", {J, C}, 0, 0}, JoinCase{"ThreeRed", {R, R, R}, 100, 0},
        JoinCase{"FourRed", {R, R, R, R}, 250, 0}, JoinCase{"FiveRed", {R, R, R, R, R}, 400, 0},
        JoinCase{"SixRed", {R, R, R, R, R, R}, 550, 0}, JoinCase{"ThreeWhite", {W, W, W}, 500, 3000},
        JoinCase{"FourWhite", {W, W, W, W}, 800, 4000}, JoinCase{"ThreeBlack", {K, K, K}, 800, 6000},
        JoinCase{"ThreeGold", {Y, Y, Y}, 1500, 15000}, JoinCase{"FourGold", {Y, Y, Y, Y}, 2100, 20000},
        JoinCase{"TwoWhiteAndJoker", {W, W, J}, 500, 2000}),
    [](const auto& info) { return std::string(info.param.name); });

// The block total and the longest combo grow with bad joins as well; the counts per type do not.
// The numbers build up over the whole test (2 + 3 + 2 capsules = 7), so the steps depend on their
// order.
TEST_F(GameFixture, GameCountsTypesOnlyForGoodJoinsAndCapsules) {
    auto game = start(configure(kGameModeClassic, kGameDifficultyMedium));
    NotificationLog counts(kBlocksCountChangedNotification);
    notifyJoin({R, R});
    EXPECT_EQ(game->blocksCount, 2);
    EXPECT_EQ(game->maxCombo, 2);
    EXPECT_EQ(game->typeBlocksCount.size(), 0u);
    notifyJoin({R, R, J});
    EXPECT_EQ(game->typeCount(R), 2);
    EXPECT_EQ(game->typeCount(J), 1);
    EXPECT_EQ(game->maxCombo, 3);
    EXPECT_TRUE(counts.calls.empty()) << "counts go out on the next frame";
    frame();
    // One frame delivers both waiting notifications, and the last holds the whole table of counts
    // per type.
    ASSERT_EQ(counts.calls.size(), 2u);
    EXPECT_EQ(counts.calls[1][0].asTable(), game->typeBlocksCount);

    const double score = game->scoreCurrent;
    notifyCapsules(2);
    EXPECT_EQ(game->blocksCount, 7);
    EXPECT_EQ(game->typeCount(C), 2);
    EXPECT_EQ(game->scoreCurrent, score) << "capsules are worth nothing";
    frame();
    EXPECT_EQ(counts.calls.size(), 3u);
}

// The sounds number half the blocks, held at seven: 2 blocks give one bad sound, and 18 give seven
// good ones instead of nine. They are spread over time, the first at about 50 ms and the seventh
// at about 7 * 50 = 350, so the clock is advanced past the last before counting.
TEST_F(GameFixture, GamePlaysOneJoinSoundPerTwoBlocksUpToSeven) {
    auto game = start(configure(kGameModeClassic, kGameDifficultyMedium));
    sounds.clear();
    const double t0 = engine::runtime().frameTime();
    notifyJoin({R, R});
    advance(400);
    ASSERT_EQ(countSounds(kBadJoinSound), 1u);
    EXPECT_DOUBLE_EQ(sounds[0].volume, 0.4);
    EXPECT_NEAR(sounds[0].time - t0, 50, 17);

    sounds.clear();
    const double t1 = engine::runtime().frameTime();
    notifyJoin(Types(18, R));
    advance(600);
    ASSERT_EQ(countSounds(kGoodJoinSound), 7u);
    EXPECT_DOUBLE_EQ(sounds.back().volume, 1);
    EXPECT_NEAR(sounds.back().time - t1, 350, 17);
}

// ---------------------------------------------------------------- waves

TEST_F(GameFixture, GameStartsInTheWaveOfItsModeAndSpawnsItsColours) {
    struct Case {
        const char* difficulty;
        int wave;
        size_t colours;
    };
    for (const Case c : {Case{kGameDifficultyMedium, 1, 4}, Case{kGameDifficultyHard, 13, 5}}) {
        SCOPED_TRACE(c.difficulty);
        auto game = start(configure(kGameModeClassic, c.difficulty));
        EXPECT_EQ(game->waveIndex, c.wave);
        EXPECT_EQ(game->blocks, static_cast<int>(c.colours));
        ASSERT_EQ(game->grid->blockTypes.size(), c.colours);
        // A wave takes its colours from the front of kBlockTypes, so with four colours the last
        // one is entry 3.
        EXPECT_EQ(game->grid->blockTypes.back(), kBlockTypes[c.colours - 1]);
        EXPECT_EQ(game->difficultyScoreBonus, c.wave == 13 ? 2 : 1);
        game->finish(true);
    }
}

// The score is set by hand to find the exact edge of wave 1's goal: 4999 is not enough, 5000 is.
// The change of wave is made by the frame, not by the assignment.
TEST_F(GameFixture, GameAdvancesAWaveOnceItsGoalScoreIsGained) {
    auto game = start(configure(kGameModeClassic, kGameDifficultyMedium));
    game->scoreCurrent = 4999;
    frame();
    EXPECT_EQ(game->waveIndex, 1);
    game->scoreCurrent = 5000;
    frame();
    EXPECT_EQ(game->waveIndex, 2);
    EXPECT_EQ(game->waveInitialScore, 5000);

    // The last wave is set again, with a new start score.
    game->setWave(22);
    // Gaining 5000 meets this wave's goal too, but no wave follows, so the index stays and only
    // the start score moves up.
    game->scoreCurrent += 5000;
    frame();
    EXPECT_EQ(game->waveIndex, 22);
    EXPECT_EQ(game->waveInitialScore, game->scoreCurrent);

    game->setWave(0);  // ignored
    EXPECT_EQ(game->waveIndex, 22);
}

TEST_F(GameFixture, GameAdvancesAWaveWithADurationOnceTheClockMovedPastIt) {
    auto game = start(configure(kGameModeClassic, kGameDifficultyMedium));
    // setWave counts from 1 but the list from 0, so this entry is wave 1. The wave is set again
    // after the change so that it begins with the new duration.
    game->waves[0].duration = 1000;
    game->setWave(1);
    advance(1000);
    EXPECT_EQ(game->waveIndex, 1) << "moved by 1000, not more";
    advance(520);
    EXPECT_EQ(game->waveIndex, 2);
}

// ---------------------------------------------------------------- goals

TEST_F(GameFixture, GameFinishesALevel900MsAfterItsGoalsAreMet) {
    auto game = start(configureLevel({{R, 20}, {C, 1}}));
    NotificationLog complete(kObjectivesCompleteNotification);
    NotificationLog over(kGameOverNotification);
    // Seven joins of three pass the goal of 20 by one, which still counts as meeting it.
    for (int i = 0; i < 7; ++i) notifyJoin({R, R, R});  // 21 red
    EXPECT_TRUE(complete.calls.empty()) << "the capsule goal is still open";
    EXPECT_TRUE(game->grid->listening());
    notifyCapsules(1);
    EXPECT_EQ(complete.calls.size(), 1u);
    EXPECT_FALSE(game->grid->listening()) << "touches end with the goals";

    advance(600);
    notifyCapsules(1);  // collected while the refills settle: the 900 ms start over
    EXPECT_EQ(complete.calls.size(), 2u);
    // This is 800 ms after the second capsule, though 1400 after the goals were first met, so the
    // game still runs; 150 more make 950, past the 900.
    advance(800);
    EXPECT_FALSE(game->isFinished());
    advance(150);
    EXPECT_TRUE(game->isFinished());
    // Game over is sent about 1100 ms after the finish. The finish fell about 50 ms before this
    // line, so 1000 more make about 1050, still too early, and the next 150 make about 1200.
    advance(1000);
    EXPECT_TRUE(over.calls.empty());
    advance(150);
    ASSERT_EQ(over.calls.size(), 1u);
    EXPECT_EQ(over.calls[0][0], engine::Value(kGameModeLevels));
    EXPECT_EQ(over.calls[0][8].asTable().number(R), 21);
}

TEST_F(GameFixture, GameWithoutGoalsIsNeverComplete) {
    auto game = start(configure(kGameModeClassic, kGameDifficultyMedium));
    NotificationLog complete(kObjectivesCompleteNotification);
    for (int i = 0; i < 5; ++i) notifyJoin({R, R, R});
    advance(2000);
    EXPECT_TRUE(complete.calls.empty());
    EXPECT_FALSE(game->isFinished());
}

TEST_F(GameFixture, GameRestartedWhileItsGoalsFinishItIsANewGame) {
    auto game = start(configureLevel({{R, 3}}));
    NotificationLog over(kGameOverNotification);
    NotificationLog reset(kBlocksCountResetNotification);
    notifyJoin({R, R, R});
    ASSERT_FALSE(game->grid->listening());
    advance(300);
    qv::QVNotification::shared().notify(kRestartNotification);
    EXPECT_EQ(reset.calls.size(), 1u);
    EXPECT_EQ(game->scoreCurrent, 0);
    EXPECT_TRUE(game->grid->listening());
    // Long enough for the old finish at 900 ms and its game-over notification about 1100 ms later
    // to show, had they survived the restart.
    advance(3000);
    EXPECT_FALSE(game->isFinished());
    EXPECT_TRUE(over.calls.empty());
    EXPECT_GT(game->chronometer->time(), 2000) << "the levels clock runs again after 500 ms";
}

// ---------------------------------------------------------------- the end

struct EndCase {
    const char* name;
    const char* mode;
    const char* difficulty;
    int64_t playerLevel;
    double score;
    // The player level as a percentage of the score: level 3 on 10000 gives 300. A negative score
    // gives a negative bonus.
    double levelBonus;
    // Score and level bonus together, times the difficulty's bonus: on hard (10000 + 300) * 2 =
    // 20600.
    double totalScore;
    // The category whose high score the game can beat; without one the best score is sent as 0.
    std::optional<const char*> category;
};

class GameEnd : public GameFixture, public ::testing::WithParamInterface<EndCase> {};

TEST_P(GameEnd, FinishRecordsAndSendsTheGameOverValues) {
    const EndCase& c = GetParam();
    HighScoreManager::init();
    if (c.category) HighScoreManager::setHighScoreForCategory(*c.category, 5000);
    LevelManager::init({.initialLevel = c.playerLevel});
    auto game = start(c.mode == std::string(kGameModeLevels) ? configureLevel({{R, 99}})
                                                             : configure(c.mode, c.difficulty));
    notifyJoin({R, R, R, R});
    frame();
    // The score is overwritten after the join, so the three counts of 4 sent at the end come from
    // the join while the score is exactly the case's.
    game->scoreCurrent = c.score;
    NotificationLog over(kGameOverNotification);
    advance(1000);
    const double time = game->chronometer->time();
    game->finish(false);
    EXPECT_FALSE(game->listensToFrames());
    EXPECT_EQ(analytics->names().back(), c.mode == std::string(kGameModeLevels)
                                             ? "game finish - kGameModeLevels - 1"
                                             : "game finish - kGameModeClassic");
    // 1090 ms is just too early and 1110 is enough, which puts the notification about 1100 ms
    // after the finish.
    advance(1090);
    EXPECT_TRUE(over.calls.empty());
    advance(20);
    ASSERT_EQ(over.calls.size(), 1u);
    const auto& v = over.calls[0];
    ASSERT_EQ(v.size(), 10u);
    EXPECT_EQ(v[0], engine::Value(c.mode));
    EXPECT_DOUBLE_EQ(v[1].asNumber(), c.score);
    EXPECT_DOUBLE_EQ(v[2].asNumber(), c.levelBonus);
    EXPECT_DOUBLE_EQ(v[3].asNumber(), c.totalScore);
    const double best = c.category ? std::max(5000.0, c.totalScore) : 0;
    EXPECT_DOUBLE_EQ(v[4].asNumber(), best);
    EXPECT_DOUBLE_EQ(v[5].asNumber(), time);
    EXPECT_EQ(v[6].asNumber(), 4);
    EXPECT_EQ(v[7].asNumber(), 4);
    EXPECT_EQ(v[8].asTable().number(R), 4);
    EXPECT_TRUE(v[9].isNil());
    if (c.category) {
        EXPECT_DOUBLE_EQ(HighScoreManager::getHighScoreForCategory(*c.category), best);
        // The accumulated score is kept by mode, not by category, yet it grows only for a game
        // that has a category: the easy game's 1010 points are not added.
        EXPECT_DOUBLE_EQ(HighScoreManager::getAccumulatedScoreForCategory(c.mode), c.totalScore);
    } else {
        EXPECT_DOUBLE_EQ(HighScoreManager::getAccumulatedScoreForCategory(c.mode), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, GameEnd,
                         ::testing::Values(EndCase{"HardLevelThree", kGameModeClassic, kGameDifficultyHard, 3,
                                                   10000, 300, 20600, kHighScoreCategoryClassicHard},
                                           EndCase{"NormalLevelZero", kGameModeClassic, kGameDifficultyMedium,
                                                   0, 10000, 0, 10000, kHighScoreCategoryClassicNormal},
                                           EndCase{"NegativeScore", kGameModeClassic, kGameDifficultyMedium,
                                                   2, -300, -6, -306, kHighScoreCategoryClassicNormal},
                                           EndCase{"EasyHasNoCategory", kGameModeClassic, kGameDifficultyEasy,
                                                   1, 1000, 10, 1010, std::nullopt},
                                           EndCase{"Levels", kGameModeLevels, kGameDifficultyMedium, 5, 1000,
                                                   50, 1050, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// A second finish, even a silent one, must add nothing: the accumulated score stays at 700 instead
// of 1400, and the analytics event is sent once.
TEST_F(GameFixture, GameIsRecordedOnceWhenTheSceneFinishesItAgain) {
    HighScoreManager::init();
    auto game = start(configure(kGameModeClassic, kGameDifficultyMedium));
    game->scoreCurrent = 700;
    game->finish(false);
    game->finish(true);  // the scene leaving after the game ended
    EXPECT_DOUBLE_EQ(HighScoreManager::getAccumulatedScoreForCategory(kGameModeClassic), 700);
    EXPECT_EQ(std::ranges::count(analytics->names(), "game finish - kGameModeClassic"), 1);
}

// The silent flag holds back the notification but not the high score. The 3000 ms are well past
// the usual delay of about 1100, so a late notification would be caught.
TEST_F(GameFixture, GameLeftSilentlySendsNothingButIsRecorded) {
    HighScoreManager::init();
    auto game = start(configure(kGameModeClassic, kGameDifficultyMedium));
    NotificationLog over(kGameOverNotification);
    game->scoreCurrent = 400;
    game->finish(true);
    advance(3000);
    EXPECT_TRUE(over.calls.empty());
    EXPECT_DOUBLE_EQ(HighScoreManager::getHighScoreForCategory(kHighScoreCategoryClassicNormal), 400);
}

}  // namespace
