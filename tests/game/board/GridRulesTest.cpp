// The board's rules without a display: path acceptance, joins and fusions, column gravity past
// bricks, column bottoms and the spawn rule on scripted and seeded draws.

#include "game/Screens/ScreenGame/GridRules.h"

#include <gtest/gtest.h>

#include <deque>

#include "engine/core/Error.h"
#include "engine/core/Random.h"

using namespace game;
using namespace game::GridRules;

namespace {

// Only '.' and 'X' have a meaning here; every other character becomes a block. "ab.." and "bb.."
// therefore give the same column, and the letters serve only the reader.
Column col(const std::string& cells) {
    Column out;
    for (char c : cells)
        out.push_back(c == '.' ? CellKind::empty : c == 'X' ? CellKind::brick : CellKind::block);
    return out;
}

// Hands out the listed values in order and checks each against the range the rule asked for. The
// queue sits behind a shared_ptr, so copies of the returned function go on consuming one script.
Draw scripted(std::deque<int64_t> values) {
    auto queue = std::make_shared<std::deque<int64_t>>(std::move(values));
    return [queue](int64_t lo, int64_t hi) {
        EXPECT_FALSE(queue->empty()) << "a draw more than scripted in [" << lo << ", " << hi << "]";
        // Calling front() on an empty deque is undefined, so a surplus draw is reported above and
        // then answered with the lowest value asked for.
        if (queue->empty()) return lo;
        int64_t v = queue->front();
        queue->pop_front();
        EXPECT_GE(v, lo);
        EXPECT_LE(v, hi);
        return v;
    };
}

}  // namespace

// The path's type comes first and the candidate second, and the order matters: a joker path takes
// a capsule, but a capsule path refuses a joker.
TEST(GridRules, PathsTakeTheirTypeJokersAndNeighboursOnly) {
    EXPECT_TRUE(pathAccepts(kBlockType1, kBlockType1));
    EXPECT_FALSE(pathAccepts(kBlockType1, kBlockType4));
    EXPECT_TRUE(pathAccepts(kBlockType1, kJokerType));
    EXPECT_TRUE(pathAccepts(kJokerType, kCapsuleType));
    EXPECT_TRUE(pathAccepts(kJokerType, kBrickType2));
    EXPECT_FALSE(pathAccepts(kCapsuleType, kJokerType));
    EXPECT_FALSE(pathAccepts(kBrickType1, kBrickType1));
    EXPECT_EQ(pathTypeAfterAdding(kJokerType, kBlockType3), kBlockType3);
    EXPECT_EQ(pathTypeAfterAdding(kBlockType3, kJokerType), kBlockType3);

    // Diagonal cells count as neighbours, since (3,3) and (4,4) differ by one on each axis. A
    // difference of two on either axis is too far.
    EXPECT_TRUE(isAdjacent(3, 3, 4, 4));
    EXPECT_TRUE(isAdjacent(3, 3, 2, 3));
    EXPECT_FALSE(isAdjacent(3, 3, 5, 3));
    EXPECT_FALSE(isAdjacent(3, 3, 3, 1));
}

// The second argument is the least length, so one block fails against 2. A number has to equal the
// path's length: the two 4s pass at four blocks, a single 4 fails at three and at five, and 3 with
// 4 fails at three because the 4 does not fit.
TEST(GridRules, AJoinNeedsItsLengthAndMatchingNumbers) {
    using N = std::vector<std::optional<int>>;
    EXPECT_FALSE(shouldJoin(N{std::nullopt}, 2));
    EXPECT_TRUE(shouldJoin(N{std::nullopt, std::nullopt}, 2));
    EXPECT_FALSE(shouldJoin(N{4, {}, {}}, 2));
    EXPECT_TRUE(shouldJoin(N{4, {}, {}, 4}, 2));
    EXPECT_FALSE(shouldJoin(N{4, {}, {}, {}, {}}, 2));
    EXPECT_FALSE(shouldJoin(N{3, 4, {}}, 2));
}

