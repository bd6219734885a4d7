// Map scrolling on a 320 x 480 window: the pieces it lays out, clamped pans, the glide after a
// flick, pinch steps and zoom limits, slider drags, focus moves, and the guards around touches
// that the window no longer sees end.

#include <cmath>

#include "engine/core/Random.h"
#include "engine/display/Image.h"
#include "engine/input/Input.h"
#include "tests/qvlibrary/views/mapscroll/MapFixture.h"

using engine::Group;
using qv::QVMapScroll::MapScrolling;

namespace {

class QVMapScroll : public testsupport::MapFixture {
  protected:
    // The 640 x 960 map of the worked examples, its left edge at -20 and its top at -100.
    std::shared_ptr<MapScrolling> install(qv::QVMapScroll::BarParams bars = {},
                                          std::optional<double> maxScale = std::nullopt) {
        map = makeMap(-20, -100, 640, 960);
        return qv::QVMapScroll::addMapScrolling(map, kScreen, bars, std::nullopt, maxScale);
    }
    std::shared_ptr<Group> map;
};

}  // namespace

TEST_F(QVMapScroll, LaysTheWindowBarsAndSlidersOutOverTheMap) {
    auto s = install({.customArrow = qv::QVMapScroll::BarImage{"assets/General/coin01.png", 10, 20}});
    ASSERT_EQ(parent->children().back(), s);
    std::vector<engine::DisplayObjectRef> order{s->hitArea,      map,           s->bottomBar,   s->sideBar,
                                                s->bottomSlider, s->sideSlider, s->bottomArrow, s->sideArrow};
    EXPECT_EQ(s->children(), order);
    EXPECT_EQ(qv::QVMapScroll::mapScrollingOf(*map), s);

    engine::Bounds hit = s->hitArea->contentBounds();
    EXPECT_DOUBLE_EQ(hit.xMin, 0);
    EXPECT_DOUBLE_EQ(hit.yMax, 480);
    EXPECT_FALSE(s->hitArea->isVisible);
    EXPECT_DOUBLE_EQ(s->xProportion, 0.5);
    EXPECT_DOUBLE_EQ(s->yProportion, 0.5);
    // Bars 10 thick, 5 outside the window; sliders half as long as their bars, placed where the
    // window stands on the map (x from 20 to 340 of 640, y from 100 to 580 of 960).
    EXPECT_DOUBLE_EQ(s->bottomBar->x, 160);
    EXPECT_DOUBLE_EQ(s->bottomBar->y, 490);
    EXPECT_DOUBLE_EQ(s->sideBar->x, 330);
    EXPECT_DOUBLE_EQ(s->bottomSlider->width(), 160);
    EXPECT_DOUBLE_EQ(s->bottomSlider->x, 90);
    EXPECT_DOUBLE_EQ(s->sideSlider->height(), 240);
    EXPECT_DOUBLE_EQ(s->sideSlider->y, 170);
    EXPECT_DOUBLE_EQ(s->bottomArrow->rotation, 90);
    EXPECT_DOUBLE_EQ(s->sideArrow->y, s->sideSlider->y);
    // The map's position now addresses its centre; it has not moved.
    EXPECT_DOUBLE_EQ(map->x, 300);
    EXPECT_DOUBLE_EQ(map->y, 380);
    EXPECT_DOUBLE_EQ(map->contentBounds().xMin, -20);
    EXPECT_TRUE(s->mapControl);
    EXPECT_TRUE(s->barControl);
}

TEST_F(QVMapScroll, WithAMaskOnlyTheMapIsClipped) {
    map = makeMap(0, 0, 640, 960);
    auto s = qv::QVMapScroll::addMapScrolling(
        map, kScreen, {}, qv::QVMapScroll::MaskParams{"assets/ScreenGame/mask_grid.png", 160, 240});
    auto outer = std::dynamic_pointer_cast<Group>(parent->children().back());
    ASSERT_TRUE(outer);
    ASSERT_NE(s->mask(), nullptr);
    EXPECT_DOUBLE_EQ(s->maskX, 160);
    EXPECT_EQ(s->children(), (std::vector<engine::DisplayObjectRef>{s->hitArea, map}));
    EXPECT_EQ(outer->children(), (std::vector<engine::DisplayObjectRef>{s, s->bottomBar, s->sideBar,
                                                                        s->bottomSlider, s->sideSlider}));
    // A zoom rebuilds the sliders where the bars are.
    s->zoom(1.05);
    EXPECT_EQ(s->bottomSlider->parent(), outer.get());
}

