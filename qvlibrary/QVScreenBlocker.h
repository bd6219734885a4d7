#pragma once
// A rectangle over the whole visible screen that takes every touch and tap aimed at what lies
// below it: the back of the library's modal views (pop-up, banner, More Games page). Touches stop
// reaching it once it is removed or the blocker goes.

#include <memory>

#include "engine/display/Color.h"
#include "engine/display/Shapes.h"
#include "engine/runtime/Connection.h"

namespace qv {

struct ScreenBlocker {
    std::shared_ptr<engine::Rect> rect;
    engine::Connection touch, modal;

    // Lets touches through again (the rectangle stays where it is).
    void release() {
        touch.disconnect();
        modal.disconnect();
    }
};

ScreenBlocker newScreenBlocker(engine::Color fill, double alpha = 1);

}  // namespace qv
