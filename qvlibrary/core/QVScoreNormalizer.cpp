/*
 * Rounds scores up to a scaled band and shortens play counts to labels; normalize reads the scale
 * anew at each call.
 */
#include "qvlibrary/core/QVScoreNormalizer.h"

#include <cmath>
#include <string>

#include "qvlibrary/core/QVConfigRegistry.h"

namespace qv::QVScoreNormalizer {

const std::vector<double>& bands() {
    static const std::vector<double> values = [] {
        std::vector<double> v;
        for (int b = 1; b <= 20; ++b) v.push_back(b);
        for (int b = 25; b <= 50; b += 5) v.push_back(b);
        for (int b = 60; b <= 100; b += 10) v.push_back(b);
        for (int b = 120; b <= 200; b += 20) v.push_back(b);
        for (int b = 300; b <= 1000; b += 100) v.push_back(b);
        return v;
    }();
    return values;
}

double scale() {
    auto config = qvConfig("configQVScore");
    const double s = config ? config->number("scale", 1) : 1;
    return s > 0 && std::isfinite(s) ? s : 1;
}

double normalize(double score) {
    const double s = scale();
    const double x = score / s;
    // A score on a band moves to the next one: at scale 10, 57 gives 60, but 60 gives 70.
    for (double b : bands())
        if (x < b) return b * s;
    return 1000 * s;
}

engine::Value normalizePlayCount(int64_t count) {
    if (count < 20) return engine::Value(count);
    if (count >= 100) return "100+";
    if (count >= 50) return "50+";
    // Integer division drops to the multiple of 5 below: 37 / 5 * 5 is 35, so "35+".
    return std::to_string(count / 5 * 5) + "+";
}

}  // namespace qv::QVScoreNormalizer
