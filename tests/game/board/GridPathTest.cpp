// Paths traced by touch scripts over small boards: which blocks join, what they fuse into, and
// how the board treats touches it does not take.

#include <gtest/gtest.h>

#include "game/QVConfig.h"

#include "tests/game/board/BoardFixture.h"

using namespace game;
using boardtest::BoardFixture;
using engine::input::TouchPhase;

namespace {

// One board and one gesture over it. Boards are written row by row from the top with " / " between
// rows, and script cells are {column, row} counted from 1, so {3, 1} in "R R B / G G G" is the
// blue. A digit after a letter, as in R4, is the path length that block demands.
struct ScriptCase {
    const char* name;
    const char* before;
    std::vector<std::pair<int, int>> script;  // began, moves, ended
    // Empty when the release joins nothing. One gesture can add at most one entry, so {3} means a
    // single join of three blocks.
    std::vector<int64_t> joins;               // lengths of the joined paths
    const char* after;                        // once settled; refills draw aqua (A)
};

class GridPath : public BoardFixture {};

}  // namespace

// The joined cells empty, blocks above them fall and aqua fills the gaps. A fused block lands
// where the path ended, not where the finger began: in "moving back" the finger returns to {2, 1},
// so the path still counts three but the W appears in the middle. In the diagonal case {1, 1}
// touches the path's first block {2, 2} rather than its latest {2, 4}; the W lands on {1, 1} and
// the blue of column 2 drops three rows.
TEST_F(GridPath, TouchScripts) {
    const std::vector<ScriptCase> cases = {
        {"two reds and a blue", "R R B / G G G", {{1, 1}, {2, 1}, {3, 1}}, {2}, "A A B / G G G"},
        {"moving back makes the block last",
         "R R R / G B G",
         {{1, 1}, {2, 1}, {3, 1}, {2, 1}},
         {3},
         "A W A / G B G"},
        {"an L reached diagonally from the first block",
         "R B / B R / B R / B R",
         {{2, 2}, {2, 3}, {2, 4}, {1, 1}},
         {4},
         "W A / B A / B A / B B"},
        {"joker, green, joker, green",
         "J G J G / R R R R",
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}},
         {4},
         "A A A W / R R R R"},
        {"a joker path that takes a capsule grows no more",
         "J C / R R",
         {{1, 1}, {2, 1}, {1, 2}},
         {2},
         "A A / R R"},
        {"two jokers", "J J / R R", {{1, 1}, {2, 1}}, {2}, "A A / R R"},
        {"a 4 joined at four",
         "R4 R R R / G G G G",
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}},
         {4},
         "A A A W / G G G G"},
        {"a 4 released at three", "R4 R R R / G G G G", {{1, 1}, {2, 1}, {3, 1}}, {}, "R4 R R R / G G G G"},
        {"a 4 released at five",
         "R4 R R R R / G G G G G",
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}},
         {},
         "R4 R R R R / G G G G G"},
        {"five reds fuse into black",
         "R R R R R / G G G G G",
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}},
         {5},
         "A A A A K / G G G G G"},
        {"three whites fuse into gold", "W W W / R R R", {{1, 1}, {2, 1}, {3, 1}}, {3}, "A A Y / R R R"},
        {"three golds fuse into nothing", "Y Y Y / R R R", {{1, 1}, {2, 1}, {3, 1}}, {3}, "A A A / R R R"},
        {"a lone capsule is dropped", "C R / R R", {{1, 1}}, {}, "C R / R R"},
        {"a brick path never grows", "X X / R R", {{1, 1}, {2, 1}}, {}, "X X / R R"},
        {"a lone red is dropped", "R G / G G", {{1, 1}, {1, 1}}, {}, "R G / G G"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through the whole table, so lengths recorded by the previous case
        // would otherwise be compared with this one.
        joined.clear();
        makeBoard(c.before);
        drag(c.script);
        // Falls and refills take virtual time; the board text is compared after they have
        // finished, since cells are still changing before that.
        EXPECT_TRUE(settle());
        EXPECT_EQ(joined, c.joins);
        EXPECT_EQ(board(), c.after);
        EXPECT_EQ(grid->state(), kGridStateDefault);
        // The grid's capsule counter is checked against the blocks present, so a capsule that is
        // joined, dropped or left alone must leave both in agreement.
        EXPECT_EQ(grid->capsuleBlocksNum(), capsulesOnBoard());
        // The next case builds another grid in the same fixture, so this one is stopped and taken
        // out of its parent first.
        grid->stop();
        grid->removeSelf();
    }
}