TEST_F(QVMapScroll, PansAreClampedSoTheMapAlwaysCoversTheWindow) {
    struct Case {
        double dx, dy;
        double movedX, movedY;  // what the map did
        double sliderX;         // what the bottom slider did
    } cases[] = {
        {50, 0, 20, 0, -10},  // the left edge stops at the window's
        {-400, 0, -300, 0, 150},
        {0, 50, 0, 50, 0},
        {0, -1000, 0, -380, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        qv::QVMapScroll::module().reset();
        auto s = install();
        double x0 = map->x, y0 = map->y, slider0 = s->bottomSlider->x;
        at(Phase::began, 160, 240);
        wait(100);
        at(Phase::moved, 160 + c.dx, 240 + c.dy);
        EXPECT_DOUBLE_EQ(map->x - x0, c.movedX);
        EXPECT_DOUBLE_EQ(map->y - y0, c.movedY);
        EXPECT_DOUBLE_EQ(s->xOffset, c.movedX);
        EXPECT_DOUBLE_EQ(s->bottomSlider->x - slider0, c.sliderX);
        at(Phase::ended, 160 + c.dx, 240 + c.dy);
        parent->remove(s);
    }
}

TEST_F(QVMapScroll, AFlickGlidesOnWithFrictionUntilItIsSlow) {
    map = makeMap(-5000, -5000, 10000, 10000);
    auto s = qv::QVMapScroll::addMapScrolling(map, kScreen, {});
    at(Phase::began, 100, 240);
    wait(200);
    at(Phase::moved, 200, 240);
    double released = map->x;
    at(Phase::ended, 200, 240);  // 100 points in 200 ms: 0.5 points a ms
    ASSERT_TRUE(qv::QVMapScroll::module().gliding());

    int moving = 0;
    double first = 0;
    for (int i = 0; i < 60; ++i) {
        double before = map->x;
        frames(1);
        if (map->x != before) {
            if (moving++ == 0) first = map->x - before;
        }
    }
    EXPECT_EQ(moving, 38);
    EXPECT_NEAR(first, 0.5 * 1000 / 60, 1e-9);
    EXPECT_FALSE(qv::QVMapScroll::module().gliding());
    EXPECT_NEAR(map->x - released, 0.5 * (1000.0 / 60) * (1 - std::pow(0.9, 38)) / 0.1, 1e-6);

    // A release in the millisecond of its press starts nothing.
    at(Phase::began, 100, 240);
    at(Phase::ended, 100, 240);
    EXPECT_FALSE(qv::QVMapScroll::module().gliding());
}

TEST_F(QVMapScroll, APressOnAnyMapOfTheModuleStopsTheGlide) {
    auto gliding = makeMap(-5000, -5000, 10000, 10000);
    auto s = qv::QVMapScroll::addMapScrolling(gliding, {0, 320, 0, 240}, {});
    auto other = makeMap(0, 240, 640, 640);
    qv::QVMapScroll::addMapScrolling(other, {0, 320, 240, 480}, {});
    at(Phase::began, 100, 100);
    wait(100);
    at(Phase::moved, 200, 100);
    at(Phase::ended, 200, 100);
    frames(3);
    EXPECT_EQ(qv::QVMapScroll::module().glidingMap(), s);
    at(Phase::began, 100, 400);
    EXPECT_FALSE(qv::QVMapScroll::module().gliding());
}

TEST_F(QVMapScroll, PinchStepsCompareSquaredDistances) {
    struct Case {
        double d2;
        double scale;
    } cases[] = {{450, 1.05}, {420, 1}, {360, 0.95}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d2);
        qv::QVMapScroll::module().reset();
        auto s = install();
        at(Phase::began, 100, 200, 1);
        at(Phase::began, 120, 200, 2);
        at(Phase::moved, 120, 200, 2);  // 20 apart: the last squared distance is 400
        at(Phase::moved, 100 + std::sqrt(c.d2), 200, 2);
        EXPECT_NEAR(map->xScale, c.scale, 1e-12);
        EXPECT_DOUBLE_EQ(map->yScale, map->xScale);
        EXPECT_TRUE(covers(*map, kScreen));
        at(Phase::ended, 100, 200, 1);
        at(Phase::ended, 120, 200, 2);
        EXPECT_EQ(s->numTouches, 0);
        parent->remove(s);
    }
}

