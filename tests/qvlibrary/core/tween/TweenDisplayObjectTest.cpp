// Tweens on real display objects: the properties a display object offers, and a tween whose
// object is removed with its group.

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/display/Group.h"
#include "engine/display/Shapes.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVTransitionImproved.h"

namespace {

namespace QVTI = qv::QVTransitionImproved;

// Runs tweens on live engine objects while the test moves the clock itself, so values can be
// checked at exact moments. Each test begins with a reset runtime and no running tween, starts one
// with `to`, then steps time through `ms`. One test follows a rectangle to the middle and past the
// end of its tween; the other removes the object halfway.
class TweenDisplayObjectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Runtime::reset();
        QVTI::cancelAll();
    }
    void TearDown() override { QVTI::cancelAll(); }

    static void ms(double m) { engine::runtime().advanceMs(m); }
};

TEST_F(TweenDisplayObjectTest, AnimatesTheObjectsProperties) {
    auto rect = engine::Rect::create({.x = 10, .y = 20, .width = 30, .height = 40});
    int completed = 0;
    QVTI::to(rect, {.x = 110,
                    .width = 60,
                    .xScale = 0,
                    .alpha = 0,
                    .rotation = 90,
                    .maskScaleX = 3,
                    .time = 500,
                    .onComplete = [&] { ++completed; }});
    ms(250);
    // Half of the 500 ms has passed and the default transition is linear here: x is 10 + 100 / 2 =
    // 60, width is 30 + 30 / 2 = 45, and maskScaleX goes from its default 1 to 2.
    EXPECT_NEAR(rect->x, 60, 1e-9);
    EXPECT_NEAR(rect->width(), 45, 1e-9);
    EXPECT_NEAR(rect->xScale, 0.5, 1e-9);
    EXPECT_NEAR(rect->alpha, 0.5, 1e-9);
    EXPECT_NEAR(rect->rotation, 45, 1e-9);
    EXPECT_NEAR(rect->maskScaleX, 2, 1e-9);
    ms(300);
    // At 550 ms the tween is past its end, so the targets are compared exactly: the last step must
    // land on them, not near them. y was not in the parameters and keeps its 20.
    EXPECT_EQ(rect->x, 110);
    EXPECT_EQ(rect->y, 20);
    EXPECT_EQ(rect->width(), 60);
    EXPECT_EQ(rect->xScale, 0);
    EXPECT_EQ(rect->alpha, 0);
    EXPECT_EQ(rect->rotation, 90);
    EXPECT_EQ(completed, 1);

    // A scale of 0 is a legal place to start from.
    QVTI::to(rect, {.xScale = 1, .time = 100, .transition = "outElastic"});
    ms(50);
    EXPECT_NEAR(rect->xScale, qv::easing::outElastic(50, 0, 1, 100), 1e-9);
    ms(100);
    EXPECT_EQ(rect->xScale, 1);
}

TEST_F(TweenDisplayObjectTest, AnObjectRemovedWithItsGroupIsLeftAlone) {
    auto group = engine::Group::create();
    auto rect = engine::Rect::create({.width = 10, .height = 10});
    group->insert(rect);
    bool completed = false;
    engine::log::Capture log;
    auto t = QVTI::to(rect, {.x = 100, .time = 500, .onComplete = [&] { completed = true; }});
    ms(100);
    group->removeSelf();
    // The position is taken after the removal, so any later step of the tween would show as a
    // difference.
    double x = rect->x;
    ms(1000);
    EXPECT_EQ(rect->x, x);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(t->isRunning());
    // A full second passes after the removal, yet the warning comes once: the tween ends at the
    // first step that finds its object gone.
    EXPECT_EQ(log.count("Transition Warning: Object Missing. Cancelling transition."), 1u);
}

}  // namespace
