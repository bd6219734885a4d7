#pragma once
// The rules of the board without any display: which blocks may join a path, when a path is
// joined and what it fuses into, how a column falls past its bricks, where a column's bottom is,
// and what type and number a new block gets. The board (Grid) applies them to its cells.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/Constants.h"
#include "game/Screens/ScreenGame/GameConfiguration.h"

namespace game::GridRules {

// ---------------------------------------------------------------- paths

// The eight neighbours, diagonals included.
bool isAdjacent(int col1, int row1, int col2, int row2);

// A path of a capsule or a brick never takes another block.
bool pathCanGrow(const std::string& pathType);

// Whether a block of blockType may join a path of pathType (adjacency aside).
bool pathAccepts(const std::string& pathType, const std::string& blockType);

// The type a path takes when a block joins it: a joker path takes the type of the first other
// block, any other path keeps its type.
std::string pathTypeAfterAdding(const std::string& pathType, const std::string& blockType);

// Whether every numbered block of a path of `length` blocks carries exactly that length.
bool numbersMatch(const std::vector<std::optional<int>>& numbers, size_t length);

// A released path is joined when it is long enough and its numbers match its length.
bool shouldJoin(const std::vector<std::optional<int>>& numbers, int minPathLength);

// What a joined path leaves in its last cell: white for 3 or 4 colour blocks, black for 5 or more,
// gold for 3 or more doubles; nothing for any other path.
std::optional<std::string> fusionType(const std::string& pathType, size_t length);

// ---------------------------------------------------------------- columns

enum class CellKind { empty, brick, block };

// A column from row 1 (top) to its bottom row: column[0] is row 1.
using Column = std::vector<CellKind>;

struct Fall {
    int fromRow = 0;
    int toRow = 0;
    bool operator==(const Fall&) const = default;
};

// Gravity for one column, scanned from the bottom: every block that is not a brick ends in the
// lowest free cell below it, passing bricks; the blocks keep their order. The falls are listed in
// the order the scan finds them (lowest first).
std::vector<Fall> planColumnGravity(const Column& column);

// The column's bottom: the lowest row that does not hold a brick; 0 when every cell is a brick.
int columnBottom(const Column& column);

// How many new blocks a column needs: its visible rows (the last `rows` cells) that are empty.
int emptyVisibleCells(const Column& column, int rows);

// ---------------------------------------------------------------- spawning

// Draws a whole number uniformly in the closed range [lo, hi].
using Draw = std::function<int64_t(int64_t lo, int64_t hi)>;
// The process's generator.
Draw randomDraw();

struct SpawnSettings {
    TypeList blockTypes{};
    NumberedBlocks numberedBlocks{};
    CapsuleBlocks capsuleBlocks{};
    int rows = 0;  // visible rows: the row that never gets a capsule
};

struct Spawn {
    std::string type;
    std::optional<int> number{};
    bool operator==(const Spawn&) const = default;
};

inline constexpr int kDefaultMaxCapsules = 6;

// The type and number of a new block for a cell in `row`, with `capsules` capsules on the board.
// Draws, in order: r1 (always), then either nothing more (a capsule) or the type, r2 and, for a
// numbered block, r3. Fails with QVError when there is no colour to draw from.
Spawn spawnRule(const SpawnSettings& settings, int capsules, int row, const Draw& draw);

}  // namespace game::GridRules
