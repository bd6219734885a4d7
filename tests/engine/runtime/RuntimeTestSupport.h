/*
 * Gives tests a target whose properties are read and set by name, with a counter of accepted
 * writes and a switch that makes it count as removed while it is still referenced.
 */
#pragma once
// A property target with plain named numbers, for the runtime's tests.

#include <map>
#include <optional>
#include <string>

#include "engine/runtime/PropertyTarget.h"

struct Probe : engine::PropertyTarget {
    // std::less<> lets find take a string_view without building a string.
    std::map<std::string, double, std::less<>> values{{"x", 0}, {"y", 0}, {"alpha", 1}, {"xScale", 1}};
    bool alive = true;
    int writes = 0;

    std::optional<double> getProperty(std::string_view name) const override {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    bool setProperty(std::string_view name, double value) override {
        auto it = values.find(name);
        // An unknown name is refused, not added, and does not count as a write.
        if (it == values.end()) return false;
        it->second = value;
        ++writes;
        return true;
    }
    bool isAlive() const override { return alive; }
};