TEST_F(QVMapScroll, WithZoomOffASecondFingerNeitherPansNorZooms) {
    auto s = install();
    s->canZoom(false);
    at(Phase::began, 100, 200, 1);
    at(Phase::began, 200, 200, 2);
    double x0 = map->x;
    at(Phase::moved, 60, 200, 1);
    at(Phase::moved, 260, 200, 2);
    EXPECT_DOUBLE_EQ(map->x, x0);
    EXPECT_DOUBLE_EQ(map->xScale, 1);
    // The finger left re-anchors on its first move, then pans.
    at(Phase::ended, 60, 200, 1);
    at(Phase::moved, 250, 200, 2);
    EXPECT_DOUBLE_EQ(map->x, x0);
    at(Phase::moved, 240, 200, 2);
    EXPECT_DOUBLE_EQ(map->x, x0 - 10);
    s->canZoom(true);
}

TEST_F(QVMapScroll, ZoomKeepsTheCentreAndNeverShrinksTheMapBelowTheWindow) {
    struct Case {
        double width, height;  // of the map
        double factor;
        std::optional<double> maxScale;
        double startScale;
        double expected;
        bool keepsCentre = true;  // false where the re-clamp has to move the map back over the window
    } cases[] = {
        {960, 1440, 0.5, {}, 1, 0.5},             // three times the window: halved
        {480, 1440, 0.5, {}, 1, 2.0 / 3, false},  // 1.5 times as wide: just covers the width
        {640, 960, 1.05, 2.0, 1.98, 2},           // the limit, exactly
        {640, 960, 1.05, 2.0, 1.5, 1.5 * 1.05},   // below it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " by " << c.factor);
        map = makeMap(-c.width / 4, -c.height / 4, c.width, c.height);
        map->xScale = map->yScale = c.startScale;
        auto s = qv::QVMapScroll::addMapScrolling(map, kScreen, {}, std::nullopt, c.maxScale);
        engine::Point centre = map->contentToLocal(160, 240);
        auto slider = s->bottomSlider;
        s->zoom(c.factor);
        EXPECT_NEAR(map->xScale, c.expected, 1e-12);
        EXPECT_TRUE(covers(*map, kScreen));
        engine::Point after = map->localToContent(centre.x, centre.y);
        if (c.keepsCentre) {
            EXPECT_NEAR(after.x, 160, 1e-6);
            EXPECT_NEAR(after.y, 240, 1e-6);
        } else {
            EXPECT_NEAR(map->contentBounds().xMin, 0, 1e-9);
        }
        EXPECT_NE(s->bottomSlider, slider);  // made again, to the new proportion
        EXPECT_FALSE(slider->isAlive());
        EXPECT_NEAR(s->bottomSlider->width(), 320 * 320 / map->contentBounds().width(), 1e-9);
        parent->remove(s);
    }
}

TEST_F(QVMapScroll, HiddenBarsStayHiddenThroughAZoomAndLeaveTheArrows) {
    auto s = install({.customArrow = qv::QVMapScroll::BarImage{"assets/General/coin01.png", 10, 20}});
    s->hideBars();
    EXPECT_FALSE(s->bottomBar->isVisible);
    EXPECT_FALSE(s->sideSlider->isVisible);
    EXPECT_TRUE(s->bottomArrow->isVisible);
    s->zoom(1.05);
    EXPECT_FALSE(s->bottomSlider->isVisible);
    EXPECT_EQ(s->children().back(), s->sideArrow);  // the arrows stay on top
    s->showBars();
    EXPECT_TRUE(s->sideSlider->isVisible);
}

