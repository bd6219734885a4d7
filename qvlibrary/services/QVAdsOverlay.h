#pragma once
// QVAdsOverlay: a modal overlay that darkens the screen, shows a full-screen ad of 320 x 320
// points at the top left through the ads facade, and offers a close button in the bottom right
// corner (the back key closes it too). Closing ends the full-screen ad, which gives the banner
// its earlier state back, and then closes the overlay.

#include <memory>
#include <string>

#include "engine/display/Shapes.h"
#include "engine/widget/PushButton.h"

namespace qv::QVAdsOverlay {

inline constexpr const char* kCloseButtonId = "adsOverlayCloseBtn";
inline constexpr double kAdSize = 320;

// Registers the overlay's scene under that module path (once; a second call does nothing).
void registerScene(const std::string& path);

// QVAds.hideFull, then the overlay closes.
void closeOverlay();

// What the open overlay shows; nullptr while it is closed.
struct Parts {
    std::shared_ptr<engine::Rect> background;
    std::shared_ptr<engine::widget::PushButton> closeButton;
};
const Parts* parts();

}  // namespace qv::QVAdsOverlay
