#pragma once
// QVAds: the face the application sees of the advertising machinery. Loading it points the ad
// mediator at the mediation configuration of the platform (configQVAds: urliOS, urlAndroid) and,
// once that has arrived, starts the mediator with the banner hidden.
//
// Until the mediator is ready, the operations only remember what the application asked: the
// banner shown or not and where, which is applied as soon as it is ready, and a full-screen ad,
// which is opened then (or, when the configuration cannot be had, or there is no address to have it
// from, answered as unavailable with an "adMediator_fullAdResponse"). A configuration that cannot be fetched
// is asked for again later, a minute after the first failure and then less and less often.

#include <memory>
#include <optional>
#include <string>

#include "qvlibrary/services/QVAdmediator/admediator.h"

namespace qv::QVAds {

inline constexpr const char* kConfigName = "configQVAds";
inline constexpr double kFirstRetryMs = 60 * 1000;
inline constexpr double kLongestRetryMs = 30 * 60 * 1000;

// Runs when the loader loads the module: registers the overlay and fetches the configuration.
void init();

void show();
void hide();
void setPosition(double x, double y);
// Opens the full-screen overlay (QVAdsOverlay) over the current scene.
void showFull();
// A full-screen ad through the mediator, in the frame given (absent: the whole content area).
void showFullWebView(const FullAdParams& params = {});
void hideFull();

// The mediator is configured and started.
bool adMediatorInitialized();
// A banner or a full-screen ad shows (never before the mediator is ready).
bool showingAds();
// What the application asked for the banner, remembered until it can be applied.
bool bannerWanted();
std::optional<std::pair<double, double>> position();
// configQV.libPath followed by "QVAdmediator.": where the mediator and its adapters live.
const std::string& admediatorLibPath();
// The overlay's module path: configQV.libPath followed by "QVAdsOverlay".
const std::string& overlayModulePath();
// When the configuration is asked for again; nothing while no retry waits.
std::optional<double> nextRetryMs();

// Forgets everything, the module's mediator too (tests).
void reset();

}  // namespace qv::QVAds
