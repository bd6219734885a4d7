#pragma once
// The window's motion sensor: the machine's first accelerometer through SDL's sensor API, or,
// where there is none, the arrow keys (KeyTiltSensor).

#include <memory>

#include "engine/input/Motion.h"

struct _SDL_Sensor;

namespace engine {

class SdlMotionSensor : public input::MotionSensor {
  public:
    // nullptr when SDL finds no accelerometer.
    static std::unique_ptr<SdlMotionSensor> open();
    ~SdlMotionSensor() override;

    const char* name() const override { return "accelerometer"; }
    std::optional<input::Gravity> read(double nowMs) override;

  private:
    SdlMotionSensor() = default;
    _SDL_Sensor* sensor_ = nullptr;
    bool sensorInit_ = false;
};

// The accelerometer when there is one, else the arrow keys.
std::unique_ptr<input::MotionSensor> createDesktopMotionSensor();

}  // namespace engine
