// Registered delayed calls and an owner's timer controls, on the virtual clock.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVTimer.h"

namespace {

using qv::TimerControls;
namespace QVTimer = qv::QVTimer;

// Time moves only when a test calls ms(), so firings are exact and no test waits for real time.
// The callbacks made by record() append to fired, whose order is the order of firing.
class QVTimerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Runtime::reset();
        QVTimer::cancelAll();
    }
    // Callbacks from record() hold a pointer to this fixture, so registered timers must be stopped
    // before it is destroyed.
    void TearDown() override { QVTimer::cancelAll(); }

    static void ms(double m) { engine::runtime().advanceMs(m); }

    std::vector<std::string> fired;
    qv::TimerCallback record(std::string what) {
        return [this, what] { fired.push_back(what); };
    }
    int count(const std::string& what) const {
        return static_cast<int>(std::count(fired.begin(), fired.end(), what));
    }
};

TEST_F(QVTimerTest, DelayedCallFiresItsIterations) {
    struct Case {
        int64_t iterations;
        int expected;  // firings in one second of a 100 ms timer
    };
    // An iteration count of 0 repeats until cancelled: a 100 ms timer fires at 100, 200 and so on
    // up to 1000, the end included, which makes 10.
    for (Case c : {Case{1, 1}, Case{3, 3}, Case{0, 10}}) {
        int n = 0;
        std::vector<int64_t> counts;
        auto h = QVTimer::delayedCall(
            100, [&](const engine::TimerEvent& e) { ++n, counts.push_back(e.count); }, c.iterations);
        ms(1000);
        EXPECT_EQ(n, c.expected) << c.iterations;
        // The event's count starts at 1 and goes up with each firing, so the last one equals the
        // number of firings.
        EXPECT_EQ(counts.back(), c.expected) << c.iterations;
        // The endless timer would otherwise run on into later rounds, with references to n and
        // counts that no longer exist.
        h.cancel();
    }
}

TEST_F(QVTimerTest, RegisteredTimersAreStoppedByCancelAll) {
    auto a = QVTimer::delayedCall(100, record("a"));
    auto b = QVTimer::delayedCall(100, record("b"), 0);
    // The boolean says whether the timer is registered and is not an iteration count: this timer
    // still fires once. Unregistered timers are out of reach of cancelAll, so both go on after it.
    auto unregistered = QVTimer::delayedCall(100, record("free"), false);
    auto unregisteredRepeat = QVTimer::delayedCall(100, record("freeRepeat"), 2, false);
    EXPECT_EQ(QVTimer::registered(), (std::vector<engine::TimerRef>{a.timer(), b.timer()}));

    QVTimer::cancelAll();
    EXPECT_EQ(QVTimer::registeredCount(), 0u);
    EXPECT_TRUE(a->isDone());
    EXPECT_TRUE(b->isDone());
    ms(500);
    // At 100 ms both unregistered timers fire in the order they were started, and at 200 ms the
    // repeating one fires for the second time.
    EXPECT_EQ(fired, (std::vector<std::string>{"free", "freeRepeat", "freeRepeat"}));
}

TEST_F(QVTimerTest, HandleCancelLeavesTheRegistryAndPlainCancelAcceptsNothing) {
    auto a = QVTimer::delayedCall(100, record("a"));
    auto b = QVTimer::delayedCall(100, record("b"));
    a.cancel();
    // The entry goes at once on cancelling, without waiting for the clock to move.
    EXPECT_EQ(QVTimer::registered(), std::vector<engine::TimerRef>{b.timer()});

    engine::log::Capture log;
    // Empty handles and null references are accepted without even a log line, so callers need not
    // check whether a timer was ever started.
    QVTimer::cancel(qv::TimerHandle{});
    QVTimer::cancel(engine::TimerRef{});
    qv::TimerHandle{}.cancel();
    EXPECT_TRUE(log.lines().empty());

    QVTimer::cancel(b);
    ms(200);
    EXPECT_TRUE(fired.empty());
    QVTimer::cancelAll();  // finds b already cancelled: nothing happens
    EXPECT_TRUE(fired.empty());
}

