/*
 * Brings tilt readings to "accelerometer" listeners once a frame. Readings come from the installed
 * sensor or from feed(), which offers them to the sensor first and otherwise queues them; poll()
 * drains both into deliver(), which works out the change since the previous reading and
 * dispatches. The hook that runs poll() is set up by setSensor() and feed(), so a hub that has
 * seen neither call needs attachToRuntime().
 */
#include "engine/input/Motion.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"

namespace engine::input {

namespace {

// A change of this many g between two readings counts as a shake.
constexpr double kShakeG = 1.5;

// Moves value towards target by at most step and stops there: from 0.19 towards 0.2 with a step of
// 0.016 gives 0.2, not 0.206.
double approach(double value, double target, double step) {
    if (value < target) return std::min(target, value + step);
    return std::max(target, value - step);
}

}  // namespace

bool isOrientationName(std::string_view name) {
    return name == "portrait" || name == "portraitUpsideDown" || name == "landscapeLeft" ||
           name == "landscapeRight" || name == "faceUp" || name == "faceDown";
}

std::optional<Gravity> FedMotionSensor::read(double) {
    if (queue_.empty()) return std::nullopt;
    Gravity g = queue_.front();
    queue_.pop_front();
    return g;
}

KeyTiltSensor::KeyTiltSensor() {
    // The callback holds `this`, so it must not outlive the sensor; keys_ is its handle.
    keys_ = router().addKeyListener([this](const KeyEvent& e) {
        int held = e.phase == KeyPhase::down ? 1 : 0;
        if (e.keyName == "left") left_ = held;
        if (e.keyName == "right") right_ = held;
        if (e.keyName == "up") up_ = held;
        if (e.keyName == "down") down_ = held;
        return false;  // the keys still reach everyone else
    });
}

std::optional<Gravity> KeyTiltSensor::read(double nowMs) {
    // The first read has no earlier time and so moves nothing. Later a 16 ms frame moves the tilt
    // by 0.016 g, and full tilt takes 200 ms.
    double dt = last_ < 0 ? 0 : std::max(0.0, nowMs - last_);
    last_ = nowMs;
    // Tilting the top of the device away (up) lets gravity pull along +y, as on a phone.
    double tx = kMaxTilt * (right_ - left_), ty = kMaxTilt * (up_ - down_);
    tilt_.x = approach(tilt_.x, tx, kTiltPerMs * dt);
    tilt_.y = approach(tilt_.y, ty, kTiltPerMs * dt);
    // Keeps the reading 1 g long: a tilt of 0.2 along x alone leaves z at about -0.98.
    tilt_.z = -std::sqrt(std::max(0.0, 1 - tilt_.x * tilt_.x - tilt_.y * tilt_.y));
    return tilt_;
}

Motion::Motion() = default;
Motion::~Motion() = default;

Motion& motion() {
    static Motion instance;
    return instance;
}

void Motion::setSensor(std::unique_ptr<MotionSensor> sensor) {
    sensor_ = std::move(sensor);
    attachToRuntime();
}

void Motion::feed(const Gravity& g) {
    attachToRuntime();
    // A reading the sensor took must not enter fed_ as well, or it would be sent twice.
    if (sensor_ && sensor_->feed(g)) return;
    fed_.push_back(g);
}

void Motion::deliver(const Gravity& g, double timeMs) {
    double time = timeMs >= 0 ? timeMs : runtime().nowMs();
    // The first reading is compared with itself, so its instant values are 0 and it is no shake.
    Gravity before = previous_.value_or(g);
    double deltaTime = previous_ ? std::max(0.0, time - previousTime_) / 1000 : 0;
    // Stored before the listener check, so a listener added later gets its change from the latest
    // reading, not from an old one.
    previous_ = g;
    previousTime_ = time;
    if (!runtime().events().hasListeners("accelerometer")) return;
    double ix = g.x - before.x, iy = g.y - before.y, iz = g.z - before.z;
    runtime().dispatchEvent("accelerometer", Table{{"xGravity", g.x},
                                                   {"yGravity", g.y},
                                                   {"zGravity", g.z},
                                                   {"xInstant", ix},
                                                   {"yInstant", iy},
                                                   {"zInstant", iz},
                                                   {"isShake", std::hypot(ix, iy, iz) > kShakeG},
                                                   {"deltaTime", deltaTime},
                                                   {"time", time}});
}

void Motion::setOrientation(std::string_view name) {
    if (!isOrientationName(name)) {
        log::warning("WARNING : Motion : setOrientation - unknown orientation \"" + std::string(name) + "\"");
        return;
    }
    if (name == orientation_) return;
    // Set before the dispatch, so listeners that ask orientation() get the new name.
    orientation_ = std::string(name);
    runtime().dispatchEvent("orientation", Table{{"type", orientation_}});
}

void Motion::poll() {
    // Readings fed meanwhile wait for the next frame.
    auto fed = std::move(fed_);
    // A moved-from deque is valid but not guaranteed empty.
    fed_.clear();
    double now = runtime().nowMs();
    if (sensor_)
        if (auto g = sensor_->read(now)) deliver(*g, now);
    // These share one timestamp, so from the second on deltaTime is 0.
    for (const Gravity& g : fed) deliver(g, now);
}

void Motion::attachToRuntime() {
    Runtime& rt = runtime();
    // A live hook on this same runtime is kept, so repeated calls do not poll twice a frame.
    if (attached_ == &rt && hook_.connected()) return;
    hook_ = rt.addHook(FramePhase::Input, [this] { poll(); });
    attached_ = &rt;
}

void Motion::reset() {
    hook_.disconnect();
    attached_ = nullptr;
    sensor_.reset();
    fed_.clear();
    previous_.reset();
    previousTime_ = 0;
    orientation_ = "portrait";
}

}  // namespace engine::input
