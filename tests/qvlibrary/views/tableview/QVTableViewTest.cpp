// The list view on a 320 x 480 screen (a view 412 points high with the default margins): the
// row pool, rows refilled with the right data while scrolling a long list, the highlight after
// 100 ms, taps, the glide and the spring-back at either end, and the one list the module serves.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/display/Shapes.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/views/QVTableView.h"
#include "tests/support/TestWorld.h"
#include "tests/support/Touch.h"

using qv::QVTableView::ListItem;
using qv::QVTableView::ListParams;
using qv::QVTableView::ListView;
using Phase = engine::input::TouchPhase;

namespace {

class QVTableView : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(world.open({.assets = {.resources = PLIMMETS_BINARY_DIR}}, stage));
        qv::QVTableView::resetModule();
        frameListeners = engine::runtime().events().listenerCount("enterFrame");
    }
    void TearDown() override {
        qv::QVTableView::resetModule();
        world.close();
    }

    // Rows whose content is a full-width rectangle named after the row's data.
    std::shared_ptr<ListView> make(int rows, ListParams params = {}) {
        for (int i = 1; i <= rows; ++i) params.data.push_back("row " + std::to_string(i));
        params.callback = [](const engine::Value& data) {
            auto r = engine::Rect::create(
                {.width = 320, .height = 60, .referencePoint = engine::ReferencePoint::topLeft});
            r->name = data.asText();
            return r;
        };
        auto list = qv::QVTableView::newList(std::move(params));
        stage->insert(list);
        return list;
    }
    static ListParams highlighted() {
        return {.defaultFile = "assets/General/coin01.png",
                .over = "assets/General/coin02.png",
                .bgWidth = 300,
                .bgHeight = 60,
                .onRelease = [handled = true](const engine::input::TouchEvent&) { return handled; }};
    }
    static bool at(Phase phase, double x, double y) { return testsupport::touch(phase, x, y); }
    static double pool(const ListView& list) { return list.listItems->y; }
    // The pool holds consecutive rows, each at its place and showing its own data, and covers the
    // whole view.
    static void expectPoolShowsItsRows(const ListView& list) {
        auto rows = list.pooledRows();
        ASSERT_EQ(int(rows.size()), list.numRender);
        for (size_t i = 0; i < rows.size(); ++i) {
            const ListItem& row = *rows[i];
            if (i) {
                ASSERT_EQ(row.id, rows[i - 1]->id + 1);
            }
            ASSERT_DOUBLE_EQ(row.y, (row.id - 1) * list.rowSize);
            ASSERT_EQ(row.children().back()->name, "row " + std::to_string(row.id));
        }
        double p = pool(list);
        if (rows.front()->id != 1) {
            ASSERT_LE(rows.front()->y, -p);
        }
        if (rows.back()->id != list.rowCount()) {
            ASSERT_GE(rows.back()->y + list.rowSize, list.viewSize - p);
        }
    }

    testsupport::TestWorld world;
    std::shared_ptr<engine::Stage> stage;
    size_t frameListeners = 0;
};

}  // namespace

TEST_F(QVTableView, ThePoolIsSlightlyLargerThanTheView) {
    auto list = make(100);
    EXPECT_DOUBLE_EQ(list->viewSize, 412);
    EXPECT_EQ(list->numRender, 9);  // ceil(412 / 60) + 2
    EXPECT_DOUBLE_EQ(list->y, 20);
    ASSERT_EQ(list->itemData.size(), 100u);
    EXPECT_DOUBLE_EQ(list->itemData[99].yInit, 99 * 60);
    EXPECT_EQ(list->itemData[0].typeData, "data");
    ASSERT_NO_FATAL_FAILURE(expectPoolShowsItsRows(*list));
    EXPECT_EQ(qv::QVTableView::currentList(), list);
    EXPECT_EQ(make(5)->numRender, 5);
}

TEST_F(QVTableView, ScrollingAThousandRowsRefillsThePoolWithTheirData) {
    auto list = make(1000);
    auto rows = list->pooledRows();
    at(Phase::began, 160, 50);
    double y = 50;
    while (list->lastRow()->id != 1000) {
        y -= 170;
        at(Phase::moved, 160, y);
        ASSERT_NO_FATAL_FAILURE(expectPoolShowsItsRows(*list)) << "at " << pool(*list);
    }
    for (int i = 0; i < 400; ++i) {  // and back up
        y += 170;
        at(Phase::moved, 160, y);
        ASSERT_NO_FATAL_FAILURE(expectPoolShowsItsRows(*list)) << "at " << pool(*list);
    }
    EXPECT_EQ(list->firstRow()->id, 1);
    at(Phase::ended, 160, y);
    // A fast glide refills many rows a frame.
    list->listItems->y = -30000;
    list->updateRender();
    ASSERT_NO_FATAL_FAILURE(expectPoolShowsItsRows(*list));
    list->scrollTo();
    for (int i = 0; i < 30 && qv::QVTableView::gliding(); ++i) {
        engine::runtime().advanceFrames(1);
        ASSERT_NO_FATAL_FAILURE(expectPoolShowsItsRows(*list));
    }
    // The same row groups all along.
    auto after = list->pooledRows();
    EXPECT_EQ(std::set<std::shared_ptr<ListItem>>(rows.begin(), rows.end()),
              std::set<std::shared_ptr<ListItem>>(after.begin(), after.end()));
}

