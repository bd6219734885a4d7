#pragma once
// The options overlay: switches for the music, the sound effects and the weekly reminder
// (alerts). The switches show the stored values when it opens and change them at once; BACK and
// the back key close it.

#include <memory>

#include "engine/display/Group.h"
#include "engine/display/Shapes.h"
#include "engine/widget/PushButton.h"
#include "qvlibrary/ui/QVStateButton.h"

namespace game {

// Registers the overlay under settingsScreenModule.
void registerScreenSettings();

namespace ScreenSettings {

inline constexpr const char* kLocalNotificationsEnabledKey = "kQVLocalNotificationsEnabled";
inline constexpr double kCloseMs = 500;

// The pieces of the opening in front; empty while the overlay is closed.
struct Parts {
    std::shared_ptr<qv::QVStateButton::StateButton> bgmButton, sfxButton, localNotificationsButton;
    std::shared_ptr<engine::widget::PushButton> backButton;
    std::shared_ptr<engine::Group> rows[3];
    std::shared_ptr<engine::Rect> touchSwallower;
};
const Parts& parts();

}  // namespace ScreenSettings
}  // namespace game
