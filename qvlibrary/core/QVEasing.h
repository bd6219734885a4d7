#pragma once
// The named easing curves of the tween engine. Each is f(t, b, c, d): the value at t ms into a
// curve of d ms that starts at b and changes by c. Every curve gives exactly b at t <= 0 and exactly
// b + c at t >= d (also for d <= 0), so a tween starts and lands on its values whatever the curve.

#include <span>
#include <string_view>

namespace qv {

using Easing = double (*)(double t, double b, double c, double d);

namespace easing {
double linear(double t, double b, double c, double d);
double inQuad(double t, double b, double c, double d);
double outQuad(double t, double b, double c, double d);
double inOutQuad(double t, double b, double c, double d);
double inCubic(double t, double b, double c, double d);
double outCubic(double t, double b, double c, double d);
double inOutCubic(double t, double b, double c, double d);
double inQuart(double t, double b, double c, double d);
double outQuart(double t, double b, double c, double d);
double inOutQuart(double t, double b, double c, double d);
double inQuint(double t, double b, double c, double d);
double outQuint(double t, double b, double c, double d);
double inOutQuint(double t, double b, double c, double d);
double inExpo(double t, double b, double c, double d);
double outExpo(double t, double b, double c, double d);
double inOutExpo(double t, double b, double c, double d);
double inSine(double t, double b, double c, double d);
double outSine(double t, double b, double c, double d);
double inOutSine(double t, double b, double c, double d);
double inCirc(double t, double b, double c, double d);
double outCirc(double t, double b, double c, double d);
double inOutCirc(double t, double b, double c, double d);
double inElastic(double t, double b, double c, double d);
double outElastic(double t, double b, double c, double d);
double inOutElastic(double t, double b, double c, double d);
double inBack(double t, double b, double c, double d);
double outBack(double t, double b, double c, double d);
double inOutBack(double t, double b, double c, double d);
double inBounce(double t, double b, double c, double d);
double outBounce(double t, double b, double c, double d);
double inOutBounce(double t, double b, double c, double d);
}  // namespace easing

struct NamedEasing {
    std::string_view name;
    Easing fn;
};

// Every easing by its name ("linear", "inQuad", ..., "inOutBounce").
std::span<const NamedEasing> easings();
// The easing of that name; linear for a name that is not one of them.
Easing easingNamed(std::string_view name);
// The easing of that name, or nullptr.
Easing findEasing(std::string_view name);

}  // namespace qv
