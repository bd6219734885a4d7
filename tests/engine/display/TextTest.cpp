// Text measures in content points, independent of the window's scale.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/display/Display.h"
#include "engine/display/Text.h"

using namespace engine;

// The result depends on the machine: DejaVu Sans and Comic Neue must be installed where fontconfig
// finds them, or the checks fail.
TEST(Text, FamiliesComeFromFontconfig) {
    EXPECT_TRUE(FontLibrary::hasFamily("DejaVu Sans"));
    EXPECT_TRUE(FontLibrary::hasFamily("Comic Neue"));
    EXPECT_TRUE(FontLibrary::hasFamily("DejaVu Sans:bold"));
    EXPECT_FALSE(FontLibrary::hasFamily("Certainly Not Installed"));
    display().reset();
    std::string regular = display().fonts().fileFor("DejaVu Sans");
    std::string bold = display().fonts().fileFor(kSystemFontBold);
    std::string comic = display().fonts().fileFor("Comic Neue");
    // Three different files show that neither the bold face nor the game's face quietly falls back
    // to the regular one.
    EXPECT_NE(regular, bold);
    EXPECT_NE(regular, comic);
    EXPECT_NE(comic.find(".otf"), std::string::npos);  // the game's face is OpenType
}

TEST(Text, MeasuresGrowWithTextAndSizeAndKeepAcrossScales) {
    display().reset();
    log::Capture capture;
    auto t = Text::create({.text = "Score", .font = "Comic Neue", .size = 20});
    double w = t->width(), h = t->height();
    EXPECT_GT(w, 20);
    EXPECT_GT(h, 15);
    EXPECT_LT(h, 40);
    t->setText("Score 12345");
    EXPECT_GT(t->width(), w);
    // Both strings are one line, so the height must come from the font and not from the glyphs
    // used.
    EXPECT_DOUBLE_EQ(t->height(), h);
    t->setSize(40);
    EXPECT_NEAR(t->height(), 2 * h, 3);
    t->setText("two\nlines");
    double two = t->height();
    t->setText("one line");
    EXPECT_GT(two, 1.6 * t->height());

    // The window's scale changes how sharp the text is, not its size in points.
    auto before = Text::create({.text = "Level 12", .size = 18});
    // 640 x 960 is scale 2 for the 320 x 480 content area; only the second text is created under
    // it.
    display().setScaling(ContentScaling::compute(640, 960));
    auto after = Text::create({.text = "Level 12", .size = 18});
    EXPECT_DOUBLE_EQ(before->width(), after->width());
    EXPECT_TRUE(capture.warnings().empty());

    // Setting the width scales the text.
    after->setWidth(after->width() * 2);
    EXPECT_DOUBLE_EQ(after->xScale, 2);

    // An empty text has no width but keeps a height, so a layout that stacks texts does not
    // collapse.
    auto empty = Text::create({.text = "", .size = 18});
    EXPECT_DOUBLE_EQ(empty->width(), 0);
    EXPECT_GT(empty->height(), 0);
    display().reset();
}