// Reaching the required length is not final: the path may grow past it, and then the whole path
// goes back to incomplete. With R4 the states for 1 to 5 blocks are incomplete three times,
// selected at 4, incomplete again at 5.
TEST_F(GridPath, ANumberedBlockLightsUpOnlyAtItsLength) {
    makeBoard("R4 R R R R / G G G G G");
    touch(TouchPhase::began, 1, 1);
    const std::vector<const char*> expected = {kBlockStateSelectedIncomplete, kBlockStateSelectedIncomplete,
                                               kBlockStateSelectedIncomplete, kBlockStateSelected,
                                               kBlockStateSelectedIncomplete};
    for (int n = 1; n <= 5; ++n) {
        // The first block was already taken by the began touch, so moves start with the second.
        if (n > 1) touch(TouchPhase::moved, n, 1);
        ASSERT_EQ(grid->path()->blocks.size(), size_t(n));
        // Plain reds change together with the numbered block, so the state belongs to the path and
        // not to the block that carries the number.
        for (const auto& b : grid->path()->blocks) EXPECT_EQ(b->state(), expected[n - 1]) << n << " blocks";
    }
    EXPECT_EQ(at(1, 1)->background->stroke, (engine::Color{200, 200, 200, 255}));
    touch(TouchPhase::moved, 5, 2);  // a green: not taken
    EXPECT_EQ(grid->path()->blocks.size(), 5u);
    // Five blocks do not satisfy the 4, so the release drops the path and the five blocks return
    // to their resting state.
    touch(TouchPhase::ended, 5, 2);
    EXPECT_EQ(grid->state(), kGridStateDefault);
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(at(c, 1)->state(), kBlockStateStand);
}

// Listeners get the joined blocks while each one still occupies its cell, so they can read col,
// row and x before the flights change them. Afterwards the blocks fly to the last one, which is
// replaced by the fused block.
TEST_F(GridPath, JoinedBlocksAreNotifiedBeforeTheyMoveAndFlyToTheLastBlock) {
    makeBoard("R R R / G G G");
    // Only the x is used below, as the far end of the flight towards column 3.
    const engine::Point target = grid->positionForCoordinates(3, 4);
    // Starts false so that a notification that is never sent fails the test too.
    bool inPlace = false;
    auto check =
        centre->registerCallback(kGridJoinedBlocksNotification, [&](qv::QVNotification&, const auto& values) {
            inPlace = true;
            const engine::Table list = values.at(0).asTable();
            // Tables count from 1, hence the inclusive upper bound.
            for (int64_t i = 1; i <= list.length(); ++i) {
                auto b = std::dynamic_pointer_cast<Block>(list.get(i).asObject());
                inPlace = inPlace && b && grid->blockAt(b->col, b->row) == b &&
                          b->x == grid->positionForCoordinates(b->col, b->row).x;
            }
            EXPECT_EQ(grid->state(), kGridStateJoiningPath);
        });
    auto first = at(1, 1);
    auto last = at(3, 1);
    drag({{1, 1}, {2, 1}, {3, 1}});
    // No time has been advanced yet, so the notification was sent during the release itself.
    EXPECT_TRUE(inPlace);
    EXPECT_EQ(lastJoinedBlock, engine::DisplayObjectRef(last));
    // In mid-flight the first block is strictly between its start and the target, already marked
    // as collected but still alive.
    advance(200);
    EXPECT_GT(first->x, 0);
    EXPECT_LT(first->x, target.x);
    EXPECT_EQ(first->state(), kBlockStateCollected);
    // At 500 ms in total the flight is over: the first block is gone and the fused one stands in
    // the last cell.
    advance(300);
    EXPECT_FALSE(first->isAlive());
    EXPECT_EQ(at(3, 1)->type(), kDoubleBlockType1);
    EXPECT_TRUE(settle());
    EXPECT_EQ(updated, 1);
}

// A cancelled touch must undo what a release would have joined: two reds are enough for a join,
// yet nothing is recorded for them.
TEST_F(GridPath, ACancelledTouchDropsThePathAndFreesTheBoard) {
    makeBoard("R R B / G G G");
    // The last argument leaves the finger down, so the path is still being edited when the checks
    // run.
    drag({{1, 1}, {2, 1}}, 0, false);
    ASSERT_EQ(grid->state(), kGridStateEditingPath);
    // While the path is traced the router sends touch 0 to the grid; if that focus outlived the
    // cancel, the grid would keep holding a touch that has ended.
    EXPECT_EQ(engine::input::router().focus(0).get(), grid.get());
    touch(TouchPhase::cancelled, 2, 1);
    EXPECT_EQ(grid->state(), kGridStateDefault);
    EXPECT_FALSE(grid->path());
    EXPECT_EQ(engine::input::router().focus(0), nullptr);
    EXPECT_EQ(at(1, 1)->state(), kBlockStateStand);
    // The next touch traces its own path.
    drag({{1, 2}, {2, 2}, {3, 2}});
    // A single entry of 3 comes from the greens alone, which shows that the cancelled reds neither
    // joined nor leaked into the new path.
    EXPECT_EQ(joined, std::vector<int64_t>{3});
}

