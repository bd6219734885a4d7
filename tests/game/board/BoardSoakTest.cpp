// A seeded bot plays the real board on the virtual clock: joins of every kind (jokers, capsules,
// numbered blocks, dropped and cancelled paths, placed jokers), many of them started while blocks
// still fall. After every settle the board's invariants must hold.
//
// The number of joins is 100,000 in an optimised build; sanitizer and debug builds run fewer to
// stay within a CI minute. PLIMMETS_SOAK_JOINS overrides it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "engine/core/Random.h"
#include "tests/game/board/BoardFixture.h"

using namespace game;
using boardtest::BoardFixture;
using engine::input::TouchPhase;

namespace {

int soakJoins() {
    if (const char* env = std::getenv("PLIMMETS_SOAK_JOINS")) return std::max(1, std::atoi(env));
#if defined(__SANITIZE_ADDRESS__)
    return 3000;
#elif defined(NDEBUG)
    return 100000;
#else
    return 20000;
#endif
}

class BoardSoak : public BoardFixture {
  protected:
    // One frame that moves the clock by ms: a long frame finishes every tween step it spans.
    static void leap(double ms) {
        engine::runtime().virtualClock()->advance(ms);
        engine::runtime().step();
    }

    bool settleFast() {
        for (int i = 0; i < 400; ++i) {
            if (grid->isSettled() && grid->numChildren() == expectedChildren()) return true;
            leap(150);
        }
        return false;
    }

    // Every invariant of a settled board; the first broken one, or empty.
    std::string brokenInvariant() const {
        std::ostringstream out;
        if (grid->state() != kGridStateDefault) out << "state " << grid->state() << "; ";
        if (grid->capsuleBlocksNum() != capsulesOnBoard())
            out << "capsule count " << grid->capsuleBlocksNum() << " for " << capsulesOnBoard() << "; ";
        if (grid->numChildren() != expectedChildren())
            out << grid->numChildren() << " display objects for " << expectedChildren() << "; ";
        for (int c = 1; c <= grid->matrixColumns(); ++c)
            for (int r = 1; r <= grid->matrixRows(); ++r) {
                auto b = grid->blockAt(c, r);
                const bool visible = r > grid->rowsOffset();
                if (visible != (b != nullptr))
                    out << "cell " << c << ", " << r << (b ? " full; " : " empty; ");
                if (!b) continue;
                const engine::Point p = grid->positionForCoordinates(c, r);
                if (b->col != c || b->row != r)
                    out << "block of " << c << ", " << r << " thinks " << b->col << ", " << b->row << "; ";
                if (b->x != p.x || b->y != p.y) out << "block of " << c << ", " << r << " is not in place; ";
                if (b->parent() != grid.get() || !b->isAlive())
                    out << "block of " << c << ", " << r << " is off the board; ";
            }
        for (const auto& [cell, brick] : bricks)
            if (grid->blockAt(cell.first, cell.second) != brick)
                out << "brick of " << cell.first << ", " << cell.second << " moved; ";
        return out.str();
    }

    // A path the bot traces: from a random block, random neighbours of the path it can take, as
    // long as a numbered block asks for (mostly a join; sometimes a path that is dropped).
    std::vector<std::shared_ptr<Block>> pickPath(engine::Random& rng) {
        std::vector<std::shared_ptr<Block>> candidates, starts;
        grid->loopMatrix([&](const std::shared_ptr<Block>& b, int, int r) {
            if (!b || r <= grid->rowsOffset()) return;
            candidates.push_back(b);
            if (GridRules::pathCanGrow(b->type())) starts.push_back(b);
        });
        const auto& from = rng.integer(1, 100) <= 5 || starts.empty() ? candidates : starts;
        std::vector<std::shared_ptr<Block>> path{from[size_t(rng.integer(0, int64_t(from.size()) - 1))]};
        std::string type = path.front()->type();
        size_t wanted = size_t(rng.integer(2, 6));
        if (auto n = path.front()->number()) wanted = size_t(*n);
        while (path.size() < wanted && GridRules::pathCanGrow(type)) {
            std::vector<std::shared_ptr<Block>> next;
            for (const auto& b : candidates) {
                if (std::find(path.begin(), path.end(), b) != path.end()) continue;
                if (!GridRules::pathAccepts(type, b->type())) continue;
                for (const auto& p : path)
                    if (GridRules::isAdjacent(p->col, p->row, b->col, b->row)) {
                        next.push_back(b);
                        break;
                    }
            }
            if (next.empty()) break;
            auto chosen = next[size_t(rng.integer(0, int64_t(next.size()) - 1))];
            type = GridRules::pathTypeAfterAdding(type, chosen->type());
            path.push_back(chosen);
            if (auto n = chosen->number(); n && size_t(*n) >= path.size()) wanted = size_t(*n);
        }
        return path;
    }

    // At the block's cell, which a falling block already holds.
    void touchBlock(TouchPhase phase, const Block& b) {
        const engine::Point cell = grid->positionForCoordinates(b.col, b.row);
        const engine::Point p = grid->localToContent(cell.x + 18, cell.y + 18);
        touchAt(phase, p.x, p.y);
    }

