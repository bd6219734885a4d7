// QVLocalNotifications on the recording platform and the wall-clock fake: what it schedules, the
// player's switch, UTC dates, and the reminder kept a week ahead at every start and resume.

#include "qvlibrary/services/QVLocalNotifications.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Error.h"
#include "engine/native/LocalNotifications.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::native::LocalNotification;
using engine::native::RecordingLocalNotifications;
namespace LN = qv::QVLocalNotifications;

constexpr int64_t kNow = 1'800'000'000;  // 2027-01-15 08:00:00 UTC
constexpr double kWeek = 604800;

class QVLocalNotificationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(world.open({.documents = "plimmets-localnotif", .settings = true}, stage));
        engine::setWallClock(&clock);
        auto recording = std::make_unique<RecordingLocalNotifications>();
        platform = recording.get();
        engine::native::setLocalNotifications(std::move(recording));
        qv::setQVConfig(
            LN::kConfigName,
            engine::Table{{"BasicLocalNotification",
                           engine::Table{{"alert", "Come and play!"}, {"badge", 1}, {"sound", "default"}}}});
        LN::reset();
        LN::load();
    }
    void TearDown() override {
        LN::reset();
        engine::native::setLocalNotifications(nullptr);
        engine::setWallClock(nullptr);
        world.close();
    }
    std::vector<int64_t> times() {
        std::vector<int64_t> out;
        for (const auto& n : platform->scheduled()) out.push_back(n.fireAt);
        return out;
    }

    testsupport::TestWorld world;
    std::shared_ptr<engine::Stage> stage;
    engine::FixedWallClock clock{kNow};
    RecordingLocalNotifications* platform = nullptr;
};

}  // namespace

TEST_F(QVLocalNotificationsTest, SchedulesTheConfiguredNotificationWithItsRepeats) {
    struct Case {
        std::optional<int64_t> count;
        std::optional<double> interval;
        std::vector<int64_t> expected;
    };
    const Case cases[] = {
        {0, 0, {kNow + 604800}},
        {std::nullopt, std::nullopt, {kNow + 604800}},
        {3, 86400, {kNow + 604800, kNow + 691200, kNow + 777600, kNow + 864000}},
        {3, std::nullopt, {kNow + 604800}},  // a count alone repeats nothing
    };
    for (const Case& c : cases) {
        platform->cancelAll();
        LN::register_("BasicLocalNotification", kWeek, c.count, c.interval);
        EXPECT_EQ(times(), c.expected);
    }
    EXPECT_EQ(platform->scheduled()[0], (LocalNotification{.name = "BasicLocalNotification",
                                                           .fireAt = kNow + 604800,
                                                           .alert = "Come and play!",
                                                           .badge = 1,
                                                           .sound = "default"}));

    EXPECT_THROW(
        {
            try {
                LN::register_("Unknown", 10.0);
            } catch (const engine::QVError& e) {
                EXPECT_STREQ(
                    e.what(),
                    "ERROR : QVLocalNotifications : getOptionsOfNotif - Local Notification not found for "
                    "title 'Unknown'!");
                throw;
            }
        },
        engine::QVError);
}

TEST_F(QVLocalNotificationsTest, UTCDatesAreCoordinatedUniversalTime) {
    const qv::UTCDate date = LN::formatUTCDate(kNow);
    EXPECT_EQ(date, (qv::UTCDate{.year = 2027,
                                 .month = 1,
                                 .day = 15,
                                 .hour = 8,
                                 .minute = 0,
                                 .second = 0,
                                 .weekday = 6,  // a Friday
                                 .yearDay = 15,
                                 .isDST = false}));
    EXPECT_EQ(LN::getUTCDate(), date);
    EXPECT_EQ(LN::secondsOfUTCDate(LN::formatUTCDate(951782400)), 951782400);  // 2000-02-29

    LN::registerUTC("BasicLocalNotification",
                    {.year = 2027, .month = 12, .day = 31, .hour = 23, .minute = 59});
    EXPECT_EQ(times(), std::vector<int64_t>{1830297540});
    // Repeats are counted in seconds: after a date they are a misuse.
    EXPECT_THROW(LN::register_("BasicLocalNotification", date, 2, 60.0), engine::QVError);
}