// The last argument of touch() is the touch id. Finger 2 goes through a whole gesture on a red
// that would extend the path, but the path stays at one block until finger 1 moves.
TEST_F(GridPath, OnlyTheTouchThatBeganThePathMovesOrEndsIt) {
    makeBoard("R R R / G G G");
    touch(TouchPhase::began, 1, 1, 1);
    touch(TouchPhase::began, 2, 1, 2);  // a second finger while a path is traced
    touch(TouchPhase::moved, 2, 1, 2);
    touch(TouchPhase::ended, 2, 1, 2);
    ASSERT_EQ(grid->state(), kGridStateEditingPath);
    EXPECT_EQ(grid->path()->blocks.size(), 1u);
    touch(TouchPhase::moved, 2, 1, 1);
    touch(TouchPhase::moved, 3, 1, 1);
    touch(TouchPhase::ended, 3, 1, 1);
    EXPECT_EQ(joined, std::vector<int64_t>{3});
    EXPECT_TRUE(settle());
}

// Covers points outside the board, empty cells and a board that is busy with a join, with a spawn
// row block as the contrast that is taken.
TEST_F(GridPath, TouchesTheBoardDoesNotTake) {
    makeBoard("R . / R R");
    touchAt(TouchPhase::began, 2, 2);  // off the board
    EXPECT_EQ(grid->state(), kGridStateDefault);
    touch(TouchPhase::began, 2, 1);  // an empty cell
    EXPECT_EQ(grid->state(), kGridStateDefault);
    // A block in a spawn row is hidden by the mask, yet takes touches.
    auto hidden = grid->addBlock(1, 2, BlockParams{.size = {37, 37}, .type = kBlockType1});
    const engine::Point p = grid->positionForCoordinates(1, 2);
    // Adding 18 to each axis aims near the middle of the 37 unit block; the point is then
    // converted from grid to content coordinates, which touchAt() expects.
    const engine::Point c = grid->localToContent(p.x + 18, p.y + 18);
    touchAt(TouchPhase::began, c.x, c.y);
    ASSERT_EQ(grid->state(), kGridStateEditingPath);
    EXPECT_EQ(grid->path()->blocks.front(), hidden);
    touch(TouchPhase::ended, 1, 1);
    grid->removeBlock(hidden);  // a refill needs its spawn rows free
    // While a join settles a beginning touch does nothing.
    drag({{1, 1}, {1, 2}});
    ASSERT_NE(grid->state(), kGridStateDefault);
    touch(TouchPhase::began, 2, 2);
    EXPECT_FALSE(grid->path());
    EXPECT_TRUE(settle());
}

// A waiting finger is remembered by its id, not by the cell it landed on. Touch 3 goes down on {1,
// 2}, but its path starts at {2, 2}, where its first move after settling happens.
TEST_F(GridPath, AFingerDownDuringAJoinBeginsItsPathAtItsFirstMoveOnceTheBoardIsFree) {
    makeBoard("R R B / G G G / O O O");
    drag({{1, 1}, {2, 1}});
    advance(100);
    ASSERT_NE(grid->state(), kGridStateDefault);
    touch(TouchPhase::began, 1, 2, 3);  // the next swipe starts while the join settles
    touch(TouchPhase::moved, 2, 2, 3);  // too early: nothing yet
    EXPECT_FALSE(grid->path());
    touch(TouchPhase::began, 1, 3, 4);  // a second finger while one waits is not taken
    touch(TouchPhase::ended, 1, 3, 4);
    ASSERT_TRUE(settle());
    touch(TouchPhase::moved, 2, 2, 3);  // the first move once free begins the path under the finger
    ASSERT_TRUE(grid->path());
    EXPECT_EQ(grid->path()->blocks.front(), at(2, 2));
    touch(TouchPhase::moved, 3, 2, 3);
    EXPECT_EQ(grid->path()->blocks.size(), 2u);
    EXPECT_EQ(engine::input::router().focus(4), nullptr);
    // {1, 2} is next to the first block of the path, not the latest at {3, 2}, and is still taken,
    // which brings the length to 3.
    touch(TouchPhase::moved, 1, 2, 3);
    touch(TouchPhase::ended, 1, 2, 3);
    EXPECT_EQ(joined, (std::vector<int64_t>{2, 3}));
    EXPECT_TRUE(settle());
    EXPECT_EQ(engine::input::router().focus(3), nullptr);

    // A finger lifted before the board is free leaves nothing waiting.
    drag({{1, 3}, {2, 3}, {3, 3}});
    touch(TouchPhase::began, 1, 1, 5);
    touch(TouchPhase::ended, 1, 1, 5);
    ASSERT_TRUE(settle());
    // The same id moving again starts nothing, because its end already withdrew it from waiting.
    touch(TouchPhase::moved, 2, 1, 5);
    EXPECT_FALSE(grid->path());
}

