#pragma once
// Something whose numeric properties a transition can read and write by name ("x", "alpha",
// "xScale", ...). Display objects are property targets; the runtime's transitions hold them weakly.
// The properties that animate every frame can also be read and written by index, which costs no
// comparison of names.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace engine {

enum class AnimatedProperty : uint8_t {
    x,
    y,
    width,
    height,
    xScale,
    yScale,
    alpha,
    rotation,
    maskX,
    maskY,
    maskScaleX,
    maskScaleY,
    maskRotation,
};
inline constexpr size_t kAnimatedPropertyCount = 13;
// The property's name: "x", "y", "width", ..., "maskRotation".
std::string_view propertyName(AnimatedProperty property);
// The property of that name, or nothing.
std::optional<AnimatedProperty> animatedPropertyNamed(std::string_view name);

class PropertyTarget : public std::enable_shared_from_this<PropertyTarget> {
  public:
    virtual ~PropertyTarget() = default;
    // The current value, or nothing when the target has no such property.
    virtual std::optional<double> getProperty(std::string_view name) const = 0;
    // Sets the value; false when the target has no such property.
    virtual bool setProperty(std::string_view name, double value) = 0;
    // The same by index; a target that does not say otherwise goes through the name.
    virtual std::optional<double> getPropertyAt(AnimatedProperty property) const {
        return getProperty(propertyName(property));
    }
    virtual bool setPropertyAt(AnimatedProperty property, double value) {
        return setProperty(propertyName(property), value);
    }
    // False once the target was removed: a removed target gets no further step or callback.
    virtual bool isAlive() const { return true; }
};

}  // namespace engine
