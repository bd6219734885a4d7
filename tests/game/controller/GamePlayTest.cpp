// The controller in play: the clock and its alarm, the joker button, the points popup, pause and
// resume, and a real join traced on the board.

#include <algorithm>

#include "engine/display/Text.h"
#include "game/QVConfig.h"
#include "tests/game/controller/GameFixture.h"

using namespace game;
using engine::input::TouchPhase;
using gametest::GameFixture;
using gametest::NotificationLog;
using namespace gametest::play;

namespace {

TEST_F(GameFixture, GameClockRunsDownWithTheAlarmAndEndsAtTimeUp) {
    auto game = start(configure(kGameModeClassic, kGameDifficultyMedium));
    EXPECT_EQ(game->timeCurrent, 120000);
    // Two ticks of 500 ms fit; the 10 ms to spare let the frame arrive on which the second is due.
    advance(1010);
    EXPECT_EQ(game->timeCurrent, 119000) << "500 ms off every 500 ms";

    NotificationLog over(kGameOverNotification);
    // One second above the alarm's limit, so the next advance brings the clock to exactly 5000.
    game->chronometer->setTime(6000);
    advance(1000);
    EXPECT_TRUE(game->timeUpAlert);
    EXPECT_EQ(countSounds(kTimeUpSound), 0u) << "the first alarm a second after 5000 ms";
    // The alarm sounds at 4000, 3000, 2000 and 1000, four times.
    advance(4000);
    EXPECT_EQ(countSounds(kTimeUpSound), 4u);
    EXPECT_EQ(countSounds(kGameOverSound), 0u);
    // Forgets earlier stops, so that the check below sees only those made by the finish.
    stopped.clear();
    advance(1000);
    EXPECT_EQ(countSounds(kTimeUpSound), 5u) << "the last one at 0";
    // Reaching 0 does not end the game; the tick after it, 500 ms later, does. That leaves room
    // for the fifth alarm.
    EXPECT_FALSE(game->isFinished());
    advance(500);
    EXPECT_EQ(countSounds(kGameOverSound), 1u);
    EXPECT_TRUE(game->isFinished());
    EXPECT_EQ(stopped, std::vector<std::string>{kTimeUpSound}) << "finishing stops the alarm";
    advance(1200);
    EXPECT_EQ(countSounds(kTimeUpSound), 5u) << "no alarm after the end";
    ASSERT_EQ(over.calls.size(), 1u);
    EXPECT_EQ(over.calls[0][5].asNumber(), 0);
}

TEST_F(GameFixture, GameBonusTimeSilencesTheAlarmUntilTheClockFallsBack) {
    auto game = start(configure(kGameModeClassic, kGameDifficultyMedium));
    // Setting the time below 5000 raises the alert at once, without waiting for a tick.
    game->chronometer->setTime(4000);
    ASSERT_TRUE(game->timeUpAlert);
    // Three double blocks earn three seconds, which are added on the next frame: 4000 becomes
    // 7000. The bound of 6500 below leaves room for one tick.
    notifyJoin({kDoubleBlockType1, kDoubleBlockType1, kDoubleBlockType1});
    frame();
    EXPECT_FALSE(game->timeUpAlert);
    EXPECT_GE(game->timeCurrent, 6500);
    EXPECT_EQ(game->timerControls().timers().count(kTickSoundTimer), 0u);
    sounds.clear();
    // From 7000 the clock falls to 5500, still above the limit. The 2000 ms after that bring it to
    // 3500, and the alert must be back.
    advance(1500);
    EXPECT_EQ(countSounds(kTimeUpSound), 0u);
    advance(2000);
    EXPECT_TRUE(game->timeUpAlert);
}

TEST_F(GameFixture, GameLevelsClockCountsUpAndNeverSoundsTheAlarm) {
    // A goal of 99 blocks keeps the level from being completed while the clock is watched.
    auto game = start(configureLevel({{kBlockType1, 99}}));
    EXPECT_EQ(game->timeCurrent, 0);
    advance(3010);
    EXPECT_EQ(game->timeCurrent, 3000);
    EXPECT_FALSE(game->timeUpAlert);
    EXPECT_EQ(countSounds(kTimeUpSound), 0u);
}

TEST_F(GameFixture, GameIgnoresAnotherClocksTimeUp) {
    auto game = start(configure(kGameModeClassic, kGameDifficultyMedium));
    auto other = GameChronometer::create({.tick = -500, .initialTime = 0});
    // One update takes 500 off a time of 0, which is enough to send the event. The game hears it
    // too and has to tell that it came from another clock.
    other->update();  // below its minimum: "timeUp"
    EXPECT_FALSE(game->isFinished());
    EXPECT_EQ(game->timeCurrent, 120000);
}

TEST_F(GameFixture, GameJokerButtonArmsPlacesAndRunsOut) {
    // Replaces the three jokers configured by the fixture, so that the loop below uses up exactly
    // what there is.
    qv::QVCredits::shared().setCredits(kCreditJoker, 2);
    auto game = start(configure(kGameModeClassic, kGameDifficultyMedium));
    advance(2000);
    ASSERT_EQ(game->jokerButton->currentState(), engine::Value(kJokerStateDefault));
    EXPECT_EQ(game->jokerButton->currentStateButton()->getLabel(), "2");

    tap(jokerButtonCentre());
    EXPECT_EQ(game->jokerButton->currentState(), engine::Value(kJokerStateSelected));
    EXPECT_TRUE(game->grid->shouldAddJoker);
    ASSERT_EQ(countSounds(kJokerSound1), 1u);
    EXPECT_DOUBLE_EQ(sounds.back().pitch, 1);

    tap(jokerButtonCentre());  // disarmed, higher
    EXPECT_FALSE(game->grid->shouldAddJoker);
    EXPECT_DOUBLE_EQ(sounds.back().pitch, 1.3);
    // Armed again, since the loop expects an armed button at the start of each round.
    tap(jokerButtonCentre());

    // The value is the number of jokers left after the placement. It also picks the row, four or
    // five below the offset, so the second joker does not land on the first.
    for (int expected : {1, 0}) {
        auto target = game->grid->blockAt(3, game->grid->rowsOffset() + 4 + expected);
        ASSERT_TRUE(target);
        // Copied first, because placing the joker puts another block into the cell and target then
        // no longer stands for it.
        const int col = target->col, row = target->row;
        sounds.clear();
        touchAt(TouchPhase::began, centreOf(*target).x, centreOf(*target).y);
        touchAt(TouchPhase::ended, centreOf(*target).x, centreOf(*target).y);
        ASSERT_TRUE(game->grid->blockAt(col, row));
        EXPECT_EQ(game->grid->blockAt(col, row)->type(), kJokerType);
        EXPECT_EQ(qv::QVCredits::shared().getCredits(kCreditJoker).asNumber(), expected);
        EXPECT_EQ(countSounds(kJokerSound1), 0u) << "a placed joker disarms silently";
        EXPECT_FALSE(game->grid->shouldAddJoker);
        // With a joker left, the button is armed for the next round. After the last one it stays
        // disabled, which the checks after the loop rely on.
        if (expected > 0) {
            EXPECT_EQ(game->jokerButton->currentState(), engine::Value(kJokerStateDefault));
            EXPECT_EQ(game->jokerButton->currentStateButton()->getLabel(), std::to_string(expected));
            tap(jokerButtonCentre());
        }
    }
    EXPECT_EQ(game->jokerButton->currentState(), engine::Value(kJokerStateDisabled));
    EXPECT_EQ(game->jokerButton->currentStateButton()->getLabel(), "");
    tap(jokerButtonCentre());  // nothing to arm
    EXPECT_FALSE(game->grid->shouldAddJoker);
}

TEST_F(GameFixture, GamePointsPopupShowsPointsAndClassicBonusThenGoes) {
    struct Case {
        const char* mode;
        std::vector<const char*> path;
        std::vector<std::string> texts;  // shadow, text, ...
        engine::Color colour;
    };
    // Two blocks are too short a join and cost 100 points. Three double blocks give 500, plus
    // three seconds in classic mode alone, since the levels clock counts up. A path of nothing but
    // jokers shows no popup.
    const std::vector<Case> cases = {
        {kGameModeClassic, {kBlockType1, kBlockType1}, {"-100", "-100"}, {255, 45, 45, 255}},
        {kGameModeClassic,
         {kDoubleBlockType1, kDoubleBlockType1, kDoubleBlockType1},
         {"+500", "+500", "+3s", "+3s"},
         {250, 240, 35, 255}},
        {kGameModeLevels,
         {kDoubleBlockType1, kDoubleBlockType1, kDoubleBlockType1},
         {"+500", "+500"},
         {250, 240, 35, 255}},
        {kGameModeClassic, {kJokerType, kJokerType}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode + std::string(" ") + std::to_string(c.path.size()));
        // Compared as std::string, so the texts are compared and not the pointers. The level's
        // goal is a type that the paths do not contain.
        auto game = start(c.mode == std::string(kGameModeClassic) ? configure(c.mode, kGameDifficultyMedium)
                                                                  : configureLevel({{kBlockType5, 99}}));
        const size_t before = game->numChildren();
        notifyJoin(c.path);
        if (c.texts.empty()) {
            EXPECT_EQ(game->numChildren(), before);
        } else {
            ASSERT_EQ(game->numChildren(), before + 1);
            auto popup = std::dynamic_pointer_cast<engine::Group>(game->children().back());
            ASSERT_TRUE(popup);
            EXPECT_EQ(textsOf(*popup), c.texts);
            auto text = std::dynamic_pointer_cast<engine::Text>(popup->child(1));
            EXPECT_EQ(text->color, c.colour);
            // Checked before time moves: the popup starts almost invisible and grows from there.
            EXPECT_DOUBLE_EQ(popup->xScale, 0.01);
            const double y0 = popup->y;
            // After 50 ms of waiting come 200 ms of rising; y grows downwards, so rising 20 makes
            // it smaller.
            advance(50 + 200);
            EXPECT_NEAR(popup->y, y0 - 20, 3) << "risen";
            advance(550);
            EXPECT_FALSE(popup->parent()) << "removed after its fall";
        }
        // The stage still holds this game when the next case starts another one, so it is finished
        // first and not left in play.
        game->finish(true);
        game_.reset();
    }
}

TEST_F(GameFixture, GamePauseFreezesClockAndBoardWhileTheBorderBreathes) {
    auto game = start(configure(kGameModeClassic, kGameDifficultyMedium));
    advance(500);
    // A join of two leaves a delayed sound and next-frame callbacks pending, and the pause has to
    // hold back both.
    notifyJoin({kBlockType1, kBlockType1});
    qv::QVNotification::shared().notify(kPauseNotification);
    EXPECT_TRUE(game->isPaused());
    const double time = game->chronometer->time();
    const double scale = game->border->xScale;
    sounds.clear();
    advance(3000);
    EXPECT_EQ(game->chronometer->time(), time);
    EXPECT_TRUE(sounds.empty()) << "the pending join sound waits";
    EXPECT_NE(game->border->xScale, scale);
    EXPECT_EQ(game->queuedFrameCallbacks(), 2u) << "next-frame work waits too";

    qv::QVNotification::shared().notify(kResumeNotification);
    // Long enough for the delayed sound to play and for the clock to tick again.
    advance(1010);
    EXPECT_EQ(countSounds(kBadJoinSound), 1u);
    EXPECT_EQ(game->queuedFrameCallbacks(), 0u);
    EXPECT_LT(game->chronometer->time(), time);
}

TEST_F(GameFixture, GameScoresAJoinTracedOnTheBoard) {
    // Seeded before the game is created, because the board is drawn from this generator; the
    // assertion on the path fails if the board no longer offers three.
    engine::random().seed(4);
    auto game = start(configure(kGameModeClassic, kGameDifficultyMedium));
    advance(2000);
    auto path = findThree(*game->grid);
    ASSERT_EQ(path.size(), 3u);
    const std::string type = path[0]->type();
    NotificationLog scores(kScoreChangedNotification);
    trace(path);
    // No time passes between the trace and these checks, so the score must come from the touch
    // handler itself. The joined blocks are also still in place, which the popup's position is
    // measured against.
    ASSERT_EQ(scores.calls.size(), 1u) << "scored inside the touch";
    auto popup = std::dynamic_pointer_cast<engine::Group>(game->children().back());
    ASSERT_TRUE(popup);
    EXPECT_EQ(textsOf(*popup), (std::vector<std::string>{"+100", "+100"}));
    EXPECT_NEAR(popup->x, centreOf(*path[2]).x - 3, 0.01) << "over the last block";
    EXPECT_NEAR(popup->y, centreOf(*path[2]).y, 0.01);
    EXPECT_EQ(game->scoreCurrent, 100);
    EXPECT_EQ(game->blocksCount, 3);
    EXPECT_EQ(game->typeCount(type), 3);
    // Time for the joined blocks to go and the board to fill up and come to rest.
    advance(3000);
    EXPECT_TRUE(game->grid->isSettled());
}

}  // namespace

