/*
 * Runs game clocks on virtual time and checks which events they send, in what order and with what
 * time and tick count. The fixture's listener is in place before a clock is created, so it also
 * records the "setTime" sent on creation. Each event goes into a list that tests empty with
 * takeSeen() before the part they care about, and an optional hook lets a test act from inside the
 * notification.
 */
#include "game/Screens/ScreenGame/GameChronometer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVTimer.h"

using namespace game;
using engine::Table;

namespace {

// Times are compared exactly, which works because the expected values are whole milliseconds that
// a double holds without rounding.
struct Seen {
    std::string phase;
    double time;
    int64_t tickCount;
    bool operator==(const Seen&) const = default;
};

// GoogleTest uses this to print readable events when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << s.phase << "(" << s.time << ", " << s.tickCount << ")";
}

class GameChronometerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Comes before the listener is added, so that the listener is registered on the fresh
        // runtime.
        engine::Runtime::reset();
        listener_ = engine::runtime().addEventListener(kChronometerEvent, [this](const Table& e) {
            seen.push_back({e.text("phase"), e.number("time"), e.get("tickCount").asInteger()});
            lastEvent = e;
            // Runs after the event is recorded, so a hook that destroys the clock cannot lose the
            // event it reacts to.
            if (onEvent) onEvent(e);
        });
    }
    // Several tests return with their clock still running, so its timer is cancelled here.
    void TearDown() override { qv::QVTimer::cancelAll(); }

    // Two minutes in steps of half a second: 240 ticks lead from 120000 to 0.
    static std::shared_ptr<GameChronometer> classic() {
        return GameChronometer::create({.tick = -500, .initialTime = 120000});
    }
    static void advance(double ms) { engine::runtime().advanceMs(ms); }
    std::vector<Seen> takeSeen() { return std::exchange(seen, {}); }

    std::vector<Seen> seen;
    Table lastEvent;
    std::function<void(const Table&)> onEvent;

  private:
    engine::Connection listener_;
};

}  // namespace

TEST_F(GameChronometerTest, ANewClockReportsItsTimeBeforeItRuns) {
    auto clock = classic();
    EXPECT_EQ(takeSeen(), (std::vector<Seen>{{"setTime", 120000, 0}}));
    EXPECT_EQ(lastEvent.get("target"), engine::Value(clock->target()));
    EXPECT_EQ(lastEvent.number("tick"), -500);
    EXPECT_FALSE(clock->isRunning());
    advance(5000);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(clock->time(), 120000);
}

// Each tick sends two events, the time change and then "tick", so 239 ticks give 478. Zero equals
// the minimum and is accepted; tick 241 would lead to -500, so the time stays at 0 and "timeUp"
// takes the place of "setTime". The count keeps rising all the same.
TEST_F(GameChronometerTest, TheClassicClockShowsZeroForOneTickThenReportsTimeUpOnEveryTick) {
    auto clock = classic();
    takeSeen();
    clock->start();
    advance(120000 - 500);
    ASSERT_EQ(seen.size(), 2u * 239);
    EXPECT_EQ(seen[0], (Seen{"setTime", 119500, 1}));
    EXPECT_EQ(seen[1], (Seen{"tick", 119500, 1}));
    takeSeen();

    advance(500);  // the 240th tick reaches 0, which is still accepted
    EXPECT_EQ(takeSeen(), (std::vector<Seen>{{"setTime", 0, 240}, {"tick", 0, 240}}));
    advance(499);
    EXPECT_TRUE(seen.empty());
    advance(1);  // 120.5 s after the start
    EXPECT_EQ(takeSeen(), (std::vector<Seen>{{"timeUp", 0, 241}, {"tick", 0, 241}}));
    advance(500);  // not stopped: again
    EXPECT_EQ(takeSeen(), (std::vector<Seen>{{"timeUp", 0, 242}, {"tick", 0, 242}}));
    EXPECT_EQ(clock->time(), 0);
}

// The hook drops the test's own reference in the middle of a tick. The clock must survive until
// that tick is complete, or the closing "tick" event would be missing. From 500 the first tick
// reaches 0 and the second one reports the time up.
TEST_F(GameChronometerTest, AListenerThatLetsGoOfTheClockOnTimeUpStillGetsTheTick) {
    auto clock = GameChronometer::create({.tick = -500, .initialTime = 500});
    clock->start();
    onEvent = [&](const Table& e) {
        if (e.text("phase") == "timeUp") {
            clock->stop();
            clock.reset();
        }
    };
    advance(1000);
    // Guards the iterator arithmetic below, which needs at least two events.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(std::vector<Seen>(seen.end() - 2, seen.end()),
              (std::vector<Seen>{{"timeUp", 0, 2}, {"tick", 0, 2}}));
    takeSeen();
    advance(2000);
    EXPECT_TRUE(seen.empty());
}

