// The board's other side over column fixtures: gravity past bricks, refills from the spawn rows,
// capsules collected at the bottom of their columns, the spawn rule as the board applies it,
// jokers, clearing, and the board's guards against moves that never end.

#include <gtest/gtest.h>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "tests/game/board/BoardFixture.h"

using namespace game;
using boardtest::BoardFixture;
using engine::input::TouchPhase;

namespace {

class GridRefill : public BoardFixture {
  protected:
    // The draws of one colour spawn with capsules and numbers off: r1, the type's place, r2.
    void spawnColours(std::initializer_list<int64_t> places) {
        for (int64_t p : places) draws.push({50, p, 50});
    }
};

}  // namespace

TEST_F(GridRefill, BlocksFallPastABrickAndNewOnesComeFromTheSpawnRows) {
    // One column, visible rows 1 to 8 from the top; the blues on rows 4 and 5 are joined.
    makeBoard("R / G / X / B / B / G / R / G", {.blockTypes = {kBlockType2, kBlockType5}});
    auto red = at(1, 1), green = at(1, 2);
    spawnColours({1, 2});  // the first new block (spawn row 8) is orange, the second (row 7) purple
    drag({{1, 4}, {1, 5}});
    advance(420);                             // the flights
    EXPECT_EQ(grid->blockAt(1, 8), nullptr);  // the spawned blocks already head for their cells
    EXPECT_EQ(red->row, 4 + 8);
    EXPECT_EQ(green->row, 5 + 8);
    ASSERT_TRUE(settle());
    EXPECT_EQ(board(), "P / O / X / R / G / G / R / G");
    EXPECT_EQ(updated, 1);
}

