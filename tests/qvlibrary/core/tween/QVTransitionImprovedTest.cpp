// The tween engine on the virtual clock: values, timing, callbacks, pause and time scale, from,
// removed objects, and the registry.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVTransitionImproved.h"
#include "tests/qvlibrary/core/tween/FakeTarget.h"

namespace {

using qv::TweenParams;
using qv::TweenProperty;
namespace QVTI = qv::QVTransitionImproved;
using qvtest::FakeTarget;

// The removal tests compare this text whole with the captured log, so it has to match the engine's
// warning to the last character.
constexpr const char* kMissing = "Transition Warning: Object Missing. Cancelling transition.";

// Fixture with one shared target and a call log. Callbacks append to the log, so a test can check
// order and repetition as well as whether something ran.
class QVTransitionImprovedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset gives a fresh virtual clock, and the cancel then empties the tween registry,
        // which is shared state that outlives a single test. Counts such as runningCount() == 1
        // rely on starting from zero.
        engine::Runtime::reset();
        QVTI::cancelAll();
    }
    // Callbacks hold references to the fixture and to locals of the test body, so a tween left
    // running here must be stopped before a later frame could call into them.
    void TearDown() override { QVTI::cancelAll(); }

    static void ms(double m) { engine::runtime().advanceMs(m); }
    static void frames(int n) { engine::runtime().advanceFrames(n); }
    static double now() { return engine::runtime().nowMs(); }

    std::shared_ptr<FakeTarget> obj = FakeTarget::create();
    std::vector<std::string> calls;
    // Captures the fixture by pointer and the label by value, so the callback is valid while the
    // fixture lives. It takes no argument but is also accepted for onStart and onFrac, where other
    // tests pass a lambda that receives the target.
    qv::TweenCallback record(std::string what) {
        return [this, what] { calls.push_back(what); };
    }
};

TEST_F(QVTransitionImprovedTest, LinearTweenEasesToTheTargetAndCompletesOnce) {
    auto t = QVTI::to(obj, {.x = 100, .y = -50, .time = 500, .onComplete = record("complete")});
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->takesPart(TweenProperty::X));
    EXPECT_FALSE(t->takesPart(TweenProperty::Alpha));
    // The change is end minus begin: y starts at 0, so a target of -50 gives -50. It can be read
    // before the first frame has run.
    EXPECT_EQ(t->change(TweenProperty::Y), -50);
    EXPECT_EQ(QVTI::runningCount(), 1u);

    // Half of the 500 ms has passed: x = 0 + 100 * 250 / 500 = 50 and y = -25.
    ms(250);
    EXPECT_NEAR((*obj)["x"], 50, 1e-9);
    EXPECT_NEAR((*obj)["y"], -25, 1e-9);
    EXPECT_TRUE(calls.empty());

    // Now 550 ms in, 50 past the end. The comparisons are exact because the last frame has to land
    // on the target values, neither beyond them nor a rounding error away.
    ms(300);
    EXPECT_EQ((*obj)["x"], 100);
    EXPECT_EQ((*obj)["y"], -50);
    EXPECT_EQ(calls, std::vector<std::string>{"complete"});
    EXPECT_FALSE(t->isRunning());
    EXPECT_EQ(QVTI::runningCount(), 0u);

    // Frames after the end must not call onComplete a second time.
    ms(1000);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(QVTransitionImprovedTest, DefaultsAreHalfASecondLinearWithoutDelay) {
    auto t = QVTI::to(obj, {.alpha = 0});
    EXPECT_EQ(t->time(), 500);
    EXPECT_EQ(t->delay(), 0);
    EXPECT_EQ(t->transition(), qv::easing::linear);
    EXPECT_EQ(t->timeScale(), 1);
    EXPECT_TRUE(t->isActive());
    // The creation time is the reference for the first step, so the time between making the tween
    // and its first frame counts.
    EXPECT_EQ(t->prevTime(), now());
}

