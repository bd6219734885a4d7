/*
 * Computes tween values for the easing curves and finds a curve by its name. Each public function
 * hands its four arguments to guarded, which settles both ends and passes the times in between to
 * the matching curve in the unnamed namespace. Those curves divide by d unchecked, so they rely on
 * guarded for a d above zero. kEasings pairs names with the public functions, not the bare curves,
 * so a curve found by name keeps its exact ends.
 */
#include "qvlibrary/core/QVEasing.h"

#include <array>
#include <cmath>
#include <numbers>

namespace qv {
namespace easing {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kBackOvershoot = 1.70158;

// The curves below are only evaluated strictly inside (0, d); the ends are fixed here.
template <double (*Curve)(double, double, double, double)>
double guarded(double t, double b, double c, double d) {
    // The order of the tests matters when d is 0: t = 0 gives b and a later t gives b + c. With d
    // at or below 0 one of the two tests holds for every number t, so no curve divides by zero.
    if (t <= 0) return b;
    if (t >= d) return b + c;
    return Curve(t, b, c, d);
}

double linearCurve(double t, double b, double c, double d) {
    return c * t / d + b;
}

double inQuadCurve(double t, double b, double c, double d) {
    t /= d;
    return c * t * t + b;
}
double outQuadCurve(double t, double b, double c, double d) {
    t /= d;
    return -c * t * (t - 2) + b;
}
double inOutQuadCurve(double t, double b, double c, double d) {
    // Dividing by half of d makes t run from 0 to 2, with the halves meeting at 1. Both formulas
    // give b + c / 2 there, so the value does not jump.
    t /= d / 2;
    if (t < 1) return c / 2 * t * t + b;
    t -= 1;
    return -c / 2 * (t * (t - 2) - 1) + b;
}

double inCubicCurve(double t, double b, double c, double d) {
    t /= d;
    return c * t * t * t + b;
}
double outCubicCurve(double t, double b, double c, double d) {
    // t now runs from -1 to 0, and adding 1 to its cube gives 0 to 1. Halfway that is -0.125 + 1,
    // or 0.875 of c.
    t = t / d - 1;
    return c * (t * t * t + 1) + b;
}
double inOutCubicCurve(double t, double b, double c, double d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t + b;
    t -= 2;
    return c / 2 * (t * t * t + 2) + b;
}

double inQuartCurve(double t, double b, double c, double d) {
    t /= d;
    return c * t * t * t * t + b;
}
double outQuartCurve(double t, double b, double c, double d) {
    t = t / d - 1;
    // An even power drops the sign of t, so it falls from 1 to 0 where the cube rises; negating c
    // turns it round. Halfway: -(0.0625 - 1) = 0.9375 of c.
    return -c * (t * t * t * t - 1) + b;
}
double inOutQuartCurve(double t, double b, double c, double d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t * t + b;
    t -= 2;
    return -c / 2 * (t * t * t * t - 2) + b;
}

double inQuintCurve(double t, double b, double c, double d) {
    t /= d;
    return c * t * t * t * t * t + b;
}
double outQuintCurve(double t, double b, double c, double d) {
    t = t / d - 1;
    return c * (t * t * t * t * t + 1) + b;
}
double inOutQuintCurve(double t, double b, double c, double d) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t * t * t * t + b;
    t -= 2;
    return c / 2 * (t * t * t * t * t + 2) + b;
}

// The power does not reach 0: near t = 0 it is about 1 / 1024, so the exact start comes from
// guarded. outExpoCurve has the same small gap at its end.
double inExpoCurve(double t, double b, double c, double d) {
    return c * std::pow(2.0, 10 * (t / d - 1)) + b;
}
double outExpoCurve(double t, double b, double c, double d) {
    return c * (1 - std::pow(2.0, -10 * t / d)) + b;
}
double inOutExpoCurve(double t, double b, double c, double d) {
    t /= d / 2;
    if (t < 1) return c / 2 * std::pow(2.0, 10 * (t - 1)) + b;
    t -= 1;
    return c / 2 * (2 - std::pow(2.0, -10 * t)) + b;
}

double inSineCurve(double t, double b, double c, double d) {
    return -c * std::cos(t / d * (kPi / 2)) + c + b;
}
double outSineCurve(double t, double b, double c, double d) {
    return c * std::sin(t / d * (kPi / 2)) + b;
}
double inOutSineCurve(double t, double b, double c, double d) {
    return -c / 2 * (std::cos(kPi * t / d) - 1) + b;
}

double inCircCurve(double t, double b, double c, double d) {
    t /= d;
    // The root is real only for t from -1 to 1, which the range kept by guarded ensures; beyond it
    // the result would be NaN.
    return -c * (std::sqrt(1 - t * t) - 1) + b;
}
double outCircCurve(double t, double b, double c, double d) {
    t = t / d - 1;
    return c * std::sqrt(1 - t * t) + b;
}
double inOutCircCurve(double t, double b, double c, double d) {
    t /= d / 2;
    if (t < 1) return -c / 2 * (std::sqrt(1 - t * t) - 1) + b;
    t -= 2;
    return c / 2 * (std::sqrt(1 - t * t) + 1) + b;
}

// Elastic: amplitude equal to the change, so the phase shift is a quarter period. A change of 0
// gives 0 * (...) and keeps the value at b.
double inElasticCurve(double t, double b, double c, double d) {
    const double p = d * 0.3;
    // The quarter-period shift makes the sine -1 at the end, where t is 0 and the power is 1; the
    // leading minus turns that into + c.
    const double s = p / 4;
    t = t / d - 1;
    return -(c * std::pow(2.0, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
}
// At the start the sine is -1, so its term cancels the added c and leaves b. The swing then passes
// the target: at 0.15 of d the sine is 1 and the value about b + 1.354 * c.
double outElasticCurve(double t, double b, double c, double d) {
    const double p = d * 0.3;
    const double s = p / 4;
    t /= d;
    return c * std::pow(2.0, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) + c + b;
}
double inOutElasticCurve(double t, double b, double c, double d) {
    const double p = d * (0.3 * 1.5);
    const double s = p / 4;
    // t runs from -1 to 1, so the swing grows up to the middle and dies away after it. At 0 both
    // formulas give b + c / 2.
    t = t / (d / 2) - 1;
    if (t < 0) return -0.5 * (c * std::pow(2.0, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
    return c * std::pow(2.0, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) * 0.5 + c + b;
}

// The bracket is negative until t is s / (s + 1), about 0.63, so the value first moves away from
// the target, at most about 0.1 of c near t = 0.42. outBackCurve mirrors this as an overshoot near
// the end.
double inBackCurve(double t, double b, double c, double d) {
    const double s = kBackOvershoot;
    t /= d;
    return c * t * t * ((s + 1) * t - s) + b;
}
double outBackCurve(double t, double b, double c, double d) {
    const double s = kBackOvershoot;
    t = t / d - 1;
    return c * (t * t * ((s + 1) * t + s) + 1) + b;
}
double inOutBackCurve(double t, double b, double c, double d) {
    // Each half spans only c / 2, so the larger s keeps the swing at about 0.1 of the whole c;
    // with the plain constant it would be half that.
    const double s = kBackOvershoot * 1.525;
    t /= d / 2;
    if (t < 1) return c / 2 * (t * t * ((s + 1) * t - s)) + b;
    t -= 2;
    return c / 2 * (t * t * ((s + 1) * t + s) + 2) + b;
}

// Four parabolas of one steepness, 7.5625 = 2.75 * 2.75, which meet at the full change. The first
// reaches 1 at u = 1 / 2.75. The second is centred on 1.5 / 2.75 and is 0.5 / 2.75 wide on each
// side, so its edges give 0.25 + 0.75 = 1. The divisors, centres and added heights therefore have
// to change together, or the value jumps between arcs.
double outBounceCurve(double t, double b, double c, double d) {
    double u = t / d;
    if (u < 1 / 2.75) return c * (7.5625 * u * u) + b;
    if (u < 2 / 2.75) {
        u -= 1.5 / 2.75;
        return c * (7.5625 * u * u + 0.75) + b;
    }
    if (u < 2.5 / 2.75) {
        u -= 2.25 / 2.75;
        return c * (7.5625 * u * u + 0.9375) + b;
    }
    u -= 2.625 / 2.75;
    return c * (7.5625 * u * u + 0.984375) + b;
}
// Runs the out curve backwards in time and subtracts it from c. The inner start is 0 because b is
// added once, at the end.
double inBounceCurve(double t, double b, double c, double d) {
    return c - outBounceCurve(d - t, 0, c, d) + b;
}
// Each half plays a full bounce at double speed and half height. The inner calls start from 0 so
// that the 0.5 scales the change and not b; at t = d / 2 the second line gives b + c / 2.
double inOutBounceCurve(double t, double b, double c, double d) {
    if (t < d / 2) return inBounceCurve(t * 2, 0, c, d) * 0.5 + b;
    return outBounceCurve(t * 2 - d, 0, c, d) * 0.5 + c * 0.5 + b;
}

}  // namespace

double linear(double t, double b, double c, double d) {
    return guarded<linearCurve>(t, b, c, d);
}
double inQuad(double t, double b, double c, double d) {
    return guarded<inQuadCurve>(t, b, c, d);
}
double outQuad(double t, double b, double c, double d) {
    return guarded<outQuadCurve>(t, b, c, d);
}
double inOutQuad(double t, double b, double c, double d) {
    return guarded<inOutQuadCurve>(t, b, c, d);
}
double inCubic(double t, double b, double c, double d) {
    return guarded<inCubicCurve>(t, b, c, d);
}
double outCubic(double t, double b, double c, double d) {
    return guarded<outCubicCurve>(t, b, c, d);
}
double inOutCubic(double t, double b, double c, double d) {
    return guarded<inOutCubicCurve>(t, b, c, d);
}
double inQuart(double t, double b, double c, double d) {
    return guarded<inQuartCurve>(t, b, c, d);
}
double outQuart(double t, double b, double c, double d) {
    return guarded<outQuartCurve>(t, b, c, d);
}
double inOutQuart(double t, double b, double c, double d) {
    return guarded<inOutQuartCurve>(t, b, c, d);
}
double inQuint(double t, double b, double c, double d) {
    return guarded<inQuintCurve>(t, b, c, d);
}
double outQuint(double t, double b, double c, double d) {
    return guarded<outQuintCurve>(t, b, c, d);
}
double inOutQuint(double t, double b, double c, double d) {
    return guarded<inOutQuintCurve>(t, b, c, d);
}
double inExpo(double t, double b, double c, double d) {
    return guarded<inExpoCurve>(t, b, c, d);
}
double outExpo(double t, double b, double c, double d) {
    return guarded<outExpoCurve>(t, b, c, d);
}
double inOutExpo(double t, double b, double c, double d) {
    return guarded<inOutExpoCurve>(t, b, c, d);
}
double inSine(double t, double b, double c, double d) {
    return guarded<inSineCurve>(t, b, c, d);
}
double outSine(double t, double b, double c, double d) {
    return guarded<outSineCurve>(t, b, c, d);
}
double inOutSine(double t, double b, double c, double d) {
    return guarded<inOutSineCurve>(t, b, c, d);
}
double inCirc(double t, double b, double c, double d) {
    return guarded<inCircCurve>(t, b, c, d);
}
double outCirc(double t, double b, double c, double d) {
    return guarded<outCircCurve>(t, b, c, d);
}
double inOutCirc(double t, double b, double c, double d) {
    return guarded<inOutCircCurve>(t, b, c, d);
}
double inElastic(double t, double b, double c, double d) {
    return guarded<inElasticCurve>(t, b, c, d);
}
double outElastic(double t, double b, double c, double d) {
    return guarded<outElasticCurve>(t, b, c, d);
}
double inOutElastic(double t, double b, double c, double d) {
    return guarded<inOutElasticCurve>(t, b, c, d);
}
double inBack(double t, double b, double c, double d) {
    return guarded<inBackCurve>(t, b, c, d);
}
double outBack(double t, double b, double c, double d) {
    return guarded<outBackCurve>(t, b, c, d);
}
double inOutBack(double t, double b, double c, double d) {
    return guarded<inOutBackCurve>(t, b, c, d);
}
double inBounce(double t, double b, double c, double d) {
    return guarded<inBounceCurve>(t, b, c, d);
}
double outBounce(double t, double b, double c, double d) {
    return guarded<outBounceCurve>(t, b, c, d);
}
double inOutBounce(double t, double b, double c, double d) {
    return guarded<inOutBounceCurve>(t, b, c, d);
}

}  // namespace easing

namespace {

// The size has to follow the list: one entry too many does not compile, while one too few leaves a
// last element with an empty name and a null function.
constexpr std::array<NamedEasing, 31> kEasings{{
    {"linear", easing::linear},
    {"inQuad", easing::inQuad},
    {"outQuad", easing::outQuad},
    {"inOutQuad", easing::inOutQuad},
    {"inCubic", easing::inCubic},
    {"outCubic", easing::outCubic},
    {"inOutCubic", easing::inOutCubic},
    {"inQuart", easing::inQuart},
    {"outQuart", easing::outQuart},
    {"inOutQuart", easing::inOutQuart},
    {"inQuint", easing::inQuint},
    {"outQuint", easing::outQuint},
    {"inOutQuint", easing::inOutQuint},
    {"inExpo", easing::inExpo},
    {"outExpo", easing::outExpo},
    {"inOutExpo", easing::inOutExpo},
    {"inSine", easing::inSine},
    {"outSine", easing::outSine},
    {"inOutSine", easing::inOutSine},
    {"inCirc", easing::inCirc},
    {"outCirc", easing::outCirc},
    {"inOutCirc", easing::inOutCirc},
    {"inElastic", easing::inElastic},
    {"outElastic", easing::outElastic},
    {"inOutElastic", easing::inOutElastic},
    {"inBack", easing::inBack},
    {"outBack", easing::outBack},
    {"inOutBack", easing::inOutBack},
    {"inBounce", easing::inBounce},
    {"outBounce", easing::outBounce},
    {"inOutBounce", easing::inOutBounce},
}};

}  // namespace

// The span views a constant array that lives as long as the program, so callers may keep it.
std::span<const NamedEasing> easings() {
    return kEasings;
}

// Names match exactly, including case: "InQuad" finds nothing.
Easing findEasing(std::string_view name) {
    for (const auto& e : kEasings)
        if (e.name == name) return e.fn;
    return nullptr;
}

Easing easingNamed(std::string_view name) {
    Easing fn = findEasing(name);
    return fn ? fn : easing::linear;
}

}  // namespace qv
