// Map scrolling with movement callbacks: vetoed moves, glides that may not start or stop, the
// module-wide callbacks, the map's own touch handler, the checks at installation, and
// setNewCenterPoint, insertObjectAt and cleanMapScrolling.

#include <set>
#include <string>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/display/ContentScaling.h"
#include "engine/input/Input.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "tests/qvlibrary/views/mapscroll/MapFixture.h"

using engine::Table;
using engine::Value;
using qv::QVBigMapScroll::MoveCallbacks;

namespace {

// Fixture that keeps the latest map so tests can compare its position with what a callback
// allowed. install() uses the sibling test's layout, a 640 x 960 map with its left edge at -20 and
// top at -100, so a drag right has 20 points of room before the edge meets the window.
class QVBigMapScroll : public testsupport::MapFixture {
  protected:
    // Passes the callbacks by value and moves them on, so a case table can hand in the same set
    // without losing it. Every call also makes a new map and overwrites the member; a test that
    // needs the earlier map must copy the pointer first.
    std::shared_ptr<qv::QVBigMapScroll::BigMapScrolling> install(MoveCallbacks callbacks,
                                                                 qv::QVMapScroll::BarParams bars = {}) {
        map = makeMap(-20, -100, 640, 960);
        return qv::QVBigMapScroll::addMapScrolling(map, kScreen, bars, std::nullopt, std::nullopt,
                                                   std::move(callbacks));
    }
    std::shared_ptr<engine::Group> map;
};

}  // namespace

TEST_F(QVBigMapScroll, AnOnMovingThatAnswersNothingRefusesEveryMove) {
    int asked = 0;
    // The lambda returns nothing, and that counts as a refusal: a move goes ahead only on a true
    // answer.
    auto s = install({.onMoving = [&](const Value&) { ++asked; }, .onMovingParams = Table()});
    std::set<std::string> phases;
    // Answers false so that the touches still reach the scrolling underneath. The set collected
    // here shows that the map's own listener sees all three phases even while every move is
    // refused.
    engine::Connection own = engine::input::addTouchListener(map, [&](const engine::input::TouchEvent& e) {
        phases.insert(engine::input::phaseName(e.phase));
        return false;
    });
    double x0 = map->x, y0 = map->y;
    flick();
    frames(10);
    at(Phase::began, 330, 170);  // the side slider
    at(Phase::moved, 330, 200);
    at(Phase::ended, 330, 200);
    s->focusOnPoint(0, 0);
    frames(30);
    EXPECT_DOUBLE_EQ(map->x, x0);
    EXPECT_DOUBLE_EQ(map->y, y0);
    // The 30 frames after focusOnPoint give at most 30 questions at one a frame, so a higher count
    // means that drags or glide frames asked as well.
    EXPECT_GT(asked, 30);
    EXPECT_EQ(phases, (std::set<std::string>{"began", "moved", "ended"}));
}

// The callback must see the wish and not the result. With the left edge at -2, a drag of 5 is
// reported as 5 while the map moves only 2; the vertical -3 has room and is applied whole, from
// -100 to -103.
TEST_F(QVBigMapScroll, OnMovingIsToldTheMoveAsAskedBeforeClamping) {
    // The test keeps this handle and reads the deltas through it after the move, so it relies on
    // the Table passed to install() sharing its contents with this one.
    Table record;
    auto s = install({.onMoving = [](const Value&) { return true; }, .onMovingParams = record});
    s->clampedMove(18, 0);  // the left edge now at -2
    at(Phase::began, 100, 100);
    at(Phase::moved, 105, 97);
    EXPECT_DOUBLE_EQ(record.number("deltaX"), 5);
    EXPECT_DOUBLE_EQ(record.number("deltaY"), -3);
    EXPECT_DOUBLE_EQ(map->contentBounds().xMin, 0);  // moved 2
    EXPECT_DOUBLE_EQ(map->contentBounds().yMin, -103);
}

TEST_F(QVBigMapScroll, OnStartMovingMayRefuseTheGlide) {
    // Captured by reference, so the answer can change between flicks without a second
    // installation, which would replace the callbacks.
    bool allow = false;
    install({.onStartMoving = [&](const Value&) { return allow; }, .onStartMovingParams = Table()});
    flick();
    EXPECT_FALSE(qv::QVBigMapScroll::module().gliding());
    allow = true;
    flick();
    EXPECT_TRUE(qv::QVBigMapScroll::module().gliding());
    EXPECT_FALSE(qv::QVMapScroll::module().gliding());  // the other module's glide is its own
}

