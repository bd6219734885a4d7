#pragma once
// The pause overlay: laid over a running game, it dims the board and offers RESUME, RESTART and
// EXIT. It never touches the game itself: each control sends a notification of the shared
// notification centre, which the game controller and the game scene answer. RESUME and RESTART
// close the overlay; EXIT (also the back key's release) leaves it, dead, until the game scene's
// change of scene takes it away.

#include <memory>

#include "engine/display/Shapes.h"
#include "engine/scene/Screen.h"
#include "engine/widget/PushButton.h"

namespace game {

// Registers the overlay with the scene manager under pauseScreenModule (once).
void registerScreenPause();

namespace ScreenPause {

// What the open overlay is showing; nullptr while it is closed.
struct ViewParts {
    std::shared_ptr<engine::Rect> veil;
    std::shared_ptr<engine::Group> title;
    std::shared_ptr<engine::Group> buttons;
    std::shared_ptr<engine::widget::PushButton> resume, restart, exit;
    std::shared_ptr<engine::Rect> touchSwallower;  // set once a control has acted
};
const ViewParts* parts();

}  // namespace ScreenPause

}  // namespace game