    std::vector<std::pair<std::pair<int, int>, std::shared_ptr<Block>>> bricks;
};

}  // namespace

TEST_F(BoardSoak, ASeededBotKeepsTheBoardWhole) {
    const int wanted = soakJoins();
    engine::Random rng(20240601);
    engine::random().seed(77);
    game::setBlockSoundPlayer([](const std::string&, double) {});
    const auto row = [](std::initializer_list<engine::Value> cells) {
        return engine::Value(engine::Table::list(cells));
    };
    const auto _ = kEmpty();
    engine::Table layout = engine::Table::list({
        row({_, _, _, _, _, _, _, _}),
        row({_, _, _, _, _, _, _, _}),
        row({_, _, kBrickType1, _, _, kBrickType1, _, _}),
        row({_, _, _, _, _, _, _, _}),
        row({_, _, _, _, _, _, _, _}),
        row({_, _, _, kBrickType2, kBrickType2, _, _, _}),
        row({_, _, _, _, _, _, _, _}),
        row({kBrickType2, _, _, _, _, _, _, kBrickType1}),
    });
    grid = Grid::create({.dimensions = {8, 8, 0, 8},
                         .blockSize = {37, 37},
                         .initialConfiguration = layout,
                         .blockTypes = {kBlockType1, kBlockType2, kBlockType3, kBlockType4},
                         .numberedBlocks = {.chance = 8, .numbers = {{3, 50}, {4, 30}, {5, 20}}},
                         .capsuleBlocks = {.chance = 25},
                         .notifications = centre.get()});
    grid->x = 12;
    grid->y = -160;
    stage->insert(grid);
    grid->init();
    ASSERT_TRUE(settleFast());
    grid->loopMatrix([&](const std::shared_ptr<Block>& b, int c, int r) {
        if (b && b->isBrick()) bricks.push_back({{c, r}, b});
    });
    ASSERT_EQ(bricks.size(), 6u);
    // A joker path may take a brick, and its join takes the brick off the board; otherwise a
    // brick never leaves its cell.
    int bricksJoined = 0;
    auto brickWatch =
        centre->registerCallback(kGridJoinedBlocksNotification, [&](qv::QVNotification&, const auto& values) {
            const engine::Table list = values.at(0).asTable();
            for (int64_t i = 1; i <= list.length(); ++i)
                std::erase_if(bricks, [&](const auto& entry) {
                    const bool gone = entry.second == list.get(i).asObject();
                    bricksJoined += gone;
                    return gone;
                });
        });

    int streak = 0;
    int settles = 0, whileFalling = 0, jokersPlaced = 0, cancelled = 0, collections = 0;
    while (int(joined.size()) < wanted) {
        const int64_t roll = rng.integer(1, 100);
        if (roll <= 1) {
            // An armed joker on a random block (the game disarms it after one placement).
            grid->shouldAddJoker = true;
            auto path = pickPath(rng);
            touchBlock(TouchPhase::began, *path.front());
            touchBlock(TouchPhase::ended, *path.front());
            grid->shouldAddJoker = false;
        } else if (grid->state() == kGridStateDefault) {
            const bool falling = grid->movingBlocks() > 0;
            auto path = pickPath(rng);
            const size_t before = joined.size();
            touchBlock(TouchPhase::began, *path.front());
            for (size_t i = 1; i < path.size(); ++i) touchBlock(TouchPhase::moved, *path[i]);
            if (roll <= 4) {
                touchBlock(TouchPhase::cancelled, *path.back());
                ++cancelled;
            } else {
                touchBlock(TouchPhase::ended, *path.back());
            }
            if (falling && joined.size() > before) ++whileFalling;
        }
        jokersPlaced = jokers;
        // Now and then the bot plays on for a while instead of waiting: the next path may begin
        // while blocks still fall, and fine steps catch the falls after a capsule collection.
        if (streak == 0 && rng.integer(1, 100) <= 50) streak = int(rng.integer(5, 40));
        if (streak > 0) {
            --streak;
            leap(grid->state() == kGridStateDefault ? double(rng.integer(16, 120)) : 40);
            continue;
        }
        ASSERT_TRUE(settleFast()) << "did not settle after " << joined.size()
                                  << " joins: " << brokenInvariant();
        ++settles;
        const std::string broken = brokenInvariant();
        ASSERT_TRUE(broken.empty()) << "after " << joined.size() << " joins: " << broken;
    }
    ASSERT_TRUE(settleFast());
    EXPECT_EQ(brokenInvariant(), "");
    collections = int(removed.size());
    RecordProperty("joins", int(joined.size()));
    RecordProperty("settles", settles);
    RecordProperty("joinsWhileFalling", whileFalling);
    RecordProperty("bricksJoined", bricksJoined);
    EXPECT_GT(settles, wanted / 4);
    EXPECT_GT(whileFalling, 0);
    EXPECT_GT(jokersPlaced, 0);
    EXPECT_GT(cancelled, 0);
    EXPECT_GT(collections, 0);
    std::cout << joined.size() << " joins, " << settles << " settles, " << whileFalling
              << " joins over falling blocks, " << jokersPlaced << " jokers placed, " << collections
              << " capsule collections, " << bricksJoined << " bricks joined\n";
}
