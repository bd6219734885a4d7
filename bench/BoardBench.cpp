// The board's hot paths over the generated assets, with 37-point blocks: checking a 64-block path
// and a whole turn from the release of a three-block path until the board has settled on the
// virtual clock, on the game's board (8 x 8 with 8 spawn rows); and one refill with its gravity
// pass on square boards of 4 to 32 columns (as many spawn rows as rows), whose cost per new block
// should not grow with the board. Each runs in repetitions and reports its median.
//
// The assets are looked for beside the binary's folder (a build tree) or in PLIMMETS_RESOURCES.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/display/Display.h"
#include "engine/display/Group.h"
#include "engine/display/Sprite.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/Paths.h"
#include "game/Screens/ScreenGame/Grid.h"
#include "game/Sprites/SpriteBlock.h"
#include "game/Sprites/SpriteFusion.h"
#include "qvlibrary/core/QVNotification.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVTimer.h"
#include "qvlibrary/core/QVTransitionImproved.h"
#include "qvlibrary/core/QVUtil.h"

namespace {

namespace fs = std::filesystem;
using game::Block;
using game::Grid;

std::string resourceRoot() {
    std::vector<fs::path> candidates;
    if (const char* env = std::getenv("PLIMMETS_RESOURCES")) candidates.emplace_back(env);
    const fs::path here = engine::paths().resources();
    candidates.push_back(here);
    candidates.push_back(here.parent_path());
    for (const auto& c : candidates)
        if (fs::exists(c / "assets" / "ScreenGame" / "Blocks-sheet.png")) return c.string();
    return here.string();
}

// A fresh headless world: virtual clock, assets at scale 1, a stage for touches, the sprite
// clock stepped with the frames, silent blocks.
struct World {
    std::shared_ptr<engine::Stage> stage;
    std::unique_ptr<qv::QVNotification> centre = qv::QVNotification::create();
    engine::Connection spriteClock;
    std::shared_ptr<Grid> grid;

    explicit World(uint64_t seed) {
        qv::QVTransitionImproved::cancelAll();
        qv::QVTimer::cancelAll();
        engine::Runtime::reset();
        engine::display().reset();
        const std::string root = resourceRoot();
        engine::display().setResourceDirectory(root);
        qv::loadScreenDimensions();
        qv::loadUtil({.deviceScale = 1, .seed = seed, .resources = root});
        game::SpriteBlock::unload();
        game::SpriteFusion::unload();
        engine::input::router().reset();
        stage = engine::Stage::create();
        engine::input::router().setRoot(stage);
        spriteClock = engine::runSpritesOnFrames(engine::runtime());
        game::setBlockSoundPlayer([](const std::string&, double) {});
    }
    ~World() {
        if (grid) grid->stop();
        game::setBlockSoundPlayer({});
        qv::QVTransitionImproved::cancelAll();
        qv::QVTimer::cancelAll();
        engine::input::router().reset();
    }

    std::shared_ptr<Grid> board(game::TypeList types, int size = 8) {
        grid = Grid::create({.dimensions = {size, size, 0, size},
                             .blockSize = {37, 37},
                             .blockTypes = std::move(types),
                             .notifications = centre.get()});
        stage->insert(grid);
        grid->init();
        settle();
        return grid;
    }

    void settle() {
        const size_t full = 2 + size_t(grid->columns()) * size_t(grid->rows());
        for (int i = 0; i < 6000 && !(grid->isSettled() && grid->numChildren() == full); ++i)
            engine::runtime().advanceFrames(1);
    }

    void touch(engine::input::TouchPhase phase, const Block& b) {
        const engine::Point p = grid->localToContent(b.x + 18.5, b.y + 18.5);
        engine::input::TouchEvent event;
        event.phase = phase;
        event.x = p.x;
        event.y = p.y;
        engine::input::router().dispatchTouch(event);
    }