TEST_F(QVTableView, APressShowsItsHighlightOnlyAfter100Ms) {
    auto list = make(20, highlighted());
    ListItem& row = *list->firstRow();
    at(Phase::began, 160, 40);
    engine::runtime().advanceMs(50);
    EXPECT_FALSE(row.over->isVisible);
    at(Phase::ended, 160, 40);
    engine::runtime().advanceMs(200);
    EXPECT_FALSE(row.over->isVisible);

    at(Phase::began, 160, 40);
    engine::runtime().advanceMs(150);
    EXPECT_TRUE(row.over->isVisible);
    EXPECT_FALSE(row.defaultImage->isVisible);
    at(Phase::moved, 160, 42);  // a move takes it away again
    EXPECT_FALSE(row.over->isVisible);
    at(Phase::ended, 160, 42);
    EXPECT_TRUE(row.defaultImage->isVisible);
}

TEST_F(QVTableView, WithSelectionTheHighlightStaysAndTapsMoveIt) {
    auto list = make(20, highlighted());
    list->enableSelected();
    auto rows = list->pooledRows();
    at(Phase::began, 160, 40);  // row 1, short: nothing is selected yet
    at(Phase::ended, 160, 40);
    EXPECT_FALSE(rows[0]->over->isVisible);
    engine::runtime().advanceMs(300);

    at(Phase::began, 160, 100);  // row 2, held
    engine::runtime().advanceMs(150);
    at(Phase::ended, 160, 100);
    engine::runtime().advanceMs(300);
    EXPECT_TRUE(rows[1]->over->isVisible);

    at(Phase::began, 160, 160);  // row 3, short: the highlight moves to it
    at(Phase::ended, 160, 160);
    EXPECT_TRUE(rows[2]->over->isVisible);
    EXPECT_FALSE(rows[1]->over->isVisible);
    EXPECT_TRUE(rows[1]->defaultImage->isVisible);
}

TEST_F(QVTableView, ATapStaysWithinTenPointsOfItsPress) {
    int taps = 0;
    ListParams params;
    params.onRelease = [&](const engine::input::TouchEvent&) {
        ++taps;
        return true;
    };
    auto list = make(20, params);
    struct Case {
        double dy;
        bool tap;
    } cases[] = {{0, true}, {9, true}, {-9, true}, {10, false}, {-10, false}};
    for (const auto& c : cases) {
        taps = 0;
        at(Phase::began, 160, 100);
        at(Phase::ended, 160, 100 + c.dy);
        EXPECT_EQ(taps, c.tap ? 1 : 0) << c.dy;
        engine::runtime().advanceMs(500);
        list->listItems->y = 0;
        list->updateRender();
    }
}

TEST_F(QVTableView, ADragThatBeginsBetweenOrBelowTheRowsIsTheListsToo) {
    // Rows of 50-point images 60 apart: 10 points between two rows are no row's.
    int taps = 0;
    ListParams params{.defaultFile = "assets/General/coin01.png",
                      .bgWidth = 300,
                      .bgHeight = 50,
                      .onRelease = [&](const engine::input::TouchEvent&) { return ++taps, true; },
                      .callback =
                          [](const engine::Value& data) {
                              auto content = engine::Group::create();  // of no size: the images are the row
                              content->name = data.asText();
                              return content;
                          }};
    for (int i = 1; i <= 100; ++i) params.data.push_back("row " + std::to_string(i));
    auto list = qv::QVTableView::newList(params);
    stage->insert(list);
    ASSERT_TRUE(list->touchArea);
    // Row 1 is centred at the list's top (y 20): rows 1 and 2 leave y 45 to 55 free.
    ASSERT_TRUE(engine::input::router().objectsAt(160, 50).objects.front() == list->touchArea);
    at(Phase::began, 160, 50);  // a tap there taps no row
    at(Phase::ended, 160, 50);
    EXPECT_EQ(taps, 0);
    engine::runtime().advanceMs(500);
    EXPECT_DOUBLE_EQ(pool(*list), 0);

    // Identical drags from the same point, each with the list gliding to rest in between: each
    // moves the list with the finger, wherever the rows now are, and past the list's top.
    for (int drag = 1; drag <= 3; ++drag) {
        double p0 = pool(*list);
        at(Phase::began, 160, 50);
        for (int k = 1; k <= 7; ++k) at(Phase::moved, 160, 50 - 10 * k);
        EXPECT_DOUBLE_EQ(pool(*list), p0 - 70) << "drag " << drag;
        at(Phase::ended, 160, -20);
        engine::runtime().advanceMs(3000);
        ASSERT_FALSE(qv::QVTableView::gliding());
        ASSERT_NO_FATAL_FAILURE(expectPoolShowsItsRows(*list));
    }
    // A drag below the last row of a short list drags it.
    params.data.resize(3);
    auto shortList = qv::QVTableView::newList(params);
    stage->insert(shortList);
    at(Phase::began, 160, 400);
    at(Phase::moved, 160, 380);
    EXPECT_DOUBLE_EQ(pool(*shortList), -10);  // at half speed: the rows all fit
    at(Phase::ended, 160, 380);
    EXPECT_EQ(taps, 0);
}