TEST_F(QVTimerTest, FinishedTimersLeaveTheRegistryByThemselves) {
    // The returned handle is dropped right away; that does not cancel the timer.
    for (int i = 0; i < 200; ++i) QVTimer::delayedCall(10, [] {});
    EXPECT_EQ(QVTimer::registeredCount(), 200u);
    ms(50);
    EXPECT_EQ(QVTimer::registeredCount(), 0u);
}

// A second start under the same key cancels the first timer, so repeated starts do not pile up.
TEST_F(QVTimerTest, KeyedStartReplacesTheRunningTimerUnderTheKey) {
    TimerControls c;
    c.startTimer("blink", 100, record("first"));
    c.startTimer("blink", 100, record("second"));
    ms(500);
    EXPECT_EQ(fired, std::vector<std::string>{"second"});
}

// Running and paused timers are kept in two separate maps, so one key can hold one of each.
// Starting replaces the running one and leaves the paused one alone.
TEST_F(QVTimerTest, KeyedStartLeavesAPausedTimerUnderTheSameKeyPaused) {
    TimerControls c;
    c.startTimer("blink", 100, record("paused"));
    c.pauseTimer("blink");
    c.startTimer("blink", 100, record("running"));
    ms(500);
    EXPECT_EQ(fired, std::vector<std::string>{"running"});
    ASSERT_EQ(c.pausedTimers().count("blink"), 1u);
    EXPECT_TRUE(c.pausedTimers().at("blink")->isPaused());
}

TEST_F(QVTimerTest, PauseAndResumeMoveATimerAndKeepItsTimeLeft) {
    TimerControls c;
    c.startTimer("t", 100, record("t"));
    ms(40);
    c.pauseTimer("t");
    EXPECT_EQ(c.timers().count("t"), 0u);
    EXPECT_EQ(c.pausedTimers().count("t"), 1u);
    // Time spent paused does not count, however long it is.
    ms(1000);
    EXPECT_TRUE(fired.empty());
    c.resumeTimer("t");
    EXPECT_EQ(c.timers().count("t"), 1u);
    EXPECT_EQ(c.pausedTimers().count("t"), 0u);
    // 40 ms ran before the pause and 50 ms after it, 90 of 100 in all, so the timer must not have
    // fired yet.
    ms(50);
    EXPECT_TRUE(fired.empty());
    ms(20);  // 60 ms were left
    EXPECT_EQ(fired, std::vector<std::string>{"t"});
}

TEST_F(QVTimerTest, OperationsOnKeysThatHoldNothingDoNothing) {
    TimerControls c;
    c.startTimer("other", 100, record("other"));
    c.startTimer("pausedOne", 100, record("pausedOne"));
    c.pauseTimer("pausedOne");
    c.pauseTimer("missing");
    c.resumeTimer("missing");
    c.resumeTimer("other");     // running, not paused
    c.pauseTimer("pausedOne");  // already paused
    c.stopTimer("missing");
    // Keys may also be numbers, the form under which unkeyed timers are held.
    c.stopTimer(7);
    EXPECT_EQ(c.timers().size(), 1u);
    EXPECT_EQ(c.pausedTimers().size(), 1u);
    ms(200);
    EXPECT_EQ(fired, std::vector<std::string>{"other"});
}

// Stopping has to look in both maps. If it left the paused timer, the later resume would bring
// back something the owner had already stopped.
TEST_F(QVTimerTest, StopCancelsTheRunningAndThePausedTimerUnderTheKey) {
    TimerControls c;
    c.startTimer("k", 100, record("paused"));
    c.pauseTimer("k");
    c.startTimer("k", 100, record("running"));
    c.stopTimer("k");
    EXPECT_TRUE(c.timers().empty());
    EXPECT_TRUE(c.pausedTimers().empty());
    c.resumeTimer("k");
    ms(500);
    EXPECT_TRUE(fired.empty());
}