    // Three blocks of one colour, each touching the one before.
    std::vector<std::shared_ptr<Block>> three() const {
        for (int c = 1; c <= 8; ++c)
            for (int r = 9; r <= 16; ++r) {
                std::vector<std::shared_ptr<Block>> path{grid->blockAt(c, r)};
                while (path.size() < 3) {
                    std::shared_ptr<Block> next;
                    for (int dc = -1; dc <= 1 && !next; ++dc)
                        for (int dr = -1; dr <= 1 && !next; ++dr) {
                            auto b = grid->blockAt(path.back()->col + dc, path.back()->row + dr);
                            if (b && b->row > 8 && b->type() == path.front()->type() &&
                                std::find(path.begin(), path.end(), b) == path.end())
                                next = b;
                        }
                    if (!next) break;
                    path.push_back(next);
                }
                if (path.size() == 3) return path;
            }
        return {};
    }
};

void BM_CheckPath64(benchmark::State& state) {
    World world(1);
    auto grid = world.board({game::kBlockType1});
    engine::runtime().advanceMs(500);  // every block stands
    // A snake over the whole board, so every block joins next to the one before.
    for (int c = 1; c <= 8; ++c)
        for (int i = 0; i < 8; ++i) {
            const int r = c % 2 ? 9 + i : 16 - i;
            if (c == 1 && i == 0)
                grid->beginPath(grid->blockAt(c, r));
            else
                grid->addBlockToPath(grid->blockAt(c, r));
        }
    if (!grid->path() || grid->path()->blocks.size() != 64)
        state.SkipWithError("the path is not 64 blocks long");
    for (auto _ : state) {
        grid->checkPath();
        benchmark::ClobberMemory();
    }
    grid->destroyPath();
}

void BM_RefillWithGravity(benchmark::State& state) {
    const int n = int(state.range(0));
    World world(2);
    auto grid = world.board({game::kBlockType1, game::kBlockType2, game::kBlockType3, game::kBlockType4}, n);
    engine::Random rng(3);
    int64_t added = 0, moves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A column and a row emptied, as by a long path.
        const int col = int(rng.integer(1, n)), row = int(rng.integer(n + 1, 2 * n));
        for (int r = n + 1; r <= 2 * n; ++r) grid->removeBlock(grid->blockAt(col, r));
        for (int c = 1; c <= n; ++c)
            if (c != col) grid->removeBlock(grid->blockAt(c, row));
        const size_t before = grid->numChildren();
        state.ResumeTiming();
        grid->fill(false);  // 2n - 1 new blocks and the falls of the blocks above the holes
        state.PauseTiming();
        added += int64_t(grid->numChildren() - before);
        moves += int64_t(grid->movingBlocks());
        world.settle();
        state.ResumeTiming();
    }
    if (added != state.iterations() * (2 * n - 1)) state.SkipWithError("a refill added the wrong blocks");
    state.counters["new_blocks"] = benchmark::Counter(double(added), benchmark::Counter::kAvgIterations);
    // Seconds per new block, and per fall started (new blocks and those above the holes).
    state.counters["per_new_block"] =
        benchmark::Counter(double(added), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["falls"] = benchmark::Counter(double(moves), benchmark::Counter::kAvgIterations);
    state.counters["per_fall"] =
        benchmark::Counter(double(moves), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_WholeSettle(benchmark::State& state) {
    World world(4);
    auto grid = world.board({game::kBlockType1, game::kBlockType2, game::kBlockType3});
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto path = world.three();
        if (path.size() != 3) {
            state.SkipWithError("no three-block path on the board");
            break;
        }
        world.touch(engine::input::TouchPhase::began, *path[0]);
        world.touch(engine::input::TouchPhase::moved, *path[1]);
        world.touch(engine::input::TouchPhase::moved, *path[2]);
        state.ResumeTiming();
        world.touch(engine::input::TouchPhase::ended, *path[2]);
        const int64_t before = engine::runtime().frameCount();
        world.settle();
        frames += engine::runtime().frameCount() - before;
    }
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_CheckPath64)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RefillWithGravity)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeSettle)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
