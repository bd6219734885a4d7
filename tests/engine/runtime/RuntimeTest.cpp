/*
 * Drives a runtime frame by frame on its virtual clock and checks what was called, in which order
 * and at which millisecond. Listeners append to local vectors or counters, advanceFrames or
 * advanceMs moves the time, and the records are compared afterwards, so no test waits for real
 * time to pass. The last test works on the global instance behind runtime() and replaces it with
 * Runtime::reset(); the others own a Runtime on the stack. The signal test also changes
 * process-wide handlers and puts them back.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Error.h"
#include "engine/runtime/Runtime.h"
#include "tests/engine/runtime/RuntimeTestSupport.h"

using namespace engine;

TEST(Runtime, FrameRunsInputTimersTransitionsFrameListenersNetworkThenDrawing) {
    Runtime rt;
    std::vector<std::string> order;
    auto probe = std::make_shared<Probe>();
    // The hooks go in as input, draw, network, and the posted work comes last of all, so the
    // expected order can only come from the phases and not from the order of registration.
    auto input = rt.addHook(FramePhase::Input, [&] { order.push_back("input"); });
    auto draw = rt.addHook(FramePhase::Draw, [&] { order.push_back("draw"); });
    auto network = rt.addHook(FramePhase::Network, [&] { order.push_back("network"); });
    auto frame = rt.addFrameListener([&](const Table&) { order.push_back("enterFrame"); });
    rt.timers().performWithDelay(0, [&](const TimerEvent&) { order.push_back("timer"); });
    rt.transitions().to(probe, {.time = 100, .properties = {{"x", 1}}, .onStart = [&](const auto&) {
                                    order.push_back("transition");
                                }});
    rt.post([&] { order.push_back("posted"); });

    rt.advanceFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"input", "timer", "transition", "enterFrame", "posted",
                                               "network", "draw"}));
    // The second frame tells lasting registrations from single ones: the timer, the transition's
    // start and the posted work ran once and are gone, and the input hook is missing because it
    // was disconnected.
    order.clear();
    input.disconnect();
    rt.advanceFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"enterFrame", "network", "draw"}));
}

TEST(Runtime, VirtualFramesAreExactlyASixtiethOfASecondAndEnterFrameCarriesTheTime) {
    Runtime rt;
    std::vector<double> times;
    auto frame = rt.addFrameListener([&](const Table& e) {
        EXPECT_EQ(e.text("name"), "enterFrame");
        times.push_back(e.number("time"));
    });
    rt.advanceFrames(3);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_DOUBLE_EQ(times[0], 1000.0 / 60);
    // Compared exactly: three frames must give 50, not three rounded steps of 16.67 added up. The
    // same holds for 1000 after 60 frames below.
    EXPECT_EQ(times[2], 50);
    rt.advanceFrames(57);
    EXPECT_EQ(times.back(), 1000);
    EXPECT_EQ(rt.frameCount(), 60);

    // advanceMs steps whole frames, then one shorter frame to land exactly on the time.
    rt.advanceMs(500);
    // 500 ms are 30 whole frames, so 60 becomes 90. The 10 ms that follow are shorter than a frame
    // but still count as one.
    EXPECT_EQ(rt.frameCount(), 90);
    EXPECT_EQ(rt.frameTime(), 1500);
    rt.advanceMs(10);
    EXPECT_EQ(rt.frameCount(), 91);
    EXPECT_EQ(times.back(), 1510);
    rt.advanceFrames(60);  // the frames count from the new place and still add up
    EXPECT_EQ(times.back(), 2510);

    // Stepping by hand needs a virtual clock. With a real one there is none to move, and
    // advanceFrames throws instead of running a frame.
    Runtime real(std::make_unique<RealClock>());
    EXPECT_EQ(real.virtualClock(), nullptr);
    EXPECT_THROW(real.advanceFrames(1), QVError);
}

TEST(Runtime, LifecycleEventsAndSuspensionFreezingTheFrameClock) {
    Runtime rt;
    std::vector<std::string> events;
    auto system = rt.addEventListener("system", [&](const Table& e) {
        EXPECT_EQ(e.text("name"), "system");
        events.push_back(e.text("type"));
    });
    auto frame = rt.addFrameListener([&](const Table&) { events.push_back("frame"); });
    int fired = 0;
    rt.timers().performWithDelay(100, [&](const TimerEvent&) { ++fired; });

    rt.advanceFrames(1);  // nobody started the application: the first frame does, before running
    EXPECT_EQ(events, (std::vector<std::string>{"applicationStart", "frame"}));
    // Goes from the first frame's 16.67 ms to exactly 50, which leaves the 100 ms timer with 50 ms
    // to run when the suspension begins.
    rt.advanceMs(50 - rt.nowMs());
    events.clear();

    rt.suspend();
    rt.suspend();  // already suspended: no second event
    EXPECT_TRUE(rt.isSuspended());
    rt.advanceMs(10000);  // a long while in the background: no frame, no timer, no time
    EXPECT_EQ(rt.nowMs(), 50);
    EXPECT_EQ(fired, 0);
    rt.resume();
    EXPECT_EQ(events, (std::vector<std::string>{"applicationSuspend", "applicationResume"}));
    events.clear();
    // 50 + 49 = 99 ms is one short of the timer's 100, and the next millisecond fires it.
    rt.advanceMs(49);
    EXPECT_EQ(fired, 0);
    rt.advanceMs(1);
    EXPECT_EQ(fired, 1);  // the 50 ms that were left when it went to the background

    rt.start();  // started already
    rt.exit();
    rt.exit();
    rt.suspend();
    EXPECT_TRUE(rt.quitRequested());
    // Emptied after the exit, so the checks below see only what comes later: once quitting was
    // requested, neither advanceFrames nor step reaches the frame listener.
    events.clear();
    rt.advanceFrames(5);
    EXPECT_TRUE(events.empty());
    rt.step();
    EXPECT_TRUE(events.empty());
}

TEST(Runtime, StartedExplicitlyBeforeTheFirstFrameStartsOnce) {
    Runtime rt;
    int starts = 0;
    // The comparison adds 1 for applicationStart and 0 for any other system event.
    auto system = rt.addEventListener(
        "system", [&](const Table& e) { starts += e.text("type") == "applicationStart"; });
    rt.start();
    rt.advanceFrames(3);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(rt.hasStarted());
}

// The parameter is the number of the signal to raise.
class RuntimeSignal : public ::testing::TestWithParam<int> {};

TEST_P(RuntimeSignal, TerminationSignalDuringTheLoopDispatchesExitOnceSoListenersCanSave) {
    Runtime rt;
    Runtime::installSignalHandlers();
    int exits = 0;
    // Stays at -1 if the exit event does not come, which no real frame count can equal.
    int framesAtExit = -1;
    auto system = rt.addEventListener("system", [&](const Table& e) {
        if (e.text("type") == "applicationExit") {
            ++exits;
            framesAtExit = static_cast<int>(rt.frameCount());
        }
    });
    int frames = 0;
    // The limit of 100 frames ends the loop even if the signal goes unnoticed. Otherwise
    // quitRequested() stops it right after the raise, before a sixth frame, which is why both
    // counts below are 5.
    while (!rt.quitRequested() && frames < 100) {
        rt.advanceFrames(1);
        if (++frames == 5) std::raise(GetParam());  // the handler only sets a flag
    }
    Runtime::restoreSignalHandlers();
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(framesAtExit, 5);
    rt.advanceFrames(3);
    EXPECT_TRUE(rt.quitRequested());
    EXPECT_EQ(exits, 1);
}

INSTANTIATE_TEST_SUITE_P(Runtime, RuntimeSignal, ::testing::Values(SIGTERM, SIGINT));

TEST(Runtime, WorkPostedFromOtherThreadsRunsOnTheLoop) {
    Runtime rt;
    auto loop = std::this_thread::get_id();
    int ran = 0;
    bool allOnLoop = true;
    // ran and allOnLoop are plain variables without a lock. That works because the posted
    // functions run on the loop's thread, which is the very rule under test.
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            rt.post([&] {
                ++ran;
                allOnLoop &= std::this_thread::get_id() == loop;
            });
    });
    // Joining first means that all 100 functions are queued before the check that none has run
    // yet.
    worker.join();
    EXPECT_EQ(ran, 0);
    rt.advanceFrames(1);
    EXPECT_EQ(ran, 100);
    EXPECT_TRUE(allOnLoop);
}

TEST(Runtime, GlobalRuntimeResetLeavesOldHandlesInert) {
    Runtime::reset();
    int fired = 0;
    auto probe = std::make_shared<Probe>();
    auto t = timer::performWithDelay(10, [&](const TimerEvent&) { ++fired; });
    auto tr = transition::to(probe, {.time = 100, .properties = {{"x", 100}}});
    auto listener = runtime().addEventListener("e", [&](const Table&) { ++fired; });
    runtime().advanceFrames(1);
    // The first frame ends at 16.67 ms, past the timer's 10 ms.
    EXPECT_EQ(fired, 1);

    Runtime& fresh = Runtime::reset();
    EXPECT_EQ(&fresh, &runtime());
    EXPECT_EQ(fresh.frameCount(), 0);
    EXPECT_TRUE(t->isDone());
    EXPECT_TRUE(tr->isDone());
    EXPECT_FALSE(listener.connected());
    // The event and the ten frames go to the new runtime, and fired stays at 1 because nothing
    // registered with the old one was carried over.
    fresh.dispatchEvent("e", Table());
    fresh.advanceFrames(10);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(timer::cancel(t), 0);
    EXPECT_EQ(t->resume(), 0);
    tr->resume();
    transition::cancel(tr);

    // Replacing the runtime from inside one of its own frames would pull it away under itself.
    auto inside = timer::performWithDelay(0, [](const TimerEvent&) { Runtime::reset(); });
    // The reset throws inside the timer's listener, and the exception comes out through
    // advanceFrames.
    EXPECT_THROW(fresh.advanceFrames(1), QVError);
    Runtime::reset();
}
