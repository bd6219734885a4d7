// The library chronometer on the virtual frame clock and a fixed wall clock: what its ticks add,
// how refused changes and pauses count, and the events it sends.

#include "qvlibrary/core/QVChronometer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVTimer.h"

namespace {

using qv::QVChronometer::Params;

// The fixture carries the same name as the library's own chronometer, so the tests write the qv::
// prefix to reach the latter.
class QVChronometer : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset comes before the listener is added, because the listener belongs to the
        // runtime in place at that moment.
        engine::Runtime::reset();
        engine::setWallClock(&wall);
        listener = engine::runtime().addEventListener(qv::kChronometerEvent, [this](const engine::Table& e) {
            // Each event is kept as its phase and its time, such as "timeChanged 2", so that a
            // whole run can be compared as one list.
            events.push_back(e.text("phase") + " " + engine::Value(e.get("time")).describe());
            ticks.push_back(e.number("tickCount"));
        });
    }
    void TearDown() override {
        // Some tests leave their chronometer running. Its timer is cancelled before the wall
        // clock, a member of this fixture, is taken away.
        qv::QVTimer::cancelAll();
        engine::setWallClock(nullptr);
    }
    // Lets the wall clock move on by `seconds`, then runs the frames of `ms`.
    void pass(int64_t seconds, double ms) {
        // The wall clock moves first, so a tick that falls within the frames already sees the
        // later time.
        wall.advance(seconds);
        engine::runtime().advanceMs(ms);
    }

    engine::FixedWallClock wall;
    engine::Connection listener;
    std::vector<std::string> events;
    std::vector<double> ticks;
};

TEST_F(QVChronometer, ANewChronometerIsResetAndStopped) {
    auto clock = qv::QVChronometer::create();
    // Creation itself sends one event, the reset to the initial time, with a tick count of 0.
    EXPECT_EQ(events, std::vector<std::string>{"timeChanged 0"});
    EXPECT_EQ(ticks, std::vector<double>{0});
    EXPECT_FALSE(clock->isRunning());
    pass(5, 5000);
    EXPECT_EQ(events.size(), 1u) << "not started: no tick";
    EXPECT_EQ(clock->time(), 0);
}

// Each tick falls one second of frames after the last; the wall clock moves by the given seconds
// before it.
TEST_F(QVChronometer, TicksAddWhatTheWallClockSaysRefusingChangesOutOfRange) {
    struct Case {
        const char* what;
        Params params;
        std::vector<int64_t> wallSteps;
        std::vector<std::string> expected;  // after the reset's event
        double elapsed;
    };
    // In the first case the time goes 3, 2, 1, 0, and the next two ticks would give -1, so they
    // are refused and send timeUp with the time left at 0. In the third, 1 minus 2 is also -1: the
    // whole step is refused, the time stays 1, and the next step of one second reaches 0.
    const Case cases[] = {
        {"countdown to zero, then time-up on every tick",
         {.countdown = true, .initialTime = 3},
         {1, 1, 1, 1, 1},
         {"timeChanged 2", "timeChanged 1", "timeChanged 0", "timeUp 0", "timeUp 0"},
         5},
        {"a late tick sees nothing, the next one two seconds",
         {.initialTime = 0},
         {0, 2, 1},
         {"timeChanged 0", "timeChanged 2", "timeChanged 3"},
         3},
        {"a skipped second overshoots the bound and is refused whole",
         {.countdown = true, .initialTime = 1},
         {2, 1},
         {"timeUp 1", "timeChanged 0"},
         3},
        {"up to the highest time, which is allowed",
         {.initialTime = 8, .maxTime = 10},
         {1, 1, 1},
         {"timeChanged 9", "timeChanged 10", "timeUp 10"},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        auto clock = qv::QVChronometer::create(c.params);
        clock->start();
        // Drops the reset's event from creation, so that the list holds just what the ticks send.
        events.clear();
        // The default tick is 1000 ms, so each step of the wall clock is followed by one tick.
        for (int64_t s : c.wallSteps) pass(s, 1000);
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(clock->tickCount(), static_cast<int64_t>(c.wallSteps.size()));
        EXPECT_EQ(clock->elapsedTime(), c.elapsed) << "refused changes count too";
        // A chronometer left running would send its events into the list of the next case.
        clock->stop();
    }
}

TEST_F(QVChronometer, APausedSpanIsLeftOutAndSuspensionIsNot) {
    auto clock = qv::QVChronometer::create();
    clock->start();
    pass(1, 1000);
    EXPECT_EQ(clock->time(), 1);
    // The second moves on the wall clock without any frames, so no tick has seen it. Were pause()
    // not to count it, the time would stay at 1.
    wall.advance(1);
    clock->pause();  // brings the second before the pause in
    EXPECT_EQ(clock->time(), 2);
    pass(10, 10000);
    EXPECT_EQ(clock->time(), 2) << "no tick while paused";
    clock->resume();
    pass(1, 1000);
    EXPECT_EQ(clock->time(), 3) << "the ten paused seconds are not counted";

    // A suspended application runs no frames, but the wall clock goes on.
    engine::runtime().suspend();
    wall.advance(30);
    engine::runtime().resume();
    pass(0, 1000);
    // The first tick after the suspension adds the whole 30 seconds to the 3 already there,
    // although the wall clock did not move again.
    EXPECT_EQ(clock->time(), 33);
}

TEST_F(QVChronometer, ANegativeTickRunsTheTimerAtItsSize) {
    auto clock = qv::QVChronometer::create({.tick = -500});
    clock->start();
    engine::runtime().advanceMs(2000);
    // The size of -500 is 500, so 2000 ms hold 4 ticks. The wall clock stands still here, yet each
    // tick is counted and sends its event.
    EXPECT_EQ(clock->tickCount(), 4);
    EXPECT_EQ(ticks.back(), 4);
    clock->stop();
    engine::runtime().advanceMs(2000);
    EXPECT_EQ(clock->tickCount(), 4);
}

TEST_F(QVChronometer, ResetKeepsTheTimerRunningAndEventsNameTheChronometer) {
    auto clock = qv::QVChronometer::create({.initialTime = 5});
    clock->start();
    pass(2, 1000);
    ASSERT_EQ(clock->time(), 7);
    clock->reset();
    EXPECT_EQ(clock->time(), 5);
    EXPECT_EQ(clock->tickCount(), 0);
    EXPECT_TRUE(clock->isRunning());
    pass(1, 1000);
    // The tick after the reset adds one second to 5. The two seconds counted before the reset do
    // not come back.
    EXPECT_EQ(clock->time(), 6);

    engine::Table seen;
    auto probe =
        engine::runtime().addEventListener(qv::kChronometerEvent, [&](const engine::Table& e) { seen = e; });
    // The event is sent within the call, so the probe has its table without a frame being run.
    clock->setTime(9);
    EXPECT_EQ(seen.get("target"), engine::Value(clock->target()));
    EXPECT_EQ(seen.number("tick"), 1000);
}

}  // namespace
