/*
 * Drives the state machine with owners that log each action, then compares the log with the
 * expected order. A change of state exits the old state, runs the transition's own action, loads
 * the new state and enters it, with the same parameters handed to each step. The machine can be a
 * base of its owner or a member of it, and one description of states can serve several owners.
 * Installing and loading call no actions, while resetting and transitions do.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "qvlibrary/core/QVStateMachine.h"

using engine::Value;

namespace {

// An owner that runs on the machine itself, as blocks and the board do.
struct Owner : qv::StateMachine<Owner> {
    // Put in front of each logged call, so that the logs of two owners can be told apart.
    std::string name;
    std::vector<std::string> calls;
};

using Machine = qv::StateMachine<Owner>;

// Each action logs "<owner>:<action> <state during the action> <params>".
Machine::Action logging(const std::string& what) {
    // The state is read while the action runs, so the log shows when the switch happens: exit and
    // transition actions still see the old state, enter actions the new one.
    return [what](Owner& o, const Value& params) {
        o.calls.push_back(o.name + ":" + what + " " + o.state() + " " + params.describe());
    };
}

// Each state lists its enter action, its exit action and its inputs. An input leads to a state
// name alone or to a Transition that adds an action of its own. "silent" has empty actions, to
// show that these are skipped.
std::shared_ptr<const Machine::States> idleMovingStates() {
    auto states = std::make_shared<Machine::States>();
    (*states)["idle"] = {
        logging("enter idle"),
        logging("exit idle"),
        {{"go", "moving"}, {"poke", "idle"}, {"fly", Machine::Transition("moving", logging("takeoff"))}}};
    (*states)["moving"] = {logging("enter moving"), logging("exit moving"), {{"stop", "idle"}}};
    (*states)["silent"] = {{}, {}, {{"wake", "idle"}}};
    return states;
}

void install(Owner& o, const std::string& name,
             std::shared_ptr<const Machine::States> states = idleMovingStates()) {
    o.name = name;
    // The owner is passed as both machine and owner, because it derives from the machine.
    qv::QVStateMachine::addStateMachine(o,
                                        {.initialState = "idle", .initialParameters = 5, .states = states});
}

using Calls = std::vector<std::string>;

}  // namespace

TEST(QVStateMachine, InstallationLoadsTheInitialStateWithoutEnteringIt) {
    Owner o;
    install(o, "a");
    EXPECT_TRUE(o.installed());
    EXPECT_EQ(o.state(), "idle");
    EXPECT_EQ(o.initialState(), "idle");
    EXPECT_EQ(o.initialParameters(), Value(5));
    EXPECT_TRUE(o.calls.empty());
    // The actions of the initial state are ready after loading, though none has run.
    EXPECT_TRUE(static_cast<bool>(o.onEnter()));
    // The table belongs to the current state: "idle" takes go, poke and fly.
    EXPECT_EQ(o.transitionTable().size(), 3u);
}

TEST(QVStateMachine, ResetExitsThenEntersTheInitialStateWithItsParameters) {
    Owner o;
    install(o, "a");
    // A reset goes through the exit even when the machine already is in its initial state, and
    // hands the initial parameters, here 5, to both actions.
    o.resetState();
    EXPECT_EQ(o.calls, (Calls{"a:exit idle idle 5", "a:enter idle idle 5"}));
}

TEST(QVStateMachine, TransitionsRunExitTransitionEnterInOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> inputs;
        std::string state;
        Calls calls;
    } cases[] = {
        {"by name", {"go"}, "moving", {"a:exit idle idle 7", "a:enter moving moving 7"}},
        {"with onTransition",
         {"fly"},
         "moving",
         {"a:exit idle idle 7", "a:takeoff idle 7", "a:enter moving moving 7"}},
        {"to the same state", {"poke"}, "idle", {"a:exit idle idle 7", "a:enter idle idle 7"}},
        {"unlisted input", {"stop", "nonsense"}, "idle", {}},
        {"there and back",
         {"go", "go", "stop"},
         "idle",
         {"a:exit idle idle 7", "a:enter moving moving 7", "a:exit moving moving 7", "a:enter idle idle 7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Owner o;
        install(o, "a");
        for (auto& input : c.inputs) qv::QVStateMachine::transitionMachineWithInput(o, input, 7);
        EXPECT_EQ(o.state(), c.state);
        EXPECT_EQ(o.calls, c.calls);
    }
}

TEST(QVStateMachine, StatesWithoutActionsAndParamsOmitted) {
    Owner o;
    o.name = "a";
    o.addStateMachine(o, {.initialState = "silent", .states = idleMovingStates()});
    // The reset runs through the empty actions of "silent" and logs nothing, so the one line
    // expected comes from "wake". Its parameters are nil because none were given.
    o.resetState();
    o.transitionWithInput("wake");
    EXPECT_EQ(o.calls, Calls{"a:enter idle idle nil"});
}

TEST(QVStateMachine, SetStateAndThePlainSteps) {
    Owner o;
    install(o, "a");
    // The state is set directly, without an input. The custom action takes the place of a
    // transition action, after the exit and while the state is still "idle".
    qv::QVStateMachine::setMachineState(o, "moving", logging("custom"), Value("p"));
    EXPECT_EQ(o.calls,
              (Calls{"a:exit idle idle \"p\"", "a:custom idle \"p\"", "a:enter moving moving \"p\""}));
    o.calls.clear();
    qv::QVStateMachine::loadMachineState(o, "idle");
    EXPECT_TRUE(o.calls.empty()) << "loading calls nothing";
    // Entering and exiting on their own run the action of the current state and leave the state as
    // it is. That is why the reset after them still starts from "idle".
    qv::QVStateMachine::enterMachineState(o, 1);
    qv::QVStateMachine::exitMachineState(o, 2);
    qv::QVStateMachine::resetMachineState(o);
    EXPECT_EQ(o.calls, (Calls{"a:enter idle idle 1", "a:exit idle idle 2", "a:exit idle idle 5",
                              "a:enter idle idle 5"}));
}

TEST(QVStateMachine, OneDescriptionDrivesOwnersIndependently) {
    auto states = idleMovingStates();
    Owner a, b;
    install(a, "a", states);
    // Both owners hold the same description, so the current state has to live in the owner and not
    // in the description.
    install(b, "b", states);
    a.transitionWithInput("go");
    EXPECT_EQ(a.state(), "moving");
    EXPECT_EQ(b.state(), "idle");
    b.transitionWithInput("fly");
    b.transitionWithInput("stop");
    EXPECT_EQ(a.calls, (Calls{"a:exit idle idle nil", "a:enter moving moving nil"}));
    // Three calls for "fly", which has its own action, and two for "stop".
    EXPECT_EQ(b.calls.size(), 5u);
    EXPECT_EQ(b.state(), "idle");
    EXPECT_EQ(a.states(), b.states());
}

TEST(QVStateMachine, AnActionMayTransitionInsideItself) {
    // The enter action of "b" sends "next" again, so one transition runs inside another. The new
    // state must be loaded before its enter action runs: if the machine still stood in "a", the
    // nested "next" would lead to "b" again.
    auto states = std::make_shared<Machine::States>();
    (*states)["a"] = {{}, logging("exit a"), {{"next", "b"}}};
    (*states)["b"] = {[](Owner& o, const Value& p) {
                          o.calls.push_back("enter b");
                          o.transitionWithInput("next", p);  // completes before this returns
                          o.calls.push_back("after nested " + o.state());
                      },
                      logging("exit b"),
                      {{"next", "c"}}};
    (*states)["c"] = {logging("enter c"), {}, {}};
    Owner o;
    o.name = "o";
    o.addStateMachine(o, {.initialState = "a", .states = states});
    o.transitionWithInput("next", 1);
    // The nested transition finishes between the two lines logged by "b", and the outer one does
    // not put the state back afterwards.
    EXPECT_EQ(o.calls, (Calls{"o:exit a a 1", "enter b", "o:exit b b 1", "o:enter c c 1", "after nested c"}));
    EXPECT_EQ(o.state(), "c");
}

TEST(QVStateMachine, AMachineHeldAsAMember) {
    struct Screen {
        Screen() {
            auto states = std::make_shared<qv::StateMachine<Screen>::States>();
            (*states)["page1"] = {{}, {}, {{"next", "page2"}}};
            (*states)["page2"] = {[](Screen& s, const Value&) { ++s.shown; }, {}, {}};
            // The owner is passed separately here, so actions receive the Screen rather than the
            // machine. Later calls on the machine reach this same object, which therefore has to
            // stay in place.
            qv::QVStateMachine::addStateMachine(machine, *this, {.initialState = "page1", .states = states});
        }
        qv::StateMachine<Screen> machine;
        int shown = 0;
    } screen;
    screen.machine.transitionWithInput("next");
    EXPECT_EQ(screen.machine.state(), "page2");
    // Exactly one, since installing in the constructor entered nothing.
    EXPECT_EQ(screen.shown, 1);
}

TEST(QVStateMachine, LoadingWithoutAStateNameFails) {
    Owner o;
    install(o, "a");
    // Each way of loading an empty name must end in the same message, which shows that they all
    // pass through the load step's check.
    auto expectNil = [](auto&& step) {
        try {
            step();
            FAIL() << "no assertion";
        } catch (const engine::QVError& e) {
            EXPECT_STREQ(e.what(),
                         "ERROR : QVUtil :  loadMachineState - Attempt to transition to nil state.");
        }
    };
    expectNil([&] { o.loadState(""); });
    // The name is checked before the exit action runs, so a refused change leaves no half-finished
    // transition.
    expectNil([&] { o.setState(""); });
    expectNil([&] {
        Owner fresh;
        fresh.addStateMachine(fresh, {.initialState = "", .states = idleMovingStates()});
    });
    EXPECT_TRUE(o.calls.empty()) << "a refused setState exits nothing";
    EXPECT_EQ(o.state(), "idle");
}

TEST(QVStateMachine, AnUnknownStateFails) {
    auto states = std::make_shared<Machine::States>();
    (*states)["a"] = {{}, {}, {{"bad", "nowhere"}}};
    Owner o;
    o.addStateMachine(o, {.initialState = "a", .states = states});
    try {
        // The transition is listed, but its target is not in the description. The failure comes
        // before the state is replaced, so the machine stays in "a".
        o.transitionWithInput("bad");
        FAIL() << "no assertion";
    } catch (const engine::QVError& e) {
        EXPECT_STREQ(e.what(),
                     "ERROR : QVUtil :  loadMachineState - Attempt to transition to unknown state nowhere.");
    }
    EXPECT_EQ(o.state(), "a");
    // Without states there is nothing to look "a" up in, so installing fails even with a valid
    // name.
    EXPECT_THROW(o.addStateMachine(o, {.initialState = "a"}), engine::QVError) << "no description";
}