TEST_F(QVTransitionImprovedTest, EasingIsTakenByNameAndAnUnknownNameIsLinear) {
    struct Case {
        const char* name;
        qv::Easing expected;
    };
    // The expected value comes from calling the curve itself with begin 0 and change 100, so this
    // checks that the right function is wired in, not its shape. At half time linear gives 50 and
    // outQuad 75.
    for (Case c : {Case{"outQuad", qv::easing::outQuad}, Case{"outBounce", qv::easing::outBounce},
                   Case{"noSuchEasing", qv::easing::linear}}) {
        auto target = FakeTarget::create();
        auto t = QVTI::to(target, {.x = 100, .time = 500, .transition = c.name});
        EXPECT_EQ(t->transition(), c.expected) << c.name;
        ms(250);
        EXPECT_NEAR((*target)["x"], c.expected(250, 0, 100, 500), 1e-9) << c.name;
        QVTI::cancel(t);
    }
}

TEST_F(QVTransitionImprovedTest, DeltaTargetsAreOffsetsFromTheCurrentValues) {
    obj->values["x"] = 5;
    obj->values["rotation"] = 90;
    // With delta set, x = 10 means 5 + 10 = 15 and rotation = -45 means 90 - 45 = 45. Read as
    // absolute targets they would end at 10 and -45.
    auto t = QVTI::to(obj, {.x = 10, .rotation = -45, .delta = true});
    EXPECT_EQ(t->begin(TweenProperty::X), 5);
    EXPECT_EQ(t->end(TweenProperty::X), 15);
    EXPECT_EQ(t->change(TweenProperty::X), 10);
    ms(600);
    EXPECT_EQ((*obj)["x"], 15);
    EXPECT_EQ((*obj)["rotation"], 45);
}

TEST_F(QVTransitionImprovedTest, EveryPropertyTakesPart) {
    TweenParams p{.time = 100};
    // Each property gets its own target, 7, 8, 9 and so on, so two properties swapped between the
    // enum, the parameters and the name table would show up as wrong values.
    for (size_t i = 0; i < qv::kTweenPropertyCount; ++i) p[static_cast<TweenProperty>(i)] = 7.0 + i;
    auto t = QVTI::to(obj, p);
    ms(200);
    for (size_t i = 0; i < qv::kTweenPropertyCount; ++i) {
        auto prop = static_cast<TweenProperty>(i);
        EXPECT_TRUE(t->takesPart(prop));
        EXPECT_EQ((*obj)[qv::tweenPropertyName(prop)], 7.0 + i) << qv::tweenPropertyName(prop);
    }
}

TEST_F(QVTransitionImprovedTest, APropertyTheObjectLacksDoesNotTakePart) {
    // Erased before the tween is made, because taking part is settled at creation: takesPart() is
    // already false before a frame runs. The missing property does not stop x from reaching its
    // target.
    obj->values.erase("maskX");
    auto t = QVTI::to(obj, {.x = 10, .maskX = 10, .time = 100});
    EXPECT_FALSE(t->takesPart(TweenProperty::MaskX));
    ms(200);
    EXPECT_EQ((*obj)["x"], 10);
}

TEST_F(QVTransitionImprovedTest, BeginValuesAreFixedWhenTheTweenIsMade) {
    // The returned handle is dropped on purpose of no consequence: the engine holds a running
    // tween itself.
    QVTI::to(obj, {.x = 100, .time = 100, .delay = 200});
    ms(100);
    obj->values["x"] = 50;               // moved by someone else during the delay
    ms(150);                             // 50 ms into the curve
    EXPECT_NEAR((*obj)["x"], 50, 1e-9);  // 0 + 100 * 0.5, not 50 + 50 * 0.5
    ms(100);
    EXPECT_EQ((*obj)["x"], 100);
}

TEST_F(QVTransitionImprovedTest, OnStartRunsOnTheFirstFrameBeforeAnyValueChanges) {
    // Starts at -1, a value x does not have, so reading 0 later proves that the callback ran and
    // saw the untouched begin value.
    double xAtStart = -1;
    auto t = QVTI::to(obj, {.x = 100, .time = 100, .delay = 200, .onStart = [&](const qv::TweenTarget& o) {
                                calls.push_back("start");
                                xAtStart = *o->getProperty("x");
                            }});
    EXPECT_TRUE(calls.empty());
    // One frame is far inside the 200 ms delay, so onStart belongs to the first frame and does not
    // wait for the delay to end.
    frames(1);
    EXPECT_EQ(calls, std::vector<std::string>{"start"});
    EXPECT_EQ(xAtStart, 0);
    EXPECT_EQ(obj->sets, 0);
    ms(150);
    EXPECT_EQ(obj->sets, 0);  // still in the delay
    // Well past delay plus time, 200 + 100 ms. The call count is still 1, so the end of the delay
    // does not trigger onStart again.
    ms(400);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ((*obj)["x"], 100);
}

