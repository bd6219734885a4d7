// The board played for real, headless: a game-sized board placed as the game places it, filled,
// and a scripted drag over three blocks of one colour. The frames drawn during the drag, the
// flight, the fusion flash and the refill each differ from the one before.

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/backend/Backend.h"
#include "engine/core/Random.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "tests/game/board/BoardFixture.h"

using namespace game;
using boardtest::BoardFixture;
using engine::input::TouchPhase;

namespace {

// Pixels that differ between two frames of the same size.
long differingPixels(SDL_Surface* a, SDL_Surface* b) {
    long n = 0;
    for (int y = 0; y < a->h; ++y) {
        // Rows are stepped by pitch, in bytes, because a surface may pad its rows beyond w pixels.
        // Both surfaces must have four-byte pixels, and b must be at least as large as a.
        auto* ra = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(a->pixels) + y * a->pitch);
        auto* rb = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(b->pixels) + y * b->pitch);
        for (int x = 0; x < a->w; ++x) n += ra[x] != rb[x];
    }
    return n;
}

class BoardScreenshots : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        backend = engine::Backend::create({.headless = true, .windowWidth = 640, .windowHeight = 960});
        ASSERT_NE(backend, nullptr);
        engine::display().setResourceDirectory(boardtest::resourceRoot());
        qv::loadScreenDimensions();
        qv::loadUtil({.seed = 11, .resources = boardtest::resourceRoot()});
        SpriteBlock::unload();
        SpriteFusion::unload();
        // The grid goes into the backend's stage, so the router must have that same stage as its
        // root or the injected touches would miss the board.
        stage = backend->stageRef();
        engine::input::router().setRoot(stage);
    }
    void TearDown() override {
        // The base stops the grid, so it runs while the grid is still there. The grid is a base
        // member and would outlive the backend if left to the destructors, hence the explicit
        // order.
        BoardFixture::TearDown();
        grid.reset();
        backend.reset();
    }

    engine::SurfacePtr shoot(const std::string&) {
        backend->drawFrame();
        return backend->capture();
    }

    // Three blocks of one colour, each touching the one before, none numbered.
    std::vector<std::shared_ptr<Block>> findThree() {
        // Matrix rows 9 to 16 are the visible ones; the eight above them are hidden.
        for (int c = 1; c <= 8; ++c)
            for (int r = 9; r <= 16; ++r) {
                auto first = grid->blockAt(c, r);
                if (!first || !isTypeIn(first->type(), kSimpleBlockTypes) || first->number()) continue;
                std::vector<std::shared_ptr<Block>> path{first};
                // Grows greedily and never backtracks: the first fitting neighbour is taken,
                // columns left to right. From (3, 10) it tries (2, 9), (2, 10), (2, 11), then (3,
                // 9). A dead end gives up this start, and the scan goes on to the next one.
                while (path.size() < 3) {
                    std::shared_ptr<Block> next;
                    // This reference is good only until push_back, which may move the vector's
                    // storage; each turn takes it anew.
                    const auto& last = path.back();
                    for (int dc = -1; dc <= 1 && !next; ++dc)
                        for (int dr = -1; dr <= 1 && !next; ++dr) {
                            auto b = grid->blockAt(last->col + dc, last->row + dr);
                            if (b && b->row > 8 && b->type() == first->type() && !b->number() &&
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

    void touchBlock(TouchPhase phase, const Block& b) {
        // Half of the 37-point block, so the touch lands on its centre. It uses the block's
        // present position, so the block should be at rest.
        const engine::Point p = grid->localToContent(b.x + 18.5, b.y + 18.5);
        touchAt(phase, p.x, p.y);
    }

    std::unique_ptr<engine::Backend> backend;
};

}  // namespace

TEST_F(BoardScreenshots, AScriptedDragJoinsAPathOnScreen) {
    auto background =
        engine::Rect::create({.x = 160, .y = 240, .width = 480, .height = 720, .fill = {46, 34, 70, 255}});
    stage->insert(background);
    engine::random().seed(4);
    grid = Grid::create({.dimensions = {8, 8, 0, 8},
                         .blockSize = {37, 37},
                         .blockTypes = {kBlockType1, kBlockType2, kBlockType3, kBlockType4},
                         .numberedBlocks = {.chance = 10, .numbers = {{3, 60}, {4, 40}}},
                         .capsuleBlocks = {.chance = 4},
                         .notifications = centre.get()});
    stage->insert(grid);
    // Placed as the game places it: the centre of its bounds, taken before any block is added.
    const engine::Bounds bounds = grid->contentBounds();
    // Shifts by the difference, since the grid's origin need not be its centre: a bounds centre at
    // 148 and a screen centre at 160 add 12.
    grid->x += qv::centerX() - bounds.center().x;
    grid->y += qv::centerY() - 110 - bounds.center().y;
    grid->init();
    ASSERT_TRUE(settle());
    advance(500);  // every block has popped in
    auto settled = shoot("board_1_settled");

    auto path = findThree();
    ASSERT_EQ(path.size(), 3u) << board();
    const auto last = path.back();
    // Kept from before the join, because the cell is looked up again once the fused block has
    // replaced this one.
    const int col = last->col, row = last->row;
    touchBlock(TouchPhase::began, *path[0]);
    advance(100);
    touchBlock(TouchPhase::moved, *path[1]);
    advance(100);
    touchBlock(TouchPhase::moved, *path[2]);
    advance(150);
    auto dragging = shoot("board_2_dragging");
    EXPECT_EQ(path[0]->state(), kBlockStateSelected);
    EXPECT_GT(differingPixels(settled.get(), dragging.get()), 1000);

    touchBlock(TouchPhase::ended, *path[2]);
    // Comparing the whole vector checks both that one join was notified and that it held three
    // blocks, before the clock moves on.
    ASSERT_EQ(joined, std::vector<int64_t>{3});
    // The waits add up from the release: flight at 180 ms, flash at 420, refill at 460. Changing
    // one shifts every later frame.
    advance(180);
    auto flight = shoot("board_3_flight");
    EXPECT_GT(differingPixels(dragging.get(), flight.get()), 1000);
    EXPECT_EQ(grid->state(), kGridStateJoiningPath);

    advance(240);  // the flights have ended: the flash plays over the new white block
    // The flash is known only by its type, a Sprite directly under the grid, so this proves
    // something only while blocks are not Sprites themselves.
    bool flashing = false;
    for (const auto& child : grid->children())
        flashing = flashing || (std::dynamic_pointer_cast<engine::Sprite>(child) != nullptr);
    EXPECT_TRUE(flashing);
    auto flash = shoot("board_4_fusion");
    EXPECT_EQ(grid->blockAt(col, row)->type(), kDoubleBlockType1);
    EXPECT_GT(differingPixels(flight.get(), flash.get()), 1000);

    advance(40);
    auto refill = shoot("board_5_refill");
    EXPECT_GT(grid->movingBlocks(), 0u);
    // Only 40 ms separate these frames, so little has moved and the bar is lower.
    EXPECT_GT(differingPixels(flash.get(), refill.get()), 200);

    // Settling also waits for the child count to match, so no flash may be left behind.
    ASSERT_TRUE(settle());
    shoot("board_6_after");
    EXPECT_EQ(grid->state(), kGridStateDefault);
}
