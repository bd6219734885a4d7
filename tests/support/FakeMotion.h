#pragma once
// A motion sensor for tests: a device held at whatever tilt the test sets, read every frame, with
// a count of the reads. install() makes it the motion hub's sensor.

#include <memory>

#include "engine/input/Motion.h"

namespace testsupport {

class FakeMotionSensor : public engine::input::MotionSensor {
  public:
    // Makes a sensor the process's motion hub polls and returns it (the hub owns it).
    static FakeMotionSensor& install() {
        auto sensor = std::make_unique<FakeMotionSensor>();
        FakeMotionSensor& ref = *sensor;
        engine::input::motion().setSensor(std::move(sensor));
        return ref;
    }

    const char* name() const override { return "fake"; }
    std::optional<engine::input::Gravity> read(double) override {
        ++reads;
        return held;
    }

    std::optional<engine::input::Gravity> held;  // nothing: the device reports nothing
    int reads = 0;
};

}  // namespace testsupport