TEST(GridRules, FusionsFollowTheTypeAndLength) {
    struct Case {
        const char* type;
        size_t n;
        std::optional<std::string> fused;
    };
    // For single colours the length picks the result: 2 gives nothing, 3 and 4 give the first
    // double type, 5 and 9 the second. Both double types lead to the same triple, from 3 blocks
    // on.
    const std::vector<Case> cases = {
        {kBlockType1, 2, std::nullopt},
        {kBlockType1, 3, kDoubleBlockType1},
        {kBlockType6, 4, kDoubleBlockType1},
        {kBlockType2, 5, kDoubleBlockType2},
        {kBlockType5, 9, kDoubleBlockType2},
        {kDoubleBlockType1, 2, std::nullopt},
        {kDoubleBlockType1, 3, kTripleBlockType1},
        {kDoubleBlockType2, 6, kTripleBlockType1},
        {kTripleBlockType1, 3, std::nullopt},
        {kJokerType, 4, std::nullopt},
        {kCapsuleType, 2, std::nullopt},
        {kBrickType1, 3, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(fusionType(c.type, c.n), c.fused) << c.type << " x " << c.n;
}

TEST(GridRules, GravityDropsEveryBlockPastBricksKeepingTheOrder) {
    struct Case {
        const char* column;  // row 1 first
        std::vector<Fall> falls;
    };
    // Each fall is {from, to}, listed from the bottom up, so a target cell is already vacated when
    // its block arrives. In the long case rows 10 and 9 pass the brick on row 11 to reach 13 and
    // 12, then rows 8 and 7 move into 10 and 9.
    const std::vector<Case> cases = {
        {"bbbb", {}},
        {"b...", {{1, 4}}},
        {"ab..", {{2, 4}, {1, 3}}},
        // Spawn rows 1 and 2 above a brick on visible row 3 whose rows 4 and 5 were emptied.
        {"......bbbbX..bbb", {{10, 13}, {9, 12}, {8, 10}, {7, 9}}},
        {"b.X.", {{1, 4}}},
        {"bX.X", {{1, 3}}},
        {"..X.", {}},
        {"XbX", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(planColumnGravity(col(c.column)), c.falls) << c.column;
}

// Only the unbroken run of bricks at the end is skipped: "bbXX" gives 2, while "XbXb" gives 4
// because its last cell is a block. A column of bricks alone gives 0, which is no row.
TEST(GridRules, TheBottomOfAColumnLiesAboveItsBottomBricks) {
    EXPECT_EQ(columnBottom(col("bbbb")), 4);
    EXPECT_EQ(columnBottom(col("bbXX")), 2);
    EXPECT_EQ(columnBottom(col("XbXb")), 4);
    EXPECT_EQ(columnBottom(col("XXXX")), 0);
    // The 4 is the number of visible rows, counted from the end. In "bb.b.X" these are ".b.X" with
    // two empty cells; in "....bb" the upper two empty cells are spawn rows and do not count.
    EXPECT_EQ(emptyVisibleCells(col("bb.b.X"), 4), 2);
    EXPECT_EQ(emptyVisibleCells(col("....bb"), 4), 2);
}

TEST(GridRules, SpawnRuleOnScriptedDraws) {
    const NumberedBlocks weights{.chance = 2.5, .numbers = {{3, 67}, {4, 20}, {5, 10}, {6, 2.5}}};
    const SpawnSettings waveLike{.blockTypes = {kBlockType1, kBlockType2, kBlockType3, kBlockType4},
                                 .numberedBlocks = weights,
                                 .capsuleBlocks = {.chance = 4},
                                 .rows = 8};
    struct Case {
        const char* name;
        int capsules;
        int row;
        std::deque<int64_t> draws;
        Spawn spawn;
    };
    // Draws come in a fixed order: capsule chance, place in blockTypes, number chance, number
    // weight. For {50, 2, 1, 68}, 50 is above 4, so no capsule; place 2 gives kBlockType2; 1 is
    // within 2.5, so a number follows; 68 is past 67 but within 67 + 20, so it is 4.
    const std::vector<Case> cases = {
        {"a capsule", 0, 7, {4}, {kCapsuleType}},
        {"the lowest spawn row never holds one", 0, 8, {1, 2, 50}, {kBlockType2}},
        {"six capsules are enough", 6, 7, {1, 3, 50}, {kBlockType3}},
        {"above the chance: a colour", 5, 7, {5, 4, 3}, {kBlockType4}},
        {"2.5 percent acts as 2", 0, 7, {50, 1, 3}, {kBlockType1}},
        {"a number from the first weight", 0, 7, {50, 1, 2, 67}, {kBlockType1, 3}},
        {"the running sum picks the second", 0, 7, {50, 2, 1, 68}, {kBlockType2, 4}},
        {"weights up to 99.5 leave 100 without a number", 0, 7, {50, 2, 1, 100}, {kBlockType2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(spawnRule(waveLike, c.capsules, c.row, scripted(c.draws)), c.spawn);
    }

    SpawnSettings limited = waveLike;
    limited.capsuleBlocks.maxNumber = 1;
    // The first draw of 1 would meet the capsule chance of 4, but the one capsule on the board
    // already fills maxNumber.
    EXPECT_EQ(spawnRule(limited, 1, 3, scripted({1, 1, 99})).type, kBlockType1);

    SpawnSettings none = waveLike;
    none.blockTypes.clear();
    // The 50 rules out a capsule, so a colour is needed and there is none. The script ends there,
    // so the rule has to throw before it draws a place.
    EXPECT_THROW(spawnRule(none, 0, 3, scripted({50})), engine::QVError);
}

TEST(GridRules, SpawnShares) {
    // A fixed seed makes every run draw the same sequence, so the tolerances below cannot fail by
    // chance.
    engine::random().seed(99);
    const SpawnSettings settings{.blockTypes = {kBlockType1, kBlockType2},
                                 .numberedBlocks = {.chance = 2.5, .numbers = {{3, 70}, {4, 30}}},
                                 .capsuleBlocks = {.chance = 4},
                                 .rows = 8};
    const Draw draw = randomDraw();
    const int n = 100000;
    int capsules = 0, colours = 0, numbered = 0, threes = 0;
    for (int i = 0; i < n; ++i) {
        const Spawn s = spawnRule(settings, 0, 5, draw);
        if (s.type == kCapsuleType) {
            ++capsules;
            continue;
        }
        ++colours;
        if (s.number) ++numbered, threes += *s.number == 3;
    }
    // Each share has its own base: all spawns, then colours only, then numbered blocks only. The
    // 2.5 percent acts as 2, hence 0.02. That leaves roughly 1900 numbered blocks, so the last
    // share gets the widest tolerance.
    EXPECT_NEAR(capsules / double(n), 0.04, 0.004);
    EXPECT_NEAR(numbered / double(colours), 0.02, 0.003);
    EXPECT_NEAR(threes / double(numbered), 0.70, 0.05);
}
