/*
 * Turns elapsed time into a progress from 0 to 1, bends it with a curve and scales the result by
 * the change on top of the start value. The clamp sits in the shared progress step, so a time
 * before the start or past the end holds the end value. A constant table maps names to the curves
 * for lookup.
 */
#include "engine/runtime/Easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace engine::easing {

namespace {
// Progress in [0, 1]; a zero-length easing is at its end.
double progress(double t, double tMax) {
    // Guards the division; a zero or negative length gives start + delta even at t = 0.
    if (tMax <= 0) return 1;
    return std::clamp(t / tMax, 0.0, 1.0);
}
double inPower(double p, int n) {
    return std::pow(p, n);
}
// The in curve turned around: p = 0.25 with n = 2 gives 1 - 0.75^2 = 0.4375, where inPower gives
// 0.0625.
double outPower(double p, int n) {
    return 1 - std::pow(1 - p, n);
}
// Two half-size curves that meet at 0.5: with n = 2, p = 0.25 gives 0.125 and p = 0.75 gives
// 0.875.
double inOutPower(double p, int n) {
    return p < 0.5 ? std::pow(2 * p, n) / 2 : 1 - std::pow(2 * (1 - p), n) / 2;
}
}  // namespace

double linear(double t, double tMax, double start, double delta) {
    return start + delta * progress(t, tMax);
}

// Stamps out three functions per exponent, with the signature of Function so that kNamed can hold
// them.
#define ENGINE_POWER_EASINGS(In, Out, InOut, n)               \
    double In(double t, double tMax, double s, double d) {    \
        return s + d * inPower(progress(t, tMax), n);         \
    }                                                         \
    double Out(double t, double tMax, double s, double d) {   \
        return s + d * outPower(progress(t, tMax), n);        \
    }                                                         \
    double InOut(double t, double tMax, double s, double d) { \
        return s + d * inOutPower(progress(t, tMax), n);      \
    }
ENGINE_POWER_EASINGS(inQuad, outQuad, inOutQuad, 2)
ENGINE_POWER_EASINGS(inCubic, outCubic, inOutCubic, 3)
ENGINE_POWER_EASINGS(inQuart, outQuart, inOutQuart, 4)
ENGINE_POWER_EASINGS(inQuint, outQuint, inOutQuint, 5)
#undef ENGINE_POWER_EASINGS

double inSine(double t, double tMax, double s, double d) {
    return s + d * (1 - std::cos(progress(t, tMax) * std::numbers::pi / 2));
}
double outSine(double t, double tMax, double s, double d) {
    return s + d * std::sin(progress(t, tMax) * std::numbers::pi / 2);
}
double inOutSine(double t, double tMax, double s, double d) {
    // Half a cosine wave, halved to span 0 to 1: p = 0.25 gives about 0.146.
    return s + d * (1 - std::cos(progress(t, tMax) * std::numbers::pi)) / 2;
}

// The exponential curves never quite reach their ends on their own: pin both ends exactly.
double inExpo(double t, double tMax, double s, double d) {
    double p = progress(t, tMax);
    // Unpinned, p = 0 would give 2^-10, a jump of about 0.001 of the change.
    if (p <= 0) return s;
    if (p >= 1) return s + d;
    return s + d * std::pow(2.0, 10 * (p - 1));
}
double outExpo(double t, double tMax, double s, double d) {
    double p = progress(t, tMax);
    // Only the end needs pinning: at p = 0 the power is 1 and the formula gives s.
    if (p >= 1) return s + d;
    return s + d * (1 - std::pow(2.0, -10 * p));
}
double inOutExpo(double t, double tMax, double s, double d) {
    double p = progress(t, tMax);
    if (p <= 0) return s;
    if (p >= 1) return s + d;
    // Both halves give 0.5 at the middle, so the curve has no jump there.
    if (p < 0.5) return s + d * std::pow(2.0, 20 * p - 10) / 2;
    return s + d * (2 - std::pow(2.0, -20 * p + 10)) / 2;
}

double inCirc(double t, double tMax, double s, double d) {
    double p = progress(t, tMax);
    // The clamped p keeps the root's argument from going negative; p = 0.6 gives 1 - 0.8 = 0.2.
    return s + d * (1 - std::sqrt(1 - p * p));
}
double outCirc(double t, double tMax, double s, double d) {
    double p = progress(t, tMax) - 1;
    return s + d * std::sqrt(1 - p * p);
}
double inOutCirc(double t, double tMax, double s, double d) {
    double p = progress(t, tMax);
    if (p < 0.5) return s + d * (1 - std::sqrt(1 - 4 * p * p)) / 2;
    // Runs from -1 to 0 over the second half: p = 0.7 gives q = -0.6 and a result of 0.9.
    double q = 2 * p - 2;
    return s + d * (std::sqrt(1 - q * q) + 1) / 2;
}

namespace {
// A new curve must be entered here to be found by name; names match exactly, including case.
constexpr std::pair<std::string_view, Function> kNamed[] = {
    {"linear", linear},         {"inQuad", inQuad},   {"outQuad", outQuad},
    {"inOutQuad", inOutQuad},   {"inCubic", inCubic}, {"outCubic", outCubic},
    {"inOutCubic", inOutCubic}, {"inQuart", inQuart}, {"outQuart", outQuart},
    {"inOutQuart", inOutQuart}, {"inQuint", inQuint}, {"outQuint", outQuint},
    {"inOutQuint", inOutQuint}, {"inSine", inSine},   {"outSine", outSine},
    {"inOutSine", inOutSine},   {"inExpo", inExpo},   {"outExpo", outExpo},
    {"inOutExpo", inOutExpo},   {"inCirc", inCirc},   {"outCirc", outCirc},
    {"inOutCirc", inOutCirc},
};
}  // namespace

std::optional<Function> find(std::string_view name) {
    for (auto& [n, f] : kNamed)
        if (n == name) return f;
    return std::nullopt;
}

Function byName(std::string_view name) {
    return find(name).value_or(&linear);
}

}  // namespace engine::easing
