/*
 * Writes touches, taps and keys out as tables with named fields, and holds the spelling of phase
 * and key names; phaseName and touchPhaseFromName must keep the same four words.
 */
#include "engine/input/InputEvents.h"

#include <algorithm>
#include <cctype>

namespace engine::input {

const char* phaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::began:
            return "began";
        case TouchPhase::moved:
            return "moved";
        case TouchPhase::ended:
            return "ended";
        case TouchPhase::cancelled:
            return "cancelled";
    }
    // Reached only by a value outside the enum; with no default case, compilers can warn when a
    // new phase lacks a name.
    return "began";
}

// The match is exact, so "Began" gives nullopt.
std::optional<TouchPhase> touchPhaseFromName(std::string_view name) {
    if (name == "began") return TouchPhase::began;
    if (name == "moved") return TouchPhase::moved;
    if (name == "ended") return TouchPhase::ended;
    if (name == "cancelled") return TouchPhase::cancelled;
    return std::nullopt;
}

Table TouchEvent::toTable() const {
    Table t{{"name", "touch"}, {"id", id},         {"phase", phaseName(phase)}, {"x", x},
            {"y", y},          {"xStart", xStart}, {"yStart", yStart},          {"time", time}};
    // Without a target the key is left out of the table.
    if (target) t.set("target", Value(target));
    return t;
}

Table TapEvent::toTable() const {
    Table t{{"name", "tap"}, {"id", id}, {"x", x}, {"y", y}, {"numTaps", numTaps}, {"time", time}};
    if (target) t.set("target", Value(target));
    return t;
}

Table KeyEvent::toTable() const {
    return Table{{"name", "key"},
                 {"keyName", keyName},
                 {"phase", phase == KeyPhase::down ? "down" : "up"},
                 {"time", time}};
}

std::string normalizeKeyName(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Compared after lower-casing, so "Escape" and "AC Back" both become "back", the one spelling
    // KeyEvent::isBack accepts.
    if (lower == "escape" || lower == "back" || lower == "ac back" || lower == "acback") return "back";
    return lower;
}

}  // namespace engine::input
