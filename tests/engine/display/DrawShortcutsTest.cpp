// The drawing's shortcuts must not show: a soft mask edge still blends by the share it lets
// through (the masked object draws straight onto the output and only the edges are mended), an
// opaque image drawn copied and scaled once gives the pixels of the same image blended, so does a
// mostly opaque one whose inside is copied and whose rim alone is blended, and an image file's
// pixels are let go once its texture exists yet come back when they are needed.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "TestImages.h"
#include "engine/backend/Backend.h"
#include "engine/display/Display.h"
#include "engine/display/Image.h"
#include "engine/display/Mask.h"
#include "engine/display/Shapes.h"

using namespace engine;
using testimages::blue;
using testimages::green;
using testimages::red;

namespace {

class DrawShortcuts : public testimages::DrawingTest {
  protected:
    Stage& start(int w, int h) {
        Stage& stage = DrawingTest::start(w, h);
        display().setResourceDirectory(dir.path());
        return stage;
    }
    // A PNG of w x h pixels coloured by `colour(x, y)`.
    template <typename F>
    std::string picture(const std::string& name, int w, int h, F colour) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_LockSurface(s);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] =
                    colour(x, y);
        SDL_UnlockSurface(s);
        const std::string path = dir.file(name);
        EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0);
        SDL_FreeSurface(s);
        return path;
    }
    testimages::TempDir dir;
};

int channelDifference(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return most;
}

}  // namespace

TEST_F(DrawShortcuts, SoftMaskEdgesShowByTheShareTheyLetThrough) {
    Stage& stage = start(320, 480);
    stage.insert(Rect::create({.x = 160, .y = 240, .width = 320, .height = 480, .fill = {0, 0, 255, 255}}));
    // A 100 x 40 mask: opaque on the left, a ramp from 255 down to 5 over the columns 40 to 89,
    // transparent from 90 on.
    auto ramp = [](int x) { return x < 40 ? 255 : x < 90 ? 255 - (x - 40) * 5 : 0; };
    auto group = Group::create();
    auto square = Rect::create({.x = 0, .y = 0, .width = 200, .height = 200, .fill = {255, 0, 0, 255}});
    square->alpha = 0.5;
    group->insert(square);
    group->setMask(Mask::create(
        picture("ramp.png", 100, 40, [&](int x, int) { return (uint32_t(ramp(x)) << 24) | 0xffffffu; })));
    group->x = 160, group->y = 240;  // the mask's pixel (x, y) covers the window's (110 + x, 220 + y)
    stage.insert(group);

    for (int pass = 0; pass < 2; ++pass) {  // the second frame draws from the kept coverage
        auto f = frame();
        for (int x : {10, 39, 45, 60, 75, 88, 95}) {
            const double k = ramp(x) / 255.0;
            const uint32_t p = testimages::pixel(f.get(), 110 + x, 240);
            // Half-transparent red over blue, shown by the mask's share over the blue.
            EXPECT_NEAR(red(p), 127.5 * k, 3) << "mask column " << x;
            EXPECT_NEAR(blue(p), 255 - 127.5 * k, 3) << "mask column " << x;
            EXPECT_EQ(green(p), 0);
        }
        // Above and below the mask the square stays hidden.
        EXPECT_EQ(testimages::pixel(f.get(), 130, 215) & 0xffffff, 0x0000ffu);
        EXPECT_EQ(testimages::pixel(f.get(), 130, 262) & 0xffffff, 0x0000ffu);
    }
}

TEST_F(DrawShortcuts, OpaqueImagesDrawLikeTheirBlendedTwins) {
    Stage& stage = start(320, 480);
    stage.insert(Rect::create({.x = 160, .y = 240, .width = 320, .height = 480, .fill = {40, 80, 120, 255}}));
    // The same picture twice; the twin has one transparent pixel in a corner, so it is blended.
    auto colour = [](int x, int y) {
        return 0xff000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x55u;
    };
    const std::string solid = picture("solid.png", 60, 60, colour);
    const std::string twin =
        picture("twin.png", 60, 60, [&](int x, int y) { return x == 59 && y == 59 ? 0u : colour(x, y); });
    // Scaled as the game's background tiles are, and once more faded.
    const double w = 50.3, h = 56.6;
    auto place = [&](const std::string& path, double x, double y, double alpha) {
        auto image = Image::create(path, w, h);
        image->x = x, image->y = y, image->alpha = alpha;
        stage.insert(image);
        return image;
    };
    auto a = place(solid, 60.4, 60, 1), b = place(twin, 200.4, 60, 1);
    auto c = place(solid, 60.4, 200, 0.6), d = place(twin, 200.4, 200, 0.6);
    ASSERT_TRUE(a->texture()->opaque());
    ASSERT_FALSE(b->texture()->opaque());

    for (int pass = 0; pass < 3; ++pass) {  // from the second frame on, the kept scaled picture
        auto f = frame();
        int worst = 0;
        // Every pixel but those next to the twin's transparent corner.
        for (int y = 35; y < 82; ++y)
            for (int x = 36; x < 80; ++x) {
                worst = std::max(worst, channelDifference(testimages::pixel(f.get(), x, y),
                                                          testimages::pixel(f.get(), x + 140, y)));
                worst = std::max(worst, channelDifference(testimages::pixel(f.get(), x, y + 140),
                                                          testimages::pixel(f.get(), x + 140, y + 140)));
            }
        EXPECT_EQ(worst, 0) << "frame " << pass;
    }
}