TEST_F(QVTransitionImprovedTest, PausedTimeNeverCountsAndTimeScaleSpeedsUp) {
    auto paused = FakeTarget::create();
    auto fast = FakeTarget::create();
    bool pausedDone = false, fastDone = false;
    auto a = QVTI::to(paused, {.x = 100, .time = 500, .onComplete = [&] { pausedDone = true; }});
    auto b = QVTI::to(fast, {.x = 100, .time = 500, .onComplete = [&] { fastDone = true; }});
    // At double speed the 500 ms are used up after 250 ms of clock time, while the other tween
    // keeps its normal pace. The scale belongs to the single tween.
    b->setTimeScale(2);

    ms(100);
    QVTI::pause(a);
    double held = (*paused)["x"];
    EXPECT_FALSE(a->isActive());
    // Twice the tween's whole duration, so a pause that let time through would have finished it.
    ms(1000);
    EXPECT_EQ((*paused)["x"], held);
    EXPECT_TRUE(fastDone);  // done by 250 ms
    // Resuming must restart the time reference. If the 1000 ms pause were counted on the next
    // frame, the tween would jump straight to its end.
    QVTI::resume(a);
    ms(380);  // 1480 ms: 480 ms of its 500 have counted
    EXPECT_FALSE(pausedDone);
    EXPECT_NEAR((*paused)["x"], 96, 1e-6);
    ms(40);
    EXPECT_TRUE(pausedDone);
    EXPECT_EQ((*paused)["x"], 100);
}

TEST_F(QVTransitionImprovedTest, TimeScaleHalvesTheDuration) {
    bool done = false;
    auto t = QVTI::to(obj, {.x = 100, .time = 500, .onComplete = [&] { done = true; }});
    t->setTimeScale(2);
    // 240 ms at scale 2 count as 480 of 500, so x = 96. The next 20 ms bring it to 520 and it
    // completes.
    ms(240);
    EXPECT_FALSE(done);
    EXPECT_NEAR((*obj)["x"], 96, 1e-6);
    ms(20);
    EXPECT_TRUE(done);
}

TEST_F(QVTransitionImprovedTest, ZeroTimeLandsOnTheFirstFrameAfterTheDelay) {
    struct Case {
        double delay;
        double before, after;  // ms from the start: not yet done, done
    };
    // The first case checks that nothing happens on creation: with 0 ms advanced no value has
    // changed, and the first frame finishes it. The second holds at 90 ms, inside the delay of
    // 100, and is done by 110.
    for (Case c : {Case{0, 0, 17}, Case{100, 90, 110}}) {
        auto target = FakeTarget::create();
        int done = 0;
        QVTI::to(target, {.alpha = 0, .time = 0, .delay = c.delay, .onComplete = [&] { ++done; }});
        double start = now();
        ms(c.before);
        EXPECT_EQ(done, 0) << c.delay;
        EXPECT_EQ((*target)["alpha"], 1) << c.delay;
        // Advances just the remainder, so that the second figure also counts from the start: for a
        // delay of 100 that is 110 - 90 = 20 ms.
        ms(c.after - (now() - start));
        EXPECT_EQ(done, 1) << c.delay;
        EXPECT_EQ((*target)["alpha"], 0) << c.delay;
    }
}

