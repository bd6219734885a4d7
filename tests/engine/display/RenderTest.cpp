// Drawing checked pixel by pixel on the headless backend: alpha down the tree, masks (nested too),
// the letterbox, tiles that meet, exact quarter turns, and text rasterised at the window's scale.

#include <SDL.h>
#include <gtest/gtest.h>

#include "TestImages.h"
#include "engine/backend/Backend.h"
#include "engine/display/Display.h"
#include "engine/display/Mask.h"
#include "engine/display/Shapes.h"
#include "engine/display/Text.h"

using namespace engine;
using testimages::blue;
using testimages::green;
using testimages::red;

namespace {

class Render : public testimages::DrawingTest {};

// A w x h mask: `inside(x, y)` pixels white, the rest `rest` (transparent or black).
std::shared_ptr<Mask> maskOf(int w, int h, bool (*inside)(int, int), uint32_t rest) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_LockSurface(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] =
                inside(x, y) ? 0xffffffff : rest;
    SDL_UnlockSurface(s);
    return Mask::create(TextureData::fromSurface(s, 1, "mask"));
}

}  // namespace

TEST_F(Render, AlphaMultipliesDownTheTree) {
    Stage& stage = start(320, 480);
    auto g = Group::create();
    g->alpha = 0.5;
    auto r = Rect::create({.x = 160, .y = 240, .width = 100, .height = 100});
    r->alpha = 0.5;
    g->insert(r);
    stage.insert(g);
    auto f = frame();
    uint32_t p = testimages::pixel(f.get(), 160, 240);
    EXPECT_NEAR(red(p), 64, 2);
    EXPECT_NEAR(green(p), 64, 2);
    g->alpha = 2;  // clamped
    r->alpha = 1;
    f = frame();
    EXPECT_EQ(red(testimages::pixel(f.get(), 160, 240)), 255);
    g->isVisible = false;
    f = frame();
    EXPECT_EQ(red(testimages::pixel(f.get(), 160, 240)), 0);
}

TEST_F(Render, MasksShowOnlyWhereTheyLetThrough) {
    Stage& stage = start(320, 480);
    // The left half of a 100 x 100 mask, transparent elsewhere; then the top half of a
    // white-on-black one inside it: only the top-left quarter of the red square shows.
    auto outer = Group::create();
    outer->insert(Rect::create({.x = 0, .y = 0, .width = 200, .height = 200, .fill = {255, 0, 0, 255}}));
    outer->setMask(maskOf(
        100, 100, [](int x, int) { return x < 50; }, 0x00000000));
    outer->x = 160, outer->y = 240;
    auto inner = Group::create();
    inner->insert(Rect::create({.x = 0, .y = 0, .width = 200, .height = 200, .fill = {0, 255, 0, 255}}));
    inner->setMask(maskOf(
        100, 100, [](int, int y) { return y < 50; }, 0xff000000));
    inner->alpha = 0.5;
    outer->insert(inner);
    stage.insert(outer);
    auto f = frame();
    auto at = [&](int x, int y) { return testimages::pixel(f.get(), x, y); };
    // Top-left quarter: green at half alpha over red (SDL's blending rounds a little).
    EXPECT_NEAR(red(at(130, 210)), 128, 6);
    EXPECT_NEAR(green(at(130, 210)), 128, 6);
    // Bottom-left quarter: red only (the inner mask hides green there).
    EXPECT_EQ(red(at(130, 270)), 255);
    EXPECT_EQ(green(at(130, 270)), 0);
    // Right half and outside the mask image: nothing.
    EXPECT_EQ(at(190, 210) & 0xffffff, 0u);
    EXPECT_EQ(at(160 - 80, 240) & 0xffffff, 0u);

    // Moving and scaling the mask moves the window onto the content.
    outer->maskX = 50;
    inner->setMask(nullptr);
    f = frame();
    EXPECT_EQ(at(130, 270) & 0xffffff, 0u);    // now left of the mask
    EXPECT_NEAR(green(at(190, 270)), 128, 6);  // the green square at half alpha over red
    outer->maskScaleX = 0;                     // a mask scaled to nothing hides everything
    f = frame();
    EXPECT_EQ(at(190, 270) & 0xffffff, 0u);
}

