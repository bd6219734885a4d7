#pragma once
// QVDevices: which platform the application runs on, recorded once at load in platform().
// On a desktop the name is the system's ("linux"); a run may pretend to be a phone or a tablet
// (the binary's --platform android|ios|ipad) so the Android, iOS and iPad branches can run here.

#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct PlatformFacts {
    std::string name;   // lower-cased: "android", "iphone os", "win", "mac os x", "linux", ...
    std::string model;  // the device model: "iPad", "iPhone", ...
    // At most one of the four platform flags is set.
    bool android = false;
    bool ios = false;
    bool win = false;
    bool mac = false;
    bool iPad = false;  // the model is exactly "iPad"
};

// The facts for a system name (any case) and a device model.
PlatformFacts platformFactsFor(std::string_view systemName, std::string_view model);

// The name and model to pretend for an override: "android", "ios" or "ipad"; nothing otherwise.
std::optional<PlatformFacts> platformOverride(std::string_view name);

// Pretends the platform ("android", "ios", "ipad"; "" = the real one). Takes effect at the next
// loadDevices(). False, changing nothing, for an unknown name.
bool setPlatformOverride(std::string_view name);

// Records the platform: the override when one is set, else the system this runs on.
void loadDevices();

const PlatformFacts& platform();

}  // namespace qv