TEST_F(QVMapScroll, SlidersDragTheMapTheOtherWay) {
    auto s = install();
    double y0 = map->y;
    // Side slider (centre y 170): down by 10 moves the map up by 10 / 0.5.
    at(Phase::began, 330, 170);
    at(Phase::moved, 330, 180);
    EXPECT_DOUBLE_EQ(map->y, y0 - 20);
    EXPECT_DOUBLE_EQ(s->sideSlider->y, 180);  // it follows the finger
    at(Phase::moved, 330, 1000);              // clamped at the map's bottom
    EXPECT_TRUE(covers(*map, kScreen));
    EXPECT_DOUBLE_EQ(map->contentBounds().yMax, 480);
    at(Phase::ended, 330, 1000);
    EXPECT_EQ(engine::input::router().activeTouchCount(), 0u);

    s->disableBarControl();
    double x0 = map->x;
    at(Phase::began, 90, 490);
    at(Phase::moved, 80, 490);
    at(Phase::ended, 80, 490);
    EXPECT_DOUBLE_EQ(map->x, x0);
    // Sliders made while bar control was off take the handlers when it comes back on.
    s->zoom(1.05);
    s->enableBarControl();
    double slider = s->bottomSlider->x;
    at(Phase::began, slider, 490);
    at(Phase::moved, slider - 10, 490);
    at(Phase::ended, slider - 10, 490);
    EXPECT_GT(map->x, x0);
}

TEST_F(QVMapScroll, FocusMovesTakeTwentyFiveFramesWithTheControlsOff) {
    map = makeMap(-1000, -1000, 2000, 2000);
    auto s = qv::QVMapScroll::addMapScrolling(map, kScreen, {});
    s->disableBarControl();
    s->focusOnPoint(160 - 250, 240);
    std::vector<double> steps;
    for (int i = 0; i < 30; ++i) {
        double before = map->x;
        frames(1);
        if (map->x != before) steps.push_back(map->x - before);
        if (i < 24) {
            EXPECT_FALSE(s->mapControl);
            EXPECT_TRUE(s->focusMove);
        }
    }
    EXPECT_EQ(steps, std::vector<double>(25, 10));
    EXPECT_TRUE(s->mapControl);
    EXPECT_FALSE(s->barControl);  // it was off before the move
    EXPECT_FALSE(s->focusMove);

    // Called again during a move, it starts over from where the object is now.
    auto item = engine::Rect::create({.x = 400, .y = 240, .width = 10, .height = 10});
    map->insert(item);
    s->focusOnItem(item);
    frames(5);
    s->focusOnItem(item);
    int moving = 0;
    for (int i = 0; i < 40; ++i) {
        double before = map->x;
        frames(1);
        moving += map->x != before;
    }
    EXPECT_EQ(moving, 25);
    EXPECT_NEAR(item->localToContent(0, 0).x, 160, 1e-9);
}

TEST_F(QVMapScroll, AFingerDownWhenTheControlsGoOffLeavesNothingBehind) {
    map = makeMap(-1000, -1000, 2000, 2000);
    auto s = qv::QVMapScroll::addMapScrolling(map, kScreen, {});
    at(Phase::began, 100, 100, 1);
    s->focusOnPoint(100, 100);
    frames(2);
    at(Phase::ended, 120, 100, 1);  // the hit area is deaf now
    frames(30);
    EXPECT_EQ(s->numTouches, 0);
    EXPECT_TRUE(s->touches.empty());
    EXPECT_EQ(engine::input::router().focus(1), nullptr);
    // A single finger pans again, it does not pinch.
    double x0 = map->x;
    at(Phase::began, 100, 100, 2);
    at(Phase::moved, 110, 100, 2);
    EXPECT_DOUBLE_EQ(map->x, x0 + 10);
    at(Phase::ended, 110, 100, 2);
    EXPECT_EQ(s->numTouches, 0);
}