TEST_F(QVTransitionImprovedTest, OnFracFiresOnceAtItsShareOfTheTime) {
    struct Case {
        double fraction;
        bool called;
        bool beforeEnd;  // called during the run (else after the end values, before onComplete)
    };
    // With 100 ms of run time, 0.5 fires on the first frame at or after 50 ms. For 0.99 no earlier
    // frame falls in the last millisecond, so it fires on the finishing frame, as 1 does. A share
    // of 1.5 is not reached, and the tween completes without the call.
    for (Case c : {Case{0.5, true, true}, Case{0, true, true}, Case{0.99, true, false}, Case{1, true, false},
                   Case{1.5, false, false}}) {
        auto target = FakeTarget::create();
        calls.clear();
        // The two x values start different, -1 and -2, so the equality check below cannot pass
        // unless the callback has set both.
        double xAtFrac = -1, xBeforeFrame = -1, xBeforeFracFrame = -2, fracTime = -1;
        // The value the previous frame left, to see that onFrac runs before this frame's values.
        auto watch =
            engine::runtime().addHook(engine::FramePhase::Input, [&] { xBeforeFrame = (*target)["x"]; });
        QVTI::to(target, {.x = 100,
                          .time = 100,
                          .onFrac = qv::TweenFrac{c.fraction,
                                                  [&](const qv::TweenTarget& o) {
                                                      calls.push_back("frac");
                                                      xAtFrac = *o->getProperty("x");
                                                      xBeforeFracFrame = xBeforeFrame;
                                                      fracTime = engine::runtime().frameTime();
                                                  }},
                          .onComplete = record("complete")});
        double start = now();
        ms(200);
        if (!c.called) {
            EXPECT_EQ(calls, std::vector<std::string>{"complete"}) << c.fraction;
            continue;
        }
        EXPECT_EQ(calls, (std::vector<std::string>{"frac", "complete"})) << c.fraction;
        if (c.beforeEnd) {
            // For a share of 0.5 the frame must be at 50 ms or later, and the time one frame
            // length before it must be earlier than 50. Together they pin the call to the first
            // frame that qualifies; the 1e-9 absorbs rounding.
            double e = fracTime - start;
            EXPECT_GE(e / 100 + 1e-9, c.fraction);
            EXPECT_LT(e - engine::Runtime::kFrameMs, std::max(0.0, c.fraction * 100))
                << "first frame at the share";
            EXPECT_EQ(xAtFrac, xBeforeFracFrame) << c.fraction;
            EXPECT_LT(xAtFrac, 100);
        } else {
            EXPECT_EQ(xAtFrac, 100) << c.fraction;  // end values already set
        }
    }
}

TEST_F(QVTransitionImprovedTest, CancelledTweensCallNothingAndLeaveTheRegistry) {
    auto a = QVTI::to(obj, {.x = 100, .time = 100, .onComplete = record("a")});
    auto other = FakeTarget::create();
    auto b = QVTI::to(other, {.x = 100, .time = 1000, .onComplete = record("b")});
    ms(50);
    QVTI::cancel(a);
    // Cancelling leaves the object where it was. The value is neither put back to its begin nor
    // moved to the target.
    double held = (*obj)["x"];
    EXPECT_FALSE(a->isRunning());
    EXPECT_EQ(QVTI::running(), std::vector<qv::TweenRef>{b});
    ms(100);
    EXPECT_EQ((*obj)["x"], held);
    EXPECT_TRUE(calls.empty());

    // Cancelling a finished tween again, or an empty handle, changes nothing.
    QVTI::cancel(a);
    QVTI::cancel(nullptr);
    QVTI::pause(nullptr);
    QVTI::resume(nullptr);
    EXPECT_EQ(QVTI::runningCount(), 1u);
    // 1150 ms in total, so b has finished and reported while a, cancelled at 50 ms, has not.
    ms(1000);
    EXPECT_EQ(calls, std::vector<std::string>{"b"});
}

// A finished tween has already left the registry, so cancelling it must find nothing to remove and
// must not take out the entry of a tween that is still running.
TEST_F(QVTransitionImprovedTest, CancellingAFinishedTweenLeavesTheOthersAlone) {
    auto done = QVTI::to(obj, {.x = 1, .time = 10});
    auto other = FakeTarget::create();
    auto running = QVTI::to(other, {.x = 100, .time = 1000});
    ms(100);
    EXPECT_FALSE(done->isRunning());
    QVTI::cancel(done);
    EXPECT_TRUE(running->isRunning());
    EXPECT_EQ(QVTI::running(), std::vector<qv::TweenRef>{running});
}

TEST_F(QVTransitionImprovedTest, CancelAllStopsPausedAndActiveTweensAndLaterOnesRunNormally) {
    auto a = QVTI::to(obj, {.x = 100, .onComplete = record("a")});
    auto other = FakeTarget::create();
    auto b = QVTI::to(other, {.x = 100, .onComplete = record("b")});
    // One tween is paused and one active, so the cancel has to reach both states.
    QVTI::pause(a);
    ms(100);
    QVTI::cancelAll();
    EXPECT_FALSE(a->isRunning());
    EXPECT_FALSE(b->isRunning());
    EXPECT_EQ(QVTI::runningCount(), 0u);
    QVTI::resume(a);  // a finished tween stays finished
    ms(1000);
    EXPECT_TRUE(calls.empty());

    // Uses the same object as the cancelled tween, so nothing of the earlier one may block or
    // alter a new tween on it.
    auto c = QVTI::to(obj, {.y = 10, .time = 100, .onComplete = record("c")});
    ms(200);
    EXPECT_EQ(calls, std::vector<std::string>{"c"});
    EXPECT_EQ((*obj)["y"], 10);
}

