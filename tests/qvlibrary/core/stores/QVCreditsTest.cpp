/*
 * Checks the credit counters through the shared store and through the file it writes. The first
 * use of the store merges the configured counters into the stored ones, so each test sets its
 * configuration before that use. A change converts the current value to a number, stores and
 * returns the result and writes the file at once, or fails and leaves the file alone.
 */
#include "StoreFixture.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"

using engine::Table;
using engine::Value;

using QVCredits = StoreTest;

TEST_F(QVCredits, ChangesAreStoredReturnedAndWrittenAtOnce) {
    struct Case {
        const char* what;
        Value start;
        bool add;
        std::optional<double> amount;
        double expected;
    } cases[] = {
        {"remove 1 from 0", 0, false, 1, -1},
        {"add defaults to 1", 4, true, std::nullopt, 5},
        {"remove defaults to 1", 4, false, std::nullopt, 3},
        {"text counts as its number", "2", true, 5, 7},
        {"text with blanks", " 10 ", false, 2.5, 7.5},
        {"fractions", 0.25, true, 0.5, 0.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qv::QVCredits::shared().setCredits("kCreditJoker", c.start);
        auto& credits = qv::QVCredits::shared();
        // An absent amount calls the overload without one, so that the default of 1 is tested and
        // not passed in.
        double got = c.add ? (c.amount ? credits.addCredits("kCreditJoker", *c.amount)
                                       : credits.addCredits("kCreditJoker"))
                           : (c.amount ? credits.removeCredits("kCreditJoker", *c.amount)
                                       : credits.removeCredits("kCreditJoker"));
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(credits.getCredits("kCreditJoker"), Value(c.expected));
        // A counter that began as text, like "2", is a number after its first change.
        EXPECT_TRUE(credits.getCredits("kCreditJoker").isNumber());
        EXPECT_EQ(json("QVCreditsFile.json").asTable().get("kCreditJoker"), Value(c.expected));
    }
}

TEST_F(QVCredits, ChangingACounterWithoutANumberFails) {
    qv::setQVConfig("configQVCredits", Table{{"kCreditJoker", 3}, {"word", "many"}});
    auto& credits = qv::QVCredits::shared();
    auto before = text("QVCreditsFile.json");
    // Without this check a missing file would equal a missing file below, and the comparison would
    // prove nothing.
    ASSERT_TRUE(before.has_value());
    struct Case {
        const char* counter;
        bool add;
        const char* message;
    } cases[] = {
        {"neverSet", true, "ERROR : QVCredits : addCredits - credits currentValue not found"},
        {"neverSet", false, "ERROR : QVCredits : removeCredits - credits currentValue not found"},
        {"word", true, "ERROR : QVCredits : addCredits - credits currentValue not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            // "neverSet" has no value and "word" holds text that is no number; both fail with the
            // same message.
            c.add ? credits.addCredits(c.counter, 5) : credits.removeCredits(c.counter);
            FAIL() << "no assertion";
        } catch (const engine::QVError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(text("QVCreditsFile.json"), before) << "the file stays as it was";
    }
    // The failed calls did not create the counter.
    EXPECT_EQ(credits.getCredits("neverSet"), Value());
}

TEST_F(QVCredits, InitMergesTheConfiguredCountersOnce) {
    engine::log::Capture log;
    qv::setQVConfig("configQVCredits", Table{{"kCreditJoker", 3}});
    EXPECT_EQ(qv::QVCredits::shared().getCredits("kCreditJoker"), Value(3));
    EXPECT_TRUE(engine::deepEquals(json("QVCreditsFile.json"), Table{{"kCreditJoker", 3}}));
    // Brings the counter to 0, to show after the restart that a stored zero counts as a value and
    // is not filled with the configured 3 again.
    qv::QVCredits::shared().removeCredits("kCreditJoker", 3);

    restart();
    qv::setQVConfig("configQVCredits", Table{{"kCreditJoker", 3}, {"coins", 10}});
    EXPECT_EQ(qv::QVCredits::shared().getCredits("kCreditJoker"), Value(0)) << "stored value wins";
    EXPECT_EQ(qv::QVCredits::shared().getCredits("coins"), Value(10));
}

TEST_F(QVCredits, WithoutConfigurationItWarnsAndGoesOn) {
    engine::log::Capture log;
    // The first use runs the initialisation that warns, so the log capture has to exist before it.
    qv::QVCredits::shared();
    EXPECT_TRUE(log.contains("WARNING : QVCredits : init - configQVCredits not found!"));
    EXPECT_FALSE(std::filesystem::exists(file("QVCreditsFile.json")));
    // A counter can still be set without configuration, and this first change creates the file.
    EXPECT_TRUE(qv::QVCredits::shared().setCredits("kCreditJoker", 2));
    EXPECT_TRUE(engine::deepEquals(json("QVCreditsFile.json"), Table{{"kCreditJoker", 2}}));
}

TEST_F(QVCredits, NumberOf) {
    struct Case {
        Value v;
        // The whole text must be one finite number. Blanks around it are accepted, but "2x", "nan"
        // and "inf" are not, and neither are booleans, nil or tables.
        std::optional<double> n;
    } cases[] = {{2, 2.0},    {"2", 2.0},    {" 3 ", 3.0}, {"1e2", 100.0}, {"-4.5", -4.5},
                 {"abc", {}}, {"", {}},      {"2x", {}},   {"nan", {}},    {"inf", {}},
                 {true, {}},  {Value(), {}}, {Table(), {}}};
    for (const auto& c : cases) EXPECT_EQ(qv::QVCredits::numberOf(c.v), c.n) << c.v.describe();
}
