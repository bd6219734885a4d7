#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "tests/engine/runtime/RuntimeTestSupport.h"

using namespace engine;

namespace {
struct Firing {
    std::string name;
    int64_t count;
    double time;
    bool operator==(const Firing&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Firing& f) {
    return os << f.name << "#" << f.count << "@" << f.time;
}
}  // namespace

TEST(Timer, FiresInDueOrderWithCountTimeAndItsOwnHandle) {
    Runtime rt;
    std::vector<Firing> fired;
    auto record = [&](std::string name) {
        return [&fired, name](const TimerEvent& e) { fired.push_back({name, e.count, e.time}); };
    };
    TimerRef a = rt.timers().performWithDelay(100, record("a"));
    TimerRef b = rt.timers().performWithDelay(50, record("b"), 3);
    TimerRef c = rt.timers().performWithDelay(100, record("c"));
    TimerRef seen;
    rt.timers().performWithDelay(10, [&](const TimerEvent& e) { seen = e.source; });

    rt.advanceMs(200);
    // Due at the same time: the older timer first (b was started before c).
    EXPECT_EQ(fired, (std::vector<Firing>{
                         {"b", 1, 50}, {"a", 1, 100}, {"b", 2, 100}, {"c", 1, 100}, {"b", 3, 150}}));
    EXPECT_TRUE(a->isDone());
    EXPECT_EQ(b->count(), 3);
    EXPECT_TRUE(b->isDone());
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->delay(), 10);
    EXPECT_EQ(rt.timers().activeCount(), 0u);

    // Several timers due within one long frame fire in the order they fell due.
    fired.clear();
    rt.timers().performWithDelay(300, record("late"));
    rt.timers().performWithDelay(100, record("early"));
    rt.timers().performWithDelay(200, record("middle"));
    rt.virtualClock()->advance(1000);
    rt.step();
    EXPECT_EQ(fired, (std::vector<Firing>{{"early", 1, 1200}, {"middle", 1, 1200}, {"late", 1, 1200}}));
}

TEST(Timer, PauseKeepsTheTimeLeftAndResumeShiftsTheFiring) {
    Runtime rt;
    std::vector<double> fired;
    auto t = rt.timers().performWithDelay(
        100, [&](const TimerEvent& e) { fired.push_back(e.time); }, 2);
    rt.advanceMs(40);
    EXPECT_DOUBLE_EQ(rt.timers().pause(t), 60);
    EXPECT_TRUE(t->isPaused());
    EXPECT_EQ(t->pause(), 0);  // already paused: nothing changes
    EXPECT_DOUBLE_EQ(t->remaining(), 60);
    rt.advanceMs(1000);
    EXPECT_TRUE(fired.empty());

    EXPECT_DOUBLE_EQ(rt.timers().resume(t), 60);
    EXPECT_EQ(t->resume(), 0);  // already running
    rt.advanceMs(59.5);
    EXPECT_TRUE(fired.empty());
    rt.advanceMs(0.5);
    EXPECT_EQ(fired, (std::vector<double>{1100}));
    // The next iteration keeps the timer's own delay from there.
    rt.advanceMs(100);
    EXPECT_EQ(fired, (std::vector<double>{1100, 1200}));

    // Operations on a finished timer, or on no timer at all, are harmless no-ops.
    EXPECT_EQ(t->cancel(), 0);
    EXPECT_EQ(t->resume(), 0);
    EXPECT_EQ(rt.timers().cancel(nullptr), 0);
    EXPECT_EQ(rt.timers().pause(nullptr), 0);
}

TEST(Timer, EndlessTimerCancelsItselfFromItsListener) {
    Runtime rt;
    int64_t last = 0;
    auto t = rt.timers().performWithDelay(
        20,
        [&](const TimerEvent& e) {
            last = e.count;
            if (e.count == 25) e.source->cancel();
        },
        0);
    rt.advanceMs(400);
    EXPECT_EQ(last, 20);  // every 20 ms, on the first frame at or after each time
    EXPECT_TRUE(t->isRunning());
    EXPECT_EQ(t->iterations(), 0);
    rt.advanceMs(5000);
    EXPECT_EQ(last, 25);
    EXPECT_EQ(t->state(), Timer::State::Cancelled);
}