TEST_F(QVBigMapScroll, OnStopMovingMayKeepTheGlideGoingPastItsEnd) {
    int asked = 0;
    bool allow = false;
    // The map is far larger than the window so that the glide has room on all sides and an edge
    // plays no part in when it ends.
    map = makeMap(-5000, -5000, 10000, 10000);
    qv::QVBigMapScroll::addMapScrolling(map, kScreen, {}, {}, {},
                                        {.onStopMoving =
                                             [&](const Value&) {
                                                 ++asked;
                                                 return allow;
                                             },
                                         .onStopMovingParams = Table()});
    flick();
    frames(5);
    at(Phase::began, 160, 240);  // asked, refused: the glide goes on under the finger
    at(Phase::ended, 160, 240);
    EXPECT_TRUE(qv::QVBigMapScroll::module().gliding());
    frames(100);  // far past the frame it would have ended on
    EXPECT_TRUE(qv::QVBigMapScroll::module().gliding());
    // By now the glide is slow enough to end, so each frame asks again. Counting across a single
    // frame shows one question per frame, and the next true answer ends the glide on that frame.
    int before = asked;
    frames(1);
    EXPECT_EQ(asked, before + 1);  // asked once a frame
    allow = true;
    frames(1);
    EXPECT_FALSE(qv::QVBigMapScroll::module().gliding());
}

// The callbacks belong to the module and not to a map. Installing the second map without any
// clears the first map's refusal, so a drag of 10 that would have been vetoed now moves the first
// map by 10.
TEST_F(QVBigMapScroll, EveryInstallationReplacesTheCallbacksOfEveryMap) {
    auto first = install({.onMoving = [](const Value&) { return false; }, .onMovingParams = Table()});
    auto firstMap = map;
    auto second = makeMap(0, 0, 640, 960);
    // This window covers y 0 to 100 only, so the touches at y 300 below fall outside it and reach
    // the first map.
    qv::QVBigMapScroll::addMapScrolling(second, {0, 320, 0, 100}, {});
    EXPECT_FALSE(qv::QVBigMapScroll::callbacks().onMoving.given());
    double x0 = firstMap->x;
    at(Phase::began, 100, 300);
    at(Phase::moved, 110, 300);
    EXPECT_DOUBLE_EQ(firstMap->x, x0 + 10);
}

// Each case pins one part of the order. In the third, onStartMoving is no function, its params are
// absent and onMoving is wrong too, yet the function error of onStartMoving comes first: the
// function is checked before its params, and onStartMoving before onMoving.
TEST_F(QVBigMapScroll, InstallationChecksTheCallbacksInOrderAndWritesTheBounds) {
    struct Case {
        MoveCallbacks callbacks;
        const char* error;
    } cases[] = {
        {{.onStartMoving = [](const Value&) { return true; }}, "onStartMovingParams must be a table"},
        {{.onStopMoving = qv::QVBigMapScroll::MoveCallback(Value(3)), .onStopMovingParams = Table()},
         "onStopMoving must be a function"},
        {{.onStartMoving = qv::QVBigMapScroll::MoveCallback(Value("go")),
          .onMoving = qv::QVBigMapScroll::MoveCallback(Value(1))},
         "onStartMoving must be a function"},
        {{.onMoving = [](const Value&) { return true; },
          .onMovingParams = Value(2),
          .onStopMoving = [](const Value&) { return true; },
          .onStopMovingParams = Table()},
         "onMovingParams must be a table"},
    };
    for (auto& c : cases) {
        try {
            install(c.callbacks);
            ADD_FAILURE() << "no error, expected " << c.error;
        } catch (const engine::QVError& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    // Capturing starts after the failing installations, so the lines compared are those of the one
    // that succeeds. The maxima are the map's position plus its size: -20 + 640 = 620 and -100 +
    // 960 = 860.
    engine::log::Capture capture;
    install({.onMoving = qv::QVBigMapScroll::MoveCallback(
                 Value::function([](const engine::ValueList&) { return Value(true); })),
             .onMovingParams = Value(engine::Rect::create({}))});  // a display object is a record too
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"Map Scroll", "xMin: -20", "yMin: -100", "xMax: 620", "yMax: 860"}));
    // The params were given as a display object, so the deltas land in that object's own fields;
    // it is fetched back through the module's callbacks because the test kept no pointer to it.
    auto record = qv::QVBigMapScroll::callbacks().onMovingParams.asObject();
    at(Phase::began, 100, 100);
    at(Phase::moved, 90, 100);
    EXPECT_DOUBLE_EQ(record->fields.number("deltaX"), -10);
}