TEST_F(DrawShortcuts, AMostlyOpaqueImageDrawnPixelForPixelBlendsOnlyItsRim) {
    Stage& stage = start(320, 480);
    stage.insert(Rect::create({.x = 160, .y = 240, .width = 320, .height = 480, .fill = {40, 80, 120, 255}}));
    // An opaque inside with a rim of three pixels that lets the background through in part.
    const std::string path = picture("tray.png", 60, 40, [](int x, int y) {
        const bool rim = x < 3 || y < 3 || x >= 57 || y >= 37;
        return uint32_t(rim ? 90 + 2 * x : 255) << 24 | uint32_t(x * 4) << 16 | uint32_t(y * 6) << 8 | 0x33u;
    });
    auto image = Image::create(path);
    image->x = 60.6, image->y = 60.3;  // its corner at (30.6, 40.3): each edge rounds, so from (31, 40)
    stage.insert(image);
    backend->drawFrame();
    const engine::CellRect inside = image->texture()->opaqueInterior({0, 0, 60, 40});
    EXPECT_EQ(inside.w * inside.h, 54 * 34);
    // The same picture blended whole, straight through the renderer, beside it.
    SDL_Texture* texture = image->texture()->texture();
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const SDL_Rect source{0, 0, 60, 40}, beside{131, 40, 60, 40};
    SDL_RenderCopy(backend->renderer(), texture, &source, &beside);
    SDL_RenderFlush(backend->renderer());
    auto f = backend->capture();
    int worst = 0;
    for (int y = 36; y < 84; ++y)
        for (int x = 26; x < 94; ++x)
            worst = std::max(worst, channelDifference(testimages::pixel(f.get(), x, y),
                                                      testimages::pixel(f.get(), x + 100, y)));
    EXPECT_EQ(worst, 0);
}

TEST_F(DrawShortcuts, ImageFilesLetTheirPixelsGoAndReadThemAgainWhenNeeded) {
    Stage& stage = start(320, 480);
    const std::string path = picture("disc.png", 40, 40, [](int x, int y) {
        return std::hypot(x - 19.5, y - 19.5) < 15 ? 0xffffffffu : 0u;
    });
    auto image = Image::create(path);
    image->x = 100, image->y = 100;
    stage.insert(image);
    const TexturePtr& texture = image->texture();
    EXPECT_TRUE(texture->holdsPixels());
    auto f = frame();
    EXPECT_FALSE(texture->holdsPixels());  // the texture has them now
    EXPECT_EQ(red(testimages::pixel(f.get(), 100, 100)), 255);

    // The same file as a mask reads its coverage from the file again, and lets the pixels go.
    auto masked = Group::create();
    masked->insert(Rect::create({.x = 0, .y = 0, .width = 100, .height = 100, .fill = {0, 255, 0, 255}}));
    masked->setMask(Mask::create(path));
    ASSERT_EQ(masked->mask()->texture(), texture);
    masked->x = 200, masked->y = 100;
    stage.insert(masked);
    f = frame();
    EXPECT_EQ(green(testimages::pixel(f.get(), 200, 100)), 255);
    EXPECT_EQ(testimages::pixel(f.get(), 200, 83) & 0xffffff, 0u);  // outside the disc
    EXPECT_FALSE(texture->holdsPixels());

    // A new renderer makes its textures from the file again.
    backend.reset();
    Stage& again = start(320, 480);
    auto redrawn = Image::create(path);
    ASSERT_EQ(redrawn->texture(), texture);
    redrawn->x = 100, redrawn->y = 100;
    again.insert(redrawn);
    f = frame();
    EXPECT_EQ(red(testimages::pixel(f.get(), 100, 100)), 255);
    EXPECT_FALSE(texture->holdsPixels());

    // Pictures drawn by code cannot be read again, so they keep their pixels.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xff0000ff);
    auto drawn = Image::create(TextureData::fromSurface(s, 1, "drawn"));
    drawn->x = 300, drawn->y = 300;
    again.insert(drawn);
    f = frame();
    EXPECT_EQ(blue(testimages::pixel(f.get(), 300, 300)), 255);
    EXPECT_TRUE(drawn->texture()->holdsPixels());
}
