/*
 * Runs transitions on small map-backed targets under a virtual clock and compares the property
 * values at chosen milliseconds. A test starts a transition with to, from or dissolve, advances
 * the time to just before, at or after a point of interest, and then looks at the values, the
 * number of writes, the callbacks and the state of the handle. Linear easing is in force where
 * none is named, so half the time means half the distance. The last test calls the easing
 * functions directly, without a runtime.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "tests/engine/runtime/RuntimeTestSupport.h"

using namespace engine;

TEST(Transition, EasesToTheEndValuesExactlyAndCompletesOnce) {
    Runtime rt;
    auto p = std::make_shared<Probe>();
    int completed = 0;
    std::shared_ptr<PropertyTarget> completedWith;
    // The probe has no property called "missing". The transition passes over it and still carries
    // the other two to their ends.
    auto t = rt.transitions().to(p, {.time = 100,
                                     .easing = easing::outExpo,
                                     .properties = {{"x", 100}, {"alpha", 0.3}, {"missing", 5}},
                                     .onComplete = [&](const std::shared_ptr<PropertyTarget>& target) {
                                         ++completed;
                                         completedWith = target;
                                     }});
    rt.advanceMs(50);
    // The easing's arguments are elapsed time, duration, start value and change, here 50 of 100 ms
    // from 0 by 100.
    EXPECT_DOUBLE_EQ(p->values["x"], easing::outExpo(50, 100, 0, 100));
    EXPECT_GT(p->values["x"], 90);
    EXPECT_EQ(completed, 0);
    rt.advanceMs(50);
    EXPECT_EQ(p->values["x"], 100);  // exact, though outExpo alone falls short of its end
    EXPECT_EQ(p->values["alpha"], 0.3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(completedWith, p);
    EXPECT_EQ(t->state(), Transition::State::Finished);
    // Remembered to show that a finished transition writes nothing more, not even its end value
    // again, during the next 500 ms.
    int writes = p->writes;
    rt.advanceMs(500);
    EXPECT_EQ(p->writes, writes);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(rt.transitions().activeCount(), 0u);
}

TEST(Transition, DelayedTransitionStartsFromWhereItsTargetIsWhenItStarts) {
    Runtime rt;
    auto p = std::make_shared<Probe>();
    std::vector<double> startedAt;
    rt.transitions().to(
        p, {.time = 100, .delay = 100, .properties = {{"x", 100}}, .onStart = [&](const auto& target) {
                startedAt.push_back(*target->getProperty("x"));
            }});
    rt.advanceMs(50);
    p->values["x"] = 40;  // moved by someone else during the delay
    // 50 + 49 = 99 ms, one short of the delay, so the target still has the value it was given from
    // outside.
    rt.advanceMs(49);
    EXPECT_TRUE(startedAt.empty());
    EXPECT_EQ(p->values["x"], 40);
    rt.advanceMs(1);
    EXPECT_EQ(startedAt, (std::vector<double>{40}));
    rt.advanceMs(50);
    // The start value is read when the delay ends: from 40 to 100, half-way is 40 + 60 / 2 = 70.
    // Had it been read when the transition was created, this would be 50.
    EXPECT_DOUBLE_EQ(p->values["x"], 70);
    rt.advanceMs(50);
    EXPECT_EQ(p->values["x"], 100);
    EXPECT_EQ(startedAt.size(), 1u);
}

TEST(Transition, DeltaAndFromAndZeroTime) {
    Runtime rt;
    auto p = std::make_shared<Probe>();
    p->values = {{"x", 10}, {"xScale", 1}, {"alpha", 1}};

    // With delta the given number is a distance and not a goal: 10 + 5 = 15.
    rt.transitions().to(p, {.time = 100, .properties = {{"x", 5}}, .delta = true});
    rt.advanceMs(100);
    EXPECT_EQ(p->values["x"], 15);

    // from: jumps to the given values at once and eases back to the values it had.
    p->values["x"] = 100;
    rt.transitions().from(p, {.time = 100, .properties = {{"x", 0}}});
    // Checked before any frame has run, since from writes the start value within the call itself.
    EXPECT_EQ(p->values["x"], 0);
    rt.advanceMs(50);
    EXPECT_DOUBLE_EQ(p->values["x"], 50);
    rt.advanceMs(50);
    EXPECT_EQ(p->values["x"], 100);

    // With from, delta shifts the starting point: 1 + 0.5 = 1.5, then back to 1.
    rt.transitions().from(p, {.time = 100, .properties = {{"xScale", 0.5}}, .delta = true});
    EXPECT_EQ(p->values["xScale"], 1.5);
    rt.advanceMs(100);
    EXPECT_EQ(p->values["xScale"], 1);

    // No time: the end values and the completion on the first frame after the delay.
    int completed = 0;
    rt.transitions().to(
        p, {.time = 0, .delay = 20, .properties = {{"alpha", 0}}, .onComplete = [&](const auto&) {
                ++completed;
            }});
    // The clock stands at 300 ms, so the delay ends at 320. The first frame reaches 316.67 and
    // changes nothing, the second reaches 333.33 and does everything at once.
    rt.advanceFrames(1);
    EXPECT_EQ(p->values["alpha"], 1);
    rt.advanceFrames(1);
    EXPECT_EQ(p->values["alpha"], 0);
    EXPECT_EQ(completed, 1);
}

TEST(Transition, RemovedOrDestroyedTargetGetsNoFurtherStepOrCallback) {
    Runtime rt;
    auto removed = std::make_shared<Probe>();
    int callbacks = 0;
    auto count = [&](const auto&) { ++callbacks; };
    auto t1 = rt.transitions().to(removed, {.time = 100, .properties = {{"x", 100}}, .onComplete = count});
    rt.advanceMs(50);
    int writes = removed->writes;
    EXPECT_GT(writes, 0);
    // The test still holds the probe, so only isAlive() can tell the transition that its target
    // has gone. The reset further down covers the other case, where the object itself is
    // destroyed.
    removed->alive = false;
    rt.advanceMs(200);
    EXPECT_EQ(removed->writes, writes);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(t1->state(), Transition::State::Cancelled);

    // Destroyed outright while delayed: the start callback never comes either.
    auto destroyed = std::make_shared<Probe>();
    auto t2 = rt.transitions().to(destroyed,
                                  {.time = 100, .delay = 50, .properties = {{"x", 1}}, .onStart = count});
    // This was the last owning pointer: the transition does not keep its target alive, as the null
    // target() below confirms.
    destroyed.reset();
    rt.advanceMs(200);
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(t2->isDone());
    EXPECT_EQ(t2->target(), nullptr);

    // Removed by its own start callback: no values are written.
    auto self = std::make_shared<Probe>();
    rt.transitions().to(self, {.time = 100,
                               .properties = {{"x", 100}},
                               .onStart = [&](const auto&) { self->alive = false; },
                               .onComplete = count});
    rt.advanceMs(200);
    // The start callback runs before the first write, and the target is checked again after it.
    // Without that second check one step would still reach a removed object.
    EXPECT_EQ(self->writes, 0);
    EXPECT_EQ(callbacks, 0);

    // A target that was already removed gives a handle that is done at once.
    EXPECT_TRUE(rt.transitions().to(self, {.properties = {{"x", 1}}})->isDone());
    // Even a null target yields a usable handle, so callers need not test the result before asking
    // it anything.
    EXPECT_TRUE(rt.transitions().to(nullptr, {.properties = {{"x", 1}}})->isDone());
}

TEST(Transition, CancelByHandleByTargetAndFromItsOwnCallback) {
    Runtime rt;
    auto a = std::make_shared<Probe>();
    auto b = std::make_shared<Probe>();
    auto ax = rt.transitions().to(a, {.time = 100, .properties = {{"x", 100}}});
    auto ay = rt.transitions().to(a, {.time = 100, .properties = {{"y", 100}}});
    auto bx = rt.transitions().to(b, {.time = 100, .properties = {{"x", 100}}});
    // Declared before the call because the callback captures it by reference. onStart runs in a
    // later frame, when the handle has been assigned.
    TransitionRef self;
    self = rt.transitions().to(
        b, {.time = 100, .properties = {{"y", 100}}, .onStart = [&](const auto&) { self->cancel(); }});
    rt.advanceMs(50);
    // Cancelling by target stops everything that runs on it, x as well as y, and leaves both at
    // the 50 they had reached.
    rt.transitions().cancel(*a);
    rt.advanceMs(100);
    EXPECT_DOUBLE_EQ(a->values["x"], 50);
    EXPECT_DOUBLE_EQ(a->values["y"], 50);
    EXPECT_TRUE(ax->isDone() && ay->isDone());
    EXPECT_EQ(b->values["x"], 100);  // another target's transition runs on
    EXPECT_EQ(b->values["y"], 0);    // cancelled before its first step wrote anything
    rt.transitions().cancel(bx);     // finished already: nothing happens
    rt.transitions().cancel(nullptr);
    EXPECT_EQ(bx->state(), Transition::State::Finished);
}

TEST(Transition, PauseHoldsTheValuesAndTheTimePausedDoesNotCount) {
    Runtime rt;
    auto p = std::make_shared<Probe>();
    auto t = rt.transitions().to(p, {.time = 100, .properties = {{"x", 100}}});
    rt.advanceMs(50);
    t->pause();
    // These 1000 ms are left out of the transition's time. It goes on from 50 ms, is still short
    // of its end after 49 more and finishes with the last one.
    rt.advanceMs(1000);
    EXPECT_DOUBLE_EQ(p->values["x"], 50);
    t->resume();
    rt.advanceMs(49);
    EXPECT_LT(p->values["x"], 100);
    rt.advanceMs(1);
    EXPECT_EQ(p->values["x"], 100);
}

TEST(Transition, OnCompleteMayChainTheNextStepAndDissolveCrossFades) {
    Runtime rt;
    auto p = std::make_shared<Probe>();
    rt.transitions().to(p, {.time = 50, .properties = {{"x", 10}}, .onComplete = [&](const auto& target) {
                                // Started from inside a completion callback, the next step counts
                                // its time from that frame: it runs from 50 to 100 ms and takes x
                                // from 10 back to 0.
                                rt.transitions().to(target, {.time = 50, .properties = {{"x", 0}}});
                            }});
    rt.advanceMs(50);
    EXPECT_EQ(p->values["x"], 10);
    rt.advanceMs(50);
    EXPECT_EQ(p->values["x"], 0);

    auto out = std::make_shared<Probe>();
    auto in = std::make_shared<Probe>();
    rt.transitions().dissolve(out, in, 100);
    // The arriving target is made transparent within the call, before any frame. Otherwise it
    // would show at its full alpha of 1 until the first step.
    EXPECT_EQ(in->values["alpha"], 0);
    rt.advanceMs(50);
    EXPECT_DOUBLE_EQ(out->values["alpha"], 0.5);
    EXPECT_DOUBLE_EQ(in->values["alpha"], 0.5);
    rt.advanceMs(50);
    EXPECT_EQ(out->values["alpha"], 0);
    EXPECT_EQ(in->values["alpha"], 1);
}

TEST(Easing, EveryNamedEasingStartsAndEndsExactlyAndBendsItsWay) {
    const char* names[] = {"linear",     "inQuad",  "outQuad",  "inOutQuad",  "inCubic", "outCubic",
                           "inOutCubic", "inQuart", "outQuart", "inOutQuart", "inQuint", "outQuint",
                           "inOutQuint", "inSine",  "outSine",  "inOutSine",  "inExpo",  "outExpo",
                           "inOutExpo",  "inCirc",  "outCirc",  "inOutCirc"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto f = easing::find(name);
        ASSERT_TRUE(f.has_value());
        // At time 0 the result is the start value 10, and at the full 300 it is 10 - 4 = 6, both
        // without rounding error.
        EXPECT_EQ((*f)(0, 300, 10, -4), 10);
        EXPECT_EQ((*f)(300, 300, 10, -4), 6);
        // A straight line would give 0.25 here. An easing that starts slowly lies below that, and
        // one that starts fast lies above it.
        double quarter = (*f)(75, 300, 0, 1);
        std::string n = name;
        // Tested first because names beginning with "inOut" also begin with "in" and would
        // otherwise be held to the wrong rule.
        if (n.starts_with("inOut")) {
            EXPECT_NEAR((*f)(150, 300, 0, 1), 0.5, 1e-9);
        } else if (n.starts_with("in")) {
            EXPECT_LT(quarter, 0.25);
        } else if (n.starts_with("out")) {
            EXPECT_GT(quarter, 0.25);
        }
        double previous = 0;
        for (int t = 0; t <= 300; t += 10) {  // none of these overshoots or turns back
            double v = (*f)(t, 300, 0, 1);
            // The small tolerance allows for rounding between neighbouring steps, while the upper
            // bound of 1 has none.
            EXPECT_GE(v, previous - 1e-12) << t;
            EXPECT_LE(v, 1.0) << t;
            previous = v;
        }
    }
    EXPECT_FALSE(easing::find("outBanana").has_value());
    // find reports an unknown name, whereas byName falls back to linear, so its callers get a
    // function to call in any case.
    EXPECT_EQ(easing::byName("outBanana"), &easing::linear);
    // The end value 1 + 2 = 3 comes back although a share of a zero duration cannot be computed.
    EXPECT_EQ(easing::linear(5, 0, 1, 2), 3);  // no duration: at the end
}
