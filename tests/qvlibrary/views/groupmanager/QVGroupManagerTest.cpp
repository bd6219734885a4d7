// The lazily populated map group on a 320 x 480 screen: the strict screen test, the first pass and
// its console lines, elements made and destroyed as the group moves (checked against the plain
// rule on random maps), drawing order, and the group under map scrolling.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/display/Shapes.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/views/QVBigMapScroll.h"
#include "qvlibrary/views/QVGroupManager.h"
#include "tests/support/TestWorld.h"
#include "tests/support/Touch.h"

using qv::QVGroupManager::Element;
using qv::QVGroupManager::GroupManager;

namespace {

class QVGroupManager : public ::testing::Test {
  protected:
    // A failed open ends SetUp here, before the rest of the fixture relies on the world. The
    // map-scroll module is reached through a global accessor, so it is reset before and after a
    // test to keep one test's scrolling out of the next.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(world.open({}, stage));
        qv::QVBigMapScroll::module().reset();
    }
    void TearDown() override {
        qv::QVBigMapScroll::module().reset();
        world.close();
    }

    // An element of that rectangle whose object is a rectangle too; every create and destroy is
    // logged as "+index" or "-index".
    Element element(double x, double y, double w, double h, bool foreground = false) {
        // Numbers start at 1 and follow the order of the calls. A braced list is evaluated left to
        // right, so for the first map in a test the number is the element's 1-based place in the
        // list.
        int index = next++;
        return {.x = x,
                .y = y,
                .width = w,
                .height = h,
                .create =
                    [this, index, w, h](Element&) {
                        // The object is made without a position; placing it at the element's x and
                        // y is left to the manager, which expectMadeByTheRule checks for x.
                        calls.push_back("+" + std::to_string(index));
                        return engine::Rect::create(
                            {.width = w, .height = h, .referencePoint = engine::ReferencePoint::topLeft});
                    },
                .destroy =
                    [this, index](Element& e) {
                        // This takes the object off its parent but leaves e.object set. The tests
                        // expect the manager to have cleared that pointer afterwards.
                        calls.push_back("-" + std::to_string(index));
                        e.object->removeSelf();
                    },
                .isForeground = foreground};
    }
    // A square grid of n x n elements of `size` points.
    std::vector<Element> grid(int n, double size) {
        // Row by row, with i % n as the column and i / n as the row: for n = 20 and size 100, i =
        // 25 lies at 500, 100.
        std::vector<Element> out;
        for (int i = 0; i < n * n; ++i) out.push_back(element((i % n) * size, (i / n) * size, size, size));
        return out;
    }
    // Each element is made exactly when the plain rule says it is on or near the screen.
    static void expectMadeByTheRule(const GroupManager& g) {
        // A fatal assertion leaves just the function it stands in, so callers wrap this helper in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        for (size_t i = 0; i < g.elements().size(); ++i) {
            const Element& e = g.elements()[i];
            // An equality, so it catches both an element that should have been made and one that
            // should be gone.
            ASSERT_EQ(e.object != nullptr, !g.isOutOfScreen(e))
                << "element " << i << " at " << e.x << ", " << e.y;
            if (e.object) {
                ASSERT_EQ(e.object->parent(), &g);
                ASSERT_DOUBLE_EQ(e.object->x, e.x);
            }
        }
        // Counted afresh from the elements to check the manager's own count. An object left in the
        // group after its element let go of it would make numChildren() too large.
        size_t made = 0;
        for (const auto& e : g.elements()) made += e.object != nullptr;
        ASSERT_EQ(g.madeCount(), made);
        ASSERT_EQ(g.numChildren(), made + 1);  // and the bounds rectangle
    }

    testsupport::TestWorld world;
    std::shared_ptr<engine::Stage> stage;
    std::vector<std::string> calls;
    int next = 1;
};

}  // namespace

