// An owner's tween controls: keys and indexes, pause, resume and cancel of single entries and of
// all, engine transitions kept beside tweens, and cancelling when the controls go away.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVTransition.h"
#include "qvlibrary/core/QVTransitionImproved.h"
#include "tests/qvlibrary/core/tween/FakeTarget.h"

namespace {

namespace QVTI = qv::QVTransitionImproved;
using qvtest::FakeTarget;

class ImprovedTransitionControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Runtime::reset();
        QVTI::cancelAll();
        qv::QVTransition::cancelAll();
    }
    void TearDown() override { QVTI::cancelAll(); }

    static void ms(double m) { engine::runtime().advanceMs(m); }

    qv::TweenRef tween(double x = 100, double time = 500) {
        targets.push_back(FakeTarget::create());
        return QVTI::to(targets.back(), {.x = x, .time = time});
    }

    std::vector<std::shared_ptr<FakeTarget>> targets;
    qv::ImprovedTransitionControls controls;
};

TEST_F(ImprovedTransitionControlsTest, UnkeyedEntriesTakeTheNextIndex) {
    auto a = tween(), b = tween(), c = tween();
    EXPECT_EQ(controls.startTransition(a), 1);
    EXPECT_EQ(controls.startTransition(b), 2);
    EXPECT_EQ(controls.startTransition(c), 3);
    EXPECT_EQ(controls.tween(2), b);

    // An index once handed out is never handed out again, even after its tween was released, so
    // an index the owner kept cannot reach a later tween.
    a.reset();
    b.reset();
    QVTI::cancelAll();
    ms(20);
    auto d = tween();
    EXPECT_EQ(controls.startTransition(d), 4);
    EXPECT_EQ(controls.tween(1), nullptr);
}

TEST_F(ImprovedTransitionControlsTest, AKeyedStartCancelsWhatTheKeyHeld) {
    auto first = tween(), second = tween();
    EXPECT_EQ(controls.startTransition("scale", first), "scale");
    EXPECT_EQ(controls.startTransition("scale", second), "scale");
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(second->isRunning());
    EXPECT_EQ(controls.transitions().size(), 1u);
    EXPECT_EQ(controls.tween("scale"), second);
    ms(600);
    EXPECT_EQ((*targets[1])["x"], 100);
    EXPECT_LT((*targets[0])["x"], 100);

    // Storing the same tween again under its key keeps it running.
    auto third = tween();
    controls.startTransition("scale", third);
    controls.startTransition("scale", third);
    EXPECT_TRUE(third->isRunning());
}

TEST_F(ImprovedTransitionControlsTest, SingleEntriesPauseResumeAndCancelAndStay) {
    auto a = tween(), b = tween();
    controls.startTransition("a", a);
    int64_t ib = controls.startTransition(b);

    controls.pauseTransition("a");
    EXPECT_FALSE(a->isActive());
    EXPECT_TRUE(b->isActive());
    ms(100);
    EXPECT_EQ((*targets[0])["x"], 0);
    controls.resumeTransition("a");
    EXPECT_TRUE(a->isActive());

    controls.cancelTransition(ib);
    EXPECT_FALSE(b->isRunning());
    EXPECT_EQ(controls.transitions().count(ib), 1u);  // the entry stays

    // Keys that hold nothing are ignored.
    controls.pauseTransition("none");
    controls.resumeTransition(99);
    controls.cancelTransition("none");
    EXPECT_TRUE(a->isRunning());
}

TEST_F(ImprovedTransitionControlsTest, AllOperationsActOnEveryEntry) {
    auto a = tween(), b = tween(), c = tween();
    controls.startTransition("a", a);
    controls.startTransition(b);
    controls.startTransition(c);
    auto outside = tween();  // not held by these controls

    controls.pauseAllTransitions();
    for (auto& t : {a, b, c}) EXPECT_FALSE(t->isActive());
    EXPECT_TRUE(outside->isActive());
    ms(200);
    for (int i = 0; i < 3; ++i) EXPECT_EQ((*targets[i])["x"], 0);

    controls.resumeAllTransitions();
    ms(100);
    for (int i = 0; i < 3; ++i) EXPECT_GT((*targets[i])["x"], 0);

    controls.cancelAllTransitions();
    controls.cancelAllTransitions();  // twice is harmless
    for (auto& t : {a, b, c}) EXPECT_FALSE(t->isRunning());
    EXPECT_TRUE(outside->isRunning());
    EXPECT_EQ(controls.transitions().size(), 3u);
}

TEST_F(ImprovedTransitionControlsTest, EngineTransitionsKeptBesideTweensCanBeReplacedPausedAndCancelled) {
    auto cheer = FakeTarget::create();
    auto step1 = qv::QVTransition::to(cheer, {.time = 125, .properties = {{"alpha", 0}}});
    auto tweenBeside = tween();
    controls.startTransition("Animation", step1);
    controls.startTransition("Tween", tweenBeside);
    auto outside = tween();  // not held by these controls

    controls.pauseTransition("Animation");
    EXPECT_TRUE(step1->isPaused());
    ms(200);
    EXPECT_EQ((*cheer)["alpha"], 1);
    controls.resumeTransition("Animation");
    EXPECT_TRUE(step1->isRunning());

    // A keyed start cancels the engine transition held under the key, whichever kind comes next.
    auto step2 = qv::QVTransition::to(cheer, {.time = 75, .properties = {{"xScale", 0.85}}});
    controls.startTransition("Animation", step2);
    EXPECT_TRUE(step1->isDone());
    auto nextTween = tween();
    controls.startTransition("Animation", nextTween);
    EXPECT_TRUE(step2->isDone());
    EXPECT_TRUE(nextTween->isRunning());

    auto step3 = qv::QVTransition::to(cheer, {.time = 75, .properties = {{"xScale", 1}}});
    controls.startTransition("Bounce", step3);
    controls.cancelAllTransitions();
    EXPECT_TRUE(step3->isDone());
    EXPECT_FALSE(tweenBeside->isRunning());
    // The tween registry only lost what these controls held.
    EXPECT_EQ(QVTI::running(), std::vector<qv::TweenRef>{outside});
}

TEST_F(ImprovedTransitionControlsTest, DestroyingTheControlsCancelsEverythingTheyHold) {
    auto a = tween();
    auto cheer = FakeTarget::create();
    auto step = qv::QVTransition::to(cheer, {.time = 500, .properties = {{"alpha", 0}}});
    auto outside = tween();
    {
        qv::ImprovedTransitionControls owner;
        owner.startTransition(a);
        owner.startTransition("step", step);
    }
    EXPECT_FALSE(a->isRunning());
    EXPECT_TRUE(step->isDone());
    EXPECT_TRUE(outside->isRunning());
}

TEST_F(ImprovedTransitionControlsTest, EntriesDoNotKeepTheirTweensAlive) {
    std::weak_ptr<qv::Tween> weak;
    {
        auto t = tween(100, 50);
        weak = t;
        controls.startTransition(t);
    }
    EXPECT_FALSE(weak.expired());  // running: the engine holds it
    ms(100);
    EXPECT_TRUE(weak.expired());  // finished and released
}

}  // namespace
