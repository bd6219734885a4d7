/*
 * Builds a blocker from two parts bound to one rectangle: a touch listener that answers true to
 * each event, and a modal layer in the input router; their connections travel in the returned
 * struct.
 */
#include "qvlibrary/QVScreenBlocker.h"

#include "engine/input/Input.h"
#include "qvlibrary/QVScreenDimensions.h"

namespace qv {

ScreenBlocker newScreenBlocker(engine::Color fill, double alpha) {
    ScreenBlocker b;
    b.rect = engine::Rect::create(
        {.x = centerX(), .y = centerY(), .width = screenWidth(), .height = screenHeight(), .fill = fill});
    b.rect->alpha = alpha;
    b.touch = engine::input::addTouchListener(b.rect, [](const engine::input::TouchEvent&) { return true; });
    // Taps too: nothing behind the blocker takes one.
    b.modal = engine::input::router().addModalLayer(b.rect);
    return b;
}

}  // namespace qv