TEST_F(QVGroupManager, TheScreenTestIsStrictOnEverySide) {
    // The list holds one element because an empty one throws; the cases below are asked about
    // elements that are not in the list.
    auto g = qv::QVGroupManager::create({.elements = {element(0, 0, 10, 10)}});
    struct Case {
        double x, y, w, h;
        // The limits are the screen plus 100 points: -100 to 420 across and -100 to 580 down.
        // Touching a limit is still inside: -110 + 10 = -100 stays in, while -110.5 + 10 = -100.5
        // is out.
        bool out;
    } cases[] = {
        {-110, 0, 10, 10, false},                            // right edge at -100
        {-110.5, 0, 10, 10, true}, {420, 0, 10, 10, false},  // left edge at screenRight + 100
        {420.5, 0, 10, 10, true},  {0, -110, 10, 10, false}, {0, -110.5, 10, 10, true},
        {0, 580, 10, 10, false},   {0, 580.5, 10, 10, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g->isOutOfScreen({.x = c.x, .y = c.y, .width = c.w, .height = c.h}), c.out)
            << c.x << ", " << c.y;
    g->x = 0.5;  // the group's own position counts, its scale does not
    g->xScale = 3;
    // 420 + 0.5 = 420.5 passes the limit of 420, though the same element was inside with the group
    // at 0.
    EXPECT_TRUE(g->isOutOfScreen({.x = 420, .y = 0, .width = 10, .height = 10}));
}

TEST_F(QVGroupManager, TheFirstPassMakesWhatIsNearAndSpansEverything) {
    // The capture must exist before the group is created, since the lines are written during
    // creation.
    engine::log::Capture capture;
    auto g =
        qv::QVGroupManager::create({.elements = {element(300, 40, 50, 20), element(0, 0, 100, 100),
                                                 element(2000, 900, 100, 100), element(-50, 10, 10, 10)}});
    // Element 3 at 2000, 900 is too far off to be made, yet it counts towards the size: x runs
    // from -50 to 2100, giving 2150, and y from 0 to 1000.
    EXPECT_EQ(calls, (std::vector<std::string>{"+1", "+2", "+4"}));
    EXPECT_EQ(g->madeCount(), 3u);
    EXPECT_DOUBLE_EQ(g->getWidth(), 2150);
    EXPECT_DOUBLE_EQ(g->getHeight(), 1000);
    EXPECT_EQ(g->children().back(), g->boundsRect());
    EXPECT_FALSE(g->boundsRect()->isVisible);
    // The made objects reach no further right than 350. The hidden bounds rectangle is what
    // stretches the content to 2100, so it counts although it is not visible.
    engine::Bounds b = g->contentBounds();
    EXPECT_DOUBLE_EQ(b.xMin, -50);
    EXPECT_DOUBLE_EQ(b.xMax, 2100);
    // One pair of lines for each element made, in list order and with none for the one at 2000,
    // then the extremes and the size.
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"true", "imgInfo.x\t300", "false", "imgInfo.x\t0", "false",
                                        "imgInfo.x\t-50", "xMax\t2100", "xMin\t-50", "yMax\t1000", "yMin\t0",
                                        "_width\t_height", "2150\t1000"}));

    // The gap between 100 and 300 belongs to the width, which runs from the first left edge to the
    // last right edge.
    auto two = qv::QVGroupManager::create({.elements = {element(0, 0, 100, 10), element(300, 0, 50, 10)}});
    EXPECT_DOUBLE_EQ(two->getWidth(), 350);
    try {
        qv::QVGroupManager::create({});
        ADD_FAILURE();
    } catch (const engine::QVError&) {
    }
}

TEST_F(QVGroupManager, OnMovingMakesAndDestroysInListOrderForWhereTheGroupIsNow) {
    auto g = qv::QVGroupManager::create({.elements = grid(20, 100)});
    ASSERT_NO_FATAL_FAILURE(expectMadeByTheRule(*g));
    // Drops the entries of the first pass, so that what follows comes from the move alone.
    calls.clear();
    g->x = -500;
    EXPECT_TRUE(calls.empty());  // moving alone changes nothing
    EXPECT_TRUE(g->onMoving());
    ASSERT_NO_FATAL_FAILURE(expectMadeByTheRule(*g));
    // Row 1: columns 1 to 3 (right edges at -400 to -200) go, columns 6 to 9 come in.
    std::vector<std::string> firstRow(calls.begin(), calls.begin() + 7);
    // Columns 4 and 5 are near the screen before and after, so they cause no call. Makes and
    // destroys share one pass in list order, which is why row 1 is finished before row 2 begins.
    EXPECT_EQ(firstRow, (std::vector<std::string>{"-1", "-2", "-3", "+6", "+7", "+8", "+9"}));
    EXPECT_TRUE(g->onStartMoving());
    EXPECT_TRUE(g->onStopMoving());
}