TEST_F(Render, LetterboxCentresContentAndShowsWhatLiesBeyond) {
    Stage& stage = start(480, 480);
    stage.insert(Rect::create({.x = 0,
                               .y = 0,
                               .width = 320,
                               .height = 480,
                               .fill = {255, 0, 0, 255},
                               .referencePoint = ReferencePoint::topLeft}));
    stage.insert(Rect::create({.x = -40, .y = 240, .width = 20, .height = 20, .fill = {0, 0, 255, 255}}));
    auto f = frame();
    EXPECT_EQ(testimages::pixel(f.get(), 79, 100) & 0xffffff, 0u);
    EXPECT_EQ(red(testimages::pixel(f.get(), 80, 100)), 255);
    EXPECT_EQ(red(testimages::pixel(f.get(), 399, 100)), 255);
    EXPECT_EQ(testimages::pixel(f.get(), 400, 100) & 0xffffff, 0u);
    EXPECT_EQ(blue(testimages::pixel(f.get(), 40, 240)), 255);  // content left of the area, in the bar
}

// Rectangles that share an edge at a fraction of a pixel meet: no column between them, nor at the
// window's right and bottom edges, is left in the clear colour (three tiles of 106.67 points).
TEST_F(Render, TilesAtFractionalEdgesLeaveNoSeam) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        Stage& stage = start(320 * scale, 480 * scale);
        const double w = 320.0 / 3, h = 480.0 / 7;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 7; ++r)
                stage.insert(Rect::create({.x = c * w,
                                           .y = r * h,
                                           .width = w,
                                           .height = h,
                                           .fill = {200, 100, 50, 255},
                                           .referencePoint = ReferencePoint::topLeft}));
        auto f = frame();
        int black = 0;
        for (int y = 0; y < f->h; ++y)
            for (int x = 0; x < f->w; ++x) black += (testimages::pixel(f.get(), x, y) & 0xffffff) == 0;
        EXPECT_EQ(black, 0);
    }
}

TEST_F(Render, QuarterTurnsAreExact) {
    Stage& stage = start(320, 480);
    auto bar = Rect::create({.x = 160, .y = 240, .width = 100, .height = 10});
    bar->rotation = 90;
    stage.insert(bar);
    auto f = frame();
    EXPECT_EQ(red(testimages::pixel(f.get(), 160, 191)), 255);
    EXPECT_EQ(red(testimages::pixel(f.get(), 155, 289)), 255);
    EXPECT_EQ(red(testimages::pixel(f.get(), 154, 240)), 0);
    EXPECT_EQ(red(testimages::pixel(f.get(), 165, 240)), 0);
    EXPECT_EQ(red(testimages::pixel(f.get(), 200, 240)), 0);
    bar->rotation = -270;
    auto g = frame();
    EXPECT_EQ(SDL_memcmp(f->pixels, g->pixels, size_t(f->pitch) * f->h), 0);
}

TEST_F(Render, TextIsRasterisedAtTheWindowsScale) {
    // Size 20 at scale 2 must be the very pixels of size 40 at scale 1, not an enlargement.
    auto crop = [](SDL_Surface* s, int cx, int cy) {
        std::vector<uint32_t> out;
        for (int y = cy - 30; y < cy + 30; ++y)
            for (int x = cx - 120; x < cx + 120; ++x) out.push_back(testimages::pixel(s, x, y));
        return out;
    };
    Stage& big = start(640, 960);
    big.insert(Text::create({.text = "Sharp 42", .size = 20, .x = 160, .y = 240}));
    auto atTwo = crop(frame().get(), 320, 480);
    backend.reset();
    Stage& small = start(320, 480);
    small.insert(Text::create({.text = "Sharp 42", .size = 40, .x = 160, .y = 240}));
    auto atOne = crop(frame().get(), 160, 240);
    size_t ink = 0, same = 0;
    for (size_t i = 0; i < atOne.size(); ++i) {
        ink += (atOne[i] & 0xff) > 0;
        same += atOne[i] == atTwo[i];
    }
    EXPECT_GT(ink, 500u);
    EXPECT_EQ(same, atOne.size());
}
