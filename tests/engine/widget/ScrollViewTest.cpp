// The scroll view on the virtual clock: drags that take the touch from a button inside, glides
// with friction, bounces back to the limits, scrollToPosition over time.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/display/Display.h"
#include "engine/display/Shapes.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/widget/PushButton.h"
#include "engine/widget/ScrollView.h"
#include "tests/support/Touch.h"

using namespace engine;
using input::TouchPhase;
using widget::PushButton;
using widget::ScrollView;

namespace {

// A 320 x 200 view at the top of the screen over 600 points of content, with a button at
// (160, 100) of the content.
class ScrollViewTest : public ::testing::Test {
  public:
    void SetUp() override {
        Runtime::reset();
        display().reset();
        input::router().reset();
        stage = Stage::create();
        input::router().setRoot(stage);
        view = ScrollView::create({.width = 320, .height = 200, .scrollHeight = 600, .hideBackground = true});
        stage->insert(view);
        PushButton::Params p;
        p.x = 160, p.y = 100;
        p.onRelease = [this](const widget::ButtonEvent&) { log.push_back("release"); };
        p.onEvent = [this](const widget::ButtonEvent& e) {
            if (e.phase != "moved") log.push_back(e.phase);
        };
        button = PushButton::create(p);
        view->insert(button);
    }
    void TearDown() override { input::router().reset(); }

    void touch(TouchPhase phase, double x, double y) { testsupport::touch(phase, x, y); }
    double contentY() const { return view->getContentPosition().y; }

    std::shared_ptr<Stage> stage;
    std::shared_ptr<ScrollView> view;
    std::shared_ptr<PushButton> button;
    std::vector<std::string> log;
};

TEST_F(ScrollViewTest, ATapReachesTheButtonInside) {
    touch(TouchPhase::began, 160, 100);
    touch(TouchPhase::moved, 163, 96);  // under the threshold
    touch(TouchPhase::ended, 163, 96);
    EXPECT_EQ(log, (std::vector<std::string>{"began", "ended", "release"}));
    EXPECT_EQ(contentY(), 0);
}

TEST_F(ScrollViewTest, ADragPastTheThresholdTakesTheTouchFromTheButton) {
    touch(TouchPhase::began, 160, 100);
    touch(TouchPhase::moved, 160, 92);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(contentY(), 0);
    touch(TouchPhase::moved, 160, 80);  // 20 points: a drag
    EXPECT_FALSE(button->isPressed());
    EXPECT_TRUE(view->isDragging());
    EXPECT_EQ(contentY(), 0);  // starts from here, no jump
    touch(TouchPhase::moved, 160, 50);
    EXPECT_EQ(contentY(), -30);
    runtime().advanceMs(500);  // the finger rests: nothing to throw
    touch(TouchPhase::ended, 160, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"began", "cancelled"}));
    runtime().advanceMs(1000);
    EXPECT_EQ(contentY(), -30);
    EXPECT_EQ(input::router().activeTouchCount(), 0u);
}

TEST_F(ScrollViewTest, AnAxisThatFitsDoesNotScrollNorTakeTheTouch) {
    touch(TouchPhase::began, 160, 100);
    touch(TouchPhase::moved, 200, 100);  // sideways: the content is as wide as the view
    EXPECT_EQ(view->getContentPosition().x, 0);
    touch(TouchPhase::moved, 165, 100);
    touch(TouchPhase::ended, 165, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"began", "ended", "release"}));
}