TEST_F(QVGroupManager, RandomMapsAndMovesAgreeWithThePlainRule) {
    // The fixed seed repeats the same maps and moves, so the map and step in a failure message can
    // be found again.
    engine::Random random(5);
    for (int map = 0; map < 12; ++map) {
        std::vector<Element> elements;
        int n = int(random.integer(1, 400));
        for (int i = 0; i < n; ++i) {
            // Some sides are larger than the screen with its margins, so an element can cover it
            // with both edges outside: from -500 with width 2000 it reaches 1500 and must be made.
            // Others can be 0.
            double w = random.integer(0, 9) == 0 ? double(random.integer(500, 3000))
                                                 : double(random.integer(0, 120));
            double h = random.integer(0, 9) == 0 ? double(random.integer(500, 3000))
                                                 : double(random.integer(0, 120));
            elements.push_back(element(double(random.integer(-3000, 3000)) + random.real(),
                                       double(random.integer(-3000, 3000)), w, h));
        }
        auto g = qv::QVGroupManager::create({.elements = std::move(elements)});
        stage->insert(g);
        for (int step = 0; step < 40; ++step) {
            // The moves add up to a random walk, so elements can leave and come back, and be made
            // a second time.
            g->x += double(random.integer(-400, 400));
            g->y += double(random.integer(-400, 400));
            g->onMoving();
            ASSERT_NO_FATAL_FAILURE(expectMadeByTheRule(*g)) << "map " << map << " step " << step;
        }
        g->removeSelf();
    }
}

TEST_F(QVGroupManager, BackgroundElementsGoBehindEverythingForegroundOnesInFront) {
    // Elements 2 and 3 start too far right at 1000. With the group at -900 they lie at 100 and are
    // made in one pass, while element 1 ends at -890 and goes.
    auto g = qv::QVGroupManager::create({.elements = {element(0, 0, 10, 10), element(1000, 0, 10, 10, false),
                                                      element(1000, 50, 10, 10, true)}});
    g->x = -900;
    g->onMoving();
    ASSERT_EQ(g->numChildren(), 3u);
    EXPECT_EQ(g->children().front(), g->elements()[1].object);  // behind the bounds rectangle too
    EXPECT_EQ(g->children().back(), g->elements()[2].object);
    EXPECT_EQ(g->children()[1], g->boundsRect());
    EXPECT_EQ(g->elements()[0].object, nullptr);
}

TEST_F(QVGroupManager, AnElementWithoutDestroyIsRemovedAllTheSame) {
    Element plain = element(0, 0, 10, 10);
    plain.destroy = nullptr;
    auto g = qv::QVGroupManager::create({.elements = {plain}});
    // Holding a reference keeps the object readable after the manager has dropped it, so isAlive()
    // can be asked below.
    auto object = g->elements()[0].object;
    g->x = -1000;
    g->onMoving();
    EXPECT_FALSE(object->isAlive());
    EXPECT_EQ(g->numChildren(), 1u);
}

TEST_F(QVGroupManager, UnderMapScrollingItFollowsEveryPanAndGivesItsSize) {
    auto g = qv::QVGroupManager::create({.elements = grid(30, 100)});
    stage->insert(g);
    // The callbacks are the link between the two: through them the scrolling tells the group about
    // movement, and no test code calls onMoving() during the pan.
    auto s = qv::QVBigMapScroll::addMapScrolling(g, {0, 320, 0, 480}, {}, {}, {}, g->movementCallbacks());
    using P = engine::input::TouchPhase;
    testsupport::touch(P::began, 300, 300);
    engine::runtime().advanceMs(100);
    for (int x = 290; x >= 0; x -= 10) testsupport::touch(P::moved, x, 300);
    // Each move asked first, so the elements stand for where the group was before the last one.
    double lastMove = -10;
    // The finger's last step went from 10 to 0, a pan of -10. It is undone for the check and put
    // back before the release, so the glide starts from where the scrolling left the group.
    g->x -= lastMove;
    ASSERT_NO_FATAL_FAILURE(expectMadeByTheRule(*g));
    g->x += lastMove;
    testsupport::touch(P::ended, 0, 300);
    EXPECT_TRUE(qv::QVBigMapScroll::module().gliding());
    engine::runtime().advanceFrames(120);
    EXPECT_FALSE(qv::QVBigMapScroll::module().gliding());  // it always stops when asked
    // The glide's last step may also have come after its call, so the elements are brought up to
    // date before the check.
    g->onMoving();
    ASSERT_NO_FATAL_FAILURE(expectMadeByTheRule(*g));

    auto flag = engine::Rect::create({.width = 40, .height = 40});
    s->insertObjectAt(flag, {2990, 10});
    // The grid is 30 x 100 = 3000 wide. Centred at 2990, the 40-point flag would reach 3010, so it
    // is held at 2980, half its width from the edge.
    EXPECT_DOUBLE_EQ(flag->x, 3000 - 20);  // the group's own width, not its content's
}
