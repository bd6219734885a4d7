/*
 * Finds and reads an accelerometer through SDL, with the arrow keys as the substitute when open()
 * returns nullptr.
 */
#include "engine/backend/sdl/SdlMotionSensor.h"

#include <SDL.h>

namespace engine {

std::unique_ptr<SdlMotionSensor> SdlMotionSensor::open() {
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return nullptr;
    std::unique_ptr<SdlMotionSensor> s(new SdlMotionSensor());
    // Lets the destructor shut the sensor subsystem down again even when no accelerometer is found
    // below.
    s->sensorInit_ = true;
    // An accelerometer that fails to open leaves sensor_ null, so the search goes on to the next.
    for (int i = 0; i < SDL_NumSensors() && !s->sensor_; ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) s->sensor_ = SDL_SensorOpen(i);
    if (!s->sensor_) return nullptr;
    return s;
}

SdlMotionSensor::~SdlMotionSensor() {
    if (sensor_) SDL_SensorClose(sensor_);
    if (sensorInit_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

// The result is in units of standard gravity: a reading of 9.80665 on z gives z = -1.
std::optional<input::Gravity> SdlMotionSensor::read(double) {
    SDL_SensorUpdate();
    float data[3] = {0, 0, 0};
    if (SDL_SensorGetData(sensor_, data, 3) != 0) return std::nullopt;
    // SDL reports the push that holds the device up, in m/s²; gravity pulls the other way.
    return input::Gravity{-data[0] / SDL_STANDARD_GRAVITY, -data[1] / SDL_STANDARD_GRAVITY,
                          -data[2] / SDL_STANDARD_GRAVITY};
}

std::unique_ptr<input::MotionSensor> createDesktopMotionSensor() {
    if (auto accelerometer = SdlMotionSensor::open()) return accelerometer;
    return std::make_unique<input::KeyTiltSensor>();
}

}  // namespace engine