namespace {

// The game's blocks that are not in a cell of the board: flying, shrinking, or left behind.
size_t blocksOffTheBoard(const Grid& grid) {
    size_t n = 0;
    // Asks the grid for the block at this one's own column and row and compares identity, so a
    // newcomer in the same cell does not hide the old block.
    for (const auto& child : grid.children())
        if (auto b = std::dynamic_pointer_cast<Block>(child); b && grid.blockAt(b->col, b->row) != b) ++n;
    return n;
}

}  // namespace

TEST_F(GameFixture, GameRestartAfterAFinishTakesAwayTheBlocksInFlightAndShrinking) {
    engine::random().seed(4);
    auto game = start(configure(kGameModeClassic, kGameDifficultyMedium));
    advance(2000);
    auto path = findThree(*game->grid);
    ASSERT_EQ(path.size(), 3u);
    trace(path);
    // A block outside the path, from the bottom of the first column; were it one of the three, the
    // count below would not reach four.
    game->grid->removeBlock(game->grid->blockAt(1, game->grid->matrixRows()));  // it shrinks away
    // Enough for the blocks to leave their cells, too short for their animations to end and remove
    // them.
    advance(50);
    ASSERT_EQ(blocksOffTheBoard(*game->grid), 4u) << "three on their way to the join, one shrinking";

    // The time runs out now: the game stops everything, those four where they are.
    game->finish(false);
    advance(500);
    // Their animations are stopped, so nothing will take them off by itself; the restart has to.
    EXPECT_EQ(blocksOffTheBoard(*game->grid), 4u);

    // RESTART during the 1100 ms before the game-over screen.
    qv::QVNotification::shared().notify(kRestartNotification);
    // Runs past the rest of the 1100 ms as well, so a game-over step left over from the old game
    // would have had its turn.
    advance(2000);
    EXPECT_EQ(blocksOffTheBoard(*game->grid), 0u) << "nothing frozen under the new board";
    EXPECT_TRUE(game->grid->isSettled());
    // A popup is added as the last child, so cameraGroup in last place means that none is left.
    EXPECT_TRUE(game->children().back() == game->cameraGroup) << "nor the points of the last join";
}

TEST_F(GameFixture, GameRestartDropsTheNextFrameWorkOfTheOldGame) {
    auto game = start(configure(kGameModeClassic, kGameDifficultyMedium));
    advance(500);
    qv::QVNotification::shared().notify(kPauseNotification);
    // Sent while paused, so the two callbacks stay queued and the bonus is not yet on the clock.
    notifyJoin({kDoubleBlockType1, kDoubleBlockType1, kDoubleBlockType1});  // 3 s of bonus, queued
    ASSERT_EQ(game->queuedFrameCallbacks(), 2u);

    qv::QVNotification::shared().notify(kRestartNotification);
    // The queue is emptied by the restart itself, before any frame runs.
    EXPECT_EQ(game->queuedFrameCallbacks(), 0u);
    advance(1000);
    // Only one tick has passed by then. A bonus left over from the old game would add 3000 to
    // this.
    EXPECT_EQ(game->chronometer->time(), 120000 - 500) << "the new game's clock, started 500 ms after";
}
