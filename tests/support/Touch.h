#pragma once
// Touches for tests: one phase of one finger, routed at once through the process's router.

#include "engine/input/Input.h"

namespace testsupport {

inline bool touch(engine::input::TouchPhase phase, double x, double y, int id = 0) {
    engine::input::TouchEvent e;
    e.id = id;
    e.phase = phase;
    e.x = x;
    e.y = y;
    return engine::input::router().dispatchTouch(e);
}

}  // namespace testsupport
