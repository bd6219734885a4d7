#pragma once
// A window over a map for the map-scrolling tests: a fresh world, a parent group on the stage, and
// maps that are a rectangle of the size asked for, placed by their top-left corner. Touches go
// through the real router at the virtual clock's time.

#include <gtest/gtest.h>

#include <memory>

#include "engine/display/Group.h"
#include "engine/display/Shapes.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/views/QVBigMapScroll.h"
#include "qvlibrary/views/QVMapScroll.h"
#include "tests/support/TestWorld.h"
#include "tests/support/Touch.h"

namespace testsupport {

class MapFixture : public ::testing::Test {
  protected:
    using Phase = engine::input::TouchPhase;
    static constexpr qv::QVMapScroll::Borders kScreen{.xMin = 0, .xMax = 320, .yMin = 0, .yMax = 480};

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(world.open({.assets = {.resources = PLIMMETS_BINARY_DIR}}, stage));
        qv::QVMapScroll::module().reset();
        qv::QVBigMapScroll::module().reset();
        parent = engine::Group::create();
        stage->insert(parent);
    }
    void TearDown() override {
        qv::QVMapScroll::module().reset();
        qv::QVBigMapScroll::module().reset();
        world.close();
    }

    std::shared_ptr<engine::Group> makeMap(double left, double top, double width, double height) {
        auto map = engine::Group::create();
        map->insert(engine::Rect::create({.x = left,
                                          .y = top,
                                          .width = width,
                                          .height = height,
                                          .referencePoint = engine::ReferencePoint::topLeft}));
        parent->insert(map);
        return map;
    }

    static bool at(Phase phase, double x, double y, int id = 0) { return touch(phase, x, y, id); }
    static void wait(double ms) { engine::runtime().advanceMs(ms); }
    // A flick along y = 240: down at x0, `ms` later moved to x1 and lifted there.
    static void flick(double x0 = 100, double x1 = 200, double ms = 100) {
        at(Phase::began, x0, 240);
        wait(ms);
        at(Phase::moved, x1, 240);
        at(Phase::ended, x1, 240);
    }
    static void frames(int n) { engine::runtime().advanceFrames(n); }

    // Whether the map covers the window on every side.
    static bool covers(const engine::DisplayObject& map, const qv::QVMapScroll::Borders& b) {
        engine::Bounds c = map.contentBounds();
        const double e = 1e-6;
        return c.xMin <= b.xMin + e && c.xMax >= b.xMax - e && c.yMin <= b.yMin + e && c.yMax >= b.yMax - e;
    }

    TestWorld world;
    std::shared_ptr<engine::Stage> stage;
    std::shared_ptr<engine::Group> parent;
};

}  // namespace testsupport