TEST_F(ScrollViewTest, AFlickGlidesSlowsDownAndStopsWithinTheLimits) {
    touch(TouchPhase::began, 160, 190);
    double y = 190;
    for (int i = 0; i < 6; ++i) {
        runtime().advanceMs(16);
        y -= 20;
        touch(TouchPhase::moved, 160, y);
    }
    touch(TouchPhase::ended, 160, y);
    double atRelease = contentY();
    EXPECT_TRUE(view->isGliding());
    runtime().advanceMs(100);
    double after100 = contentY();
    runtime().advanceMs(100);
    double after200 = contentY();
    EXPECT_LT(after100, atRelease);
    EXPECT_LT(after200, after100);
    EXPECT_LT(std::fabs(after200 - after100), std::fabs(after100 - atRelease));  // slowing down
    runtime().advanceMs(6000);
    EXPECT_FALSE(view->isGliding());
    double settled = contentY();
    runtime().advanceMs(500);
    EXPECT_EQ(contentY(), settled);
    EXPECT_GE(settled, view->minY());
    EXPECT_LE(settled, 0);
    EXPECT_DOUBLE_EQ(view->minY(), -400);
}

TEST_F(ScrollViewTest, DraggedPastTheTopItBouncesBack) {
    touch(TouchPhase::began, 160, 20);
    touch(TouchPhase::moved, 160, 40);
    touch(TouchPhase::moved, 160, 140);
    EXPECT_EQ(contentY(), 50);  // half of the 100 points past the limit
    runtime().advanceMs(300);
    touch(TouchPhase::ended, 160, 140);
    runtime().advanceMs(ScrollView::kBounceMs / 2);
    EXPECT_GT(contentY(), 0);
    EXPECT_LT(contentY(), 50);
    runtime().advanceMs(ScrollView::kBounceMs);
    EXPECT_EQ(contentY(), 0);

    // Without bounce a drag stops at the limit.
    auto stiff =
        ScrollView::create({.width = 320, .height = 200, .scrollHeight = 600, .isBounceEnabled = false});
    stage->insert(stiff);
    touch(TouchPhase::began, 160, 20);
    touch(TouchPhase::moved, 160, 40);
    touch(TouchPhase::moved, 160, 140);
    EXPECT_EQ(stiff->getContentPosition().y, 0);
    touch(TouchPhase::ended, 160, 140);
}

TEST_F(ScrollViewTest, ScrollToPositionMovesOverItsTimeThenCallsBack) {
    int done = 0;
    view->scrollToPosition({.x = 0, .y = -250, .time = 250, .onComplete = [&] { ++done; }});
    runtime().advanceMs(125);
    EXPECT_LT(contentY(), 0);
    EXPECT_GT(contentY(), -250);
    EXPECT_EQ(done, 0);
    runtime().advanceMs(140);
    EXPECT_EQ(contentY(), -250);
    EXPECT_EQ(done, 1);
    // A button moved with the content is found where it now shows.
    touch(TouchPhase::began, 160, 100);
    touch(TouchPhase::ended, 160, 100);
    EXPECT_TRUE(log.empty());  // the button is at y -150 on screen, outside the view
    view->scrollToPosition({.y = -10, .time = 0});
    EXPECT_EQ(contentY(), -10);
}

TEST_F(ScrollViewTest, ContentOutsideTheViewTakesNoTouch) {
    // The button moved below the view's bottom edge is masked out.
    button->y = 260;
    int beneath = 0;
    auto back = Rect::create({.x = 160, .y = 260, .width = 320, .height = 40});
    stage->insert(0, back);
    Connection c = input::addTouchListener(back, [&](const input::TouchEvent&) { return ++beneath, true; });
    touch(TouchPhase::began, 160, 260);
    touch(TouchPhase::ended, 160, 260);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(beneath, 2);
}

TEST_F(ScrollViewTest, ARemovedViewStopsGliding) {
    touch(TouchPhase::began, 160, 190);
    for (int i = 0; i < 4; ++i) {
        runtime().advanceMs(16);
        touch(TouchPhase::moved, 160, 190 - 25.0 * (i + 1));
    }
    touch(TouchPhase::ended, 160, 90);
    ASSERT_TRUE(view->isGliding());
    view->removeSelf();
    double y = contentY();
    runtime().advanceMs(200);
    EXPECT_EQ(contentY(), y);
}

}  // namespace
