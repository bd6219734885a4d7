#pragma once
// A plain property target for tween and transition tests: the thirteen animated properties as
// fields, a removed flag, and a count of calls made into it after it was removed.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/runtime/PropertyTarget.h"

namespace qvtest {

struct FakeTarget : engine::PropertyTarget {
    std::map<std::string, double, std::less<>> values{
        {"x", 0},          {"y", 0},          {"width", 10},       {"height", 10}, {"xScale", 1},
        {"yScale", 1},     {"alpha", 1},      {"rotation", 0},     {"maskX", 0},   {"maskY", 0},
        {"maskScaleX", 1}, {"maskScaleY", 1}, {"maskRotation", 0},
    };
    bool removed = false;
    mutable int callsAfterRemoval = 0;
    int sets = 0;

    static std::shared_ptr<FakeTarget> create() { return std::make_shared<FakeTarget>(); }

    double operator[](std::string_view name) const { return values.find(name)->second; }

    std::optional<double> getProperty(std::string_view name) const override {
        if (removed) ++callsAfterRemoval;
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    bool setProperty(std::string_view name, double value) override {
        if (removed) ++callsAfterRemoval;
        auto it = values.find(name);
        if (it == values.end()) return false;
        it->second = value;
        ++sets;
        return true;
    }
    bool isAlive() const override { return !removed; }
};

}  // namespace qvtest
