/*
 * Translates between animated properties and their names through one table indexed by the enum
 * value.
 */
#include "engine/runtime/PropertyTarget.h"

#include <array>

namespace engine {

namespace {

// The order must follow AnimatedProperty exactly, since both directions use the position as the
// enum value.
constexpr std::array<std::string_view, kAnimatedPropertyCount> kNames{
    "x",        "y",     "width", "height",     "xScale",     "yScale",       "alpha",
    "rotation", "maskX", "maskY", "maskScaleX", "maskScaleY", "maskRotation",
};

}  // namespace

std::string_view propertyName(AnimatedProperty property) {
    return kNames[static_cast<size_t>(property)];
}

std::optional<AnimatedProperty> animatedPropertyNamed(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<AnimatedProperty>(i);
    return std::nullopt;
}

}  // namespace engine
