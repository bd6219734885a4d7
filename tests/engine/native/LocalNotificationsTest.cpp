// Local notifications on the desktop and headless: the schedule kept in a real file of a fresh
// folder, delivered by the wall-clock fake; and the platform's notification events.

#include "engine/native/LocalNotifications.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/native/NotificationEvents.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/Files.h"
#include "tests/support/TempFolder.h"

using namespace engine;
using namespace engine::native;

namespace {

// Drives the file-backed notification store through schedule, badge and delivery, with time
// supplied by a fixed wall clock the tests advance by hand. Each open() builds another store on
// the same file, which stands for the next run of the game, and its presenter appends to shown
// instead of displaying anything. The clock must be installed before a store is used and is taken
// out again before the fixture's members go. The last two tests need no file: one checks the
// headless presenter's log line, the other the runtime events raised for device tokens and pushes.
class FileLocalNotificationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        setWallClock(&clock);
    }
    void TearDown() override { setWallClock(nullptr); }

    std::unique_ptr<FileLocalNotifications> open() {
        return FileLocalNotifications::create(
            {.path = file(), .presenter = [this](const LocalNotification& n) { shown.push_back(n); }});
    }
    std::string file() const { return folder / FileLocalNotifications::kFileName; }

    testsupport::TempFolder folder{"plimmets-notifications"};
    FixedWallClock clock{1'800'000'000};
    std::vector<LocalNotification> shown;
};

// With the default alert this is a complete notification, so comparing a reloaded entry with a
// second call's result checks every field set here, not only the text.
LocalNotification reminder(int64_t at, std::string alert = "Come back!") {
    return {.name = "BasicLocalNotification",
            .fireAt = at,
            .alert = std::move(alert),
            .badge = 1,
            .sound = "default"};
}

}  // namespace

TEST_F(FileLocalNotificationsTest, TheScheduleAndTheBadgeOutliveTheRun) {
    {
        // The inner scope destroys this store before the next one opens, so what the second one
        // lists can only have come from the file.
        auto platform = open();
        platform->schedule(reminder(clock.nowSeconds() + 200, "later"));
        platform->schedule(reminder(clock.nowSeconds() + 100, "sooner"));
        platform->schedule(reminder(clock.nowSeconds() + 200, "later too"));
        platform->setBadge(3);
    }
    auto next = open();
    auto list = next->scheduled();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].alert, "sooner");  // earliest first, scheduling order at equal times
    EXPECT_EQ(list[1].alert, "later");
    EXPECT_EQ(list[2].alert, "later too");
    EXPECT_EQ(list[0], reminder(clock.nowSeconds() + 100, "sooner"));
    EXPECT_EQ(next->badge(), 3);

    next->cancelAll();
    EXPECT_TRUE(open()->scheduled().empty());
    EXPECT_EQ(open()->badge(), 3);  // cancelling leaves the badge alone
}

TEST_F(FileLocalNotificationsTest, WhatIsDueIsShownOnceAndSetsTheBadge) {
    auto platform = open();
    // Starting from 0 makes the later 1 provable as the work of delivery, since scheduling alone
    // must not touch the badge.
    platform->setBadge(0);
    platform->schedule(reminder(clock.nowSeconds() + 60));
    platform->schedule({.name = "second", .fireAt = clock.nowSeconds() + 120, .alert = "Two", .badge = 2});

    platform->deliverDue();
    EXPECT_TRUE(shown.empty());
    // The clock now equals the first entry's fireAt exactly, so an entry is due at its second and
    // not one later; the other has 60 seconds left.
    clock.advance(60);
    platform->deliverDue();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].alert, "Come back!");
    EXPECT_EQ(platform->badge(), 1);
    platform->deliverDue();
    EXPECT_EQ(shown.size(), 1u);

    // A run that was away past both: the rest comes at the next turn, and the file knows.
    clock.advance(3600);
    // By now 3660 seconds have passed, well beyond the second entry's 120. This store reads the
    // file that the first delivery already shortened, so only one more entry is shown.
    auto later = open();
    later->deliverDue();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].name, "second");
    EXPECT_EQ(later->badge(), 2);
    EXPECT_TRUE(open()->scheduled().empty());
}

TEST_F(FileLocalNotificationsTest, ABrokenScheduleIsMovedAsideAndBadEntriesAreDropped) {
    ASSERT_TRUE(files::writeAtomic(file(), "{\"scheduled\": [1, 2"));
    log::Capture log;
    EXPECT_TRUE(open()->scheduled().empty());
    EXPECT_EQ(log.warnings().size(), 1u);
    EXPECT_TRUE(files::exists(file() + ".corrupt-1"));

    // A badge that is not a number reads as 0. Entries are judged one by one: no time, a time too
    // large for 64 bits and a plain string are dropped, while the last, due 100 seconds after the
    // fixed clock, stays.
    ASSERT_TRUE(files::writeAtomic(
        file(), R"({"badge": "x", "scheduled": [{"alert": "no time"}, {"fireAt": 1e300}, "text",
                  {"fireAt": 1800000100, "alert": "kept", "badge": 1}]})"));
    auto platform = open();
    ASSERT_EQ(platform->scheduled().size(), 1u);
    EXPECT_EQ(platform->scheduled()[0].alert, "kept");
    EXPECT_EQ(platform->badge(), 0);
}

TEST_F(FileLocalNotificationsTest, HeadlessRunsSayWhatTheyDidNotShow) {
    log::Capture log;
    headlessNotificationPresenter()(reminder(0, "The Plims need you!"));
    EXPECT_TRUE(log.contains(
        "LocalNotifications : BasicLocalNotification - The Plims need you! (headless, not shown)"));
}

TEST(NotificationEvents, CarryTheTokenThePushAndWhetherTheGameIsInFront) {
    // A fresh runtime has no listeners from earlier tests, so the count of 1 returned below is
    // this test's own.
    Runtime::reset();
    std::vector<Table> heard;
    auto listening =
        runtime().addEventListener(kNotificationEvent, [&](const Table& e) { heard.push_back(e); });
    EXPECT_EQ(raiseDeviceToken("0a1b"), 1u);
    // Raised before start(), this push is still reported as active; only the one after suspend()
    // counts as background.
    raiseRemotePush("Try it!");
    runtime().start();
    runtime().suspend();
    raiseRemotePush("Away");
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].text("type"), "remoteRegistration");
    EXPECT_EQ(heard[0].text("token"), "0a1b");
    EXPECT_EQ(heard[1].text("type"), "remote");
    EXPECT_EQ(heard[1].text("alert"), "Try it!");
    EXPECT_EQ(heard[1].text("applicationState"), "active");
    EXPECT_EQ(heard[2].text("applicationState"), "background");
}
