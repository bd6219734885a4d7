// QVRating with the recording alerts and address opener, on the virtual runtime and the
// wall-clock fake, over a real settings file.

#include "qvlibrary/services/QVRating.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "engine/core/Clock.h"
#include "engine/core/Error.h"
#include "qvlibrary/core/QVDevices.h"
#include "tests/support/RecordingNatives.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::Table;
using engine::Value;
namespace R = qv::QVRating;

// The tests load the rating prompt from a configuration table, feed it counted events, launches,
// resumes or due dates, and check when an alert waits, what its buttons do and which address
// opens. The fixture installs the recorders, the fixed clock and the time zone before anything
// loads. What the prompt remembers lives in its state table and the shared settings store, so a
// test can play a second run over the same documents. Button 0 postpones and button 1 rates
// throughout.
constexpr int64_t kNow = 1'800'000'000;

// Only custom events are set here: usesToPrompt and daysToPrompt are absent, so a test that needs
// one adds it to its own copy before load().
Table gameConfig() {
    Table events;
    events.set("show", Table::list({1}));
    events.set("playCount", Table::list({4, 12, 28, 42}));
    return Table{{"title", "Rate Plimmets"},
                 {"message", "Please rate it."},
                 {"rateButton", "Let's do it!"},
                 {"rateLaterButton", "Not now"},
                 {"androidURL", "https://play.test.net/details?id=com.test.plimmets"},
                 {"iOSURL", "https://apps.test.net/review?id=123"},
                 {"customEvents", events}};
}

class QVRatingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Local dates in a zone with daylight saving, so that day arithmetic is checked for real.
        setenv("TZ", "Europe/Paris", 1);
        tzset();
        ASSERT_NO_FATAL_FAILURE(world.open({.documents = "plimmets-rating", .settings = true}, stage));
        // The engine works from this address, so clock.set() moves time for the code under test,
        // and TearDown must withdraw it before the fixture's clock is destroyed.
        engine::setWallClock(&clock);
        natives = std::make_unique<testsupport::RecordingNatives>();
        alerts = natives->alerts;
        opener = natives->opener;
    }
    // unload() runs while the recorders and the clock are still in place. TZ is removed at the
    // end, followed by tzset(), so that later tests do not run on Paris time.
    void TearDown() override {
        R::unload();
        natives.reset();
        engine::setWallClock(nullptr);
        qv::setPlatformOverride("");
        qv::loadDevices();
        world.close();
        unsetenv("TZ");
        tzset();
    }
    // The table is set before init(), which throws without one; unload() lets a test load again
    // with another configuration.
    void load(Table config = gameConfig()) {
        qv::setQVConfig(R::kConfigName, config);
        R::unload();
        R::init();
    }
    // A new run on the same documents: the store read back from its file.
    void restart(Table config = gameConfig()) {
        // Saving comes first: resetShared() drops the store in memory, and counts not yet in the
        // file would go with it. The runtime is reset too, so the caller has to start it again for
        // the new run to count as a use.
        qv::QVSettings().save();
        qv::QVSettingsFile::resetShared();
        engine::Runtime::reset();
        load(config);
    }
    bool prompted() const { return alerts->front() != nullptr; }

    testsupport::TestWorld world;
    std::shared_ptr<engine::Stage> stage;
    engine::FixedWallClock clock{kNow};
    std::unique_ptr<testsupport::RecordingNatives> natives;
    engine::native::RecordingAlerts* alerts = nullptr;
    engine::native::RecordingUrlOpener* opener = nullptr;
};

}  // namespace

TEST_F(QVRatingTest, PlayCountsPromptOnlyAtTheirListedCounts) {
    load();
    for (int count : {1, 2, 3, 4, 5, 11, 12, 13, 28, 41, 42, 43, 61}) {
        R::logEvent("playCount", count);
        // A count given to logEvent replaces the stored one, and only an exact match prompts: 5,
        // 13 and 43 lie just past listed counts and 61 above them all, yet none of them asks.
        const bool listed = count == 4 || count == 12 || count == 28 || count == 42;
        ASSERT_EQ(prompted(), listed) << count;
        if (!listed) continue;
        EXPECT_EQ(alerts->front()->title, "Rate Plimmets");
        EXPECT_EQ(alerts->front()->message, "Please rate it.");
        EXPECT_EQ(alerts->front()->buttons, (std::vector<std::string>{"Not now", "Let's do it!"}));
        alerts->dismiss();  // the back key: no choice, answered as "Not now"
        EXPECT_TRUE(R::state().get("playCount").isNil()) << count;
    }
    R::logEvent("playCount", 42);
    R::logEvent("show");  // its first count, 1, is listed too: one prompt at a time
    EXPECT_EQ(alerts->waiting(), 1u);
}