TEST_F(QVTransitionImprovedTest, PauseAllAndResumeAllActOnEveryRunningTween) {
    auto other = FakeTarget::create();
    auto a = QVTI::to(obj, {.x = 100});
    auto b = QVTI::to(other, {.x = 100});
    ms(100);
    QVTI::pauseAll();
    EXPECT_FALSE(a->isActive());
    EXPECT_FALSE(b->isActive());
    double ax = (*obj)["x"];
    // Only 400 ms were left to run, so a tween missed by the pause would have reached 100 by now.
    // After resuming, 100 + 450 ms is past the 500.
    ms(500);
    EXPECT_EQ((*obj)["x"], ax);
    QVTI::resumeAll();
    ms(450);
    EXPECT_EQ((*obj)["x"], 100);
    EXPECT_EQ((*other)["x"], 100);
}

TEST_F(QVTransitionImprovedTest, FromSetsTheGivenValuesAndReturnsToTheOldOnes) {
    obj->values["x"] = 100;
    // The parameters are a named variable because from() writes to them: it swaps the given value
    // with the object's current one, so p.x goes from 0 to 100, the value the tween returns to.
    TweenParams p{.x = 0, .time = 200};
    auto t = QVTI::from(obj, p);
    EXPECT_EQ((*obj)["x"], 0);
    EXPECT_EQ(p.x, 100);
    ms(100);
    EXPECT_NEAR((*obj)["x"], 50, 1e-9);
    ms(200);
    EXPECT_EQ((*obj)["x"], 100);
}

TEST_F(QVTransitionImprovedTest, FromWithDeltaOffsetsAtOnceAndReturns) {
    obj->values["xScale"] = 2;
    // The offsets are applied at once, xScale 2 + 0.5 = 2.5 and maskX 0 + 10 = 10. The parameters
    // then hold the opposite offsets, -0.5 and -10, which lead the tween back to 2 and 0.
    TweenParams p{.xScale = 0.5, .maskX = 10, .time = 200, .delta = true};
    QVTI::from(obj, p);
    EXPECT_EQ((*obj)["maskX"], 10);
    EXPECT_EQ((*obj)["xScale"], 2.5);  // the old scale plus the offset
    EXPECT_EQ(p.maskX, -10);
    EXPECT_EQ(p.xScale, -0.5);
    ms(300);
    EXPECT_EQ((*obj)["maskX"], 0);
    EXPECT_EQ((*obj)["xScale"], 2);
}

TEST_F(QVTransitionImprovedTest, ElasticWithNoChangeHoldsTheValueEveryFrame) {
    obj->values["alpha"] = 0.5;
    for (const char* name : {"inElastic", "outElastic", "inOutElastic"}) {
        auto t = QVTI::to(obj, {.alpha = 0.5, .time = 300, .transition = name});
        // The 25 frames outlast the 300 ms, so the finishing frame is covered too. The exact
        // comparison also fails on NaN, which equals nothing.
        for (int i = 0; i < 25; ++i) {
            frames(1);
            ASSERT_EQ((*obj)["alpha"], 0.5) << name << " frame " << i;
        }
        EXPECT_FALSE(t->isRunning());
    }
}

