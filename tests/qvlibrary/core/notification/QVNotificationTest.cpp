/*
 * Exercises a notification centre: callbacks registered under a name, with or without an observer,
 * are called newest first with the values given to notify. Registering returns a connection whose
 * destruction removes the registration, so tests keep these handles in variables or vectors, or
 * release them to leave the registration standing. Callbacks append to a shared list of calls, and
 * comparing that list shows both who was called and in what order. Later tests change the
 * registrations while a walk is under way, or let observers, callbacks and the centre itself go
 * away first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qvlibrary/core/QVNotification.h"

using engine::Value;
using engine::ValueList;
using qv::QVNotification;

namespace {

// The list is a plain pointer and is not owned, so it must outlive the observer. Each test
// declares its list before the observers.
struct Observer {
    std::string name;
    std::vector<std::string>* calls;
};

// A registration without observer that logs its name and the values it got.
QVNotification::Callback logging(std::vector<std::string>& calls, std::string name) {
    // The list is captured by reference and must outlive the registration, while the name is
    // copied into the callback.
    return [&calls, name](QVNotification&, const ValueList& values) {
        std::string line = name;
        // describe() puts text in quotes, so notifying with 1 and "two" logs C 1 "two" for the
        // callback named C.
        for (auto& v : values) line += " " + v.describe();
        calls.push_back(line);
    };
}

// The observer arrives as an argument and is not captured, so the callback holds no owning pointer
// that would keep it alive.
QVNotification::ObserverCallback<Observer> observerLogging() {
    return [](Observer& o, QVNotification&, const ValueList&) { o.calls->push_back(o.name); };
}

using Calls = std::vector<std::string>;

}  // namespace

TEST(QVNotification, NewestRegistrationIsCalledFirstWithTheValues) {
    QVNotification centre;
    Calls calls;
    // The handles are kept until the end of the test; an ignored result would remove the
    // registration straight away.
    auto a = centre.registerCallback("n", logging(calls, "A"));
    auto b = centre.registerCallback("n", logging(calls, "B"));
    auto c = centre.registerCallback("n", logging(calls, "C"));
    auto other = centre.registerCallback("other", logging(calls, "X"));
    centre.notify("n", {1, "two"});
    EXPECT_EQ(calls, (Calls{"C 1 \"two\"", "B 1 \"two\"", "A 1 \"two\""}));
    calls.clear();
    // Notifying a name without registrations is allowed and does nothing.
    centre.notify("nobody");
    EXPECT_TRUE(calls.empty());
}

TEST(QVNotification, CallbacksGetTheCentreThatNotified) {
    QVNotification centre;
    auto priv = QVNotification::create();
    std::vector<QVNotification*> seen;
    auto r1 = centre.registerCallback("n", [&](QVNotification& c, const ValueList&) { seen.push_back(&c); });
    auto r2 = priv->registerCallback("n", [&](QVNotification& c, const ValueList&) { seen.push_back(&c); });
    centre.notify("n");
    priv->notify("n");
    EXPECT_EQ(seen, (std::vector<QVNotification*>{&centre, priv.get()}))
        << "private centres keep their own lists";
    EXPECT_EQ(&QVNotification::shared(), &QVNotification::shared());
}

TEST(QVNotification, ObserversAreHeldWeakly) {
    QVNotification centre;
    Calls calls;
    auto kept = std::make_shared<Observer>(Observer{"kept", &calls});
    auto released = std::make_shared<Observer>(Observer{"released", &calls});
    auto r1 = centre.registerObserver(
        "n", kept, [](Observer& o, QVNotification&, const ValueList&) { o.calls->push_back(o.name); });
    auto r2 = centre.registerObserver<Observer>("n", released, observerLogging());
    // The weak pointer is taken before the last owning pointer goes. It proves the release, and
    // later still identifies the registration.
    std::weak_ptr<Observer> weak = released;
    released.reset();
    EXPECT_TRUE(weak.expired()) << "the centre does not keep the observer alive";
    centre.notify("n");
    // The second round shows that meeting a released observer disturbs neither the walk nor the
    // count, which stays at 2.
    centre.notify("n");
    EXPECT_EQ(calls, (Calls{"kept", "kept"}));
    EXPECT_EQ(centre.registrationCount("n"), 2u) << "skipped, not removed";
    // Deregistering works through a pointer that has already expired, so a registration can be
    // removed after its observer is gone.
    centre.deregister("n", weak);
    EXPECT_EQ(centre.registrationCount("n"), 1u);
}

TEST(QVNotification, DeregisterByObserverByCallbackOrWholeName) {
    QVNotification centre;
    Calls calls;
    auto o1 = std::make_shared<Observer>(Observer{"o1", &calls});
    auto o2 = std::make_shared<Observer>(Observer{"o2", &calls});
    // The returned reference is the callback's identity: both registrations made with it can later
    // be found and removed by passing it again.
    auto shared = QVNotification::makeCallback(logging(calls, "cb"));
    std::vector<engine::Connection> handles;
    handles.push_back(centre.registerObserver<Observer>("n", o1, observerLogging()));
    handles.push_back(centre.registerCallback("n", shared));
    handles.push_back(centre.registerObserver<Observer>("n", o2, observerLogging()));
    handles.push_back(centre.registerObserver<Observer>("n", o1, observerLogging()));
    handles.push_back(centre.registerCallback("n", shared));
    handles.push_back(centre.registerObserver<Observer>("m", o1, observerLogging()));

    // Under n the order of registration is o1, cb, o2, o1, cb. Without o1 that leaves cb, o2, cb,
    // which reads the same newest first. The registration of o1 under m is untouched.
    centre.deregister("n", o1);
    centre.notify("n");
    EXPECT_EQ(calls, (Calls{"cb", "o2", "cb"})) << "every registration of o1 under n, only those";
    calls.clear();
    // Removes both registrations of the shared callback at once, leaving o2 under n and o1 under
    // m.
    centre.deregister("n", shared);
    centre.notify("n");
    centre.notify("m");
    EXPECT_EQ(calls, (Calls{"o2", "o1"}));
    calls.clear();

    handles.push_back(centre.registerCallback("n", logging(calls, "late")));
    centre.deregister("n");
    centre.notify("n");
    EXPECT_TRUE(calls.empty()) << "the whole list is dropped";
    EXPECT_EQ(centre.registrationCount("n"), 0u);
    // A dropped name can be used again, and the new list starts with this registration alone.
    handles.push_back(centre.registerCallback("n", logging(calls, "again")));
    centre.notify("n");
    EXPECT_EQ(calls, Calls{"again"});
    // Handles of dropped registrations stay harmless.
    handles.clear();
}

TEST(QVNotification, HandlesRemoveTheirRegistration) {
    QVNotification centre;
    Calls calls;
    {
        // The handle dies at the end of the block and takes the registration with it, so the
        // second notify finds nothing and the count is already 0.
        auto scoped = centre.registerCallback("n", logging(calls, "scoped"));
        centre.notify("n");
    }
    centre.notify("n");
    EXPECT_EQ(calls, Calls{"scoped"});
    EXPECT_EQ(centre.registrationCount("n"), 0u);

    // release() detaches the handle from the registration, which would otherwise vanish at the end
    // of this statement.
    centre.registerCallback("n", logging(calls, "kept")).release();
    // Two registrations with identical callbacks stay separate: disconnecting one handle brings
    // the count from 3 to 2, not to 1.
    auto twice = centre.registerCallback("n", logging(calls, "twice"));
    auto twiceAgain = centre.registerCallback("n", logging(calls, "twice"));
    calls.clear();
    centre.notify("n");
    EXPECT_EQ(calls, (Calls{"twice", "twice", "kept"}));
    EXPECT_TRUE(twice.connected());
    twice.disconnect();
    EXPECT_FALSE(twice.connected());
    EXPECT_EQ(centre.registrationCount("n"), 2u);
}

TEST(QVNotification, ACallbackNobodyHoldsIsDroppedAtTheNextNotify) {
    QVNotification centre;
    Calls calls;
    auto cb = QVNotification::makeCallback(logging(calls, "weak"));
    // A callback passed by reference is held weakly, so cb is its only owner. Releasing the
    // connection keeps the registration but not the callback.
    centre.registerCallback("n", cb).release();
    centre.notify("n");
    cb.reset();
    // Letting the callback go changes nothing yet. The entry is counted until a walk comes across
    // it and drops it.
    EXPECT_EQ(centre.registrationCount("n"), 1u);
    centre.notify("n");
    EXPECT_EQ(calls, Calls{"weak"});
    EXPECT_EQ(centre.registrationCount("n"), 0u);
}

TEST(QVNotification, ChangesDuringAWalk) {
    QVNotification centre;
    Calls calls;
    std::vector<engine::Connection> handles;
    // Declared before the callbacks that capture them by reference, and assigned once registration
    // returns. That is early enough, because the callbacks run only from notify.
    engine::Connection self, older, added;
    handles.push_back(centre.registerCallback("n", logging(calls, "oldest")));
    older = centre.registerCallback("n", logging(calls, "older"));
    handles.push_back(centre.registerCallback("n", [&](QVNotification&, const ValueList&) {
        calls.push_back("remover");
        older.disconnect();  // an older one, not yet called: skipped
    }));
    self = centre.registerCallback("n", [&](QVNotification& c, const ValueList&) {
        calls.push_back("self");
        self.disconnect();  // its own: the walk goes on
        added = c.registerCallback("n", logging(calls, "added"));
        // A walk over another name runs to its end inside this one, which is why "other" stands
        // between "self" and "remover".
        c.notify("other");
    });
    handles.push_back(centre.registerCallback("other", logging(calls, "other")));

    centre.notify("n");
    EXPECT_EQ(calls, (Calls{"self", "other", "remover", "oldest"}));
    calls.clear();
    // By now self and older are gone. The registration added during the first walk is the newest,
    // so it leads the second.
    centre.notify("n");
    EXPECT_EQ(calls, (Calls{"added", "remover", "oldest"}))
        << "a registration made during a walk waits for the next";
}

TEST(QVNotification, AnObserverSharingItsOwnersControlBlockIsAnotherObserver) {
    // A screen and a part of it held through an aliasing pointer into the screen's own block.
    struct Screen {
        Observer self;
        Observer part;
    };
    QVNotification centre;
    Calls calls;
    auto screen = std::make_shared<Screen>(Screen{{"screen", &calls}, {"part", &calls}});
    // Both pointers share the screen's ownership and differ only in the address they hold.
    // Comparing owners alone would take them for one observer, so the address has to count as
    // well.
    std::shared_ptr<Observer> self(screen, &screen->self);
    std::shared_ptr<Observer> part(screen, &screen->part);
    auto byName = QVNotification::makeObserverCallback<Observer>(observerLogging());
    std::vector<engine::Connection> handles;
    auto reset = [&] {
        // Dropping the old handles removes whatever the previous round left, so each round starts
        // from the same four registrations in the same order.
        handles.clear();
        handles.push_back(centre.registerObserver<Observer>("n", self, observerLogging()));
        handles.push_back(centre.registerObserver("n", self, byName));
        handles.push_back(centre.registerObserver<Observer>("n", part, observerLogging()));
        handles.push_back(centre.registerObserver("n", part, byName));
        calls.clear();
    };

    reset();
    centre.deregister("n", part);
    centre.notify("n");
    EXPECT_EQ(calls, (Calls{"screen", "screen"})) << "the part's registrations only";

    reset();
    // byName is registered for both observers, and self also has another callback. Only the entry
    // matching observer and callback goes, leaving three: the part's two and the screen's first.
    centre.deregister("n", self, byName);
    centre.notify("n");
    EXPECT_EQ(calls, (Calls{"part", "part", "screen"})) << "the screen's pair only";
}

TEST(QVNotification, DeregisteringTheWholeNameDuringAWalkStopsIt) {
    QVNotification centre;
    Calls calls;
    auto a = centre.registerCallback("n", logging(calls, "A"));
    // B is newer and runs first. It empties the list while the walk stands on it, so A is not
    // reached although its handle is still held.
    auto b = centre.registerCallback("n", [&](QVNotification& c, const ValueList&) {
        calls.push_back("B");
        c.deregister("n");
    });
    centre.notify("n");
    EXPECT_EQ(calls, Calls{"B"});
}

TEST(QVNotification, ACallbackThatDeregistersItselfLetsOlderOnesRun) {
    QVNotification centre;
    Calls calls;
    auto older = centre.registerCallback("n", logging(calls, "older"));
    // Declared empty and captured by reference, so that the callback sees its own identity when it
    // runs. A copy captured at this point would still be empty.
    QVNotification::CallbackRef me;
    me = QVNotification::makeCallback([&](QVNotification& c, const ValueList&) {
        calls.push_back("me");
        c.deregister("n", me);
    });
    auto h = centre.registerCallback("n", me);
    // The first walk removes the running entry and still goes on to the older one; the second
    // finds only the older one.
    centre.notify("n");
    centre.notify("n");
    EXPECT_EQ(calls, (Calls{"me", "older", "older"}));
}

TEST(QVNotification, HandlesOutliveTheirCentre) {
    engine::Connection h;
    {
        QVNotification centre;
        // The handle is declared outside the block, so it is still there when the centre is
        // destroyed. It then reports itself as disconnected, and disconnecting again has no
        // effect.
        h = centre.registerCallback("n", [](QVNotification&, const ValueList&) {});
        EXPECT_TRUE(h.connected());
    }
    EXPECT_FALSE(h.connected());
    h.disconnect();
}

TEST(QVNotification, SignalBindsObjectAndArgument) {
    Value object = engine::Table{{"id", "obj"}};
    ValueList got;
    Value f = Value::function([&](const ValueList& args) {
        got = args;
        return Value("result");
    });
    // The bound object and argument come before the values of the call, so calling with 1 and 2
    // passes object, 7, 1, 2. The function's result is handed back to the caller.
    Value bound = QVNotification::signal(object, f, 7);
    EXPECT_EQ(bound({1, 2}), Value("result"));
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], object);
    EXPECT_EQ(got[1], Value(7));
    EXPECT_EQ(got[2], Value(1));
    EXPECT_EQ(got[3], Value(2));
}

TEST(QVNotification, DeregisterByCallbackReachesObserverRegistrationsAndByBothOnlyThePair) {
    QVNotification centre;
    Calls calls;
    auto o1 = std::make_shared<Observer>(Observer{"o1", &calls});
    auto o2 = std::make_shared<Observer>(Observer{"o2", &calls});
    auto byName = QVNotification::makeObserverCallback<Observer>(
        [](Observer& o, QVNotification&, const ValueList&) { o.calls->push_back(o.name); });
    auto other = QVNotification::makeObserverCallback<Observer>(
        [](Observer& o, QVNotification&, const ValueList&) { o.calls->push_back(o.name + " other"); });
    auto plain = QVNotification::makeCallback(logging(calls, "plain"));
    std::vector<engine::Connection> handles;
    auto reset = [&] {
        // Each round begins by removing the registrations left over from the one before, so the
        // expected lists below all start from the same four entries.
        handles.clear();
        handles.push_back(centre.registerObserver("n", o1, byName));
        handles.push_back(centre.registerObserver("n", o1, other));
        handles.push_back(centre.registerObserver("n", o2, byName));
        handles.push_back(centre.registerCallback("n", plain));
        calls.clear();
    };

    reset();
    // Both parts have to match: o1 stays registered with the other callback, and o2 stays
    // registered with byName.
    centre.deregister("n", o1, byName);
    centre.notify("n");
    EXPECT_EQ(calls, (Calls{"plain", "o2", "o1 other"})) << "only o1 with byName";

    reset();
    centre.deregister("n", byName);
    centre.notify("n");
    EXPECT_EQ(calls, (Calls{"plain", "o1 other"})) << "byName under every observer";

    reset();
    centre.deregister("n", o2, plain);  // plain was registered without observer: nothing matches
    centre.deregister("n", o2, other);  // o2 never registered other
    centre.notify("n");
    // All four are still there, newest first, so a pair that matches only in one half removes
    // nothing.
    EXPECT_EQ(calls, (Calls{"plain", "o2", "o1 other", "o1"}));

    reset();
    centre.deregister("n", plain);
    centre.notify("n");
    EXPECT_EQ(calls, (Calls{"o2", "o1 other", "o1"}));
}

TEST(QVNotification, AnObserverRegistrationWhoseCallbackIsGoneIsDropped) {
    QVNotification centre;
    Calls calls;
    auto o = std::make_shared<Observer>(Observer{"o", &calls});
    // cb is the only owner of the callback, while the observer stays alive throughout. Unlike a
    // released observer, which is skipped but still counted, a missing callback makes the next
    // notify remove the entry.
    auto cb = QVNotification::makeObserverCallback<Observer>(observerLogging());
    centre.registerObserver("n", o, cb).release();
    centre.notify("n");
    cb.reset();
    centre.notify("n");
    EXPECT_EQ(calls, Calls{"o"});
    EXPECT_EQ(centre.registrationCount("n"), 0u);
}