// The point is held half a window away from the map's edges: x 10 rises to 160, and y 900 falls to
// 1000 - 240 = 760. onMoving is called once, but its answer does not stop the move and no deltas
// are written, so the 7 put in the record beforehand survives.
TEST_F(QVBigMapScroll, SetNewCenterPointClampsThePointAndTellsOnMoving) {
    int asked = 0;
    Table record{{"deltaX", 7}};
    map = makeMap(0, 0, 1000, 1000);
    auto s = qv::QVBigMapScroll::addMapScrolling(map, kScreen, {}, {}, {},
                                                 {.onMoving =
                                                      [&](const Value&) {
                                                          ++asked;
                                                          return false;  // not looked at
                                                      },
                                                  .onMovingParams = record});
    engine::Point p = s->setNewCenterPoint({10, 900});
    EXPECT_DOUBLE_EQ(p.x, 160);
    EXPECT_DOUBLE_EQ(p.y, 760);
    EXPECT_DOUBLE_EQ(map->contentBounds().xMin, 0);     // the point 160 of the map at x 160
    EXPECT_DOUBLE_EQ(map->contentBounds().yMin, -520);  // and 760 at y 240
    EXPECT_EQ(asked, 1);
    EXPECT_DOUBLE_EQ(record.number("deltaX"), 7);
    EXPECT_DOUBLE_EQ(s->xOffset, 0);
    try {
        // Leaves y unset; a point with one coordinate is an error and is not completed with a
        // default.
        s->setNewCenterPoint({.x = 10});
        ADD_FAILURE();
    } catch (const engine::QVError& e) {
        EXPECT_STREQ(e.what(), "x and y must be present");
    }
}

// The object is 40 x 20, so its centre must stay 20 from the left and right edges and 10 from the
// top and bottom: x 990 on a map 1000 wide becomes 980, and y 5 becomes 10. An offset shifts the
// point, here 500 + 3 and 400 - 4.
TEST_F(QVBigMapScroll, InsertObjectAtKeepsTheObjectInsideTheMap) {
    map = makeMap(0, 0, 1000, 800);
    auto s = qv::QVBigMapScroll::addMapScrolling(map, kScreen, {});
    struct Case {
        engine::Point point;
        std::optional<engine::Point> offset;
        double x, y;
    } cases[] = {
        {{500, 400}, {}, 500, 400},
        {{990, 5}, {}, 980, 10},  // near the right and top edges: pulled in by half the object
        {{5, 795}, {}, 20, 790},  // near the left and bottom edges
        {{500, 400}, {{3, -4}}, 503, 396},
    };
    for (const auto& c : cases) {
        // Created with a top-left reference point on purpose: insertion has to switch it to the
        // centre, or the half-size margins would be measured from the wrong corner.
        auto object = engine::Rect::create(
            {.width = 40, .height = 20, .referencePoint = engine::ReferencePoint::topLeft});
        s->insertObjectAt(object, c.point, c.offset);
        EXPECT_EQ(map->children().back(), object);
        EXPECT_EQ(object->referencePoint(), engine::ReferencePoint::center);
        EXPECT_DOUBLE_EQ(object->x, c.x);
        EXPECT_DOUBLE_EQ(object->y, c.y);
    }
}