TEST_F(QVMapScroll, TouchesTheWindowNeverSawBeginMoveAndEndNothing) {
    auto s = install();
    // Something over the window's top takes its presses only, as a control beside the map would.
    auto cover = engine::Rect::create({.x = 160, .y = 40, .width = 320, .height = 80});
    parent->insert(cover);
    engine::Connection grab =
        engine::input::addTouchListener(cover, [](const auto& e) { return e.isBegan(); });
    const double x0 = map->x, y0 = map->y;
    at(Phase::began, 160, 40);
    wait(50);
    at(Phase::moved, 160, 200);
    at(Phase::moved, 200, 260);
    at(Phase::ended, 210, 270);
    EXPECT_DOUBLE_EQ(map->x, x0);
    EXPECT_DOUBLE_EQ(map->y, y0);
    EXPECT_EQ(s->numTouches, 0);
    EXPECT_FALSE(qv::QVMapScroll::module().gliding());
    // Nor does one that passes over a slider.
    const double slider = s->sideSlider->y;
    at(Phase::began, 330, 40);
    at(Phase::moved, 330, slider);
    at(Phase::moved, 330, slider + 30);
    at(Phase::ended, 330, slider + 30);
    EXPECT_DOUBLE_EQ(map->y, y0);
    EXPECT_DOUBLE_EQ(s->sideSlider->y, slider);
}

TEST_F(QVMapScroll, AGlideEndsWhenItsMapLeavesTheDisplay) {
    map = makeMap(-5000, -5000, 10000, 10000);
    auto s = qv::QVMapScroll::addMapScrolling(map, kScreen, {});
    flick();
    frames(2);
    s->removeSelf();
    frames(1);
    EXPECT_FALSE(qv::QVMapScroll::module().gliding());
}

TEST_F(QVMapScroll, AMapOfNoSizeNeitherDividesByZeroNorZooms) {
    map = Group::create();
    parent->insert(map);
    auto s = qv::QVMapScroll::addMapScrolling(map, kScreen, {});
    EXPECT_DOUBLE_EQ(s->xProportion, 1);
    s->zoom(0.5);
    s->zoom(2);
    at(Phase::began, 100, 100);
    wait(20);
    at(Phase::moved, 150, 120);
    at(Phase::ended, 150, 120);
    frames(40);
    s->focusOnPoint(0, 0);
    frames(30);
    for (double v :
         {map->x, map->y, map->xScale, s->bottomSlider->x, s->sideSlider->y, s->bottomSlider->width()})
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_DOUBLE_EQ(map->xScale, 1);
}

TEST_F(QVMapScroll, RandomPansFlicksAndPinchesNeverUncoverTheWindow) {
    auto s = install({}, 3.0);
    engine::Random random(17);
    for (int step = 0; step < 300; ++step) {
        int what = int(random.integer(0, 3));
        double x = double(random.integer(10, 310)), y = double(random.integer(10, 470));
        if (what == 0) {  // a flick
            at(Phase::began, x, y);
            wait(double(random.integer(10, 80)));
            at(Phase::moved, double(random.integer(0, 320)), double(random.integer(0, 480)));
            at(Phase::ended, double(random.integer(0, 320)), double(random.integer(0, 480)));
        } else if (what == 1) {  // a pinch
            at(Phase::began, x, y, 1);
            at(Phase::began, x + 20, y, 2);
            for (int k = 0; k < 4; ++k) at(Phase::moved, x + 20 + double(random.integer(-40, 40)), y, 2);
            at(Phase::ended, x, y, 1);
            at(Phase::ended, x, y, 2);
        } else if (what == 2) {
            s->zoom(random.integer(0, 1) ? 1.05 : 0.95);
        } else {
            s->focusOnPoint(double(random.integer(-800, 800)), double(random.integer(-800, 800)));
        }
        frames(int(random.integer(1, 5)));
        ASSERT_TRUE(covers(*map, kScreen)) << "step " << step;
        ASSERT_GE(s->numTouches, 0);
    }
}
