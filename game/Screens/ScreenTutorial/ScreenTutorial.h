#pragma once
// The tutorial overlay: seven picture pages, one after another, each advanced by NEXT. Passing
// the last one records that the tutorial was seen, then runs the caller's continuation (the
// overlay's "callback" parameter, a function) or, without one, closes the overlay. It has no key
// listener of its own: the back key stays with the screen beneath.

#include <memory>
#include <string>

#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Sprite.h"
#include "engine/widget/PushButton.h"

namespace game {

// Registers the overlay under tutorialScreenModule.
void registerScreenTutorial();

// States and inputs of the pages; each holds its own name.
inline constexpr const char* kTutorialState0 = "kTutorialState0";
inline constexpr const char* kTutorialState1 = "kTutorialState1";
inline constexpr const char* kTutorialState2 = "kTutorialState2";
inline constexpr const char* kTutorialState3 = "kTutorialState3";
inline constexpr const char* kTutorialState4 = "kTutorialState4";
inline constexpr const char* kTutorialState5 = "kTutorialState5";
inline constexpr const char* kTutorialState6 = "kTutorialState6";
inline constexpr const char* kTutorialStateFinal = "kTutorialStateFinal";
inline constexpr const char* kInputNext = "next";
inline constexpr const char* kInputPrevious = "previous";

inline constexpr const char* kDidShowTutorialKey = "didShowTutorial";

namespace ScreenTutorial {

inline constexpr double kCloseMs = 500;

// The pieces of the opening in front; empty while the overlay is closed.
struct Parts {
    std::shared_ptr<engine::Sprite> creature;
    std::shared_ptr<engine::widget::PushButton> nextButton;
    std::shared_ptr<engine::Image> currentTutorial;  // the page shown
    std::string state;                               // the pages' state
    std::shared_ptr<engine::Rect> touchSwallower;
};
Parts parts();

}  // namespace ScreenTutorial
}  // namespace game
