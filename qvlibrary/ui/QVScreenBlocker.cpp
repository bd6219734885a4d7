/*
 * Builds the touch-swallowing backdrop and the layer group around it, finds the stage to show them
 * on, and places the close button.
 */
#include "qvlibrary/ui/QVScreenBlocker.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVScreenDimensions.h"

namespace qv {

ScreenBlocker newScreenBlocker(engine::Color fill, double alpha) {
    ScreenBlocker b;
    b.rect = engine::Rect::create(
        {.x = centerX(), .y = centerY(), .width = screenWidth(), .height = screenHeight(), .fill = fill});
    b.rect->alpha = alpha;
    // Returning true marks the touch as handled. The connection is kept in the blocker so that
    // release can end it.
    b.touch = engine::input::addTouchListener(b.rect, [](const engine::input::TouchEvent&) { return true; });
    // Taps too: nothing behind the blocker takes one.
    b.modal = engine::input::router().addModalLayer(b.rect);
    return b;
}

ScreenLayer newScreenLayer(const char* name, engine::Color fill, double alpha) {
    ScreenLayer layer;
    layer.group = engine::Group::create();
    layer.group->name = name;
    layer.blocker = newScreenBlocker(fill, alpha);
    layer.group->insert(layer.blocker.rect);
    return layer;
}

std::shared_ptr<engine::Group> modalStage(std::string_view warning) {
    auto stage = engine::input::router().root();
    if (!stage) engine::log::warning(warning);
    return stage;
}

std::string closeButtonImage() {
    return libAsset("QVClose_button.png");
}

double closeButtonX() {
    // The result is the button's centre: with the right edge at 320 and a size of 44 it is 298,
    // and the button spans 276 to 320.
    return screenRight() - kCloseButtonSize / 2;
}

double closeButtonY() {
    return screenTop() + kCloseButtonSize / 2;
}

}  // namespace qv
