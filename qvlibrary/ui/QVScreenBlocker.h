#pragma once
// A rectangle over the whole visible screen that takes every touch and tap aimed at what lies
// below it: the back of the library's modal views (pop-up, banner, More Games page). Touches stop
// reaching it once it is removed or the blocker goes.

#include <memory>
#include <string>
#include <string_view>

#include "engine/display/Color.h"
#include "engine/display/Group.h"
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

// A full-screen modal view's own layer: a group of that name with a blocker as its first child.
// Not on the stage yet: the view inserts it when it is ready.
struct ScreenLayer {
    std::shared_ptr<engine::Group> group;
    ScreenBlocker blocker;

    // Lets touches through and takes the group off the screen.
    void remove() {
        blocker.release();
        if (group) group->removeSelf();
    }
};

ScreenLayer newScreenLayer(const char* name, engine::Color fill, double alpha = 1);

// The stage the modal views go on; nothing, with that WARNING line, while there is none.
std::shared_ptr<engine::Group> modalStage(std::string_view warning);

// The library's close button of its full-screen views: this square image, at the top right.
inline constexpr double kCloseButtonSize = 44;
std::string closeButtonImage();
double closeButtonX();
double closeButtonY();

}  // namespace qv
