/*
 * Derives a set of platform flags from a system name and a device model, and keeps one current
 * record for the process. The name comes from the build target or from a pretended platform; both
 * go through platformFactsFor, so the flags follow the same rules. setPlatformOverride only notes
 * the wish, and loadDevices applies it.
 */
#include "qvlibrary/core/QVDevices.h"

#include <algorithm>
#include <cctype>

namespace qv {
namespace {

// The system this binary was built for, as the platform reports its name.
PlatformFacts systemFacts() {
#if defined(__ANDROID__)
    return platformFactsFor("Android", "");
#elif defined(_WIN32)
    return platformFactsFor("Win", "");
#elif defined(__APPLE__)
    return platformFactsFor("Mac OS X", "");
#elif defined(__linux__)
    return platformFactsFor("Linux", "");
#else
    return platformFactsFor("Unknown", "");
#endif
}

struct DevicesState {
    std::string override;
    // Starts with the real system, so platform() gives usable facts even before loadDevices.
    PlatformFacts facts = systemFacts();
};

DevicesState& state() {
    static DevicesState s;
    return s;
}

}  // namespace

PlatformFacts platformFactsFor(std::string_view systemName, std::string_view model) {
    PlatformFacts facts;
    facts.name.assign(systemName);
    std::transform(facts.name.begin(), facts.name.end(), facts.name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    facts.model.assign(model);
    // Compared after lower-casing, so "iPhone OS" matches "iphone os". The model keeps its case,
    // and a name such as "linux" sets no flag.
    facts.android = facts.name == "android";
    facts.ios = facts.name == "iphone os";
    facts.win = facts.name == "win";
    facts.mac = facts.name == "mac os x";
    facts.iPad = facts.model == "iPad";
    return facts;
}

std::optional<PlatformFacts> platformOverride(std::string_view name) {
    if (name == "android") return platformFactsFor("Android", "Android");
    if (name == "ios") return platformFactsFor("iPhone OS", "iPhone");
    if (name == "ipad") return platformFactsFor("iPhone OS", "iPad");
    return std::nullopt;
}

bool setPlatformOverride(std::string_view name) {
    // The empty name skips the lookup and is stored, which clears an earlier override. Names match
    // exactly, so "Android" is refused.
    if (!name.empty() && !platformOverride(name)) return false;
    state().override.assign(name);
    return true;
}

void loadDevices() {
    auto& s = state();
    auto pretended = platformOverride(s.override);
    // Overwrites the record in place, so references handed out by platform() see the new facts.
    s.facts = pretended ? *pretended : systemFacts();
}

const PlatformFacts& platform() {
    return state().facts;
}

}  // namespace qv
