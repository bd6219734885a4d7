#pragma once
// Colours as red, green, blue and alpha from 0 to 255.

#include <algorithm>
#include <cstdint>

#include "engine/core/Value.h"

namespace engine {

struct Color {
    uint8_t r = 255, g = 255, b = 255, a = 255;

    static constexpr uint8_t clamp(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0) + 0.5); }
    static constexpr Color rgba(double r, double g, double b, double a = 255) {
        return {clamp(r), clamp(g), clamp(b), clamp(a)};
    }
    // A list {r, g, b[, a]}; a missing or non-numeric component counts as 255.
    static Color fromList(const Table& list) {
        auto at = [&](int64_t i) { return list.get(i).isNumber() ? list.get(i).asNumber() : 255.0; };
        return rgba(at(1), at(2), at(3), at(4));
    }
    bool operator==(const Color&) const = default;
};

}  // namespace engine