TEST_F(QVLocalNotificationsTest, TheSwitchIsOnUntilThePlayerTurnsItOff) {
    EXPECT_TRUE(LN::getEnableLocalNotifications());  // a first run: nothing stored
    LN::registerIfEnabled("BasicLocalNotification", kWeek, 0, 0.0);
    EXPECT_EQ(times().size(), 1u);

    LN::setEnableLocalNotifications(false);
    EXPECT_TRUE(platform->scheduled().empty());  // off cancels everything
    EXPECT_EQ(qv::QVSettings().read(LN::kEnabledKey), engine::Value(false));
    LN::registerIfEnabled("BasicLocalNotification", kWeek, 0, 0.0);
    EXPECT_TRUE(platform->scheduled().empty());
    LN::register_("BasicLocalNotification", kWeek, 0, 0.0);  // regardless of the switch
    EXPECT_EQ(times().size(), 1u);

    LN::setEnableLocalNotifications(false);  // already off: nothing at all
    EXPECT_EQ(times().size(), 1u);
    qv::QVSettings().write(LN::kEnabledKey, engine::nil);
    LN::setEnableLocalNotifications(false, true);  // forced: stored and cancelled again
    EXPECT_TRUE(platform->scheduled().empty());
    EXPECT_EQ(qv::QVSettings().read(LN::kEnabledKey), engine::Value(false));

    // The next run reads what was stored.
    LN::reset();
    LN::load();
    EXPECT_FALSE(LN::getEnableLocalNotifications());
}

TEST_F(QVLocalNotificationsTest, TheReminderMovesAWeekAheadAtEveryStartAndResume) {
    for (bool onlyIfEnabled : {true, false}) {
        SCOPED_TRACE(onlyIfEnabled ? "the game (its switch)" : "the template (always)");
        engine::Runtime::reset();
        platform->cancelAll();
        clock.set(kNow);
        auto listening = LN::rescheduleAtLaunch("BasicLocalNotification", kWeek, onlyIfEnabled);
        platform->setBadge(1);

        engine::runtime().start();
        EXPECT_EQ(times(), std::vector<int64_t>{kNow + 604800});
        EXPECT_EQ(platform->badge(), 0);

        clock.advance(3 * 86400);
        platform->setBadge(1);
        engine::runtime().suspend();  // suspending leaves the reminder where it was
        EXPECT_EQ(times(), std::vector<int64_t>{kNow + 604800});
        engine::runtime().resume();
        EXPECT_EQ(times(), std::vector<int64_t>{kNow + 3 * 86400 + 604800});  // one, from this moment
        EXPECT_EQ(platform->badge(), 0);

        // With the switch off, a resume only clears: the game schedules nothing, the template does.
        LN::setEnableLocalNotifications(false);
        engine::runtime().suspend();
        engine::runtime().resume();
        EXPECT_EQ(times().size(), onlyIfEnabled ? 0u : 1u);
        LN::setEnableLocalNotifications(true);
    }
}

TEST_F(QVLocalNotificationsTest, AQuickRestartLeavesTheReminderAndItsFileAsTheyWere) {
    const std::string file = engine::paths().documents() + "/localNotifications.json";
    // A write replaces the file: a new inode (a freed one may come back) and a new time.
    auto fileStamp = [&] {
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0) return std::string();
        return std::to_string(st.st_ino) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec);
    };
    auto start = [&] {
        // A new run over the same file.
        engine::Runtime::reset();
        engine::native::setLocalNotifications(engine::native::FileLocalNotifications::create({.path = file}));
        auto listening = LN::rescheduleAtLaunch("BasicLocalNotification", kWeek, true);
        engine::runtime().start();
        return engine::native::localNotifications().scheduled();
    };
    ASSERT_EQ(start().front().fireAt, kNow + 604800);
    const std::string first = fileStamp();
    ASSERT_FALSE(first.empty());

    clock.advance(45);  // within the minute: the reminder stays, the file is not rewritten
    EXPECT_EQ(start().front().fireAt, kNow + 604800);
    EXPECT_EQ(fileStamp(), first);

    clock.advance(30);  // 75 s after the first start: it moves, in the file too
    auto moved = start();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved.front().fireAt, kNow + 75 + 604800);
    EXPECT_NE(engine::files::read(file).value_or("").find(std::to_string(kNow + 75 + 604800)),
              std::string::npos);
}
