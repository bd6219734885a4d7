// Bad files and unknown names: one clear WARNING line each and a neutral result, never a crash.

#include <gtest/gtest.h>

#include <functional>

#include "TestImages.h"
#include "engine/core/Log.h"
#include "engine/display/Display.h"
#include "engine/display/Image.h"
#include "engine/display/ImageSheet.h"
#include "engine/display/Mask.h"
#include "engine/display/Sprite.h"
#include "engine/display/Text.h"

using namespace engine;

// Feeds the display's factory functions files and names they cannot use, from a temporary resource
// directory holding one readable 8 x 8 PNG, one file that only starts like a PNG and one empty
// file. The calls run while a log::Capture is alive, and the tests then check both the returned
// object and the captured lines, so a silent failure shows up as surely as a repeated warning. The
// display is a single shared object, which is why it is reset before and after each test: the
// resource directory set here must not reach the next one.
class DisplayBadInput : public ::testing::Test {
  protected:
    void SetUp() override {
        display().reset();
        ASSERT_TRUE(testimages::writePng(dir.file("good.png"), 8, 8, 0xffff0000));
        testimages::writeBytes(dir.file("corrupt.png"), "\x89PNG\r\n\x1a\nthis is not a picture");
        testimages::writeBytes(dir.file("empty.png"), "");
        display().setResourceDirectory(dir.path());
    }
    void TearDown() override { display().reset(); }
    testimages::TempDir dir;
};

TEST_F(DisplayBadInput, ImageFilesThatCannotBeReadGiveNothing) {
    // Each lambda folds its own pointer type into a bool, so one loop can drive Image, Mask,
    // ImageSheet and Sprite.
    struct Case {
        const char* what;
        std::function<bool()> make;  // true when the result is the neutral one
        const char* mentions;
    } cases[] = {
        {"missing image", [] { return Image::create("nowhere.png") == nullptr; },
         "image file not found: \"nowhere.png\""},
        {"missing sized image", [] { return Image::create("nowhere.png", 4, 4) == nullptr; }, "nowhere.png"},
        {"corrupt image", [] { return Image::create("corrupt.png") == nullptr; },
         "cannot read image \"corrupt.png\""},
        {"empty file", [] { return Image::create("empty.png") == nullptr; },
         "cannot read image \"empty.png\""},
        {"missing mask", [] { return Mask::create("nomask.png") == nullptr; }, "WARNING : Mask : setMask - "},
        {"corrupt sheet",
         [] {
             return ImageSheet::create("corrupt.png", {{0, 0, 1, 1}}) == nullptr;
         },
         "WARNING : ImageSheet : newImageSheet - cannot read image"},
        {"sprite without sheet", [] { return Sprite::create(nullptr, {{.name = "a"}}) == nullptr; },
         "WARNING : Sprite : newSprite - no image sheet"},
    };
    for (auto& c : cases) {
        // A new capture for each case, so the count of one below belongs to this call alone.
        log::Capture capture;
        EXPECT_TRUE(c.make()) << c.what;
        // ASSERT rather than EXPECT: the lines below index the first warning, which must exist.
        ASSERT_EQ(capture.warnings().size(), 1u) << c.what;
        EXPECT_NE(capture.warnings()[0].find(c.mentions), std::string::npos) << capture.warnings()[0];
        // rfind with position 0 can match only at the very start, so this tests the prefix.
        EXPECT_EQ(capture.warnings()[0].rfind("WARNING : ", 0), 0u);
    }
    // A failed load is not cached: the file may appear later.
    ASSERT_TRUE(testimages::writePng(dir.file("nowhere.png"), 3, 3, 0xff0000ff));
    EXPECT_NE(Image::create("nowhere.png"), nullptr);
}

TEST_F(DisplayBadInput, SheetFramesAndSequencesOutsideTheSheet) {
    // The sheet is 8 x 8 pixels. The second record would reach 10 in both directions and the third
    // is no table, which makes the "2 of 4 frames"; the fourth ends exactly on the sheet's edge
    // and is still valid.
    Table sheetRecord{
        {"frames",
         Table::list({Table{{"x", 0}, {"y", 0}, {"width", 4}, {"height", 4}},
                      Table{{"x", 6}, {"y", 6}, {"width", 4}, {"height", 4}},  // outside
                      Value("not a frame"), Table{{"x", 4}, {"y", 0}, {"width", 4}, {"height", 8}}})}};
    std::shared_ptr<ImageSheet> sheet;
    {
        log::Capture capture;
        sheet = ImageSheet::create("good.png", sheetRecord);
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(capture.warnings().size(), 1u);
        EXPECT_NE(capture.warnings()[0].find("2 of 4 frames"), std::string::npos) << capture.warnings()[0];
    }
    // The numbering holds: frame 4 is still the fourth record.
    EXPECT_EQ(sheet->frameCount(), 4);
    EXPECT_EQ(sheet->frame(4).height, 8);
    // A rejected record keeps its slot as an empty frame, so later numbers do not shift.
    EXPECT_EQ(sheet->frame(2).width, 0);
    {
        log::Capture capture;
        // Frames count from 1, so with four of them 5 and 0 are the nearest numbers outside, and
        // each call warns for itself.
        EXPECT_EQ(Image::create(sheet, 5), nullptr);
        EXPECT_EQ(Image::create(sheet, 0, 3, 3), nullptr);
        EXPECT_EQ(capture.warnings().size(), 2u);
    }
    {
        log::Capture capture;
        // 9 and -1 lie outside 1 to 4. They are dropped with one warning between them, and the
        // sequence plays the remaining frames 1 and 4.
        auto sprite = Sprite::create(sheet, {{.name = "walk", .frames = {1, 9, 4, -1}}});
        ASSERT_NE(sprite, nullptr);
        ASSERT_EQ(capture.warnings().size(), 1u);
        EXPECT_NE(capture.warnings()[0].find("2 frame numbers"), std::string::npos);
        EXPECT_EQ(sprite->numFrames(), 2);
        // A refused name leaves the current sequence in place, as the last check of this block
        // shows.
        EXPECT_FALSE(sprite->setSequence("run"));
        EXPECT_EQ(capture.warnings().size(), 2u);
        EXPECT_EQ(capture.warnings()[1], "WARNING : Sprite : setSequence - unknown sequence \"run\"");
        EXPECT_EQ(sprite->sequence(), "walk");
    }
}

TEST_F(DisplayBadInput, UnknownFontFamilyWarnsOnceAndFallsBack) {
    // One capture spans all three texts: the second request differs in size only, so the single
    // warning is per family and not per family and size.
    log::Capture capture;
    auto a = Text::create({.text = "Hello", .font = "No Such Family 42", .size = 20});
    auto b = Text::create({.text = "Hello", .font = "No Such Family 42", .size = 30});
    auto reference = Text::create({.text = "Hello", .font = kSystemFont, .size = 20});
    ASSERT_EQ(capture.warnings().size(), 1u);
    EXPECT_EQ(
        capture.warnings()[0],
        "WARNING : Text : newText - font family \"No Such Family 42\" not found, using \"DejaVu Sans\"");
    // The fallback is the system font: the same measure as asking for it.
    EXPECT_GT(a->width(), 0);
    EXPECT_DOUBLE_EQ(a->width(), reference->width());
    EXPECT_GT(b->width(), a->width());
}
