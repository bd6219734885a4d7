#pragma once
// Touches for tests: one phase of one finger, routed at once through the process's router.

#include "engine/input/Input.h"

namespace testsupport {

// At a time of the test's own (ms since start), for drags whose speed matters.
inline bool touchAt(engine::input::TouchPhase phase, double x, double y, double time, int id = 0) {
    engine::input::TouchEvent e;
    e.id = id;
    e.phase = phase;
    e.x = x;
    e.y = y;
    e.time = time;
    return engine::input::router().dispatchTouch(e);
}

// At the runtime's time.
inline bool touch(engine::input::TouchPhase phase, double x, double y, int id = 0) {
    return touchAt(phase, x, y, -1, id);
}

}  // namespace testsupport
