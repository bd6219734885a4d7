/*
 * Decides the board's moves from plain values: types, numbers, cell kinds and a draw function, so
 * nothing here touches a block or changes the caller's column. The path rules build on each other,
 * from whether a path can grow to whether its length and numbers let it join. Column functions
 * take row 1 as index 0 and return 1-based rows. Spawning gets its randomness only through the
 * draw passed in.
 */
#include "game/Screens/ScreenGame/GridRules.h"

#include <cstdlib>

#include "engine/core/Error.h"
#include "engine/core/Random.h"

namespace game::GridRules {

// Also true for a cell and itself, since both distances are then 0.
bool isAdjacent(int col1, int row1, int col2, int row2) {
    return std::abs(col1 - col2) <= 1 && std::abs(row1 - row2) <= 1;
}

bool pathCanGrow(const std::string& pathType) {
    return pathType != kCapsuleType && !isTypeIn(pathType, kStillBlockTypes);
}

bool pathAccepts(const std::string& pathType, const std::string& blockType) {
    if (!pathCanGrow(pathType)) return false;
    return pathType == kJokerType || blockType == pathType || blockType == kJokerType;
}

std::string pathTypeAfterAdding(const std::string& pathType, const std::string& blockType) {
    return pathType == kJokerType ? blockType : pathType;
}

bool numbersMatch(const std::vector<std::optional<int>>& numbers, size_t length) {
    // Blocks without a number fit any length; numbers 3 and 4 in one path can never both match.
    for (const auto& n : numbers)
        if (n && static_cast<size_t>(*n) != length) return false;
    return true;
}

bool shouldJoin(const std::vector<std::optional<int>>& numbers, int minPathLength) {
    // The signed cast keeps a negative minimum from turning into a huge unsigned value in the
    // comparison.
    return static_cast<int64_t>(numbers.size()) >= minPathLength && numbersMatch(numbers, numbers.size());
}

std::optional<std::string> fusionType(const std::string& pathType, size_t length) {
    if (isTypeIn(pathType, kSimpleBlockTypes)) {
        // The longer length is tested first, or a path of 5 would stop at the rule for 3.
        if (length >= 5) return std::string(kDoubleBlockType2);
        if (length >= 3) return std::string(kDoubleBlockType1);
        return std::nullopt;
    }
    if (isTypeIn(pathType, kDoubleBlockTypes) && length >= 3) return std::string(kTripleBlockType1);
    return std::nullopt;
}

std::vector<Fall> planColumnGravity(const Column& column) {
    std::vector<Fall> falls;
    Column cells = column;
    int target = 0;  // 0: none
    for (int row = static_cast<int>(cells.size()); row >= 1; --row) {
        CellKind& cell = cells[static_cast<size_t>(row - 1)];
        if (cell == CellKind::block && target) {
            falls.push_back({row, target});
            cells[static_cast<size_t>(target - 1)] = CellKind::block;
            cell = CellKind::empty;
            // Rows above the target are scanned again because the fall may have left free cells
            // there. With block, empty, brick, empty from row 1, the block falls from 1 to 4, then
            // row 2 becomes the next target.
            row = target;  // the loop's decrement goes on from the row just above the target
            target = 0;
        } else if (cell == CellKind::empty && !target) {
            target = row;
        }
    }
    return falls;
}

int columnBottom(const Column& column) {
    int row = static_cast<int>(column.size());
    while (row >= 1 && column[static_cast<size_t>(row - 1)] == CellKind::brick) --row;
    return row;
}

int emptyVisibleCells(const Column& column, int rows) {
    int empty = 0;
    const int size = static_cast<int>(column.size());
    // The clamp keeps the scan inside a column shorter than `rows`; with 30 cells and 15 rows it
    // starts at row 16.
    for (int row = std::max(1, size - rows + 1); row <= size; ++row)
        if (column[static_cast<size_t>(row - 1)] == CellKind::empty) ++empty;
    return empty;
}

Draw randomDraw() {
    return [](int64_t lo, int64_t hi) { return engine::random().integer(lo, hi); };
}

Spawn spawnRule(const SpawnSettings& settings, int capsules, int row, const Draw& draw) {
    const int r1 = static_cast<int>(draw(1, 100));
    const CapsuleBlocks& caps = settings.capsuleBlocks;
    const int maxCapsules = caps.maxNumber.value_or(kDefaultMaxCapsules);
    if (capsules < maxCapsules && row != settings.rows && chanceMet(caps.chance, r1))
        return {std::string(kCapsuleType), std::nullopt};

    // Checked only once a capsule is ruled out, and before the draw, whose range would otherwise
    // be 1 to 0.
    engine::qvAssert(!settings.blockTypes.empty(), "ERROR : Grid : sortBlockParams - blockTypes is empty");
    const auto pick = draw(1, static_cast<int64_t>(settings.blockTypes.size()));
    Spawn spawn{settings.blockTypes[static_cast<size_t>(pick - 1)], std::nullopt};
    const int r2 = static_cast<int>(draw(1, 100));
    if (chanceMet(settings.numberedBlocks.chance, r2)) {
        const int r3 = static_cast<int>(draw(1, 100));
        spawn.number = numberForDraw(settings.numberedBlocks, r3);
    }
    return spawn;
}

}  // namespace game::GridRules
