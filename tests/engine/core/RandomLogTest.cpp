/*
 * Checks the seeded random generator and the logging functions through what they return and write.
 * Generators are compared draw by draw, and one raw value is pinned for a fixed seed. The log
 * tests put a capture in place of the sink, which is shared by the process, write lines and
 * compare what was collected; the capture's scope decides which lines it gets. They cover how
 * outside values are shortened in warnings and how repeated warnings are held back.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

using namespace engine;

TEST(Random, SameSeedSameSequenceAndRangesAreClosed) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        // a and b must be drawn from equally often, once in each pass, or their sequences would no
        // longer line up.
        auto x = a.integer(1, 6);
        EXPECT_EQ(x, b.integer(1, 6));
        // Two different seeds still agree on a throw now and then, so one difference in 100 is
        // enough.
        differs |= x != c.integer(1, 6);
    }
    EXPECT_TRUE(differs);
    // The sequence for a seed is fixed by our own algorithm, on any standard library.
    Random fixed(1);
    EXPECT_EQ(fixed.next(), 0xb3f2af6d0fc710c5ULL);

    Random r(7);
    std::map<int64_t, int> seen;
    // About 1000 hits are expected for each value, and the bound of 800 leaves room for chance.
    // With a fixed seed the counts are the same on every run.
    for (int i = 0; i < 6000; ++i) seen[r.integer(1, 6)]++;
    // Six distinct whole numbers, the smallest 1 and the largest 6, can only be 1 to 6: both ends
    // are reached and nothing lies outside.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen.begin()->first, 1);
    EXPECT_EQ(seen.rbegin()->first, 6);
    for (auto& [v, n] : seen) EXPECT_GT(n, 800) << v;
    for (int i = 0; i < 1000; ++i) {
        double d = r.real();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
    EXPECT_EQ(r.integer(5, 5), 5);
    // With the bounds the wrong way round the first one is returned.
    EXPECT_EQ(r.integer(5, 2), 5);
}

TEST(Log, CaptureCollectsLinesAndRestoresTheSink) {
    std::vector<std::string> outer;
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
    // The two lines written during the capture never reached this sink; only the one after it did.
    EXPECT_EQ(outer, std::vector<std::string>{"after"});
    // The sink set above refers to the local vector, so it must be replaced before that vector
    // goes.
    log::setSink(std::move(previous));
}

// Values from outside reach WARNING lines whole only while they are readable: every line stays one
// line, a long run without blanks keeps its head and says its length, and a line keeps its bound.
TEST(Log, WarningLinesKeepOutsideValuesReadable) {
    const std::string host(100 * 1024, 'h');
    const std::string runKept(log::kRunKept, 'h');
    // The accented letter is two bytes, and a cut at kRunKept would fall between them. The text
    // shown therefore ends one byte earlier, while the length it states counts all the bytes of
    // the run.
    const std::string accented = std::string(log::kRunKept - 1, 'a') + "\xC3\xA9" + std::string(300, 'b');
    struct Case {
        const char* what;
        std::string value;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"a 100 KB host name", "cannot resolve " + host + " (offline for 30 s)",
         "cannot resolve " + runKept + "...[102400 characters] (offline for 30 s)"},
        {"line breaks and controls", "name\nWARNING : forged\r\x01 line",
         "name\\nWARNING : forged\\r\\x01 line"},
        {"a cut never splits a character", accented,
         std::string(log::kRunKept - 1, 'a') + "...[" + std::to_string(accented.size()) + " characters]"},
        {"short values stay whole", "cannot resolve plimmets.example (no address)",
         "cannot resolve plimmets.example (no address)"},
    };
    for (const auto& c : cases) {
        log::Capture capture;
        log::warning("HTTP", "request", c.value);
        // The same warning as one ready-made line has to be shortened exactly as the three-part
        // form is.
        log::warning("WARNING : HTTP : request - " + c.value);
        ASSERT_EQ(capture.warnings().size(), 2u);
        EXPECT_EQ(capture.warnings()[0], "WARNING : HTTP : request - " + c.shown) << c.what;
        EXPECT_EQ(capture.warnings()[1], capture.warnings()[0]) << "both forms: " << c.what;
    }

    // Words of four letters and a blank never form a long run, so only the bound on the whole line
    // can shorten this text.
    std::string words;
    while (words.size() < 3 * log::kLongestLine) words += "word ";
    log::Capture capture;
    log::warning("C", "op", words);
    const std::string line = capture.warnings().at(0);
    // The 40 leaves room for the note on the full length.
    EXPECT_LE(line.size(), log::kLongestLine + 40);
    EXPECT_NE(line.find("characters in all]"), std::string::npos) << line;
    log::print(words);
    EXPECT_EQ(capture.lines().back(), words) << "plain lines are the program's own: left as they are";
}

TEST(Log, OnceWarningsSayEachCauseOnce) {
    log::Capture capture;
    log::OnceWarnings once;
    EXPECT_TRUE(once.warning("save", "LocalNotifications", "save", "cannot write .tmp-1"));
    // The text differs from the first one, yet it is held back: a changing file name does not make
    // a new cause.
    EXPECT_FALSE(once.warning("save", "LocalNotifications", "save", "cannot write .tmp-2"));
    EXPECT_TRUE(once.warning("load", "LocalNotifications", "load", "cannot read"));
    EXPECT_EQ(capture.warnings(),
              (std::vector<std::string>{"WARNING : LocalNotifications : save - cannot write .tmp-1",
                                        "WARNING : LocalNotifications : load - cannot read"}));
    // Forgetting lets a cause that was already reported be reported again.
    once.forget();
    EXPECT_TRUE(once.warning("save", "LocalNotifications", "save", "again"));
}