TEST(Timer, ListenerMayCancelOrPauseAnotherTimerDueInTheSameFrame) {
    Runtime rt;
    std::vector<std::string> fired;
    TimerRef second, third;
    rt.timers().performWithDelay(50, [&](const TimerEvent&) {
        fired.push_back("first");
        second->cancel();
        third->pause();
        // Started during the timer phase: fires in a later frame even with no delay.
        rt.timers().performWithDelay(0, [&](const TimerEvent&) { fired.push_back("new"); });
    });
    second = rt.timers().performWithDelay(50, [&](const TimerEvent&) { fired.push_back("second"); });
    third = rt.timers().performWithDelay(50, [&](const TimerEvent&) { fired.push_back("third"); });
    rt.advanceMs(50);
    EXPECT_EQ(fired, (std::vector<std::string>{"first"}));
    rt.advanceFrames(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "new"}));
    third->resume();  // it was due when paused: no time left
    rt.advanceFrames(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "new", "third"}));
}

TEST(Timer, FiresOncePerFrameAfterALongFrameAndCatchesUpOnItsBeat) {
    Runtime rt;
    std::vector<double> fired;
    rt.timers().performWithDelay(
        100, [&](const TimerEvent& e) { fired.push_back(e.time); }, 0);
    rt.virtualClock()->advance(350);
    rt.step();
    EXPECT_EQ(fired.size(), 1u);
    rt.advanceFrames(3);  // the firings due at 200, 300 and 400 ms, one per frame
    EXPECT_EQ(fired.size(), 4u);
    rt.advanceMs(490 - rt.nowMs());
    EXPECT_EQ(fired.size(), 4u);
    rt.advanceMs(10);
    ASSERT_EQ(fired.size(), 5u);
    EXPECT_EQ(fired.back(), 500);
}

TEST(Timer, TimerOfADeadOrRemovedOwnerIsDroppedWithoutACall) {
    Runtime rt;
    int calls = 0;
    auto count = [&](const TimerEvent&) { ++calls; };
    auto owner = std::make_shared<int>(0);
    auto target = std::make_shared<Probe>();
    auto untyped = std::make_shared<std::string>("screen");
    auto t1 = rt.timers().performWithDelay(50, count, 0, owner);
    auto t2 = rt.timers().performWithDelay(50, count, 0, target);
    auto t3 = rt.timers().performWithDelay(50, count, 0, std::weak_ptr<void>(untyped));
    rt.advanceMs(50);
    EXPECT_EQ(calls, 3);
    owner.reset();
    untyped.reset();
    target->alive = false;  // removed from the display, though still referenced
    rt.advanceMs(200);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(t1->isDone() && t2->isDone() && t3->isDone());
    EXPECT_EQ(rt.timers().activeCount(), 0u);

    // The owner dying during the frame, before the timer's turn, also stops it.
    auto owner2 = std::make_shared<int>(0);
    rt.timers().performWithDelay(10, [&](const TimerEvent&) { owner2.reset(); });
    rt.timers().performWithDelay(10, count, 1, owner2);
    rt.advanceMs(20);
    EXPECT_EQ(calls, 3);
}

TEST(Timer, ListenerThatHoldsItsOwnHandleIsReleasedOnceDone) {
    Runtime rt;
    std::weak_ptr<Timer> weak;
    {
        auto holder = std::make_shared<TimerRef>();
        *holder = rt.timers().performWithDelay(
            10, [holder](const TimerEvent&) {}, 2);
        weak = *holder;
    }
    rt.advanceMs(20);
    EXPECT_FALSE(weak.expired());  // still running: the runtime keeps it
    rt.advanceMs(20);              // finished, then swept: the cycle through the listener is broken
    rt.advanceFrames(1);
    EXPECT_TRUE(weak.expired());
}