TEST_F(QVTableView, PullingPastTheStartFollowsAtHalfSpeedAndSpringsBack) {
    auto list = make(100);
    at(Phase::began, 160, 100);
    std::vector<double> positions;
    for (int i = 1; i <= 4; ++i) {
        at(Phase::moved, 160, 100 + 10 * i);
        positions.push_back(pool(*list));
    }
    EXPECT_EQ(positions, (std::vector<double>{10, 20, 30, 35}));  // half speed once past top (20)
    at(Phase::ended, 160, 140);
    engine::runtime().advanceFrames(2);
    ASSERT_TRUE(list->tween);
    EXPECT_FALSE(qv::QVTableView::gliding());
    engine::runtime().advanceMs(200);
    EXPECT_GT(pool(*list), 0);
    engine::runtime().advanceMs(250);
    EXPECT_DOUBLE_EQ(pool(*list), 0);

    // Rows that all fit in the pool: every drag below `bottom` goes at half speed.
    auto shortList = make(5);
    at(Phase::began, 160, 50);
    at(Phase::moved, 160, 30);
    EXPECT_DOUBLE_EQ(pool(*shortList), -10);
    at(Phase::ended, 160, 30);
    engine::runtime().advanceMs(500);
    EXPECT_DOUBLE_EQ(pool(*shortList), 0);  // it springs back after every release below 0
}

TEST_F(QVTableView, PastTheEndOnlyMoreThanHalfARowSpringsBack) {
    struct Case {
        double at;
        double settles;
    } cases[] = {{-830, -788}, {-800, -800}, {-819, -788}};
    for (const auto& c : cases) {
        auto list = make(20);  // 1200 points of rows in a view of 412: the end is at -788
        list->listItems->y = c.at;
        list->updateRender();
        at(Phase::began, 160, 300);
        at(Phase::ended, 160, 300);  // a tap: the glide runs with no speed
        engine::runtime().advanceMs(600);
        EXPECT_DOUBLE_EQ(pool(*list), c.settles) << c.at;
        list->cleanUp();
        list->removeSelf();
    }
}

TEST_F(QVTableView, TheModuleServesTheListMadeLast) {
    auto first = make(50);
    auto second = make(50);
    auto row = first->firstRow();
    engine::input::TouchEvent e;
    e.x = 10;
    e.y = 10;
    engine::input::router().dispatchTouchTo(row->self(), e);
    e.phase = Phase::moved;
    e.y = -90;
    engine::input::router().dispatchTouchTo(row->self(), e);
    EXPECT_DOUBLE_EQ(pool(*first), 0);
    EXPECT_DOUBLE_EQ(pool(*second), -100);
}

TEST_F(QVTableView, NothingRunsOnForAListThatWentAwayOrHasNoRows) {
    auto list = make(30, highlighted());
    at(Phase::began, 160, 40);
    engine::runtime().advanceFrames(1);
    list->removeSelf();  // under the finger
    engine::runtime().advanceMs(300);
    EXPECT_EQ(engine::runtime().events().listenerCount("enterFrame"), frameListeners);

    auto empty = make(0);
    EXPECT_EQ(empty->numRender, 0);
    empty->scrollTo();
    engine::runtime().advanceFrames(3);
    EXPECT_FALSE(qv::QVTableView::gliding());
    EXPECT_DOUBLE_EQ(pool(*empty), 0);

    auto one = make(1);
    one->updateRender();
    one->scrollTo();
    engine::runtime().advanceMs(1000);
    EXPECT_DOUBLE_EQ(pool(*one), 0);
    try {
        qv::QVTableView::newList({.rowSize = 0});
        ADD_FAILURE();
    } catch (const engine::QVError& e) {
        EXPECT_STREQ(e.what(), "ERROR : QVTableView : newList - rowSize must be above 0");
    }
}

TEST_F(QVTableView, CleanUpStopsEverythingAndEmptiesTheList) {
    auto list = make(20);
    list->listItems->y = 100;
    at(Phase::began, 160, 200);
    at(Phase::ended, 160, 200);
    engine::runtime().advanceFrames(2);  // springing back now
    list->cleanUp();
    double y = pool(*list);
    engine::runtime().advanceMs(500);
    EXPECT_DOUBLE_EQ(pool(*list), y);
    EXPECT_EQ(list->numChildren(), 0u);
    EXPECT_EQ(engine::runtime().events().listenerCount("enterFrame"), frameListeners);
}