// The two limits behave differently. 3000 - 3500 falls below the minimum, so "timeUp" is sent with
// the unchanged 3000, while a time above the maximum is ignored in silence. The clock is not
// started here, so the count stays 0.
TEST_F(GameChronometerTest, SetTimeRefusesTimesOutsideItsRange) {
    auto clock = GameChronometer::create({.tick = -500, .initialTime = 3000, .minTime = 0, .maxTime = 10000});
    takeSeen();
    clock->decreaseTime(3500);  // more than is left
    EXPECT_EQ(takeSeen(), (std::vector<Seen>{{"timeUp", 3000, 0}}));
    clock->setTime(10001);  // above the maximum: nothing at all
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(clock->time(), 3000);
    clock->increaseTime(3000);  // bonus time: only "setTime"
    clock->incrementTime(-1000);
    EXPECT_EQ(takeSeen(), (std::vector<Seen>{{"setTime", 6000, 0}, {"setTime", 5000, 0}}));
}

// Resuming keeps the remainder of a period and starting does not. After 700 ms the next tick is
// due at 1000, so 300 ms remain once resumed. Later a pause 200 ms into a period is followed by
// start(), and the tick takes the full 500 ms; time and count carry on from where they were.
TEST_F(GameChronometerTest, PauseHoldsTheTicksAndStartBeginsAFullPeriod) {
    auto clock = classic();
    clock->start();
    advance(700);  // one tick, 300 ms into the next period
    takeSeen();
    clock->pause();
    EXPECT_TRUE(clock->isPaused());
    advance(5000);
    EXPECT_TRUE(seen.empty());
    clock->resume();
    advance(299);
    EXPECT_TRUE(seen.empty());
    advance(1);  // the rest of the paused period
    EXPECT_EQ(takeSeen(), (std::vector<Seen>{{"setTime", 119000, 2}, {"tick", 119000, 2}}));

    advance(200);
    clock->pause();
    clock->start();  // discards the paused period
    advance(499);
    EXPECT_TRUE(seen.empty());
    advance(1);
    EXPECT_EQ(takeSeen(), (std::vector<Seen>{{"setTime", 118500, 3}, {"tick", 118500, 3}}));
    EXPECT_TRUE(clock->isRunning());
}

// Three ticks pass before the reset, which sends its own "setTime" with count 0. The next tick is
// therefore number 1, without another start().
TEST_F(GameChronometerTest, ResetChangesTimeAndCountButNotWhetherItRuns) {
    auto clock = classic();
    clock->start();
    advance(1500);
    clock->reset();
    EXPECT_EQ(seen.back(), (Seen{"setTime", 120000, 0}));
    EXPECT_TRUE(clock->isRunning());
    takeSeen();
    advance(500);
    EXPECT_EQ(takeSeen(), (std::vector<Seen>{{"setTime", 119500, 1}, {"tick", 119500, 1}}));
}

// With no maximum given the limit is infinite, so even 1e12 is accepted: 10000 ms at 500 per tick
// make 20 ticks.
TEST_F(GameChronometerTest, TheLevelsClockCountsUpWithoutLimit) {
    auto clock = GameChronometer::create({.tick = 500, .initialTime = 0});
    clock->start();
    advance(10000);
    EXPECT_EQ(clock->time(), 10000);
    EXPECT_EQ(clock->tickCount(), 20);
    clock->setTime(1e12);
    EXPECT_EQ(clock->time(), 1e12);
    EXPECT_EQ(seen.back().phase, "setTime");
}

// The clock depends on its timer: cancelling all timers ends it without stop(), and isRunning()
// must reflect that.
TEST_F(GameChronometerTest, LeavingTheGameSceneStopsTheClock) {
    auto clock = classic();
    clock->start();
    advance(500);
    takeSeen();
    qv::QVTimer::cancelAll();
    advance(5000);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(clock->isRunning());
}

TEST_F(GameChronometerTest, DefaultsTickOnceASecondFromZero) {
    auto clock = GameChronometer::create();
    EXPECT_EQ(clock->tick(), 1000);
    EXPECT_EQ(clock->time(), 0);
    EXPECT_EQ(clock->minTime(), 0);
    EXPECT_TRUE(std::isinf(clock->maxTime()));
    clock->start();
    advance(3000);
    EXPECT_EQ(clock->time(), 3000);
}

// Both limits are tried, -1 against the default minimum of 0 and 11 against a maximum of 10. The
// refusal comes before any event is sent.
TEST_F(GameChronometerTest, AnInitialTimeOutsideItsRangeIsAMisuse) {
    for (const GameChronometer::Params& p : {GameChronometer::Params{.initialTime = -1},
                                             GameChronometer::Params{.initialTime = 11, .maxTime = 10}}) {
        // The exception is caught by hand so that its exact text can be compared as well as its
        // type.
        try {
            GameChronometer::create(p);
            ADD_FAILURE() << "created";
        } catch (const engine::QVError& e) {
            EXPECT_STREQ(e.what(), "ERROR : GameChronometer : new - initialTime outside minTime and maxTime");
        }
    }
    EXPECT_TRUE(seen.empty());
}
