// The motion hub: readings from its sensor become "accelerometer" events once a frame, readings
// fed from outside arrive with the next frame, orientations change once, and the arrow keys tilt
// the desktop that has no accelerometer.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Motion.h"
#include "engine/runtime/Runtime.h"
#include "tests/support/FakeMotion.h"

using namespace engine;

namespace {

// The runtime, the router and the hub are reached through free functions and outlive a test, so
// the fixture clears them on both sides of each one. Events are kept as copies in arrival order,
// which lets a test count them and compare neighbours.
class Motion : public ::testing::Test {
  protected:
    // The listeners go on after the three resets, so they subscribe to a runtime that is already
    // cleared, and both vectors start empty.
    void SetUp() override {
        Runtime::reset();
        input::router().reset();
        input::motion().reset();
        readings =
            runtime().addEventListener("accelerometer", [this](const Table& e) { events.push_back(e); });
        turns =
            runtime().addEventListener("orientation", [this](const Table& e) { orientations.push_back(e); });
    }
    void TearDown() override {
        input::motion().reset();
        input::router().reset();
    }
    std::vector<Table> events, orientations;
    // Declared after the vectors, so destroyed before them: the listeners write into those vectors
    // through `this`.
    Connection readings, turns;
};

}  // namespace

TEST_F(Motion, SensorReadingsAreEventsOnceAFrame) {
    auto& sensor = testsupport::FakeMotionSensor::install();
    runtime().advanceFrames(2);
    // The hub polls the sensor once a frame even when it has nothing to say; an empty read
    // produces no event.
    EXPECT_EQ(sensor.reads, 2);
    EXPECT_TRUE(events.empty());  // a device that reports nothing

    sensor.held = input::Gravity{0.1, -0.9, -0.2};
    runtime().advanceFrames(1);
    sensor.held = input::Gravity{0.3, -0.9, -0.2};
    runtime().advanceFrames(1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].text("name"), "accelerometer");
    EXPECT_DOUBLE_EQ(events[0].number("xGravity"), 0.1);
    EXPECT_DOUBLE_EQ(events[0].number("zGravity"), -0.2);
    EXPECT_DOUBLE_EQ(events[0].number("deltaTime"), 0);  // the first reading has no previous one
    // 0.3 - 0.1 = 0.2, the step from the reading before. deltaTime is in seconds, one frame being
    // 1/60.
    EXPECT_NEAR(events[1].number("xInstant"), 0.2, 1e-12);
    EXPECT_NEAR(events[1].number("deltaTime"), 1.0 / 60, 1e-9);
    EXPECT_FALSE(events[1].boolean("isShake"));

    // x jumps by 1.7 and y by 1.4 from the last reading, well over the limit, while the step of
    // 0.2 before it was no shake.
    sensor.held = input::Gravity{2.0, 0.5, -0.2};  // a jolt of more than 1.5 g
    runtime().advanceFrames(1);
    EXPECT_TRUE(events.back().boolean("isShake"));
}

TEST_F(Motion, FedReadingsArriveWithTheNextFrameOneAFrameThroughTheHeadlessSensor) {
    input::motion().feed({0.5, 0, -1});  // no sensor: the hub sends it itself
    EXPECT_TRUE(events.empty());
    runtime().advanceFrames(1);
    ASSERT_EQ(events.size(), 1u);

    input::motion().setSensor(std::make_unique<input::FedMotionSensor>());
    // Both readings are fed before a frame runs, yet they are neither merged nor sent together:
    // 0.1 goes out with the next frame and 0.2 with the one after. The last frame finds the queue
    // empty, so the total stays at three.
    input::motion().feed({0.1, 0, -1});
    input::motion().feed({0.2, 0, -1});
    runtime().advanceFrames(1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_DOUBLE_EQ(events[1].number("xGravity"), 0.1);
    runtime().advanceFrames(2);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_DOUBLE_EQ(events[2].number("xGravity"), 0.2);
}

TEST_F(Motion, OrientationChangesAreSentOnceAndUnknownNamesWarned) {
    EXPECT_EQ(input::motion().orientation(), "portrait");
    input::motion().setOrientation("portrait");  // no change
    input::motion().setOrientation("landscapeLeft");
    input::motion().setOrientation("landscapeLeft");
    // Capturing starts just before the bad name, and the whole list is compared, so that call must
    // give exactly one warning. It also leaves the orientation as it was and sends no event.
    log::Capture capture;
    input::motion().setOrientation("sideways");
    ASSERT_EQ(orientations.size(), 1u);
    EXPECT_EQ(orientations[0].text("type"), "landscapeLeft");
    EXPECT_EQ(input::motion().orientation(), "landscapeLeft");
    EXPECT_EQ(
        capture.warnings(),
        std::vector<std::string>{"WARNING : Motion : setOrientation - unknown orientation \"sideways\""});
}

TEST_F(Motion, ArrowKeysTiltTheDesktopAndLetItBack) {
    input::motion().setSensor(std::make_unique<input::KeyTiltSensor>());
    auto key = [](const char* name, input::KeyPhase phase) {
        input::router().dispatchKey({.keyName = name, .phase = phase});
    };
    runtime().advanceFrames(1);
    key("Right", input::KeyPhase::down);
    key("Up", input::KeyPhase::down);
    // Both keys are held for the whole 100 ms, so each axis gains 100 * 0.001 = 0.1 independently
    // of the other.
    runtime().advanceMs(100);
    EXPECT_NEAR(events.back().number("xGravity"), 0.1, 1e-9);  // 0.001 g a millisecond
    EXPECT_NEAR(events.back().number("yGravity"), 0.1, 1e-9);
    // After 600 ms the rate alone would give 0.6; the reading is held at kMaxTilt exactly, which
    // is why equality can be tested here.
    runtime().advanceMs(500);
    EXPECT_DOUBLE_EQ(events.back().number("xGravity"), input::KeyTiltSensor::kMaxTilt);
    EXPECT_LT(events.back().number("zGravity"), -0.9);
    // Releasing a key brings only its own axis back, and it stops at exactly 0 instead of swinging
    // past. Up is still held, so y stays at its limit.
    key("Right", input::KeyPhase::up);
    runtime().advanceMs(500);
    EXPECT_DOUBLE_EQ(events.back().number("xGravity"), 0);
    EXPECT_DOUBLE_EQ(events.back().number("yGravity"), input::KeyTiltSensor::kMaxTilt);
}
