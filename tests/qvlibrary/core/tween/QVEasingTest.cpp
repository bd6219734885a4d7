// The easing curves against an independent implementation of the same equations (tweeny), and
// their exact ends.

#include <cmath>
#include <cstdint>  // tweeny's headers use fixed-width integers without including them
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <tweeny/tweeny.h>

#include "qvlibrary/core/QVEasing.h"

namespace {

using Reference = double (*)(float position, double start, double end);

struct Case {
    const char* name;
    Reference reference;
    bool sameAtStart = true;  // tweeny has no correction term for the exponential curves' ends
    bool sameAtEnd = true;
    // tweeny's in and in-out bounce take the end value for the change of their inner bounce,
    // which is the same curve only for a begin of 0.
    bool sameFromZeroOnly = false;
};

#define REF(e) [](float p, double s, double e2) { return tweeny::easing::e.run(p, s, e2); }

const Case kCases[] = {
    {"linear", REF(linear)},
    {"inQuad", REF(quadraticIn)},
    {"outQuad", REF(quadraticOut)},
    {"inOutQuad", REF(quadraticInOut)},
    {"inCubic", REF(cubicIn)},
    {"outCubic", REF(cubicOut)},
    {"inOutCubic", REF(cubicInOut)},
    {"inQuart", REF(quarticIn)},
    {"outQuart", REF(quarticOut)},
    {"inOutQuart", REF(quarticInOut)},
    {"inQuint", REF(quinticIn)},
    {"outQuint", REF(quinticOut)},
    {"inOutQuint", REF(quinticInOut)},
    {"inExpo", REF(exponentialIn), false, true},
    {"outExpo", REF(exponentialOut), true, false},
    {"inOutExpo", REF(exponentialInOut), false, false},
    {"inSine", REF(sinusoidalIn)},
    {"outSine", REF(sinusoidalOut)},
    {"inOutSine", REF(sinusoidalInOut)},
    {"inCirc", REF(circularIn)},
    {"outCirc", REF(circularOut)},
    {"inOutCirc", REF(circularInOut)},
    {"inElastic", REF(elasticIn)},
    {"outElastic", REF(elasticOut)},
    {"inOutElastic", REF(elasticInOut)},
    {"inBack", REF(backIn)},
    {"outBack", REF(backOut)},
    {"inOutBack", REF(backInOut)},
    {"inBounce", REF(bounceIn), true, true, true},
    {"outBounce", REF(bounceOut)},
    {"inOutBounce", REF(bounceInOut), true, true, true},
};

#undef REF

struct Curve {
    double b, c, d;
};
// Changes of order 1 keep tweeny's single-precision arithmetic well inside the tolerance.
const Curve kCurves[] = {{0, 1, 1000}, {1, -2, 350}, {0.25, 0.5, 60000}, {0, -1.5, 250}};

TEST(QVEasing, MatchesTheReferenceAt101Points) {
    for (const Case& k : kCases) {
        qv::Easing fn = qv::findEasing(k.name);
        ASSERT_NE(fn, nullptr) << k.name;
        for (const Curve& cv : kCurves) {
            if (k.sameFromZeroOnly && cv.b != 0) continue;
            for (int i = 0; i <= 100; ++i) {
                if ((i == 0 && !k.sameAtStart) || (i == 100 && !k.sameAtEnd)) continue;
                double t = cv.d * i / 100.0;
                double ours = fn(t, cv.b, cv.c, cv.d);
                double theirs = k.reference(static_cast<float>(i) / 100.0f, cv.b, cv.b + cv.c);
                EXPECT_NEAR(ours, theirs, 1e-6)
                    << k.name << " at " << i << "% of b=" << cv.b << " c=" << cv.c;
            }
        }
    }
}

TEST(QVEasing, EveryCurveIsExactAtBothEnds) {
    for (const auto& e : qv::easings()) {
        for (const Curve& cv : kCurves) {
            EXPECT_EQ(e.fn(0, cv.b, cv.c, cv.d), cv.b) << e.name;
            EXPECT_EQ(e.fn(cv.d, cv.b, cv.c, cv.d), cv.b + cv.c) << e.name;
            EXPECT_EQ(e.fn(cv.d * 2, cv.b, cv.c, cv.d), cv.b + cv.c) << e.name << " past the end";
        }
        // A curve of no length is already at its end.
        EXPECT_EQ(e.fn(0, 3, 4, 0), 3) << e.name;
        EXPECT_EQ(e.fn(1, 3, 4, 0), 7) << e.name;
    }
}

TEST(QVEasing, ExponentialEndsHaveNoCorrectionTerm) {
    // Just inside the ends the curves are c * 2^-10 away from them, as the equations give.
    const double d = 1000, c = 1;
    EXPECT_NEAR(qv::easing::inExpo(1e-9, 0, c, d), c * std::pow(2.0, -10), 1e-9);
    EXPECT_NEAR(qv::easing::outExpo(d - 1e-9, 0, c, d), c * (1 - std::pow(2.0, -10)), 1e-9);
    EXPECT_NEAR(qv::easing::inOutExpo(1e-9, 0, c, d), c / 2 * std::pow(2.0, -10), 1e-9);
}

TEST(QVEasing, ElasticWithNoChangeStaysAtTheBegin) {
    for (auto fn : {qv::easing::inElastic, qv::easing::outElastic, qv::easing::inOutElastic}) {
        for (int i = 0; i <= 100; ++i) EXPECT_EQ(fn(i * 5.0, 42, 0, 500), 42);
    }
}

TEST(QVEasing, CurvesHaveTheirShape) {
    // Overshoot and bounce: the back curves leave the range, the bounce curves touch the end.
    EXPECT_LT(qv::easing::inBack(100, 0, 1, 1000), 0);
    EXPECT_GT(qv::easing::outBack(900, 0, 1, 1000), 1);
    EXPECT_NEAR(qv::easing::outBounce(1000 / 2.75, 0, 1, 1000), 1, 1e-12);           // first landing
    EXPECT_NEAR(qv::easing::outBounce(1000 * 1.5 / 2.75, 0, 1, 1000), 0.75, 1e-12);  // top of the second
    EXPECT_NEAR(qv::easing::inOutBounce(500, 0, 1, 1000), 0.5, 1e-12);
    EXPECT_GT(qv::easing::outElastic(100, 0, 1, 1000), 1);  // the first overshoot
    EXPECT_NEAR(qv::easing::inOutSine(500, 0, 1, 1000), 0.5, 1e-12);
}

TEST(QVEasing, NamesCoverTheThirtyOneCurvesAndUnknownIsLinear) {
    std::set<std::string> names;
    for (const auto& e : qv::easings()) names.insert(std::string(e.name));
    EXPECT_EQ(names.size(), 31u);
    for (const Case& k : kCases) EXPECT_TRUE(names.count(k.name)) << k.name;
    EXPECT_EQ(qv::easingNamed("outBounce"), qv::easing::outBounce);
    EXPECT_EQ(qv::easingNamed("wobble"), qv::easing::linear);
    EXPECT_EQ(qv::easingNamed(""), qv::easing::linear);
    EXPECT_EQ(qv::findEasing("OutBounce"), nullptr);  // names are case-sensitive
}

}  // namespace