TEST_F(QVRatingTest, LaterClearsTheCountAndRateEndsAllPrompting) {
    load();
    R::logEvent("playCount", 4);
    ASSERT_TRUE(alerts->answer(0));  // Not now
    EXPECT_TRUE(R::state().get("playCount").isNil());
    EXPECT_TRUE(opener->opened().empty());

    R::logEvent("playCount");  // counted from nothing: 1, not listed
    EXPECT_FALSE(prompted());
    EXPECT_EQ(R::state().get("playCount"), Value(1));
    R::logEvent("playCount", 12);
    ASSERT_TRUE(alerts->answer(1));  // Let's do it!
    EXPECT_EQ(opener->opened(), std::vector<std::string>{"https://apps.test.net/review?id=123"});
    EXPECT_EQ(R::state().get(R::kApplicationRated), Value(true));
    EXPECT_EQ(qv::QVSettings().read(R::kStatusKey), Value(R::state()));

    // Once rated, neither the four listed counts nor a direct request for the alert shows
    // anything; reset() below clears that, and 28 prompts again.
    for (int count : {4, 12, 28, 42}) R::logEvent("playCount", count);
    R::displayRateAlert("playCount");
    EXPECT_FALSE(prompted());

    R::reset();
    R::logEvent("playCount", 28);
    EXPECT_TRUE(prompted());
}

TEST_F(QVRatingTest, AnAddressThatDoesNotOpenRatesNothing) {
    Table config = gameConfig();
    config.set("iOSURL", "itms-apps://apps.test.net/review?id=123");  // a scheme that never opens
    load(config);
    R::logEvent("playCount", 4);
    ASSERT_TRUE(alerts->answer(1));  // Let's do it!
    EXPECT_TRUE(opener->opened().empty());
    // The mark depends on the address having opened. Were it set on the button alone, a failed
    // opening would silence the prompt.
    EXPECT_FALSE(R::state().boolean(R::kApplicationRated));
    EXPECT_EQ(R::state().get("playCount"), Value(4));  // the prompt's state as it was
    EXPECT_FALSE(qv::QVSettings().read(R::kStatusKey).asTable().boolean(R::kApplicationRated));
    R::logEvent("playCount", 12);
    EXPECT_TRUE(prompted());  // still asked
}

TEST_F(QVRatingTest, ADismissedDueDateIsNotAskedAgainAtEveryResume) {
    Table config = gameConfig();
    config.set("daysToPrompt", 2);
    load(config);
    engine::runtime().start();
    // The state holds the due date as calendar fields, turned back to seconds here. Two days from
    // the clock's 1'800'000'000 is 1'800'172'800.
    const int64_t due = *R::secondsOfLocalDate(*R::state().table(R::kEventDays));
    clock.set(due);
    engine::runtime().suspend(), engine::runtime().resume();
    ASSERT_TRUE(prompted());
    ASSERT_TRUE(alerts->dismiss());  // the back key
    // The clock still stands on the old due date, so if dismissing did not move the date on, the
    // next resume would ask again.
    EXPECT_GT(*R::secondsOfLocalDate(*R::state().table(R::kEventDays)), due);
    engine::runtime().suspend(), engine::runtime().resume();
    EXPECT_FALSE(prompted());
    EXPECT_EQ(alerts->shown().size(), 1u);
}

TEST_F(QVRatingTest, AndroidRatesOnItsStorePage) {
    qv::setPlatformOverride("android");
    qv::loadDevices();
    load();
    R::rate();
    EXPECT_EQ(opener->opened(),
              std::vector<std::string>{"https://play.test.net/details?id=com.test.plimmets"});
}

TEST_F(QVRatingTest, TheCountsSurviveRestartsBeforeThePlayerRates) {
    load();
    engine::runtime().start();
    R::logEvent("playCount", 3);
    restart();
    engine::runtime().start();
    // Each run's start adds one use, 1 before the restart and 2 after it, while the play count
    // stays at 3 until the next event makes it 4.
    EXPECT_EQ(R::state().get("playCount"), Value(3));
    EXPECT_EQ(R::state().get(R::kEventUses), Value(2));
    R::logEvent("playCount");
    EXPECT_TRUE(prompted());  // the fourth game, across runs
}

