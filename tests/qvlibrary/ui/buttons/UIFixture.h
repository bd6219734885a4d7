#pragma once
// A stage on the headless defaults (320 x 480 at scale 1), the input router pointed at it and a
// fresh runtime, for the QVUI tests.

#include <gtest/gtest.h>

#include <memory>

#include "engine/display/Display.h"
#include "engine/display/Group.h"
#include "engine/display/Shapes.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/ui/QVUI.h"
#include "tests/support/TestWorld.h"
#include "tests/support/Touch.h"

class UIFixture : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(world_.open({}, stage)); }
    void TearDown() override { world_.close(); }

    // A window of that many pixels per content point.
    static void useScale(double scale) {
        engine::display().setScaling(engine::ContentScaling::compute(int(320 * scale), int(480 * scale)));
        engine::BitmapFont::clearCache();
    }

    static std::shared_ptr<engine::Rect> box(double w, double h, engine::Color fill = {200, 80, 80, 255}) {
        return engine::Rect::create({.width = w, .height = h, .fill = fill});
    }

    bool touch(engine::input::TouchPhase phase, double x, double y, int id = 0) {
        return testsupport::touch(phase, x, y, id);
    }

    std::shared_ptr<engine::Stage> stage;

  private:
    testsupport::TestWorld world_;
};

// The suite of the module's tests.
class QVUI : public UIFixture {};
