// Scroll lists on a real stage and the virtual clock: layout, focus events, drags and quick
// swipes, taps passed to the item under the finger, glides with friction against the borders,
// masks, and the checks on arguments and item numbers.

#include "qvlibrary/ui/QVScrollList.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/display/Shapes.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "tests/support/TestWorld.h"
#include "tests/support/Touch.h"

namespace {

namespace SL = qv::QVScrollList;
using engine::input::TouchPhase;
using Events = std::vector<std::string>;
using testsupport::touchAt;

// A finger from (x0, y0) to (x1, y1) in six moves, from time t0 to t1.
void drag(double x0, double y0, double x1, double y1, double t0, double t1) {
    touchAt(TouchPhase::began, x0, y0, t0);
    for (int i = 1; i <= 6; ++i)
        touchAt(TouchPhase::moved, x0 + (x1 - x0) * i / 6, y0 + (y1 - y0) * i / 6, t0 + (t1 - t0) * i / 6);
    touchAt(TouchPhase::ended, x1, y1, t1);
}

class QVScrollList : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(world.open({.documents = "qv-scrolllist"}, stage)); }
    void TearDown() override {
        listeners.clear();
        world.close();
    }
    static void advance(double ms) { engine::runtime().advanceMs(ms); }

    // Items of the given sizes, each logging its "focus" events and the touches sent to it.
    SL::ItemFactory itemsOf(std::vector<std::pair<double, double>> sizes) {
        return [this, sizes](int i) {
            auto item = engine::Group::create();
            auto [w, h] = sizes[static_cast<size_t>(i - 1)];
            item->insert(engine::Rect::create({.width = w, .height = h}));
            item->setReferencePoint(engine::ReferencePoint::center);
            const std::string n = std::to_string(i);
            listeners.push_back(SL::addFocusListener(
                item, [this, n](const std::string& phase) { events.push_back(phase + " " + n); }));
            listeners.push_back(
                engine::input::addTouchListener(item, [this, n](const engine::input::TouchEvent& e) {
                    touches.push_back(std::string(engine::input::phaseName(e.phase)) + " " + n);
                    return false;
                }));
            return engine::DisplayObjectRef(item);
        };
    }
    // Three items 100 x 80 with gaps of 10, centred on (160, 240).
    std::shared_ptr<SL::ScrollList> row(SL::Params params = {}, bool freeScroll = false) {
        if (!params.centerX) params.centerX = 160;
        if (!params.centerY) params.centerY = 240;
        if (params.xOffset == 0) params.xOffset = 10;
        auto list = SL::newHorizontalScrollList(3, itemsOf({{100, 80}, {100, 80}, {100, 80}}), {}, params,
                                                freeScroll);
        stage->insert(list);
        return list;
    }

    testsupport::TestWorld world;
    std::shared_ptr<engine::Stage> stage;
    std::vector<engine::Connection> listeners;
    Events events, touches;
};

TEST_F(QVScrollList, LaysItemsOutAlongItsAxisAndFocusesTheFirst) {
    auto list = row();
    EXPECT_EQ(list->itemsXPositions(), (std::vector<double>{0, 110, 220}));
    EXPECT_TRUE(list->itemsYPositions().empty());
    EXPECT_EQ(events, Events{"got 1"});
    EXPECT_EQ(list->focusedItem(), 1);
    advance(200);
    EXPECT_DOUBLE_EQ(list->listGroup()->x, 160) << "item 1 was at the centre point already";
    EXPECT_EQ(list->listGroup()->children().back(), list->hitRectangle());
    const auto hit = list->hitRectangle()->contentBounds();
    EXPECT_DOUBLE_EQ(hit.xMin, 110);
    EXPECT_DOUBLE_EQ(hit.xMax, 430);

    // A column of items of different heights, the gap only between items of some size.
    auto column = SL::newVerticalScrollList(3, itemsOf({{50, 0}, {50, 40}, {50, 60}}), {},
                                            {.centerX = 100, .centerY = 100, .yOffset = 5});
    EXPECT_EQ(column->itemsYPositions(), (std::vector<double>{0, 0, 55}))
        << "an item of no size takes no room";
    EXPECT_TRUE(column->itemsXPositions().empty());

    auto free =
        SL::newHorizontalScrollList(2, itemsOf({{10, 10}, {10, 10}}), {}, {.centerX = 0, .centerY = 0}, true);
    EXPECT_FALSE(free->focusedItem().has_value()) << "free lists focus nothing by themselves";
    auto third = SL::newHorizontalScrollList(3, itemsOf({{10, 10}, {10, 10}, {10, 10}}), {},
                                             {.centerX = 0, .centerY = 0, .initialFocus = 3});
    EXPECT_EQ(third->focusedItem(), 3);
}