TEST_F(QVRatingTest, TheThirdLaunchPromptsWhenUsesToPromptIsThree) {
    Table config = gameConfig();
    config.set("usesToPrompt", 3);
    load(config);
    // The start is use 1 and the resumes are uses 2 and 3, so the prompt waits for the second
    // resume.
    engine::runtime().start();
    engine::runtime().suspend();
    engine::runtime().resume();
    EXPECT_FALSE(prompted());
    engine::runtime().suspend();
    engine::runtime().resume();
    ASSERT_TRUE(prompted());
    ASSERT_TRUE(alerts->answer(0));  // later: counting starts again
    EXPECT_TRUE(R::state().get(R::kEventUses).isNil());
    for (int i = 0; i < 2; ++i) engine::runtime().suspend(), engine::runtime().resume();
    EXPECT_FALSE(prompted());
    engine::runtime().suspend(), engine::runtime().resume();
    EXPECT_TRUE(prompted());

    config.set("usesToPrompt", "three");
    R::unload();
    qv::setQVConfig(R::kConfigName, config);
    R::init();
    // init() above accepts the text value; the error comes only when an event is logged.
    EXPECT_THROW(R::logEvent("playCount", 5), engine::QVError);
}

TEST_F(QVRatingTest, TheDueDateComesDaysAfterCountingStartsAndLaterMovesItOn) {
    Table config = gameConfig();
    config.set("daysToPrompt", 3);
    clock.set(1'806'044'400);  // Friday 2027-03-26, 08:00 in Paris: the clocks change on Sunday
    load(config);
    auto due = R::secondsOfLocalDate(*R::state().table(R::kEventDays));
    ASSERT_TRUE(due);
    // The result is 1'806'300'000, Monday at 08:00. Adding 3 * 86400 seconds alone would land on
    // 09:00.
    EXPECT_EQ(*due, 1'806'044'400 + 3 * 86400 - 3600);  // three days on the calendar, one hour shorter
    EXPECT_EQ(R::state().table(R::kEventDays)->get("hour"), Value(8));

    // Count 5 is not listed, so the date alone decides: one second early stays silent, the due
    // second itself prompts.
    clock.set(*due - 1);
    R::logEvent("playCount", 5);
    EXPECT_FALSE(prompted());
    clock.set(*due);
    R::logEvent("playCount", 5);
    ASSERT_TRUE(prompted());
    ASSERT_TRUE(alerts->answer(0));  // later: due again three days from now
    // No clock change falls between this Monday and Thursday, so the days are full ones:
    // 1'806'300'000 + 259'200 = 1'806'559'200.
    EXPECT_EQ(R::secondsOfLocalDate(*R::state().table(R::kEventDays)), *due + 3 * 86400);

    // A date read from the file survives a restart; one out of shape is no date at all.
    restart(config);
    EXPECT_EQ(R::secondsOfLocalDate(*R::state().table(R::kEventDays)), *due + 3 * 86400);
    EXPECT_EQ(R::secondsOfLocalDate(Table{{"year", "2027"}, {"month", 1}, {"day", 1}}), std::nullopt);
    EXPECT_EQ(R::secondsOfLocalDate(Table{{"year", 2027}, {"month", 1}}), std::nullopt);

    config.set("daysToPrompt", true);
    qv::setQVConfig(R::kConfigName, config);
    try {
        // No new init() is needed, as resetDaysEvent() reads daysToPrompt when it is called.
        R::resetDaysEvent();
        ADD_FAILURE() << "a daysToPrompt that is no number is a misuse";
    } catch (const engine::QVError& e) {
        EXPECT_STREQ(
            e.what(),
            "ERROR : QVRating : resetDaysEvent - number expected on configQVRating.daysToPrompt ( got "
            "boolean)!");
    }
}

TEST_F(QVRatingTest, WithoutItsConfigurationTheRatingPromptDoesNotLoad) {
    try {
        R::init();
        ADD_FAILURE() << "loaded without configuration";
    } catch (const engine::QVError& e) {
        EXPECT_STREQ(e.what(), "ERROR : configQVRating - configQVRating not found!");
    }
    EXPECT_FALSE(R::isLoaded());
}
