/*
 * Checks that random numbers repeat for a seed and stay within their range, and that a log capture
 * takes lines only while it lives.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

using namespace engine;

TEST(Random, SameSeedSameSequenceAndRangesAreClosed) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        auto x = a.integer(1, 6);
        EXPECT_EQ(x, b.integer(1, 6));
        // Two seeds may agree on single draws, so one difference in a hundred is enough.
        differs |= x != c.integer(1, 6);
    }
    EXPECT_TRUE(differs);
    // The sequence for a seed is fixed by our own algorithm, on any standard library.
    Random fixed(1);
    EXPECT_EQ(fixed.next(), 0xb3f2af6d0fc710c5ULL);

    Random r(7);
    std::map<int64_t, int> seen;
    for (int i = 0; i < 6000; ++i) seen[r.integer(1, 6)]++;
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen.begin()->first, 1);
    EXPECT_EQ(seen.rbegin()->first, 6);
    // Each face is expected about 1000 times in 6000 draws, and the fixed seed makes the counts
    // repeat on every run.
    for (auto& [v, n] : seen) EXPECT_GT(n, 800) << v;
    for (int i = 0; i < 1000; ++i) {
        double d = r.real();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
    EXPECT_EQ(r.integer(5, 5), 5);
    // A range whose end lies below its start gives the start.
    EXPECT_EQ(r.integer(5, 2), 5);
}

TEST(Log, CaptureCollectsLinesAndRestoresTheSink) {
    std::vector<std::string> outer;
    // The sink is global, so the previous one is kept and put back at the end.
    auto previous = log::setSink([&](log::Level, const std::string& l) { outer.push_back(l); });
    {
        log::Capture capture;
        log::warning("WARNING : Thing : run - broken");
        log::print("hello");
        EXPECT_EQ(capture.lines().size(), 2u);
        EXPECT_EQ(capture.warnings(), std::vector<std::string>{"WARNING : Thing : run - broken"});
        EXPECT_TRUE(capture.contains("broken"));
    }
    log::print("after");
    // The two lines logged during the capture never reached this sink.
    EXPECT_EQ(outer, std::vector<std::string>{"after"});
    log::setSink(std::move(previous));
}