TEST_F(QVBigMapScroll, InsertObjectAtKeepsTheObjectInsideTheMapOnEveryScreenShape) {
    // The visible screen starting left of and above the content (a wider and a taller window),
    // and one starting inside it.
    engine::ContentScaling inside;
    inside.visibleX = 20, inside.visibleY = 30, inside.visibleWidth = 280, inside.visibleHeight = 420;
    const struct Shape {
        const char* name;
        engine::ContentScaling scaling;
    } shapes[] = {{"wider", engine::ContentScaling::compute(400, 480)},
                  {"taller", engine::ContentScaling::compute(320, 600)},
                  {"inside", inside}};
    // Points near every edge and corner of a map of 1000 x 800 whose own coordinates start at
    // (-20, -100), and one in the middle.
    const engine::Point points[] = {{5, 5},      {-50, 400}, {500, -60}, {995, 795},
                                    {1100, 400}, {500, 900}, {500, 400}};
    for (const Shape& shape : shapes) {
        qv::loadScreenDimensions(shape.scaling);
        // Guards the test itself: with the screen's corner at the origin, a mix-up of screen and
        // content coordinates would go unnoticed.
        ASSERT_NE(qv::screenLeft() + qv::screenTop(), 0) << shape.name;
        map = makeMap(-20, -100, 1000, 800);
        auto s = qv::QVBigMapScroll::addMapScrolling(map, kScreen, {});
        for (const engine::Point& p : points) {
            auto object = engine::Rect::create({.width = 40, .height = 20});
            s->insertObjectAt(object, p);
            // Edges come from the local bounds added to the position, so the check holds whatever
            // the reference point is. The limits are the map's own: -20 to 980 across and -100 to
            // 700 down.
            const engine::Bounds b = object->localBounds();
            const double left = object->x + b.xMin, right = object->x + b.xMax;
            const double top = object->y + b.yMin, bottom = object->y + b.yMax;
            EXPECT_GE(left, -20) << shape.name << " at " << p.x << ", " << p.y;
            EXPECT_LE(right, 980) << shape.name << " at " << p.x << ", " << p.y;
            EXPECT_GE(top, -100) << shape.name << " at " << p.x << ", " << p.y;
            EXPECT_LE(bottom, 700) << shape.name << " at " << p.x << ", " << p.y;
        }
        // Away from the edges the point counts from the screen's top-left corner.
        auto middle = engine::Rect::create({.width = 40, .height = 20});
        s->insertObjectAt(middle, {400, 300});
        EXPECT_DOUBLE_EQ(middle->x, qv::screenLeft() + 400) << shape.name;
        EXPECT_DOUBLE_EQ(middle->y, qv::screenTop() + 300) << shape.name;
        // Takes this shape's scrolling off the display before the next one is installed in the
        // same place.
        parent->remove(s);
    }
}

// Here the arrows hide with the bars, while in QVMapScroll they stay visible. Cleaning ends a
// running glide and destroys the hit area, so a drag over the map does nothing, but the sliders
// keep working.
TEST_F(QVBigMapScroll, ArrowsHideWithTheBarsAndCleaningLeavesOnlyTheSliders) {
    auto s = install({}, {.customArrow = qv::QVMapScroll::BarImage{"assets/General/coin01.png", 10, 20}});
    s->hideBars();
    EXPECT_FALSE(s->bottomArrow->isVisible);
    s->showBars();
    EXPECT_TRUE(s->sideArrow->isVisible);

    flick();
    EXPECT_TRUE(qv::QVBigMapScroll::module().gliding());
    s->cleanMapScrolling();
    EXPECT_FALSE(qv::QVBigMapScroll::module().gliding());
    EXPECT_FALSE(s->hitArea->isAlive());
    // Read after the flick and the cleaning, since the flick may already have moved the map.
    double x0 = map->x, y0 = map->y;
    at(Phase::began, 100, 100);
    at(Phase::moved, 150, 100);
    at(Phase::ended, 150, 100);
    EXPECT_DOUBLE_EQ(map->x, x0);
    at(Phase::began, 330, s->sideSlider->y);
    at(Phase::moved, 330, s->sideSlider->y + 10);
    at(Phase::ended, 330, s->sideSlider->y);
    // The window is half as high as the map, 480 of 960, so 10 points of slider are 20 points of
    // map, in the opposite direction.
    EXPECT_DOUBLE_EQ(map->y, y0 - 20);
}

TEST_F(QVBigMapScroll, ACancelledTouchEndsLikeAnEndedOne) {
    auto s = install({});
    at(Phase::began, 100, 100, 4);
    EXPECT_EQ(engine::input::router().focus(4), s->hitArea);
    // Time has to pass between press and release for the drag to have a speed; without one there
    // would be no glide to check for after the cancel.
    wait(50);
    at(Phase::moved, 140, 100, 4);
    at(Phase::cancelled, 140, 100, 4);
    // A cancel must release the finger's count and its focus. A finger left counted would make the
    // next single touch look like the second of a pinch.
    EXPECT_EQ(s->numTouches, 0);
    EXPECT_FALSE(engine::input::router().isTouchActive(4));
    EXPECT_TRUE(qv::QVBigMapScroll::module().gliding());
}
