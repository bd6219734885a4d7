#pragma once
// QVFullAd: a full-screen cross-promotion banner for one of the maker's other games.
//
// init(infoUrl) downloads the banner info (QVFullAdInfo.h) into the temporary folder, takes the
// first banner meant for this application (configQV.androidBundle, on every platform) and its
// image, kept as "<key>.jpg" in the temporary folder for an hour (by its modification time);
// anything that goes wrong falls back to the banner of "configQVFullAd" ({androidDefault,
// iosDefault}, each {img: an image among the resources, url}), with a WARNING line.
// showFullAd() then slides the banner up over a white veil: touching it opens its address in the
// browser, the close image takes it away, and the veil swallows every other touch.

#include <memory>
#include <optional>
#include <string>

#include "engine/display/Group.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"

namespace qv::QVFullAd {

inline constexpr const char* kConfigName = "configQVFullAd";
inline constexpr const char* kInfoFileName = "fullbanner-info.json";
inline constexpr double kImageLifetimeSeconds = 3600;
inline constexpr double kBannerSize = 320;
inline constexpr double kSlideMs = 250;

// Starts a new choice of banner; the one chosen before is forgotten.
void init(const std::string& infoUrl);
// Shows the chosen banner; before one is chosen, one WARNING line and nothing.
void showFullAd();
// Takes the banner off the screen; nothing when none shows.
void close();

struct Choice {
    std::string img;  // a resource (the default) or a file in the temporary folder
    std::string url;
    bool isDefault = false;
};
bool isReady();
const std::optional<Choice>& chosen();

// What shows; nullptr while nothing does.
struct Parts {
    std::shared_ptr<engine::Group> group;
    std::shared_ptr<engine::Rect> veil;
    std::shared_ptr<engine::Image> closeImage;
    std::shared_ptr<engine::Image> banner;
};
const Parts* parts();

// Closes, drops the choice and every request on its way (tests).
void reset();

}  // namespace qv::QVFullAd