TEST_F(QVTransitionImprovedTest, ScalesAreSetAbsolutelySoCurvesMayPassThroughZero) {
    // From a scale of 0, and with curves that cross 0 on the way.
    struct Case {
        double from, to;
        const char* easing;
    };
    // A scale applied as a ratio to the current one would break at 0, by dividing by it or by
    // staying there. Hence a start at 0, an end at 0 that outBack overshoots into negative values,
    // and a change of sign from 0.2 to -0.2.
    for (Case c : {Case{0, 1, "outElastic"}, Case{1, 0, "outBack"}, Case{0.2, -0.2, "outElastic"}}) {
        auto target = FakeTarget::create();
        target->values["xScale"] = c.from;
        target->values["yScale"] = c.from;
        auto t = QVTI::to(target, {.xScale = c.to, .yScale = c.to, .time = 300, .transition = c.easing});
        double start = now();
        qv::Easing fn = qv::easingNamed(c.easing);
        bool crossed = false;
        while (t->isRunning()) {
            frames(1);
            double s = (*target)["xScale"];
            ASSERT_TRUE(std::isfinite(s)) << c.easing;
            // The finishing frame is left out because its clock time may lie past 300 ms; the
            // exact end values are checked after the loop.
            if (t->isRunning()) {
                EXPECT_NEAR(s, fn(now() - start, c.from, c.to - c.from, 300), 1e-9) << c.easing;
            }
            // A product below zero means the sign has changed, as in -0.2 * 0.2. With a start of 0
            // the product cannot be negative, so that case is exempt from the check below.
            if (s * c.from < 0) crossed = true;
        }
        EXPECT_EQ((*target)["xScale"], c.to) << c.easing;
        EXPECT_EQ((*target)["yScale"], c.to) << c.easing;
        if (c.from != 0) {
            EXPECT_TRUE(crossed) << c.easing << " should pass through 0";
        }
    }
}

TEST_F(QVTransitionImprovedTest, ARemovedObjectWarnsOnceAndNeverCompletes) {
    struct Case {
        const char* how;
        double removeAfter;
        double delay;
    };
    for (Case c :
         {Case{"removed", 100, 0}, Case{"destroyed", 100, 0}, Case{"removed in the delay", 0, 300}}) {
        auto target = FakeTarget::create();
        calls.clear();
        // A new capture for each case, so that exactly one warning is expected each time, however
        // many frames follow the removal.
        engine::log::Capture log;
        auto t = QVTI::to(target, {.x = 100,
                                   .time = 500,
                                   .delay = c.delay,
                                   .onStart = record("start"),
                                   .onFrac = qv::TweenFrac{0.9, record("frac")},
                                   .onComplete = record("complete")});
        ms(c.removeAfter);
        // Drops the "start" recorded while the object was still there, so that the log shows just
        // what is called after the removal.
        calls.clear();
        // Compared as std::string, since == on two char pointers would compare addresses.
        // Resetting target destroys the object, which works because the tween does not own it; the
        // other cases keep it alive so that its counter can be read.
        if (std::string(c.how) == "destroyed")
            target.reset();
        else
            target->removed = true;
        ms(1000);
        EXPECT_TRUE(calls.empty()) << c.how;
        EXPECT_EQ(log.warnings(), std::vector<std::string>{kMissing}) << c.how;
        EXPECT_FALSE(t->isRunning()) << c.how;
        // The tween lets go of its object when it ends this way, even where the object itself
        // still exists.
        EXPECT_EQ(t->obj(), nullptr) << c.how;
        if (target) {
            EXPECT_EQ(target->callsAfterRemoval, 0) << c.how;
        }
    }
}

TEST_F(QVTransitionImprovedTest, AnObjectRemovedByACallbackGetsNoFurtherCall) {
    engine::log::Capture log;
    QVTI::to(obj, {.x = 100,
                   .time = 100,
                   .onFrac = qv::TweenFrac{0.5, [&] { obj->removed = true; }},
                   .onComplete = record("complete")});
    ms(300);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(obj->callsAfterRemoval, 0);
    EXPECT_EQ(log.count(kMissing), 1u);
}

TEST_F(QVTransitionImprovedTest, ACallbackMayCancelItsOwnTween) {
    // Declared before the assignment because the lambda captures it by reference. The callback
    // first runs on a later frame, when t already holds the tween.
    qv::TweenRef t;
    t = QVTI::to(obj, {.x = 100,
                       .time = 100,
                       .onFrac = qv::TweenFrac{0.5, [&] { QVTI::cancel(t); }},
                       .onComplete = record("complete")});
    ms(300);
    EXPECT_TRUE(calls.empty());
    EXPECT_LT((*obj)["x"], 50);  // the frame's values were not set after the cancel
    EXPECT_FALSE(t->isRunning());
}

