// QVAlert over a real data.db in a fresh documents folder, with the recording alerts and the
// wall-clock fake.

#include "qvlibrary/services/QVAlert.h"

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/native/RecordingAlerts.h"
#include "engine/storage/Paths.h"
#include "qvlibrary/core/QVDB.h"
#include "tests/support/TestWorld.h"

namespace {

namespace A = qv::QVAlert;
constexpr int64_t kNow = 1'800'000'000;

class QVAlertTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(world.open({.documents = "plimmets-alerts"}, stage));
        qv::QVDB::reset();
        engine::setWallClock(&clock);
        auto a = std::make_unique<engine::native::RecordingAlerts>();
        alerts = a.get();
        engine::native::setAlerts(std::move(a));
        A::reset();
    }
    void TearDown() override {
        A::reset();
        engine::native::setAlerts(nullptr);
        engine::setWallClock(nullptr);
        qv::QVDB::reset();
        world.close();
    }
    // A new run: the alerts of this one are forgotten, data.db is opened again.
    void restart() {
        A::reset();
        qv::QVDB::reset();
    }
    size_t shown() const { return alerts->shown().size(); }

    testsupport::TestWorld world;
    std::shared_ptr<engine::Stage> stage;
    engine::FixedWallClock clock{kNow};
    engine::native::RecordingAlerts* alerts = nullptr;
};

}  // namespace

TEST_F(QVAlertTest, ShowsAsOftenAsARunAndTheTotalAllow) {
    int answered = 0;
    A::addAlert({.title = "Tip",
                 .message = "Drag along blocks of one colour.",
                 .buttons = {"OK"},
                 .callback = [&](const engine::native::AlertAnswer&) { ++answered; },
                 .timesToDisplay = 3,
                 .timesPerSession = 2});
    EXPECT_TRUE(A::displayAlert("Tip"));
    EXPECT_EQ(alerts->front()->message, "Drag along blocks of one colour.");
    alerts->answer(0);
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(A::displayAlert("Tip"));
    EXPECT_FALSE(A::displayAlert("Tip"));  // two per run
    EXPECT_FALSE(A::displayAlert("Never added"));
    EXPECT_EQ(shown(), 2u);

    // The next run keeps the counts: one more showing makes three in all.
    restart();
    clock.advance(60);
    A::addAlert({.title = "Tip", .timesToDisplay = 3, .timesPerSession = 2});
    EXPECT_TRUE(A::displayAlert("Tip"));
    EXPECT_EQ(A::getLastTimeDisplayed("Tip"), kNow + 60);
    EXPECT_FALSE(A::displayAlert("Tip"));
    EXPECT_EQ(shown(), 3u);

    // Without limits (0 or less) it shows every time.
    A::addAlert({.title = "Always", .timesToDisplay = 0, .timesPerSession = 0});
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(A::displayAlert("Always"));
}

TEST_F(QVAlertTest, DontShowAgainUntilReset) {
    A::addAlert({.title = "It's \"new\"'; DROP TABLE alerts; --", .timesPerSession = 0});  // data, not SQL
    const std::string title = "It's \"new\"'; DROP TABLE alerts; --";
    A::dontShowAgain(title);
    EXPECT_FALSE(A::displayAlert(title));
    clock.advance(5);
    A::resetAlert(title);
    EXPECT_EQ(A::getLastTimeDisplayed(title), kNow + 5);
    EXPECT_TRUE(A::displayAlert(title));
    EXPECT_EQ(qv::db().execute("SELECT timesDisplayed FROM alerts WHERE title = ?1", {title}).scalar(),
              engine::Value(1));
    EXPECT_EQ(A::getLastTimeDisplayed("no such alert"), std::nullopt);
}

TEST_F(QVAlertTest, ATimedAlertWaitsItsIntervalBeforeEachShowing) {
    A::addTimeControledAlert({.title = "Rate us", .message = "Enjoying it?", .timeInterval = 60});
    clock.advance(59 * 60);
    EXPECT_FALSE(A::displayAlert("Rate us"));  // its first hour
    clock.advance(60);
    EXPECT_TRUE(A::displayAlert("Rate us"));
    EXPECT_FALSE(A::displayAlert("Rate us"));  // once a run

    // Not in the next run either until another hour has passed since that showing.
    restart();
    A::addTimeControledAlert({.title = "Rate us", .timeInterval = 60});
    clock.advance(30 * 60);
    EXPECT_FALSE(A::displayAlert("Rate us"));
    clock.advance(30 * 60);
    EXPECT_TRUE(A::displayAlert("Rate us"));
    EXPECT_EQ(shown(), 2u);
}

// Another program writes data.db for a while (reads go on): a showing's count waits for the lock,
// so no second showing slips past the limit meanwhile; once the count is written the limit holds.
TEST_F(QVAlertTest, AnotherProgramsLockNeverLetsAnAlertPastItsLimit) {
    A::addAlert(
        {.title = "Once", .message = "m", .buttons = {"OK"}, .timesToDisplay = 1, .timesPerSession = 0});
    auto other = engine::sql::Database::open(
        {.path = engine::paths().pathForFile("data.db", engine::Folder::Documents)});
    ASSERT_TRUE(other->execute("BEGIN IMMEDIATE"));
    EXPECT_TRUE(A::displayAlert("Once"));
    EXPECT_EQ(qv::db().pendingWrites(), 1u) << "the count waits";
    EXPECT_FALSE(A::displayAlert("Once"));
    ASSERT_TRUE(other->execute("COMMIT"));
    EXPECT_FALSE(A::displayAlert("Once"));
    EXPECT_EQ(qv::db().pendingWrites(), 0u);
    EXPECT_EQ(other->execute("SELECT timesDisplayed FROM alerts WHERE title = 'Once'").scalar(),
              engine::Value(1));
    EXPECT_EQ(shown(), 1u);
}
