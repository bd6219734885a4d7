#pragma once
// The device's tilt and orientation. A motion sensor gives accelerometer readings (gravity along
// the device's axes, in units of g: lying flat face up reads (0, 0, -1), upright in portrait
// (0, -1, 0)); the motion hub polls the sensor in the input phase of every frame and sends each
// reading as the global event "accelerometer", and each change of the device's orientation as
// "orientation" with its `type`.
//
// Sensors: the window's is SDL's accelerometer where the machine has one, else the arrow keys
// tilt the device (engine/backend/sdl); a headless run's is fed readings by the script command
// "tilt"; tests install a fake. Readings given to feed() or deliver() by hand need no sensor.
//
//   "accelerometer": {name, xGravity, yGravity, zGravity, xInstant, yInstant, zInstant, isShake,
//                     deltaTime (seconds since the previous reading), time (ms)}
//   "orientation":   {name, type = "portrait" | "portraitUpsideDown" | "landscapeLeft" |
//                     "landscapeRight" | "faceUp" | "faceDown"}

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "engine/runtime/Connection.h"

namespace engine {
class Runtime;
}

namespace engine::input {

struct Gravity {
    double x = 0;
    double y = 0;
    double z = -1;
};

// Whether the name is one of the six orientations above.
bool isOrientationName(std::string_view name);

class MotionSensor {
  public:
    virtual ~MotionSensor() = default;
    virtual const char* name() const = 0;
    // The reading of this frame, if the sensor has a new one.
    virtual std::optional<Gravity> read(double nowMs) = 0;
    // Takes a reading from outside (a script); false for a sensor that only reads hardware.
    virtual bool feed(const Gravity&) { return false; }
};

// Readings handed to it from outside, one per frame in the order given: the headless sensor.
class FedMotionSensor : public MotionSensor {
  public:
    const char* name() const override { return "fed"; }
    std::optional<Gravity> read(double nowMs) override;
    bool feed(const Gravity& g) override {
        queue_.push_back(g);
        return true;
    }

  private:
    std::deque<Gravity> queue_;
};

// The desktop without an accelerometer: while an arrow key is held the device tilts that way,
// easing out to kMaxTilt, and eases back to rest when it is let go. It reads every frame.
class KeyTiltSensor : public MotionSensor {
  public:
    static constexpr double kMaxTilt = 0.2;      // g along x or y with a key held
    static constexpr double kTiltPerMs = 0.001;  // how fast the tilt follows the keys

    KeyTiltSensor();
    const char* name() const override { return "arrow keys"; }
    std::optional<Gravity> read(double nowMs) override;

  private:
    Connection keys_;
    int left_ = 0, right_ = 0, up_ = 0, down_ = 0;  // held or not
    Gravity tilt_{0, 0, -1};
    double last_ = -1;
};

class Motion {
  public:
    Motion();
    ~Motion();
    Motion(const Motion&) = delete;
    Motion& operator=(const Motion&) = delete;

    // The sensor polled every frame (none: readings come only by hand). Attaches to the runtime.
    void setSensor(std::unique_ptr<MotionSensor> sensor);
    MotionSensor* sensor() const { return sensor_.get(); }

    // A reading from outside: handed to the sensor when it takes one (it then arrives with the
    // next frame's poll), else sent at the next frame.
    void feed(const Gravity& g);
    // Sends the reading now as "accelerometer"; a negative time is stamped with the runtime's.
    void deliver(const Gravity& g, double timeMs = -1);

    // The device's orientation ("portrait" until told otherwise).
    const std::string& orientation() const { return orientation_; }
    // Sends "orientation" when the name is one of the six and differs from the current one.
    void setOrientation(std::string_view name);

    // Polls the sensor and sends what was fed; the runtime's input hook.
    void poll();
    // Makes the current runtime poll at the start of each frame (again after it was replaced).
    void attachToRuntime();
    // No sensor, no reading, back to portrait (tests).
    void reset();

  private:
    std::unique_ptr<MotionSensor> sensor_;
    std::deque<Gravity> fed_;
    std::string orientation_ = "portrait";
    std::optional<Gravity> previous_;
    double previousTime_ = 0;
    const Runtime* attached_ = nullptr;
    Connection hook_;
};

// The process's motion hub.
Motion& motion();

}  // namespace engine::input
