#pragma once
// Easing functions of the engine's transitions: value at time t of tMax, starting at `start` and
// changing by `delta`. Each gives start at t = 0 and start + delta at t = tMax.

#include <functional>
#include <optional>
#include <string_view>

namespace engine {

using Easing = std::function<double(double t, double tMax, double start, double delta)>;

namespace easing {

double linear(double t, double tMax, double start, double delta);
double inQuad(double t, double tMax, double start, double delta);
double outQuad(double t, double tMax, double start, double delta);
double inOutQuad(double t, double tMax, double start, double delta);
double inCubic(double t, double tMax, double start, double delta);
double outCubic(double t, double tMax, double start, double delta);
double inOutCubic(double t, double tMax, double start, double delta);
double inQuart(double t, double tMax, double start, double delta);
double outQuart(double t, double tMax, double start, double delta);
double inOutQuart(double t, double tMax, double start, double delta);
double inQuint(double t, double tMax, double start, double delta);
double outQuint(double t, double tMax, double start, double delta);
double inOutQuint(double t, double tMax, double start, double delta);
double inSine(double t, double tMax, double start, double delta);
double outSine(double t, double tMax, double start, double delta);
double inOutSine(double t, double tMax, double start, double delta);
double inExpo(double t, double tMax, double start, double delta);
double outExpo(double t, double tMax, double start, double delta);
double inOutExpo(double t, double tMax, double start, double delta);
double inCirc(double t, double tMax, double start, double delta);
double outCirc(double t, double tMax, double start, double delta);
double inOutCirc(double t, double tMax, double start, double delta);

using Function = double (*)(double, double, double, double);
// The easing of that name ("linear", "inQuad", "outExpo", ...), or nothing.
std::optional<Function> find(std::string_view name);
// The easing of that name; linear for an unknown name.
Function byName(std::string_view name);

}  // namespace easing
}  // namespace engine
