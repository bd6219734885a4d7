#pragma once
// The events that the input router hands to listeners: touches (one finger or the mouse, by touch
// id), taps (a touch that ended close to where it began) and keys. Positions are content points.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace engine::input {

enum class TouchPhase { began, moved, ended, cancelled };

// "began", "moved", "ended", "cancelled".
const char* phaseName(TouchPhase phase);
std::optional<TouchPhase> touchPhaseFromName(std::string_view name);

struct TouchEvent {
    int id = 0;  // the mouse is touch 0
    TouchPhase phase = TouchPhase::began;
    double x = 0;
    double y = 0;
    double xStart = 0;  // where the touch began; filled in by the router
    double yStart = 0;
    double time = -1;         // ms since start; a negative time is stamped when the event is routed
    DisplayObjectRef target;  // the object whose listener is called

    bool isBegan() const { return phase == TouchPhase::began; }
    bool isMoved() const { return phase == TouchPhase::moved; }
    // Ended or cancelled: the touch is over.
    bool isOver() const { return phase == TouchPhase::ended || phase == TouchPhase::cancelled; }

    // {name = "touch", id, phase, x, y, xStart, yStart, time, target}
    Table toTable() const;
};

struct TapEvent {
    int id = 0;
    double x = 0;
    double y = 0;
    int numTaps = 1;  // 2 for a double tap
    double time = 0;
    DisplayObjectRef target;

    // {name = "tap", id, x, y, numTaps, time, target}
    Table toTable() const;
};

enum class KeyPhase { down, up };

struct KeyEvent {
    std::string keyName;  // "back" for Escape and the Android back key
    KeyPhase phase = KeyPhase::down;
    double time = -1;

    bool isBack() const { return keyName == "back"; }
    // {name = "key", keyName, phase = "down" or "up", time}
    Table toTable() const;
};

// The engine's name for a key: "back" for Escape and the back keys, lower case otherwise.
std::string normalizeKeyName(std::string_view name);

}  // namespace engine::input