// Two of the timers have no key and one repeats endlessly. After stopAllTimers there must be
// nothing left for resumeAllTimers to revive.
TEST_F(QVTimerTest, StopAllAfterPauseAllCancelsThePausedTimersToo) {
    TimerControls c;
    c.startTimer("a", 100, record("a"));
    c.startTimer(100, record("b"));
    c.startTimer(100, record("c"), 0);
    c.pauseAllTimers();
    EXPECT_TRUE(c.timers().empty());
    EXPECT_EQ(c.pausedTimers().size(), 3u);
    c.stopAllTimers();
    EXPECT_TRUE(c.pausedTimers().empty());
    c.resumeAllTimers();
    ms(500);
    EXPECT_TRUE(fired.empty());
}

TEST_F(QVTimerTest, ResumeAllBringsBackEveryPausedTimer) {
    TimerControls c;
    c.startTimer("a", 100, record("a"));
    c.startTimer(100, record("b"), 2);
    c.pauseAllTimers();
    ms(300);
    c.resumeAllTimers();
    EXPECT_EQ(c.timers().size(), 2u);
    ms(300);
    // The 300 ms spent paused do not count. In the 300 ms after the resume, "a" fires at 100, and
    // "b" fires at 100 and 200 and has then used up its two iterations.
    EXPECT_EQ(count("a"), 1);
    EXPECT_EQ(count("b"), 2);
}

TEST_F(QVTimerTest, CancelAllStopsAPausedOwnerTimerThatThenCannotBeResumed) {
    TimerControls c;
    c.startTimer("blink", 100, record("blink"));
    c.pauseTimer("blink");
    // A paused timer is still registered, so cancelAll cancels it, but the owner's map is not
    // cleaned by that.
    QVTimer::cancelAll();
    EXPECT_EQ(c.pausedTimers().count("blink"), 1u);  // the owner still holds it
    // Resuming must notice that the timer is cancelled and drop it instead of listing it as
    // running.
    c.resumeTimer("blink");
    ms(500);
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(c.timers().empty());
}

// Timers started through an owner also enter the shared registry, so cancelAll stops them without
// knowing the owner.
TEST_F(QVTimerTest, OwnerTimersAreRegistered) {
    TimerControls c;
    c.startTimer("a", 100, record("a"));
    c.startTimer(100, record("b"), 0);
    EXPECT_EQ(QVTimer::registeredCount(), 2u);
    QVTimer::cancelAll();
    ms(500);
    EXPECT_TRUE(fired.empty());
}

