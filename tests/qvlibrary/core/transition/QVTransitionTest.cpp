// Registered engine transitions and an owner's plain transition controls.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVTransition.h"
#include "tests/qvlibrary/core/tween/FakeTarget.h"

namespace {

using qv::TransitionControls;
using qvtest::FakeTarget;
namespace QVTransition = qv::QVTransition;

// Each test starts with a reset runtime and cancels what the registry may still hold. The clock
// moves only through ms(), and completed counts the moves made by moveX that ran to their end; a
// cancelled move leaves it unchanged.
class QVTransitionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Runtime::reset();
        QVTransition::cancelAll();
    }

    static void ms(double m) { engine::runtime().advanceMs(m); }

    // The move takes 100 ms. Passing false for registered keeps it out of the shared registry.
    engine::TransitionRef moveX(const std::shared_ptr<FakeTarget>& t, double x, bool registered = true) {
        return QVTransition::to(
            t, {.time = 100, .properties = {{"x", x}}, .onComplete = [this](auto&) { ++completed; }},
            registered);
    }

    std::shared_ptr<FakeTarget> obj = FakeTarget::create();
    int completed = 0;
};

TEST_F(QVTransitionTest, ToFromAndDissolveRunAndAreRegistered) {
    auto other = FakeTarget::create();
    obj->values["alpha"] = 0.5;
    auto a = moveX(obj, 50);
    auto b = QVTransition::from(other, {.time = 100, .properties = {{"y", 20}}});
    auto source = FakeTarget::create(), destination = FakeTarget::create();
    auto c = QVTransition::dissolve(source, destination, 100);
    EXPECT_EQ(QVTransition::registered(), (std::vector<engine::TransitionRef>{a, b, c}));
    // from() puts the target at the given value at once and then runs back to the value it had,
    // here from 20 to 0.
    EXPECT_EQ((*other)["y"], 20);
    ms(200);
    EXPECT_EQ((*obj)["x"], 50);
    EXPECT_EQ((*other)["y"], 0);
    // dissolve fades two objects against each other: the source ends at alpha 0 and the
    // destination at 1.
    EXPECT_EQ((*source)["alpha"], 0);
    EXPECT_EQ((*destination)["alpha"], 1);
    // Three transitions ended, but the one from moveX is alone in having a completion callback.
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(QVTransition::registered().empty());
}

TEST_F(QVTransitionTest, CancelAllStopsRegisteredTransitionsOnly) {
    auto other = FakeTarget::create();
    auto registered = moveX(obj, 50);
    auto free = moveX(other, 50, false);
    QVTransition::cancelAll();
    EXPECT_TRUE(registered->isDone());
    EXPECT_FALSE(free->isDone());
    ms(200);
    // The cancel came before the clock moved, so x stays where it was and is not taken to its end
    // value.
    EXPECT_EQ((*obj)["x"], 0);
    EXPECT_EQ((*other)["x"], 50);
    EXPECT_EQ(completed, 1);
    QVTransition::cancelAll();  // the registry keeps its entries; cancelling again does nothing
}

TEST_F(QVTransitionTest, CancelAcceptsNothing) {
    engine::log::Capture log;
    // A null reference is ignored without a log line, and cancelling the same transition twice is
    // allowed.
    QVTransition::cancel(nullptr);
    EXPECT_TRUE(log.lines().empty());
    auto t = moveX(obj, 50);
    QVTransition::cancel(t);
    QVTransition::cancel(t);
    EXPECT_TRUE(t->isDone());
}

TEST_F(QVTransitionTest, UnkeyedEntriesTakeTheNextIndex) {
    TransitionControls c;
    // The returned index is the key for cancelling the transition later; counting starts at 1.
    EXPECT_EQ(c.startTransition(moveX(obj, 1)), 1);
    EXPECT_EQ(c.startTransition(moveX(obj, 2)), 2);
    EXPECT_EQ(c.startTransition(moveX(obj, 3)), 3);
}

TEST_F(QVTransitionTest, AKeyedStartCancelsTheTransitionUnderTheKey) {
    TransitionControls c;
    auto other = FakeTarget::create();
    auto first = moveX(obj, 50);
    auto second = moveX(other, 50);
    EXPECT_EQ(c.startTransition("bar", first), "bar");
    EXPECT_EQ(c.startTransition("bar", second), "bar");
    EXPECT_TRUE(first->isDone());
    EXPECT_EQ(c.transitions().size(), 1u);
    // The map holds weak references, so an entry has to be locked to get at its transition and
    // does not keep it alive.
    EXPECT_EQ(c.transitions().at("bar").lock(), second);
    ms(200);
    EXPECT_EQ((*other)["x"], 50);
    EXPECT_EQ(completed, 1);
}

TEST_F(QVTransitionTest, CancellingKeepsTheEntriesAndMayBeRepeated) {
    TransitionControls c;
    auto a = moveX(obj, 50);
    auto other = FakeTarget::create();
    auto b = moveX(other, 50);
    c.startTransition("a", a);
    int64_t ib = c.startTransition(b);
    c.cancelTransition(ib);
    EXPECT_TRUE(b->isDone());
    EXPECT_FALSE(a->isDone());
    c.cancelAllTransitions();
    c.cancelAllTransitions();
    c.cancelTransition("missing");
    EXPECT_TRUE(a->isDone());
    // Cancelled transitions keep their entries here because a and b still hold them; repeated
    // cancels and the unknown key change nothing.
    EXPECT_EQ(c.transitions().size(), 2u);
    ms(200);
    EXPECT_EQ(completed, 0);
}

TEST_F(QVTransitionTest, EntriesAreDroppedOnceTheirTransitionsAreReleased) {
    TransitionControls c;
    c.startTransition(moveX(obj, 1));
    ms(200);  // finished, and released by the engine
    // The first transition is gone, so its weak entry has expired and is dropped, leaving one
    // entry in the map. Its index is not given out again: the next one is 2.
    EXPECT_EQ(c.startTransition(moveX(obj, 2)), 2);
    EXPECT_EQ(c.transitions().size(), 1u);
}

TEST_F(QVTransitionTest, DestroyingTheControlsCancelsTheirTransitions) {
    engine::TransitionRef held;
    {
        TransitionControls c;
        // This reference keeps the transition alive beyond the controls, so the test can see that
        // it was cancelled and not just forgotten.
        held = moveX(obj, 50);
        c.startTransition("move", held);
    }
    EXPECT_TRUE(held->isDone());
    ms(200);
    EXPECT_EQ(completed, 0);
}

}  // namespace
