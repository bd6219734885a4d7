#pragma once
// Something whose numeric properties a transition can read and write by name ("x", "alpha",
// "xScale", ...). Display objects are property targets; the runtime's transitions hold them weakly.

#include <memory>
#include <optional>
#include <string_view>

namespace engine {

class PropertyTarget : public std::enable_shared_from_this<PropertyTarget> {
  public:
    virtual ~PropertyTarget() = default;
    // The current value, or nothing when the target has no such property.
    virtual std::optional<double> getProperty(std::string_view name) const = 0;
    // Sets the value; false when the target has no such property.
    virtual bool setProperty(std::string_view name, double value) = 0;
    // False once the target was removed: a removed target gets no further step or callback.
    virtual bool isAlive() const { return true; }
};

}  // namespace engine
