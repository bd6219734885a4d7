#pragma once
// The credits overlay: names the developer and the sound designer, each with a logo, above the
// home screen. BACK or the back key's release closes it: from then on it swallows every touch, so
// nothing acts twice during its fade-out.

#include <memory>

#include "engine/display/Group.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Sprite.h"
#include "engine/display/Text.h"
#include "engine/scene/Screen.h"
#include "engine/widget/PushButton.h"

namespace game {

// Registers the overlay under creditsScreenModule (once).
void registerScreenCredits();

namespace ScreenCredits {

struct ViewParts {
    engine::DisplayObjectRef background, border, title;
    std::shared_ptr<engine::Sprite> leftBlock, rightBlock;
    std::shared_ptr<engine::Text> developerCaption, soundCaption;
    std::shared_ptr<engine::Image> developerLogo, soundLogo;
    std::shared_ptr<engine::widget::PushButton> back;
    std::shared_ptr<engine::Rect> touchSwallower;  // set once BACK has acted
};
// What the open overlay shows; nullptr while it is closed.
const ViewParts* parts();

}  // namespace ScreenCredits

}  // namespace game
