/*
 * Checks the shipped level list against its intended progression, then checks that bad input
 * yields no levels. The list is loaded once, and small helpers reduce a level to short goal names
 * and a layout number, so that the expectation tables stay compact. Layout numbers come from the
 * identity of the layout tables in order of first use, so these checks rely on levels that share a
 * layout holding the same table. The winnability test joins the list with the game's wave table,
 * and the last tests feed the loader broken text and a missing path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/Constants.h"
#include "game/GameLevels.h"
#include "game/Screens/ScreenGame/GameConfiguration.h"

using namespace game;
using engine::Table;
using engine::Value;

namespace {

// Opened in binary so that a comparison of two files is byte for byte, with no line-ending
// changes. A file that cannot be opened gives an empty text, not an error.
std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The source copy is tested here; a separate test ties the copy beside the assets to it.
const std::filesystem::path kSourceFile =
    std::filesystem::path(PLIMMETS_SOURCE_DIR) / "game" / "GameLevels.json";

// The levels as the game ships them, read once.
const Table& shipped() {
    // Kept for the whole run, which also keeps the layout tables alive: their addresses serve as
    // keys in layoutNumbers.
    static const Table levels = GameLevels::load(kSourceFile);
    return levels;
}

// Levels count from 1, as in the game.
Table level(int n) {
    return shipped().get(n).asTable();
}

// Short names for goal types: B1..B5, D1, D2, G (gold), C (capsule).
std::string shortType(const std::string& type) {
    static const std::map<std::string, std::string> names = {
        {kBlockType1, "B1"},       {kBlockType2, "B2"},      {kBlockType3, "B3"},
        {kBlockType4, "B4"},       {kBlockType5, "B5"},      {kDoubleBlockType1, "D1"},
        {kDoubleBlockType2, "D2"}, {kTripleBlockType1, "G"}, {kCapsuleType, "C"},
    };
    auto it = names.find(type);
    // An unknown type keeps its own name behind a '?', so it can match no expected text and shows
    // up readably in a failure.
    return it == names.end() ? "?" + type : it->second;
}

struct Goal {
    std::string type;  // short name
    int64_t value;
};

// Keeps the order of the file. Both the exact texts and the check for levels 21 to 25, which wants
// the capsule second, depend on it.
std::vector<Goal> goalsOf(const Table& lvl) {
    std::vector<Goal> goals;
    for (const auto& g : lvl.get("goals").asTable().items())
        goals.push_back({shortType(g.asTable().text("type")), g.asTable().get("value").asInteger()});
    return goals;
}

// Joins the goals into one comparable text, such as "B1:10 B2:10" for level 1.
std::string describeGoals(const Table& lvl) {
    std::string out;
    for (const auto& g : goalsOf(lvl))
        out += (out.empty() ? "" : " ") + g.type + ":" + std::to_string(g.value);
    return out;
}

// True for B1 to B5 only among the short names; winnability later reads the digit after the B as
// the colour's number.
bool isColour(const std::string& shortName) {
    return shortName.size() == 2 && shortName[0] == 'B';
}

// Layout numbers in order of first use, by identity of the shared layout tables.
std::map<const void*, int> layoutNumbers() {
    std::map<const void*, int> numbers;
    for (const auto& v : shipped().items()) {
        auto grid = v.asTable().table("gridConfiguration");
        if (grid && !numbers.count(grid->identity())) {
            // The size is taken before the new entry is added, so the first layout gets 1, and a
            // level that reuses a known table adds nothing.
            int next = static_cast<int>(numbers.size()) + 1;
            numbers[grid->identity()] = next;
        }
    }
    return numbers;
}

int layoutOf(int n) {
    // Zero stands for a level without a layout. The lookup cannot miss, since the map was built
    // from these same levels.
    static const auto numbers = layoutNumbers();
    auto grid = level(n).table("gridConfiguration");
    return grid ? numbers.at(grid->identity()) : 0;
}

// The layout tables by number.
Table layout(int number) {
    // Returns the table of the first level that uses the number. An unused number gives an empty
    // table, which the callers' length or cell checks would catch.
    for (int n = 1; n <= 64; ++n)
        if (layoutOf(n) == number) return *level(n).table("gridConfiguration");
    return Table();
}

// The layout drawn as 8 texts: '#' a brick, '.' an empty cell, '?' anything else.
std::vector<std::string> drawing(const Table& grid) {
    std::vector<std::string> rows;
    for (const auto& row : grid.items()) {
        std::string text;
        for (const auto& cell : row.asTable().items())
            text += isEmptyCell(cell) ? '.' : cell.isText() ? '#' : '?';
        rows.push_back(text);
    }
    return rows;
}

}  // namespace

TEST(GameLevels, ShipsSixtyFourLevelsWithOnlyTheFirstUnlocked) {
    ASSERT_EQ(shipped().length(), 64);
    // The levels must form a plain list, with no named keys beside it.
    EXPECT_FALSE(shipped().hasMapPart());
    for (int n = 1; n <= 64; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(level(n).get("locked"), Value(n != 1));
    }
}

TEST(GameLevels, TheBuildCopiesTheDataBesideTheAssets) {
    auto copy = std::filesystem::path(PLIMMETS_ASSETS_DIR) / GameLevels::fileName;
    // The loader is given the parent of the assets folder and must arrive at the file inside it.
    EXPECT_EQ(GameLevels::fileInResources(std::filesystem::path(PLIMMETS_ASSETS_DIR).parent_path()), copy);
    // Checked first, because readText would turn a missing copy into an empty text.
    ASSERT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(readText(copy), readText(kSourceFile));
}

TEST(GameLevels, TellingLevelsAreExact) {
    struct Case {
        int n;
        std::string goals;
        int wave;
        int layout;
    };
    // Samples from along the progression, four without a layout and two sharing layout 20 under
    // different first waves.
    const Case cases[] = {
        {1, "B1:10 B2:10", 1, 0},  {6, "B1:30 B2:10 B3:30 B4:10 D2:5", 2, 0},
        {14, "B5:60 G:10", 13, 0}, {24, "D1:10 C:12", 3, 0},
        {55, "G:30", 2, 20},       {64, "G:30", 12, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(describeGoals(level(c.n)), c.goals);
        EXPECT_EQ(level(c.n).get("initialWave"), Value(c.wave));
        EXPECT_EQ(layoutOf(c.n), c.layout);
    }
}

TEST(GameLevels, FollowTheProgression) {
    using Check = std::function<bool(int n, const std::vector<Goal>&)>;
    // Every colour goal must have a value from min to max, and their number must lie from lo to
    // hi. One value out of range fails the level whatever the count; goals of other types are
    // ignored here and counted by others. Level 1, "B1:10 B2:10", passes 2, 3, 10, 30 with a count
    // of two.
    auto colours = [](const std::vector<Goal>& goals, size_t lo, size_t hi, int64_t min, int64_t max) {
        size_t count = 0;
        for (const auto& g : goals)
            if (isColour(g.type)) {
                if (g.value < min || g.value > max) return false;
                ++count;
            }
        return count >= lo && count <= hi;
    };
    auto others = [](const std::vector<Goal>& goals) {
        size_t count = 0;
        for (const auto& g : goals) count += !isColour(g.type);
        return count;
    };
    auto exactly = [](std::string expected) {
        // The expected text is captured by value, because the check runs long after exactly has
        // returned.
        return [expected](int n, const std::vector<Goal>&) { return describeGoals(level(n)) == expected; };
    };
    // The goal of that type is there with one of the values (any value when none are given).
    auto has = [](const std::vector<Goal>& goals, const std::string& type, std::set<int64_t> values) {
        // The first goal of the type decides. That is enough because another test forbids naming a
        // type twice in a level.
        for (const auto& g : goals)
            if (g.type == type) return values.empty() || values.count(g.value) > 0;
        return false;
    };
    // A run of levels that share a first wave and a goal rule. With a layout set, the number rises
    // by one per level: the run from 26 starts at layout 1, so level 28 has layout 3.
    struct Range {
        int first, last, wave;
        Check check;
        int firstLayout = 0;  // layouts first..first+(last-first), or none
    };
    // New layouts appear in two stretches, 1 to 10 at levels 26 to 35 and 11 to 20 at levels 46 to
    // 55. The other runs with layouts go back to earlier ones, such as levels 36 to 40 on 6 to 10.
    // Since numbers follow first use, moving a level can renumber the layouts after it.
    const Range ranges[] = {
        {1, 3, 1,
         [&](int, auto& g) { return colours(g, 2, 3, 10, 30) && others(g) == 0 && !has(g, "B5", {}); }},
        {4, 5, 2,
         [&](int, auto& g) {
             return colours(g, 3, 4, 10, 30) && has(g, "D1", {5, 10}) && others(g) == 1;
         }},
        {6, 7, 2,
         [&](int, auto& g) {
             return colours(g, 3, 4, 10, 30) && has(g, "D2", {5, 10}) && others(g) == 1;
         }},
        {8, 9, 2,
         [&](int, auto& g) {
             return g.size() == 3 && colours(g, 2, 2, 50, 50) && has(g, "G", {5, 10});
         }},
        {10, 10, 2, exactly("B1:50 B2:50 B3:50 B4:50")},
        {11, 11, 13,
         [&](int, auto& g) { return g.size() == 3 && colours(g, 3, 3, 30, 30) && has(g, "B5", {30}); }},
        {12, 13, 13,
         [&](int, auto& g) {
             return g.size() == 4 && colours(g, 3, 3, 30, 30) && has(g, "B5", {30}) &&
                    (has(g, "D1", {10}) || has(g, "D2", {10}));
         }},
        {14, 14, 13, exactly("B5:60 G:10")},
        {15, 15, 2, exactly("G:20")},
        {16, 16, 2, exactly("D2:30")},
        {17, 17, 2, exactly("G:25")},
        {18, 18, 2, exactly("B2:100")},
        {19, 19, 2, exactly("G:30")},
        {20, 20, 2, exactly("B1:60 B2:60 B3:60 B4:60")},
        {21, 25, 3,
         [&](int n, auto& g) {
             // The size test comes first, so that reading the second goal is valid.
             static const std::map<int, int64_t> capsules = {{21, 3}, {22, 5}, {23, 10}, {24, 12}, {25, 12}};
             if (g.size() != 2 || g[1].type != "C" || g[1].value != capsules.at(n)) return false;
             return (isColour(g[0].type) && g[0].value == 20) ||
                    ((g[0].type == "D1" || g[0].type == "D2") && g[0].value == 10);
         }},
        {26, 31, 2, exactly("B1:30 B2:30 B3:30 B4:30"), 1},
        {32, 34, 3,
         [&](int, auto& g) { return g.size() == 3 && colours(g, 2, 2, 30, 30) && has(g, "C", {5}); }, 7},
        {35, 35, 2, exactly("B1:30 B3:30 B4:30"), 10},
        {36, 40, 2, exactly("D1:20 D2:20"), 6},
        {41, 42, 2, exactly("G:30"), 6},
        {43, 45, 3, exactly("G:15 C:10"), 8},
        {46, 55, 2, exactly("G:30"), 11},
        {56, 60, 3, exactly("G:20 C:20"), 16},
        {61, 64, 12, exactly("G:30"), 17},
    };
    // Counts levels as they are checked, so that a run dropped from the table cannot go unnoticed.
    int covered = 0;
    for (const auto& r : ranges) {
        for (int n = r.first; n <= r.last; ++n, ++covered) {
            SCOPED_TRACE("level " + std::to_string(n) + ": " + describeGoals(level(n)));
            EXPECT_EQ(level(n).get("initialWave"), Value(r.wave));
            EXPECT_TRUE(r.check(n, goalsOf(level(n))));
            // For level 55 in the run from 46, this is 11 + (55 - 46) = 20.
            EXPECT_EQ(layoutOf(n), r.firstLayout ? r.firstLayout + (n - r.first) : 0);
        }
    }
    EXPECT_EQ(covered, 64);
}

TEST(GameLevels, EveryLevelHasOneToFiveGoalsOfDistinctCollectableTypes) {
    int withLayout = 0;
    for (int n = 1; n <= 64; ++n) {
        SCOPED_TRACE(n);
        auto goals = goalsOf(level(n));
        EXPECT_GE(goals.size(), 1u);
        EXPECT_LE(goals.size(), 5u);
        std::set<std::string> types;
        for (const auto& g : goals) {
            EXPECT_NE(g.type[0], '?') << g.type;
            EXPECT_GT(g.value, 0);
            // insert reports false when the type is already in the set.
            EXPECT_TRUE(types.insert(g.type).second) << g.type << " named twice";
        }
        withLayout += layoutOf(n) != 0;
    }
    // Levels 26 to 64, which makes 64 - 26 + 1 = 39.
    EXPECT_EQ(withLayout, 39);
}

TEST(GameLevels, LayoutsHoldOneBrickKindInTheGivenCounts) {
    // One count per layout, with layout 1 at index 0.
    const int counts[] = {4, 4, 6, 6, 6, 8, 8, 8, 8, 8, 8, 8, 7, 9, 8, 10, 8, 12, 8, 16};
    for (int number = 1; number <= 20; ++number) {
        SCOPED_TRACE("layout " + std::to_string(number));
        Table grid = layout(number);
        ASSERT_EQ(grid.length(), 8);
        int bricks = 0;
        for (const auto& row : grid.items()) {
            ASSERT_EQ(row.asTable().length(), 8);
            for (const auto& cell : row.asTable().items()) {
                if (isEmptyCell(cell)) continue;
                // The brick kind alternates with the layout number: odd ones use the first kind,
                // even ones the second.
                EXPECT_EQ(cell, Value(number % 2 ? kBrickType1 : kBrickType2));
                ++bricks;
            }
        }
        EXPECT_EQ(bricks, counts[number - 1]);
    }
    // The loop above would not notice a twenty-first layout; this does.
    EXPECT_EQ(layoutNumbers().size(), 20u);
}

TEST(GameLevels, GivenLayoutsAreExact) {
    EXPECT_EQ(drawing(layout(1)), (std::vector<std::string>{"........", "........", "........", "........",
                                                            ".##..##.", "........", "........", "........"}));
    EXPECT_EQ(drawing(layout(7)), (std::vector<std::string>{"#.......", ".#......", "..#.....", "...#....",
                                                            "....#...", ".....#..", "......#.", ".......#"}));
    EXPECT_EQ(drawing(layout(20)),
              (std::vector<std::string>{"#####...", "....#...", "....#...", "....#...", "...#....",
                                        "...#....", "...#....", "...#####"}));
    // Level 26 opens with the four bricks of layout 1 in row 5; a level without layout has no bricks.
    EXPECT_EQ(layoutOf(26), 1);
    // Level 25 is the last one before layouts begin.
    EXPECT_FALSE(level(25).has("gridConfiguration"));
}

// Winnable: every goal counts a type that the level's first wave brings (colours it spawns,
// capsules only when it spawns them; doubles and gold come from fusing), and the bricks leave no
// cell cut off, so every block on the board can be part of a path.
TEST(GameLevels, EveryLevelIsWinnable) {
    for (int n = 1; n <= 64; ++n) {
        SCOPED_TRACE("level " + std::to_string(n) + ": " + describeGoals(level(n)));
        const Wave* wave = GameConfiguration::wave(static_cast<int>(level(n).get("initialWave").asInteger()));
        // The lookup can give null for a wave outside the table, and the checks below read through
        // the pointer.
        ASSERT_NE(wave, nullptr);
        for (const auto& g : goalsOf(level(n))) {
            if (isColour(g.type)) {
                // A wave's colours count up from B1, so a goal of B5 needs a wave that spawns at
                // least five.
                EXPECT_LE(g.type[1] - '0', wave->blocksNumber) << g.type;
            }
            if (g.type == "C") {
                // A wave with no chance of capsules could never fill a capsule goal.
                EXPECT_GT(wave->capsuleBlocks.chance, 0);
            }
        }
    }
    for (int number = 1; number <= 20; ++number) {
        SCOPED_TRACE("layout " + std::to_string(number));
        auto rows = drawing(layout(number));
        // Flood the empty cells from the first one, diagonals included, as paths grow.
        std::set<std::pair<int, int>> seen, open;
        std::vector<std::pair<int, int>> stack;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (rows[r][c] == '.') open.insert({r, c});
        // Guards the next line, which reads the first element of the set.
        ASSERT_FALSE(open.empty());
        stack.push_back(*open.begin());
        while (!stack.empty()) {
            auto [r, c] = stack.back();
            stack.pop_back();
            // Stepping off the board needs no test of its own: a cell such as (-1, 0) is not in
            // the open set. Cells already seen are dropped here too, which is what ends the loop.
            if (!open.count({r, c}) || !seen.insert({r, c}).second) continue;
            // Diagonal steps matter. The bricks of layout 7 run corner to corner, and the two
            // halves meet only through steps such as (0, 1) to (1, 0). The cell itself is pushed
            // again as well, and dropped as seen.
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) stack.push_back({r + dr, c + dc});
        }
        // Equal sizes mean that the flood reached every empty cell.
        EXPECT_EQ(seen.size(), open.size());
    }
}

TEST(GameLevels, LevelsSharingALayoutShareOneTable) {
    EXPECT_EQ(*level(31).table("gridConfiguration"), *level(36).table("gridConfiguration"));  // layout 6
    EXPECT_EQ(*level(55).table("gridConfiguration"), *level(64).table("gridConfiguration"));  // layout 20
}

TEST(GameLevels, ABrokenFileGivesAWarningAndNoLevels) {
    const std::string goodLevel =
        R"({"goals": [{"type": "kBlockType1", "value": 10}], "initialWave": 1, "locked": false})";
    const std::string goodLayout = R"({"brick": "kBrickType1", "rows": ["#.......", "........", "........",
        "........", "........", "........", "........", "........"]})";
    // Places the level under test after a good one, so warnings call it level 2. An empty layout
    // argument means the good layout, and as the file then holds just one, a level asking for
    // layout 2 names none.
    auto file = [&](std::string level, std::string layout = "") {
        return R"({"layouts": [)" + (layout.empty() ? goodLayout : layout) + R"(], "levels": [)" + goodLevel +
               ", " + level + "]}";
    };
    struct Case {
        std::string what, text, warning;
    };
    // Each text is broken in one place as far as possible, so the one warning can be matched to
    // its cause. The last case also has no rows, yet its warning must be about the brick kind,
    // which is therefore judged before the rows. Layouts are checked even when no level uses them.
    const Case cases[] = {
        {"not JSON", "{\"levels\": [", "not valid JSON"},
        {"not an object", "[1, 2]", "not a JSON object"},
        {"no levels", R"({"layouts": []})", "levels must be a list"},
        {"goal of a brick",
         file(R"({"goals": [{"type": "kBrickType1", "value": 3}], "initialWave": 1, "locked": true})"),
         "level 2: goal type \"kBrickType1\" cannot be collected"},
        {"goal named twice",
         file(
             R"({"goals": [{"type": "kBlockType1", "value": 3}, {"type": "kBlockType1", "value": 4}], "initialWave": 1, "locked": true})"),
         "named twice"},
        {"no goals", file(R"({"goals": [], "initialWave": 1, "locked": true})"),
         "goals must be a list of 1 to 5"},
        {"zero value",
         file(R"({"goals": [{"type": "kBlockType1", "value": 0}], "initialWave": 1, "locked": true})"),
         "goal value"},
        {"wave past the table",
         file(R"({"goals": [{"type": "kBlockType1", "value": 3}], "initialWave": 23, "locked": true})"),
         "initialWave"},
        {"lock not a flag",
         file(R"({"goals": [{"type": "kBlockType1", "value": 3}], "initialWave": 1, "locked": "yes"})"),
         "locked must be"},
        {"unknown layout",
         file(
             R"({"goals": [{"type": "kBlockType1", "value": 3}], "initialWave": 1, "locked": true, "layout": 2})"),
         "layout must name"},
        {"short row",
         file(goodLevel, R"({"brick": "kBrickType1", "rows": ["#", "", "", "", "", "", "", ""]})"),
         "layout 1: a row must hold 8 cells"},
        {"brick of a colour", file(goodLevel, R"({"brick": "kBlockType1", "rows": []})"), "brick kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so the count of one warning covers this text alone.
        engine::log::Capture log;
        Table levels = GameLevels::parse(c.text);
        // One bad part discards the whole file, the good first level included.
        EXPECT_EQ(levels.size(), 0u);
        ASSERT_EQ(log.warnings().size(), 1u);
        EXPECT_NE(log.warnings()[0].find("WARNING : GameLevels : load - "), std::string::npos)
            << log.warnings()[0];
        EXPECT_NE(log.warnings()[0].find(c.warning), std::string::npos) << log.warnings()[0];
    }
    // The good parts alone load.
    EXPECT_EQ(GameLevels::parse(file(goodLevel)).length(), 2);
}

TEST(GameLevels, AMissingFileGivesAWarningAndNoLevels) {
    engine::log::Capture log;
    EXPECT_EQ(GameLevels::load("/nonexistent/GameLevels.json").size(), 0u);
    // The warning names the path that was tried.
    EXPECT_TRUE(log.contains("WARNING : GameLevels : load - /nonexistent/GameLevels.json: cannot be read"));
}
