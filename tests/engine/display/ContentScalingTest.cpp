// Letterboxing, the image variant for a window scale, and resolving image files to variants.

#include <gtest/gtest.h>

#include "TestImages.h"
#include "engine/display/ContentScaling.h"
#include "engine/display/Display.h"
#include "engine/display/Image.h"

using namespace engine;

// Follows the way from a window size to the image file that is loaded: the content of 320 x 480
// points is fitted into the window, the resulting scale picks a variant, the variant's suffix goes
// into the file name, and the display looks for that file. A variant's factor is its number of
// file pixels per point, which is how images keep their size in points whichever file is found.
// The first three tests call functions that need no display; the last one changes the shared
// display and therefore resets it at both ends.
TEST(ContentScaling, VariantForWindowScale) {
    struct Case {
        double scale;
        const char* suffix;
        double factor;
    } cases[] = {{0.5, "", 1},           {1, "", 1},       {1.49, "", 1},      {1.5, "-ipad", 2},
                 {1.49995, "-ipad", 2},  {2, "-ipad", 2},  {3.99, "-ipad", 2}, {4, "-ipadhd", 4},
                 {4.2667, "-ipadhd", 4}, {9, "-ipadhd", 4}};
    // The cases sit on both sides of the steps at 1.5 and 4. 1.49995 already counts as 1.5 while
    // 1.49 does not, so the comparison allows a small tolerance, and beyond 4 the largest variant
    // stays in use.
    for (auto& c : cases) {
        ImageVariant v = chooseImageVariant(c.scale);
        EXPECT_EQ(v.suffix, c.suffix) << c.scale;
        EXPECT_EQ(v.factor, c.factor) << c.scale;
    }
    // Variants below scale 1 never qualify.
    ContentSettings odd;
    // Scale 0.7 is past this variant's own threshold of 0.5, so only the rule about scales below 1
    // can turn it down.
    odd.variants = {{"-small", 0.5, 0.5}};
    EXPECT_EQ(chooseImageVariant(0.7, odd).suffix, "");
}

TEST(ContentScaling, SuffixGoesBeforeTheFileExtension) {
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {{"a/b.png", "a/b-ipad.png"},     {"b.png", "b-ipad.png"},
                 {"a.b/c.png", "a.b/c-ipad.png"}, {"a/b.c.png", "a/b.c-ipad.png"},
                 {"a/noext", "a/noext-ipad"},     {"dir.x/noext", "dir.x/noext-ipad"},
                 {".hidden", ".hidden-ipad"},     {"", "-ipad"}};
    // Only a dot in the last part of the path starts an extension, and not when it is that part's
    // first character: "dir.x/noext" and ".hidden" both get the suffix at the end.
    for (auto& c : cases) EXPECT_EQ(suffixedPath(c.path, "-ipad"), c.expected) << c.path;
    EXPECT_EQ(suffixedPath("a/b.png", ""), "a/b.png");
}

