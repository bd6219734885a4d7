#pragma once
// The whole-game benchmark's player. On a settled board it picks the path to trace: the most
// valuable path the board would join, found by a depth-first search from every visible block
// (each step to one of the last block's eight neighbours, as a finger moves from centre to
// centre). A path is worth its length, twice that when its type is one the player still wants
// (a level's open goals); a two-block path, which costs points, only when nothing longer exists.
// While capsules are wanted, every block of the path with capsules above it in its column adds
// one for each, since taking it away brings them nearer the bottom where they are collected.
// The search has a budget of steps per starting block, so a board of one colour stays cheap.
//
// The board's own rules decide what may join (GridRules), so the bot never traces a path the
// board would refuse. It is deterministic: the same board gives the same path.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/Screens/ScreenGame/Block.h"
#include "game/Screens/ScreenGame/Grid.h"
#include "game/Screens/ScreenGame/GridRules.h"

namespace gamebench {

using BlockRef = std::shared_ptr<game::Block>;

class GameBot {
  public:
    static constexpr int kStepsPerStart = 1500;

    // The path to trace, in order; empty when the board allows no join.
    std::vector<BlockRef> choosePath(const game::Grid& grid, const std::vector<std::string>& wanted = {}) {
        snapshot(grid, wanted);
        best_.clear();
        bestValue_ = 0;
        for (size_t start = 0; start < cells_.size(); ++start) {
            const Cell& cell = cells_[start];
            if (!cell.block || !game::GridRules::pathCanGrow(types_[cell.type])) continue;
            path_.assign(1, static_cast<int>(start));
            numbers_.assign(1, cell.block->number());
            steps_ = kStepsPerStart;
            search(cell.type);
        }
        std::vector<BlockRef> out;
        for (int index : best_) out.push_back(cells_[static_cast<size_t>(index)].block);
        return out;
    }

  private:
    struct Cell {
        BlockRef block;
        int type = 0;  // index into types_
        int capsulesAbove = 0;
    };

    void snapshot(const game::Grid& grid, const std::vector<std::string>& wanted) {
        columns_ = grid.columns();
        rows_ = grid.rows();
        minPathLength_ = grid.minPathLength;
        types_.clear();
        cells_.assign(static_cast<size_t>(columns_ * rows_), Cell{});
        for (int c = 1; c <= columns_; ++c)
            for (int r = 1; r <= rows_; ++r) {
                BlockRef block = grid.blockAt(c + grid.columnsOffset(), r + grid.rowsOffset());
                if (!block) continue;
                Cell& cell = cells_[static_cast<size_t>(index(c, r))];
                cell.block = block;
                cell.type = typeIndex(block->type());
            }
        const bool capsulesWanted =
            std::find(wanted.begin(), wanted.end(), game::kCapsuleType) != wanted.end();
        for (int c = 1; c <= columns_; ++c) {
            int above = 0;
            for (int r = 1; r <= rows_; ++r) {
                Cell& cell = cells_[static_cast<size_t>(index(c, r))];
                cell.capsulesAbove = capsulesWanted ? above : 0;
                if (cell.block && cell.block->isCapsule()) ++above;
            }
        }
        // The rules between the few types on the board, asked once rather than at every step.
        const size_t n = types_.size();
        accepts_.assign(n * n, false);
        after_.assign(n * n, 0);
        wanted_.assign(n, false);
        for (size_t p = 0; p < n; ++p) {
            wanted_[p] = std::find(wanted.begin(), wanted.end(), types_[p]) != wanted.end();
            for (size_t b = 0; b < n; ++b) {
                accepts_[p * n + b] = game::GridRules::pathAccepts(types_[p], types_[b]);
                after_[p * n + b] =
                    typeIndexKnown(game::GridRules::pathTypeAfterAdding(types_[p], types_[b]));
            }
        }
    }

    int index(int c, int r) const { return (c - 1) * rows_ + (r - 1); }

    int typeIndex(const std::string& type) {
        for (size_t i = 0; i < types_.size(); ++i)
            if (types_[i] == type) return static_cast<int>(i);
        types_.push_back(type);
        return static_cast<int>(types_.size() - 1);
    }
    int typeIndexKnown(const std::string& type) const {
        for (size_t i = 0; i < types_.size(); ++i)
            if (types_[i] == type) return static_cast<int>(i);
        return 0;  // pathTypeAfterAdding only ever gives back a type it was handed
    }

    void consider(int type) {
        if (!game::GridRules::shouldJoin(numbers_, minPathLength_)) return;
        double value = static_cast<double>(path_.size());
        if (path_.size() < 3)
            value = 0.5;
        else if (wanted_[static_cast<size_t>(type)])
            value *= 2;
        for (int i : path_) value += cells_[static_cast<size_t>(i)].capsulesAbove;
        if (value > bestValue_) {
            bestValue_ = value;
            best_ = path_;
        }
    }

    void search(int type) {
        if (--steps_ < 0) return;
        consider(type);
        const size_t n = types_.size();
        const int last = path_.back();
        const int col = last / rows_ + 1, row = last % rows_ + 1;
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr) {
                const int c = col + dc, r = row + dr;
                if ((dc == 0 && dr == 0) || c < 1 || c > columns_ || r < 1 || r > rows_) continue;
                const int next = index(c, r);
                const Cell& cell = cells_[static_cast<size_t>(next)];
                if (!cell.block || !accepts_[static_cast<size_t>(type) * n + static_cast<size_t>(cell.type)])
                    continue;
                if (std::find(path_.begin(), path_.end(), next) != path_.end()) continue;
                path_.push_back(next);
                numbers_.push_back(cell.block->number());
                search(after_[static_cast<size_t>(type) * n + static_cast<size_t>(cell.type)]);
                path_.pop_back();
                numbers_.pop_back();
                if (steps_ < 0) return;
            }
    }

    int columns_ = 0, rows_ = 0, minPathLength_ = 2;
    std::vector<std::string> types_;
    std::vector<Cell> cells_;  // visible cells, column-major, (1, 1) the top-left one
    std::vector<bool> accepts_;
    std::vector<int> after_;
    std::vector<bool> wanted_;

    std::vector<int> path_;
    std::vector<std::optional<int>> numbers_;
    std::vector<int> best_;
    double bestValue_ = 0;
    int steps_ = 0;
};

}  // namespace gamebench