TEST_F(QVTimerTest, AnUnkeyedTimerNeverTakesTheIndexOfAPausedOne) {
    TimerControls c;
    c.startTimer(100, record("first"));
    // The first unkeyed timer was given index 1 and takes it along into the paused map.
    c.pauseTimer(1);
    c.startTimer(100, record("second"));  // must not land on index 1
    EXPECT_EQ(c.timers().count(1), 0u);
    EXPECT_EQ(c.timers().count(2), 1u);
    // Had the second timer taken index 1, this resume would displace and cancel it. With index 2
    // both can run side by side.
    c.resumeTimer(1);
    EXPECT_EQ(c.timers().size(), 2u);
    ms(200);
    EXPECT_EQ(count("first"), 1);
    EXPECT_EQ(count("second"), 1);

    // Both stay within the owner's reach.
    c.startTimer(100, record("third"), 0);
    c.startTimer(100, record("fourth"), 0);
    c.pauseTimer(3);
    c.startTimer(100, record("fifth"), 0);
    c.stopAllTimers();
    ms(500);
    // The two entries are "first" and "second" from above. The three later timers repeat
    // endlessly, so one that had slipped out of both maps would keep firing after stopAllTimers
    // and raise this number.
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(QVTimerTest, ResumingIntoAKeyThatRunsAnotherTimerLeavesOneRunning) {
    // At most one running timer per key: the one displaced by the resume is cancelled rather
    // than left running out of the owner's reach.
    TimerControls c;
    c.startTimer("blink", 100, record("old"), 0);
    c.pauseTimer("blink");
    c.startTimer("blink", 100, record("new"), 0);
    c.resumeTimer("blink");
    ms(250);
    // "old" was paused at once and so had its full 100 ms left; within 250 ms it fires at 100 and
    // 200. "new" was cancelled by the resume before its first firing.
    EXPECT_EQ(count("old"), 2);
    EXPECT_EQ(count("new"), 0);
    c.stopTimer("blink");
    ms(500);
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(QVTimerTest, PausingOverAPausedTimerLeavesNoneWaitingUnreachable) {
    TimerControls c;
    c.startTimer("k", 100, record("old"));
    c.pauseTimer("k");
    // The reference is kept because the map lets go of this timer below, and its state must still
    // be readable.
    auto old = c.pausedTimers().at("k");
    c.startTimer("k", 100, record("new"));
    // This moves "new" into the paused map, where "old" already holds the key. The displaced timer
    // has to be cancelled, or it would stay paused with no key leading to it.
    c.pauseAllTimers();
    EXPECT_TRUE(old->isDone());
    ASSERT_EQ(c.pausedTimers().size(), 1u);
    c.resumeAllTimers();
    ms(200);
    EXPECT_EQ(fired, std::vector<std::string>{"new"});
}

TEST_F(QVTimerTest, AListenerMayStopItsOwnersTimers) {
    TimerControls c;
    c.startTimer(
        "tick", 100,
        [&] {
            fired.push_back("tick");
            // The stop happens while the timer's own callback is still running. It ends this
            // endless timer after its first firing at 100 ms, and also the other one that was due
            // at 150 ms.
            c.stopAllTimers();
        },
        0);
    c.startTimer("other", 150, record("other"));
    ms(500);
    EXPECT_EQ(fired, std::vector<std::string>{"tick"});
}

TEST_F(QVTimerTest, AKeyedTimerMayRestartItselfFromItsListener) {
    TimerControls c;
    int blinks = 0;
    std::function<void()> blink = [&] {
        // The new timer takes over the key of the one whose callback is running. Firings come at
        // 100, 200, 300 and 400 ms; the fourth raises blinks to 4 and starts no further timer.
        if (++blinks < 4) c.startTimer("blinkTimer", 100, blink);
    };
    c.startTimer("blinkTimer", 100, blink);
    ms(1000);
    EXPECT_EQ(blinks, 4);
}

TEST_F(QVTimerTest, DestroyingTheControlsStopsTheirTimers) {
    {
        TimerControls c;
        c.startTimer("a", 100, record("a"), 0);
        c.startTimer(100, record("b"));
        c.startTimer("p", 100, record("p"));
        // The scope ends with a repeating, an unkeyed and a paused timer in hand, and the
        // destructor must cancel all three.
        c.pauseTimer("p");
    }
    auto outside = QVTimer::delayedCall(100, record("outside"));
    ms(500);
    EXPECT_EQ(fired, std::vector<std::string>{"outside"});
}

// Finished timers leave the owner's map by themselves, under a key as well as under an index.
TEST_F(QVTimerTest, FinishedTimersLeaveTheOwnersMap) {
    TimerControls c;
    c.startTimer("once", 50, record("once"));
    c.startTimer(50, record("unkeyed"));
    ms(100);
    EXPECT_TRUE(c.timers().empty());
    c.pauseTimer("once");  // finished: nothing to pause
    EXPECT_TRUE(c.pausedTimers().empty());
}

}  // namespace
