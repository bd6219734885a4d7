// The frame-rate overlay: where it hangs, what its lines say frame by frame, and that there is
// only ever one.

#include "qvlibrary/core/QVDebug.h"

#include <gtest/gtest.h>

#include "engine/display/Shapes.h"
#include "engine/display/TextureMemory.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "tests/support/TestWorld.h"

namespace {

namespace QVD = qv::QVDebug;

// The overlay is reached through free functions rather than through a member here, so it would
// carry over from one test to the next. TearDown therefore drops it, and does so while the world
// it hangs in is still open.
class QVDebug : public ::testing::Test {
  protected:
    // A fatal assertion inside open() only leaves open(). The wrapper turns it into a failure of
    // SetUp, so no test body runs without a stage.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(world.open({}, stage)); }
    void TearDown() override {
        QVD::reset();
        world.close();
    }
    // The centre of the background on screen.
    static engine::Point background() {
        // Relies on the background being the first child of the overlay's group.
        auto b = QVD::overlay()->group->child(0)->contentBounds();
        return b.center();
    }

    testsupport::TestWorld world;
    std::shared_ptr<engine::Stage> stage;
};

TEST_F(QVDebug, HangsAgainstTheEdgesItsWordsName) {
    struct Case {
        const char* first;
        const char* second;
        double x, y;
    };
    // The expected centres lie 52.5 and 22.5 from the edges, which is half of a 105 by 45
    // background touching them. Horizontal and vertical words may come in either order, and two
    // empty words give the top centre.
    const Case cases[] = {
        {"", "", qv::centerX(), qv::screenTop() + 22.5},
        {"right", "bottom", qv::screenRight() - 52.5, qv::screenBottom() - 22.5},
        {"bottom", "left", qv::screenLeft() + 52.5, qv::screenBottom() - 22.5},
        {"top", "left", qv::screenLeft() + 52.5, qv::screenTop() + 22.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.second);
        QVD::showFPS(c.first, c.second);
        ASSERT_NE(QVD::overlay(), nullptr);
        EXPECT_DOUBLE_EQ(background().x, c.x);
        EXPECT_DOUBLE_EQ(background().y, c.y);
        const auto& o = *QVD::overlay();
        const double top = c.y - 22.5;
        EXPECT_DOUBLE_EQ(o.frameRate->y, top + 23);
        EXPECT_DOUBLE_EQ(o.programMemory->y, top + 36);
        // The text's y is its middle, so half its height is added to keep its upper edge 2 below
        // the background's, whatever the font measures.
        EXPECT_DOUBLE_EQ(o.textureMemory->y, top + o.textureMemory->height() / 2 + 2);
        EXPECT_EQ(o.frameRate->text(), "0");
        // Without this the next showFPS would keep the overlay at the previous case's place.
        QVD::reset();
    }
}

TEST_F(QVDebug, ASecondCallAddsNoSecondOverlay) {
    QVD::showFPS();
    const auto* first = QVD::overlay();
    const size_t children = stage->numChildren();
    QVD::showFPS("right");
    EXPECT_EQ(QVD::overlay(), first);
    EXPECT_EQ(stage->numChildren(), children);

    // Whatever goes on the stage later, the overlay is drawn above it after the next frame.
    stage->insert(engine::Rect::create({.width = 10, .height = 10}));
    // The overlay is raised by its per-frame work, not by insert, so one frame has to pass. The
    // last child is the one drawn on top.
    engine::runtime().advanceFrames(1);
    EXPECT_EQ(stage->children().back(), QVD::overlay()->group);
}

TEST_F(QVDebug, TheFirstSampleIsMeasuredFromTimeZeroUntilThirtyFramesReplaceIt) {
    // Time passes before the overlay exists, so its first sample spans 5016 ms: 1000 / 5016 is
    // about 0.2 frames a second, shown as 0.
    engine::runtime().advanceMs(5000);
    QVD::showFPS();
    const auto& o = *QVD::overlay();
    engine::runtime().advanceFrames(1);  // 5016 ms since the start: below one frame a second
    EXPECT_EQ(o.frameRate->text(), "FPS: 0 (min: 0)");
    EXPECT_EQ(o.textureMemory->text().rfind("Tex: ", 0), 0u);
    EXPECT_EQ(o.programMemory->text().rfind("Mem: ", 0), 0u);
    EXPECT_NE(o.programMemory->text(), "Mem: 0") << "the resident set is read";

    engine::runtime().advanceFrames(4);
    EXPECT_EQ(o.frameRate->text(), "FPS: 0 (min: 0)") << "refreshed only every 5th frame";
    engine::runtime().advanceFrames(1);
    EXPECT_EQ(o.frameRate->text(), "FPS: 60 (min: 0)");
    // This makes 30 frames in all, and the text on show dates from frame 26. The refresh at frame
    // 31 is the first without the slow sample, so the minimum rises to 60 only then.
    engine::runtime().advanceFrames(24);  // the 30th sample since the slow one
    EXPECT_EQ(o.frameRate->text(), "FPS: 60 (min: 0)");
    engine::runtime().advanceFrames(5);
    EXPECT_EQ(o.frameRate->text(), "FPS: 60 (min: 60)");
}

TEST_F(QVDebug, WritesItsFigures) {
    // The figures are in millions of bytes with hundredths rounded up: 12.345678 gives 12.35, and
    // a single byte gives 0.01 while zero stays 0.
    EXPECT_EQ(QVD::textureMemoryText(12345678), "Tex: 12.35 mb");
    EXPECT_EQ(QVD::textureMemoryText(0), "Tex: 0 mb");
    EXPECT_EQ(QVD::textureMemoryText(1), "Tex: 0.01 mb");
    EXPECT_EQ(QVD::programMemoryText(45678), "Mem: 45678");
    EXPECT_EQ(QVD::programMemoryText(1234.5), "Mem: 1234.5");
    EXPECT_EQ(QVD::frameRateText(58, 31), "FPS: 58 (min: 31)");
}

}  // namespace