TEST_F(QVScrollList, ADragSettlesOnTheClosestItemAndAQuickSwipeMovesOn) {
    struct Case {
        const char* what;
        double toX, releaseMs;
        Events events;
        int focused;
        double restX;
    };
    const Case cases[] = {
        {"60 to the left, slowly: distances 60, 50, 160", 140, 800, {"got 1", "lost 1", "got 2"}, 2, 50},
        {"20 to the left, quickly: back on 1, then on to 2",
         180,
         200,
         {"got 1", "lost 1", "got 1", "lost 1", "got 2"},
         2,
         50},
        {"20 to the right, quickly, from the first: stays", 220, 200, {"got 1", "lost 1", "got 1"}, 1, 160},
        {"20 to the left, slowly: back on 1", 180, 800, {"got 1", "lost 1", "got 1"}, 1, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        auto list = row();
        drag(200, 240, c.toX, 240, 1000, 1000 + c.releaseMs);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(list->focusedItem(), c.focused);
        EXPECT_EQ(list->lastFocus(), 1);
        advance(200);
        EXPECT_DOUBLE_EQ(list->listGroup()->x, c.restX);
        list->removeSelf();
    }

    // Of two items equally close to the centre point, the later one.
    events.clear();
    auto list = row();
    list->listGroup()->x = 160 - 55;
    EXPECT_EQ(list->lockOnClosestItem(), 2);
}

TEST_F(QVScrollList, AColumnSettlesAndSwipesAlongItsOwnAxis) {
    auto column = SL::newVerticalScrollList(3, itemsOf({{80, 100}, {80, 100}, {80, 100}}), {},
                                            {.centerX = 160, .centerY = 240, .yOffset = 10});
    stage->insert(column);
    drag(160, 260, 160, 240, 0, 150);  // up, quickly: on to the next item
    EXPECT_EQ(events, (Events{"got 1", "lost 1", "got 1", "lost 1", "got 2"}));
    advance(200);
    EXPECT_DOUBLE_EQ(column->listGroup()->y, 240 - 110);
    EXPECT_DOUBLE_EQ(column->listGroup()->x, 160);

    // Brought back by hand, a programmed lock tells the item that loses the focus too.
    events.clear();
    column->listGroup()->y = 240;
    EXPECT_EQ(column->lockOnClosestItem(), 1);
    EXPECT_EQ(events, (Events{"lost 2", "got 1"}));
}

TEST_F(QVScrollList, ATapReachesTheItemUnderItOrTheApplication) {
    auto list = row();
    advance(200);
    Events global;
    // What reaches the application of the touches' ends (a press that nothing took reaches it too).
    auto app = engine::runtime().addEventListener("touch", [&](const engine::Table& e) {
        if (e.text("phase") == "ended")
            global.push_back(e.text("phase") + " at " + std::to_string(static_cast<int>(e.number("x"))));
    });

    // Over item 2 (centred at 270), moving 5 points.
    touchAt(TouchPhase::began, 270, 240, 0);
    touchAt(TouchPhase::moved, 275, 240, 20);
    touchAt(TouchPhase::ended, 275, 240, 40);
    EXPECT_EQ(touches, (Events{"began 2", "ended 2"}));
    EXPECT_TRUE(global.empty());
    EXPECT_EQ(list->focusedItem(), 1) << "a tap moves nothing by itself";

    // In the gap between items 1 and 2 (210 to 220).
    touches.clear();
    touchAt(TouchPhase::began, 215, 240, 100);
    touchAt(TouchPhase::ended, 215, 240, 140);
    EXPECT_TRUE(touches.empty());
    EXPECT_EQ(global, Events{"ended at 215"});

    // Ending exactly at the threshold is neither a tap nor a drag.
    global.clear();
    touchAt(TouchPhase::began, 270, 240, 200);
    touchAt(TouchPhase::moved, 260, 240, 220);
    touchAt(TouchPhase::ended, 260, 240, 240);
    EXPECT_FALSE(list->isDragging());
    EXPECT_EQ(touches, Events{"began 2"});
    EXPECT_TRUE(global.empty());
    EXPECT_DOUBLE_EQ(list->listGroup()->x, 160);

    // Items are found by their bounds on screen, edges included; the hit rectangle never.
    EXPECT_EQ(list->getItemUnderPoint(320, 200), list->item(2));
    EXPECT_EQ(list->getItemUnderPoint(210, 240), list->item(1));
    EXPECT_EQ(list->getItemUnderPoint(215, 240), nullptr);
}

TEST_F(QVScrollList, AFreeListGlidesWithFrictionAndStopsOnItsBorders) {
    // Content from 110 to 430 at rest, which must cover the borders 110 and 200.
    auto list = row({.leftBorder = 110, .rightBorder = 200}, true);
    auto left = [&] { return list->listGroup()->contentBounds().xMin; };

    // A drag that would pull the left edge right of the left border is refused entirely.
    drag(200, 240, 260, 240, 0, 1000);
    EXPECT_TRUE(list->isDragging());
    EXPECT_DOUBLE_EQ(left(), 110);
    advance(500);  // the finger's travel still starts a glide, which the border holds
    EXPECT_FALSE(list->isGliding());
    EXPECT_DOUBLE_EQ(left(), 110);

    // 100 points to the left in half a second: 4 points a frame, 29 frames, 38.1 points.
    drag(300, 240, 200, 240, 2000, 2500);
    ASSERT_TRUE(list->isGliding());
    EXPECT_DOUBLE_EQ(left(), 10);
    int frames = 0;
    while (list->isGliding() && frames < 100) {
        engine::runtime().advanceFrames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 29);
    EXPECT_NEAR(left(), 10 - 40 * (1 - std::pow(0.9, 29)), 1e-9);

    // A glide back towards the border is clamped exactly onto it.
    list->startMovementWithSpeed(30, 0, 110, 200);
    advance(1000);
    EXPECT_FALSE(list->isGliding());
    EXPECT_DOUBLE_EQ(left(), 110);
    // Content narrower than the borders ends on the far one.
    list->moveGroup(-1000, 0, 0, 1000);
    EXPECT_DOUBLE_EQ(list->listGroup()->contentBounds().xMax, 1000);

    // A new press stops a glide.
    list->startMovementWithSpeed(-10, 0, -1000, 2000);
    touchAt(TouchPhase::began, 700, 240, 3000);
    EXPECT_FALSE(list->isGliding());
    touchAt(TouchPhase::ended, 700, 240, 3010);
}

TEST_F(QVScrollList, AMaskClipsTheListAndItsTouches) {
    // A white 100 x 100 mask: only the middle of the screen shows.
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-mask-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string file = pattern + "/mask.png";
    SDL_Surface* white = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(white, nullptr, 0xffffffff);
    ASSERT_EQ(IMG_SavePNG(white, file.c_str()), 0);
    SDL_FreeSurface(white);

    auto list = SL::newHorizontalScrollList(3, itemsOf({{100, 80}, {100, 80}, {100, 80}}), file,
                                            {.centerX = 160, .centerY = 240, .xOffset = 10});
    stage->insert(list);
    ASSERT_NE(list->mask(), nullptr);
    EXPECT_DOUBLE_EQ(list->maskX, 160);
    EXPECT_DOUBLE_EQ(list->maskY, 240);
    touchAt(TouchPhase::began, 270, 240, 0);  // item 2, outside the mask
    touchAt(TouchPhase::ended, 270, 240, 10);
    EXPECT_TRUE(touches.empty());
    std::filesystem::remove_all(pattern);
}

TEST_F(QVScrollList, ChecksItsArgumentsAndEveryItemNumber) {
    const SL::ItemFactory one = itemsOf({{10, 10}, {10, 10}, {10, 10}});
    const std::pair<const char*, std::function<void()>> missing[] = {
        {"no factory", [] { SL::newHorizontalScrollList(2, {}, {}, {.centerX = 0, .centerY = 0}); }},
        {"no centre x", [&] { SL::newHorizontalScrollList(2, one, {}, {.centerY = 0}); }},
        {"no centre y", [&] { SL::newVerticalScrollList(2, one, {}, {.centerX = 0}); }},
        {"a factory that makes nothing",
         [] {
             SL::newHorizontalScrollList(1, [](int) { return engine::DisplayObjectRef(); }, {},
                                         {.centerX = 0, .centerY = 0});
         }},
    };
    for (const auto& [what, make] : missing) {
        try {
            make();
            ADD_FAILURE() << what << ": no error";
        } catch (const engine::QVError& e) {
            EXPECT_STREQ(e.what(), "Error: missing input arguments!") << what;
        }
    }

    auto list = row();
    for (int bad : {0, -1, 4}) {
        try {
            list->focusOnItem(bad);
            ADD_FAILURE() << bad << ": no error";
        } catch (const engine::QVError& e) {
            EXPECT_STREQ(e.what(), " Index out of bounds") << bad;
        }
    }
    events.clear();
    list->focusOnItem(1);  // the focused item itself
    list->lockOnNextItem(3, true);
    list->lockOnNextItem(1, false);
    list->lockOnNextItem(7, false);
    list->focusOnItem(stage.get());  // no item of the list
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(list->item(0), nullptr);
    EXPECT_EQ(list->item(4), nullptr);
    EXPECT_EQ(list->focusedItem(), 1);
}

}  // namespace