TEST(ContentScaling, LetterboxCentresTheContent) {
    struct Case {
        int w, h;
        double scale, offsetX, offsetY;
    } cases[] = {{320, 480, 1, 0, 0},
                 {640, 960, 2, 0, 0},
                 {480, 480, 1, 80, 0},
                 {320, 600, 1, 0, 60},
                 {768, 1024, 2.1333333333333333, 42.666666666666686, 0},
                 {1080, 1920, 3.375, 0, 150}};
    for (auto& c : cases) {
        // The scale is the smaller of width / 320 and height / 480, and the space left over is
        // halved into two bars. For 1080 x 1920 that is min(3.375, 4) = 3.375; the content is then
        // 1620 pixels high, and the remaining 300 give an offset of 150.
        ContentScaling s = ContentScaling::compute(c.w, c.h);
        EXPECT_NEAR(s.scale, c.scale, 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(s.offsetX, c.offsetX, 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(s.offsetY, c.offsetY, 1e-9) << c.w << "x" << c.h;
        // The visible screen is the window in content points, centred on the content.
        EXPECT_NEAR(s.screenX() * 2 + s.screenWidth(), 320, 1e-9);
        // The screen starts one bar before the content and ends one bar after it, so the bars
        // cancel out: for 320 x 600 this is -60 * 2 + 600 = 480.
        EXPECT_NEAR(s.screenY() * 2 + s.screenHeight(), 480, 1e-9);
        EXPECT_NEAR(s.screenWidth(), c.w / c.scale, 1e-9);
        Point p = s.windowToContent(c.w / 2.0, c.h / 2.0);
        EXPECT_NEAR(p.x, 160, 1e-9);
        EXPECT_NEAR(p.y, 240, 1e-9);
        Point q = s.contentToWindow(p.x, p.y);
        EXPECT_NEAR(q.x, c.w / 2.0, 1e-9);
    }
    ContentScaling wide = ContentScaling::compute(480, 480);
    EXPECT_DOUBLE_EQ(wide.screenX(), -80);
    EXPECT_DOUBLE_EQ(wide.screenWidth(), 480);
    EXPECT_DOUBLE_EQ(wide.screenY(), 0);
}

TEST(Display, ImagesResolveToTheBestVariantThatExists) {
    display().reset();
    testimages::TempDir dir;
    ASSERT_TRUE(testimages::writePng(dir.file("both.png"), 10, 6, 0xff00ff00));
    ASSERT_TRUE(testimages::writePng(dir.file("both-ipad.png"), 20, 12, 0xff00ff00));
    ASSERT_TRUE(testimages::writePng(dir.file("plain.png"), 10, 6, 0xff00ff00));
    ASSERT_TRUE(testimages::writePng(dir.file("only-ipadhd.png"), 40, 24, 0xff00ff00));
    display().setResourceDirectory(dir.path());

    struct Case {
        ImageVariant variant;
        const char* name;
        const char* file;
        double factor;
    } cases[] = {{{"", 1, 1}, "both.png", "both.png", 1},
                 {{"-ipad", 1.5, 2}, "both.png", "both-ipad.png", 2},
                 {{"-ipadhd", 4, 4}, "both.png", "both-ipad.png", 2},  // falls back one variant
                 {{"-ipadhd", 4, 4}, "plain.png", "plain.png", 1},
                 {{"-ipad", 1.5, 2}, "only.png", "only.png", 1},  // the -ipadhd file is not for -ipad
                 {{"-ipadhd", 4, 4}, "only.png", "only-ipadhd.png", 4}};
    for (auto& c : cases) {
        display().setImageVariant(c.variant);
        // The search goes from the chosen variant down to the plain file and never up. When
        // nothing is found, as for "only.png" with "-ipad", the plain path still comes back with
        // factor 1, so a returned path does not prove that the file exists.
        ResolvedImage r = display().resolveImage(c.name);
        EXPECT_EQ(r.path, dir.file(c.file)) << c.variant.suffix << " " << c.name;
        EXPECT_EQ(r.factor, c.factor) << c.variant.suffix << " " << c.name;
    }

    // Natural size is in points whatever variant is found; the cache shares one texture per file.
    display().setImageVariant({"-ipad", 1.5, 2});
    auto hi = Image::create("both.png");
    ASSERT_NE(hi, nullptr);
    // 20 pixels at factor 2 are 10 points.
    EXPECT_DOUBLE_EQ(hi->width(), 10);
    EXPECT_DOUBLE_EQ(hi->height(), 6);
    EXPECT_EQ(hi->texture()->pixelWidth(), 20);
    // An explicit size changes only the measure of this image; the texture is the very same
    // object.
    auto again = Image::create("both.png", 50, 30);
    EXPECT_EQ(again->texture(), hi->texture());
    EXPECT_DOUBLE_EQ(again->width(), 50);
    display().reset();
}