TEST_F(QVTransitionImprovedTest, CompletionMayStartTheNextStep) {
    // A breathing loop: each step starts the next from its completion.
    int steps = 0;
    // The function captures itself and steps by reference, so both must outlive the chain; the
    // 1000 ms below cover its five steps of 100 ms. Each new tween is added from inside a
    // completion, while the engine is working through its frame.
    std::function<void()> breathe = [&] {
        double target = steps % 2 ? 1.0 : 1.1;
        QVTI::to(obj, {.xScale = target, .time = 100, .onComplete = [&] {
                           ++steps;
                           if (steps < 5) breathe();
                       }});
    };
    breathe();
    ms(1000);
    EXPECT_EQ(steps, 5);
    // Even steps go to 1.1 and odd ones to 1.0, so the fifth step, with steps at 4, ends at 1.1.
    EXPECT_EQ((*obj)["xScale"], 1.1);
    EXPECT_EQ(QVTI::runningCount(), 0u);
}

TEST_F(QVTransitionImprovedTest, TweensKeepTheirOwnStateWhileOthersComeAndGo) {
    // Many tweens, half of them cancelled between frames, so the registry drops them and moves
    // the rest; and one made, paused and sped up from inside a frame.
    std::vector<std::shared_ptr<FakeTarget>> objects;
    std::vector<qv::TweenRef> tweens;
    for (int i = 0; i < 100; ++i) {
        objects.push_back(FakeTarget::create());
        tweens.push_back(QVTI::to(objects.back(), {.x = 100.0 + i, .time = 1000}));
    }
    qv::TweenRef late;
    auto lateObject = FakeTarget::create();
    auto starter = QVTI::to(obj, {.x = 1, .time = 100, .onComplete = [&] {
                                      late = QVTI::to(lateObject, {.y = 100, .time = 1000});
                                      // Pausing and scaling take effect at once, though the tween
                                      // was made during the frame that is still running.
                                      late->pause();
                                      late->setTimeScale(2);
                                      EXPECT_FALSE(late->isActive());
                                  }});
    ms(100);
    ASSERT_TRUE(late);
    for (int i = 0; i < 100; i += 2) tweens[size_t(i)]->cancel();
    // Of the 100 tweens 50 remain, plus the late one. The starter finished at 100 ms and is no
    // longer counted.
    EXPECT_EQ(QVTI::runningCount(), 51u);  // the odd ones and the late one
    ms(100);
    late->resume();
    ms(250);
    for (int i = 0; i < 100; ++i) {
        // Cancelled tweens stopped at 100 of 1000 ms, a share of 0.1. The others ran 100 + 100 +
        // 250 = 450 ms, a share of 0.45.
        const double share = i % 2 ? 0.45 : 0.1;
        EXPECT_NEAR((*objects[size_t(i)])["x"], (100.0 + i) * share, 1e-6) << i;
        EXPECT_NEAR(tweens[size_t(i)]->timePassed(), i % 2 ? 450 : 100, 1e-6) << i;
        EXPECT_EQ(tweens[size_t(i)]->isRunning(), i % 2 == 1) << i;
    }
    // Paused for its first 100 ms, then twice as fast.
    EXPECT_NEAR((*lateObject)["y"], 50, 1e-6);
    // The passed time is scaled time: 250 ms on the clock at scale 2 give 500, half of the 1000,
    // so y is at 50.
    EXPECT_NEAR(late->timePassed(), 500, 1e-6);
    EXPECT_EQ(late->timeScale(), 2);
    EXPECT_FALSE(starter->isRunning());
}

TEST_F(QVTransitionImprovedTest, ANullObjectMakesNoTween) {
    EXPECT_EQ(QVTI::to(nullptr, {.x = 1}), nullptr);
    // from() gets a named variable here too, since it takes parameters it can write to. With no
    // object both calls return an empty handle and register nothing.
    TweenParams p{.x = 1};
    EXPECT_EQ(QVTI::from(nullptr, p), nullptr);
    EXPECT_EQ(QVTI::runningCount(), 0u);
}

TEST_F(QVTransitionImprovedTest, TweensOfAReplacedRuntimeNeverRunAgain) {
    auto t = QVTI::to(obj, {.x = 100, .onComplete = record("old")});
    // Replaces the runtime while the first tween is still running. The 1000 ms that follow exceed
    // its default 500, so it would have called "old" if the new runtime still drove it.
    engine::Runtime::reset();
    auto fresh = QVTI::to(obj, {.y = 10, .time = 100});
    ms(1000);
    EXPECT_FALSE(t->isRunning());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ((*obj)["y"], 10);
}

}  // namespace
