/*
 * Checks how listeners are registered, called and removed by name. Registering returns a handle
 * that owns the registration: it ends when the handle is disconnected, overwritten or destroyed,
 * unless it was released. Dispatching calls the listeners of a name in the order they were added
 * and returns how many were called. The harder cases change the list from inside a running
 * callback, where removals count at once and additions wait for the next dispatch.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/EventDispatcher.h"

using namespace engine;

TEST(EventDispatcher, EveryListenerGetsTheEventInOrderWhateverTheyReturn) {
    EventDispatcher d;
    std::vector<std::string> calls;
    auto a = d.addEventListener("chronometer", [&](const Table& e) {
        calls.push_back("a:" + e.text("phase"));
        return true;  // handled: still, every listener of a global event gets it
    });
    auto b =
        d.addEventListener("chronometer", [&](const Table& e) { calls.push_back("b:" + e.text("phase")); });
    auto other = d.addEventListener("level", [&](const Table&) { calls.push_back("level"); });

    EXPECT_EQ(d.dispatchEvent("chronometer", Table{{"phase", "tick"}}), 2u);
    // This form takes the event's name from the table's "name" field and reaches the same
    // listeners as the form above.
    EXPECT_EQ(d.dispatchEvent(Table{{"name", "chronometer"}, {"phase", "end"}}), 2u);
    EXPECT_EQ(d.dispatchEvent("nobody", Table()), 0u);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:tick", "b:tick", "a:end", "b:end"}));
    EXPECT_EQ(d.listenerCount("chronometer"), 2u);
}

// Three dispatches tell the lifetimes apart: a is removed before the third and counts 2, b ends
// with its block after the first and counts 1, and c was released from its handle and counts 3.
TEST(EventDispatcher, HandlesRemoveThemselvesExplicitlyOrWhenDestroyedAndReleaseKeeps) {
    EventDispatcher d;
    int a = 0, b = 0, c = 0;
    auto ca = d.addEventListener("e", [&](const Table&) { ++a; });
    {
        auto cb = d.addEventListener("e", [&](const Table&) { ++b; });
        d.addEventListener("e", [&](const Table&) { ++c; }).release();  // kept for the whole run
        d.dispatchEvent("e", Table());
    }
    d.dispatchEvent("e", Table());
    d.removeEventListener(ca);
    EXPECT_FALSE(ca.connected());
    d.dispatchEvent("e", Table());
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 3);

    // Moving a handle moves the registration; assigning over a handle removes the old one.
    Connection moved = d.addEventListener("e", [&](const Table&) { ++a; });
    Connection target = std::move(moved);
    EXPECT_TRUE(target.connected());
    // The old registration goes as the new one is stored, so the next dispatch leaves a at 2 and
    // takes b from 1 to 11.
    target = d.addEventListener("e", [&](const Table&) { b += 10; });
    d.dispatchEvent("e", Table());
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 11);
}

TEST(EventDispatcher, ChangesDuringDispatchTakeEffectSafely) {
    EventDispatcher d;
    std::vector<std::string> calls;
    // Declared ahead of the callbacks, which capture them by reference to disconnect one another
    // and themselves.
    Connection first, second, third, added;
    first = d.addEventListener("e", [&](const Table&) {
        calls.push_back("first");
        second.disconnect();  // removed meanwhile: skipped in this dispatch
        // Without this check each dispatch would register one more listener, the old one being
        // dropped by the assignment.
        if (!added.connected())
            added = d.addEventListener("e", [&](const Table&) { calls.push_back("added"); });
    });
    second = d.addEventListener("e", [&](const Table&) { calls.push_back("second"); });
    third = d.addEventListener("e", [&](const Table&) {
        calls.push_back("third");
        third.disconnect();  // a listener may remove itself while it runs
    });

    d.dispatchEvent("e", Table());
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));  // "added" waits for the next one
    calls.clear();
    // By now second and third are gone, and the listener added during the first dispatch gets its
    // first call.
    d.dispatchEvent("e", Table());
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

// The first callback dispatches another event and then destroys every handle, its own included.
// The dispatcher has to survive losing the listener it is running, and must not go on to "outer2".
TEST(EventDispatcher, NestedDispatchAndRemovingEverythingFromInside) {
    EventDispatcher d;
    std::vector<std::string> calls;
    std::vector<Connection> all;
    all.push_back(d.addEventListener("outer", [&](const Table&) {
        calls.push_back("outer1");
        d.dispatchEvent("inner", Table());
        all.clear();  // destroys every handle, the running one included
    }));
    all.push_back(d.addEventListener("outer", [&](const Table&) { calls.push_back("outer2"); }));
    all.push_back(d.addEventListener("inner", [&](const Table&) { calls.push_back("inner"); }));

    d.dispatchEvent("outer", Table());
    // Nothing is registered any more, so this adds no call to the list.
    d.dispatchEvent("outer", Table());
    EXPECT_EQ(calls, (std::vector<std::string>{"outer1", "inner"}));
    EXPECT_EQ(d.listenerCount("outer"), 0u);
}

// The owner is held weakly. Once it is gone, the next dispatch skips the listener and removes it,
// which the handle and the count both show.
TEST(EventDispatcher, ListenerOfADeadOwnerIsDroppedUncalled) {
    EventDispatcher d;
    int calls = 0;
    auto owner = std::make_shared<int>(1);
    auto c = d.addEventListener(
        "e", [&](const Table&) { ++calls; }, WeakOwner(owner));
    d.dispatchEvent("e", Table());
    owner.reset();
    d.dispatchEvent("e", Table());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(c.connected());
    EXPECT_EQ(d.listenerCount("e"), 0u);

    // An owner that had died before it was bound is dead, not "no owner".
    std::weak_ptr<int> gone;
    { gone = std::make_shared<int>(2); }
    auto c2 = d.addEventListener(
        "e", [&](const Table&) { ++calls; }, WeakOwner(gone));
    d.dispatchEvent("e", Table());
    EXPECT_EQ(calls, 1);
}

TEST(EventDispatcher, HandleMayOutliveTheDispatcher) {
    Connection c;
    {
        EventDispatcher d;
        c = d.addEventListener("e", [](const Table&) {});
        EXPECT_TRUE(c.connected());
    }
    // The handle can tell that its dispatcher is gone, so members may be destroyed in either
    // order.
    EXPECT_FALSE(c.connected());
    c.disconnect();  // nothing left to remove; must not touch freed memory
}