TEST_F(GridRefill, AFallTakesItsShareOfTheMoveTime) {
    makeBoard(
        "R R R R R R R R / G G G G G G G G / G G G G G G G G / G G G G G G G G / G G G G G G G G / "
        "G G G G G G G G / G G G G G G G G / G G G G G G G G");
    auto b = at(1, 1);
    EXPECT_DOUBLE_EQ(grid->calculateGridAnimationTime(*b, 1, b->row + 1).time, 62.5);
    EXPECT_DOUBLE_EQ(grid->calculateGridAnimationTime(*b, 1, b->row + 8).time, 500);
    EXPECT_DOUBLE_EQ(grid->calculateGridAnimationTime(*b, 5, b->row + 4).time, 500 * std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(grid->calculateGridAnimationTime(*b, 1, b->row + 1).delay, 5);
}

TEST_F(GridRefill, ACapsuleAboveTheBottomBricksIsCollected) {
    makeBoard("R / C / X");
    grid->update();  // nothing falls; the check of the bottoms follows at once
    EXPECT_EQ(removed, std::vector<int64_t>{1});
    EXPECT_EQ(grid->capsuleBlocksNum(), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(board(), "A / R / X");
    EXPECT_EQ(updated, 1);
}

TEST_F(GridRefill, ACapsuleAboveAHigherBrickWaitsUntilItFallsPastIt) {
    makeBoard("C / X / R");
    EXPECT_TRUE(grid->verify());
    EXPECT_TRUE(removed.empty());
    grid->removeBlock(at(1, 3));
    grid->update();
    ASSERT_TRUE(settle());
    EXPECT_EQ(removed, std::vector<int64_t>{1});
    EXPECT_EQ(board(), "A / X / A");
    EXPECT_EQ(grid->capsuleBlocksNum(), 0);
}

TEST_F(GridRefill, EachCheckCollectsTheCapsulesThatReachedTheBottom) {
    makeBoard("C R / C R / C R");
    grid->update();
    ASSERT_TRUE(settle());
    EXPECT_EQ(removed, (std::vector<int64_t>{1, 1, 1}));
    EXPECT_EQ(board(), "A R / A R / A R");
    EXPECT_EQ(updated, 1);
}

TEST_F(GridRefill, TheSpawnRuleSeesTheBoardsCapsulesAndRows) {
    makeBoard("R G / R G / R G",
              {.blockTypes = {kBlockType2}, .capsuleBlocks = {.chance = 100, .maxNumber = 2}});
    // Column 1 needs three new blocks: the lowest spawn row never gets a capsule, the next two
    // do until the board holds two.
    grid->removeBlock(at(1, 1));
    grid->removeBlock(at(1, 2));
    grid->removeBlock(at(1, 3));
    grid->fill(false);
    // Spawned in rows 3, 2 and 1, they head for the visible rows 3, 2 and 1.
    ASSERT_TRUE(at(1, 1) && at(1, 2) && at(1, 3));
    EXPECT_EQ(at(1, 3)->type(), kBlockType2);
    EXPECT_EQ(at(1, 2)->type(), kCapsuleType);
    EXPECT_EQ(at(1, 1)->type(), kCapsuleType);
    EXPECT_EQ(grid->capsuleBlocksNum(), 2);
    EXPECT_EQ(grid->sortBlockParams(2, 1).type, kBlockType2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(grid->capsuleBlocksNum(), capsulesOnBoard());
}

TEST_F(GridRefill, InitPlacesTheLayoutAndFillsEveryOtherVisibleCell) {
    engine::Table layout = engine::Table::list({
        engine::Table::list({kEmpty(), kBrickType1, kEmpty()}),
        engine::Table::list({kEmpty(), kEmpty(), kEmpty()}),
        engine::Table::list({kBrickType2, kEmpty(), kEmpty()}),
    });
    engine::random().seed(5);
    grid = Grid::create({.dimensions = {3, 3, 0, 3},
                         .blockSize = {37, 37},
                         .initialConfiguration = layout,
                         .blockTypes = {kBlockType1, kBlockType2, kBlockType3},
                         .capsuleBlocks = {.chance = 40},
                         .notifications = centre.get()});
    stage->insert(grid);
    grid->init();
    ASSERT_TRUE(settle());
    EXPECT_EQ(at(2, 1)->type(), kBrickType1);
    EXPECT_EQ(at(1, 3)->type(), kBrickType2);
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 6; ++r) EXPECT_EQ(grid->blockAt(c, r) != nullptr, r > 3) << c << ", " << r;
    EXPECT_EQ(grid->capsuleBlocksNum(), capsulesOnBoard());
}

TEST_F(GridRefill, ClearingMidJoinLeavesAnEmptyBoardAndInitRefillsIt) {
    makeBoard("R R C / G G G / B C B", {.blockTypes = {kBlockType3}, .capsuleBlocks = {.chance = 30}});
    drag({{1, 1}, {2, 1}});
    advance(150);  // mid-flight
    grid->makeFusionAnimation(40, 40);
    ASSERT_GT(grid->movingBlocks(), 0u);
    grid->clear();
    EXPECT_EQ(grid->state(), kGridStateDefault);
    EXPECT_EQ(grid->capsuleBlocksNum(), 0);
    EXPECT_EQ(grid->movingBlocks(), 0u);
    for (const auto& [key, entry] : grid->tweenControls().transitions()) {
        auto tween = entry.tween.lock();
        EXPECT_FALSE(tween && tween->isRunning());
    }
    EXPECT_TRUE(grid->timerControls().timers().empty());
    ASSERT_TRUE(settle());
    EXPECT_EQ(grid->numChildren(), 2u);
    engine::random().seed(8);
    grid->init();
    ASSERT_TRUE(settle());
    EXPECT_EQ(grid->capsuleBlocksNum(), capsulesOnBoard());
    EXPECT_EQ(grid->numChildren(), expectedChildren());
}

TEST_F(GridRefill, AChecksWaitsWhileAPathIsTracedOverFallingBlocks) {
    makeBoard("C R / R R");
    // A fall in the default state, as after a capsule collection: the capsule drops to the bottom.
    grid->removeBlock(at(1, 2));
    grid->update();
    ASSERT_EQ(grid->state(), kGridStateDefault);
    ASSERT_EQ(grid->movingBlocks(), 1u);
    touch(TouchPhase::began, 2, 1);  // a path begins while it falls
    advance(400);                    // the fall ends
    EXPECT_EQ(grid->movingBlocks(), 0u);
    EXPECT_TRUE(removed.empty()) << "no capsule is taken from under a traced path";
    touch(TouchPhase::ended, 2, 1);  // dropped: the board is back in its default state
    EXPECT_EQ(removed, std::vector<int64_t>{1});
    ASSERT_TRUE(settle());
    EXPECT_EQ(grid->capsuleBlocksNum(), capsulesOnBoard());
}

TEST_F(GridRefill, AJoinOverFallingBlocksLandsThemFirst) {
    makeBoard("C R / R R / R G");
    grid->removeBlock(at(1, 3));
    grid->update();  // the red on row 2 falls to 3, the capsule to 2
    ASSERT_EQ(grid->movingBlocks(), 2u);
    drag({{1, 3}, {2, 2}, {2, 1}});  // takes the falling red by its destination cell
    EXPECT_EQ(joined, std::vector<int64_t>{3});
    ASSERT_TRUE(settle());
    EXPECT_EQ(grid->state(), kGridStateDefault);
    EXPECT_EQ(grid->capsuleBlocksNum(), capsulesOnBoard());
    EXPECT_EQ(updated, 1);
}

TEST_F(GridRefill, AJokerOnAFallingBlockLetsItsPassEnd) {
    makeBoard("R G / B G");
    grid->removeBlock(at(1, 2));
    grid->update();
    ASSERT_EQ(grid->movingBlocks(), 1u);
    grid->shouldAddJoker = true;
    touch(TouchPhase::began, 1, 2);  // where the red is heading
    EXPECT_EQ(jokers, 1);
    EXPECT_EQ(grid->movingBlocks(), 0u);
    ASSERT_TRUE(settle());
    EXPECT_EQ(board(), ". G / J G");  // a removal alone brings no refill
    EXPECT_EQ(updated, 1);
}

TEST_F(GridRefill, OneMovePerBlockFinishesTheOldMoveFirst) {
    makeBoard("R / . / . / .");
    auto b = at(1, 1);
    int first = 0, second = 0;
    grid->setBlockCoordinates(b, 1, 4 + 2, true, [&] { ++first; });
    advance(50);
    grid->setBlockCoordinates(b, 1, 4 + 4, true, [&] { ++second; });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(grid->movingBlocks(), 1u);
    advance(600);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(b->y, grid->positionForCoordinates(1, 8).y);
    EXPECT_EQ(grid->blockAt(1, 6), nullptr);
    EXPECT_EQ(grid->blockAt(1, 8), b);
}

TEST_F(GridRefill, CellsAndCountsChangeOnlyForBlocksStillOnTheBoard) {
    makeBoard("C R / R R");
    auto capsule = at(1, 1);
    grid->removeBlock(capsule);
    grid->removeBlock(capsule);
    EXPECT_EQ(grid->capsuleBlocksNum(), 0);
    auto replacement = grid->addBlock(1, 3, BlockParams{.size = {37, 37}, .type = kBlockType4});
    grid->removeBlock(capsule);  // no longer in that cell: the new block stays
    EXPECT_EQ(at(1, 1), replacement);
    EXPECT_THROW(grid->addBlock(1, 3, BlockParams{.size = {37, 37}}), engine::QVError);
    EXPECT_THROW(grid->addBlock(3, 1), engine::QVError);
    EXPECT_THROW(grid->addBlock(1, 0), engine::QVError);
}

TEST_F(GridRefill, PauseHoldsTheBoardsFallsAndFlights) {
    makeBoard("R R / G G");
    drag({{1, 1}, {2, 1}});
    advance(100);
    grid->pause();
    const size_t moving = grid->movingBlocks();
    advance(2000);
    EXPECT_EQ(grid->movingBlocks(), moving);
    EXPECT_EQ(grid->state(), kGridStateJoiningPath);
    grid->resume();
    ASSERT_TRUE(settle());
    EXPECT_EQ(board(), "A A / G G");
}

TEST(GridParams, ParametersThatReachOutsideTheMatrixAreRefused) {
    engine::Runtime::reset();
    struct Case {
        const char* name;
        GridParams params;
    };
    const auto row = [](std::initializer_list<engine::Value> cells) {
        return engine::Value(engine::Table::list(cells));
    };
    const std::vector<Case> cases = {
        {"no columns", {.dimensions = {0, 8, 0, 8}}},
        {"no rows", {.dimensions = {8, 0, 0, 8}}},
        {"negative extra columns", {.dimensions = {8, 8, -1, 8}}},
        {"fewer spawn rows than a refill needs", {.dimensions = {8, 8, 0, 7}}},
        {"an empty block size", {.dimensions = {8, 8, 0, 8}, .blockSize = {0, 37}}},
        {"a layout taller than the board",
         {.dimensions = {2, 1, 0, 1}, .initialConfiguration = engine::Table::list({row({}), row({})})}},
        {"a layout wider than the board",
         {.dimensions = {2, 2, 0, 2},
          .initialConfiguration = engine::Table::list({row({kEmpty(), kEmpty(), kEmpty()})})}},
        {"a layout cell of no type",
         {.dimensions = {2, 2, 0, 2}, .initialConfiguration = engine::Table::list({row({"kNoType"})})}},
    };
    for (const auto& c : cases) EXPECT_THROW(Grid::create(c.params), engine::QVError) << c.name;
    auto grid = Grid::create();  // the defaults: 6 x 15 with as many spawn rows
    EXPECT_EQ(grid->rowsOffset(), 15);
    EXPECT_EQ(grid->gridWidth(), 6 * 25);
    auto game = Grid::create({.dimensions = {8, 8, 0, 8}, .blockSize = {37, 37}});
    EXPECT_EQ(game->gridWidth(), 296);
    EXPECT_EQ(game->gridHeight(), 592);
}
