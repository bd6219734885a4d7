#pragma once
// Hands the backend's plain input events to the router: touches and keys are queued for the
// next frame, stamped with the runtime's time when they arrive; a turn of the display goes to the
// motion hub. Lifecycle events go to the callback given (the application decides what suspend,
// resume and exit do).

#include <functional>
#include <utility>

#include "engine/backend/Backend.h"
#include "engine/input/Input.h"
#include "engine/input/Motion.h"
#include "engine/runtime/Runtime.h"

namespace engine::input {

inline TouchEvent fromBackend(const engine::TouchEvent& e) {
    TouchEvent t;
    t.id = e.id;
    switch (e.phase) {
        case engine::TouchPhase::began:
            t.phase = TouchPhase::began;
            break;
        case engine::TouchPhase::moved:
            t.phase = TouchPhase::moved;
            break;
        case engine::TouchPhase::ended:
            t.phase = TouchPhase::ended;
            break;
        case engine::TouchPhase::cancelled:
            t.phase = TouchPhase::cancelled;
            break;
    }
    t.x = e.x;
    t.y = e.y;
    return t;
}

inline KeyEvent fromBackend(const engine::KeyEvent& e) {
    KeyEvent k;
    k.keyName = normalizeKeyName(e.keyName);
    k.phase = e.phase == engine::KeyPhase::down ? KeyPhase::down : KeyPhase::up;
    return k;
}

class RouterSink : public InputSink {
  public:
    explicit RouterSink(std::function<void(LifecycleEvent)> lifecycle = {})
        : lifecycle_(std::move(lifecycle)) {}

    void touch(const engine::TouchEvent& e) override {
        TouchEvent t = fromBackend(e);
        t.time = runtime().nowMs();
        router().inject(t);
    }
    void key(const engine::KeyEvent& e) override {
        KeyEvent k = fromBackend(e);
        k.time = runtime().nowMs();
        router().inject(k);
    }
    void orientation(const std::string& name) override { motion().setOrientation(name); }
    void lifecycle(LifecycleEvent event) override {
        if (lifecycle_) lifecycle_(event);
    }

  private:
    std::function<void(LifecycleEvent)> lifecycle_;
};

}  // namespace engine::input