TEST_F(GridPath, CapsulesShakeAndBricksSoundWhenTouched) {
    makeBoard("C X / R R");
    auto capsule = at(1, 1);
    touch(TouchPhase::began, 1, 1);
    EXPECT_EQ(capsule->state(), kBlockStateSelected);
    // takeSounds() also empties the record, so the next comparison sees the brick's sound alone.
    EXPECT_EQ(takeSounds(), std::vector<std::string>{kPillSound1});
    touch(TouchPhase::ended, 1, 1);
    touch(TouchPhase::began, 2, 1);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{kBrickSound});
    touch(TouchPhase::ended, 2, 1);
    EXPECT_TRUE(joined.empty());
    // The shake outlasts the release; after 600 ms the capsule rests again and still counts as on
    // the board.
    advance(600);
    EXPECT_EQ(capsule->state(), kBlockStateStand);
    EXPECT_EQ(grid->capsuleBlocksNum(), 1);
}

TEST_F(GridPath, AJokerPathTakingACapsuleCollectsIt) {
    makeBoard("J C / R R");
    EXPECT_EQ(grid->capsuleBlocksNum(), 1);
    drag({{1, 1}, {2, 1}});
    // The counter drops on release, before the board settles, so a refill already sees the capsule
    // as gone.
    EXPECT_EQ(grid->capsuleBlocksNum(), 0);
    EXPECT_TRUE(settle());
    EXPECT_EQ(capsulesOnBoard(), 0);
}

TEST_F(GridPath, AnArmedJokerReplacesTheTouchedBlock) {
    makeBoard("R C / X B");
    grid->shouldAddJoker = true;
    touch(TouchPhase::began, 2, 1);  // a capsule: refused, the joker stays armed
    touch(TouchPhase::began, 1, 2);  // a brick
    EXPECT_EQ(jokers, 0);
    EXPECT_EQ(grid->state(), kGridStateDefault);
    // Kept because the cell will hold the joker, while the replaced block lives on until its
    // collection ends.
    auto red = at(1, 1);
    touch(TouchPhase::began, 1, 1);
    EXPECT_EQ(jokers, 1);
    EXPECT_EQ(at(1, 1)->type(), kJokerType);
    EXPECT_EQ(red->state(), kBlockStateCollected);
    // One sound for three touches: the refused capsule and brick were silent.
    EXPECT_EQ(takeSounds(), std::vector<std::string>{kJokerSound2});
    EXPECT_FALSE(grid->path());      // placing a joker begins no path
    touch(TouchPhase::began, 1, 1);  // a joker is not replaced by another
    EXPECT_EQ(jokers, 1);
    advance(700);
    EXPECT_FALSE(red->isAlive());
    EXPECT_EQ(grid->numChildren(), expectedChildren());
}

// Replacing a block that belongs to a path would leave the path pointing at a collected block, so
// that touch is refused. A blue outside the path can be replaced while the path stays open, and
// the two reds still join.
TEST_F(GridPath, AJokerLeavesTheBlocksOfAPathInPlace) {
    makeBoard("R R / B B");
    drag({{1, 1}, {2, 1}}, 1, false);
    grid->shouldAddJoker = true;
    touch(TouchPhase::began, 2, 1, 2);  // a second finger on a block of the path
    EXPECT_EQ(jokers, 0);
    touch(TouchPhase::began, 1, 2, 2);
    EXPECT_EQ(jokers, 1);
    grid->shouldAddJoker = false;
    touch(TouchPhase::ended, 2, 1, 1);
    EXPECT_EQ(joined, std::vector<int64_t>{2});
    EXPECT_TRUE(settle());
    EXPECT_EQ(board(), "A A / J B");
}

// Dropping the path also releases touch 0, so after listening resumes the same id can trace the
// blues. The one recorded join is theirs.
TEST_F(GridPath, TurningTouchesOffDropsAPathBeingTraced) {
    makeBoard("R R / B B");
    drag({{1, 1}, {2, 1}}, 0, false);
    grid->removeEventListeners();
    EXPECT_EQ(grid->state(), kGridStateDefault);
    EXPECT_EQ(engine::input::router().focus(0), nullptr);
    touch(TouchPhase::began, 1, 2);
    EXPECT_FALSE(grid->path());
    grid->addEventListeners();
    drag({{1, 2}, {2, 2}});
    EXPECT_EQ(joined, std::vector<int64_t>{2});
}
