// Sheet frames in points: images and sprites cut from an "-ipad" sheet report, hit-test and draw
// at the size of the plain variant, and their xScale and yScale stay logical.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestImages.h"
#include "engine/backend/Backend.h"
#include "engine/core/Error.h"
#include "engine/display/Display.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"

using namespace engine;

namespace {

constexpr uint32_t kRed = 0xffff0000;

// Red pixels on row y between x0 and x1 (window pixels): the first one and how many.
std::pair<int, int> redRun(SDL_Surface* s, int y, int x0, int x1) {
    int first = -1, count = 0;
    for (int x = x0; x < x1; ++x) {
        if (testimages::red(testimages::pixel(s, x, y)) < 128) continue;
        if (first < 0) first = x;
        ++count;
    }
    return {first, count};
}

class FrameScale : public testimages::DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // The plain file has a 10 x 6 frame; the "-ipad" file the same frame at 20 x 12 and a
        // trimmed one whose 10 x 12 pixels are the right half of a 20 x 12 picture.
        ASSERT_TRUE(testimages::writePng(dir.file("b.png"), 10, 6, kRed));
        ASSERT_TRUE(testimages::writePng(dir.file("b-ipad.png"), 30, 12, kRed));
        display().setResourceDirectory(dir.path());
    }
    // Opens a window at the scale, which picks the image variant.
    Stage& start(int scale) {
        Stage& stage = DrawingTest::start(320 * scale, 480 * scale);
        display().setResourceDirectory(dir.path());
        return stage;
    }
    static std::vector<SheetFrame> ipadFrames() {
        SheetFrame trimmed{20, 0, 10, 12};
        trimmed.trimmed = true;
        trimmed.sourceX = 10, trimmed.sourceWidth = 20, trimmed.sourceHeight = 12;
        return {{0, 0, 20, 12}, trimmed};
    }
    testimages::TempDir dir;
};

}  // namespace

TEST_F(FrameScale, IpadSheetSpritesAreTheirLogicalSizeAndDrawLikeThePlainOnes) {
    Stage& stage = start(2);
    ASSERT_EQ(display().imageSuffix(), "-ipad");
    auto ipad = ImageSheet::create("b.png", ipadFrames());
    ASSERT_NE(ipad, nullptr);
    EXPECT_EQ(ipad->texture()->pixelWidth(), 30);  // the variant's file was found
    EXPECT_DOUBLE_EQ(ipad->frameScale(), 0.5);
    // The plain variant's frame, as a texture of one pixel per point.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 10, 6, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, kRed);
    auto plain = ImageSheet::create(TextureData::fromSurface(s, 1, "plain"), {{0, 0, 10, 6}});
    EXPECT_DOUBLE_EQ(plain->frameScale(), 1);

    auto hi = Sprite::create(ipad, {{.name = "a", .frames = {1, 2}}});
    auto lo = Sprite::create(plain, {{.name = "a", .frames = {1}}});
    hi->x = 240, hi->y = 100;
    lo->x = 80, lo->y = 100;
    stage.insert(hi);
    stage.insert(lo);
    EXPECT_DOUBLE_EQ(hi->frameScale, 0.5);
    EXPECT_DOUBLE_EQ(hi->xScale, 1);
    EXPECT_DOUBLE_EQ(hi->width(), 10);
    EXPECT_DOUBLE_EQ(hi->height(), 6);
    EXPECT_DOUBLE_EQ(hi->contentBounds().width(), 10);
    EXPECT_DOUBLE_EQ(hi->localBounds().height(), 6);
    EXPECT_TRUE(hi->containsContentPoint(244.9, 102.9));
    EXPECT_FALSE(hi->containsContentPoint(245.1, 100));

    // Both show 10 x 6 points: 20 x 12 window pixels at scale 2.
    auto f = frame();
    EXPECT_EQ(redRun(f.get(), 200, 0, 320), (std::pair{150, 20}));
    EXPECT_EQ(redRun(f.get(), 200, 320, 640), (std::pair{470, 20}));
    int rows = 0;
    for (int y = 180; y < 220; ++y) rows += redRun(f.get(), y, 470, 490).second > 0;
    EXPECT_EQ(rows, 12);

    // Scales are logical: 0.5 halves the sprite; size setters work in points.
    hi->xScale = 0.5;
    EXPECT_DOUBLE_EQ(hi->contentBounds().width(), 5);
    f = frame();
    EXPECT_EQ(redRun(f.get(), 200, 320, 640), (std::pair{475, 10}));
    EXPECT_FALSE(hi->containsContentPoint(243, 100));
    hi->setWidth(30);
    EXPECT_DOUBLE_EQ(hi->xScale, 3);
    hi->xScale = 1;

    // A trimmed frame keeps its untrimmed size and its place within it: the right half.
    hi->setFrame(2);
    EXPECT_DOUBLE_EQ(hi->width(), 10);
    f = frame();
    EXPECT_EQ(redRun(f.get(), 200, 320, 640), (std::pair{480, 10}));
}

TEST_F(FrameScale, ImagesOfSheetFramesAndTheSheetsOwnScale) {
    start(2);
    auto ipad = ImageSheet::create("b.png", ipadFrames());
    ASSERT_NE(ipad, nullptr);
    auto natural = Image::create(ipad, 1);
    ASSERT_NE(natural, nullptr);
    EXPECT_DOUBLE_EQ(natural->width(), 10);
    EXPECT_DOUBLE_EQ(natural->height(), 6);
    EXPECT_DOUBLE_EQ(Image::create(ipad, 2)->width(), 10);  // untrimmed
    EXPECT_DOUBLE_EQ(Image::create(ipad, 1, 40, 24)->width(), 40);

    // A caller that knows the sheet's pixels better sets the scale; what is cut afterwards
    // follows, what was cut before keeps its size.
    auto before = Sprite::create(ipad, {{.name = "a", .frames = {1}}});
    ipad->setFrameScale(0.25);
    EXPECT_DOUBLE_EQ(Image::create(ipad, 1)->width(), 5);
    EXPECT_DOUBLE_EQ(Sprite::create(ipad, {{.name = "a", .frames = {1}}})->width(), 5);
    EXPECT_DOUBLE_EQ(before->width(), 10);

    for (double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(ipad->setFrameScale(bad), QVError) << bad;
        EXPECT_DOUBLE_EQ(ipad->frameScale(), 0.25);
    }
}
