#pragma once
// A small table-driven state machine installed on an owner: named states with enter and exit
// actions and a transition table from inputs to states. One description of states may drive many
// owners at once, because every action gets its owner as first argument.
//
// An owner either derives from StateMachine<Owner> (so transitionWithInput and friends are its
// own operations) or holds one as a member; addStateMachine(owner, params) installs it. Inputs the
// current state does not list are ignored.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/core/Value.h"

namespace qv {

namespace detail {
[[noreturn]] void failNilState();
[[noreturn]] void failUnknownState(std::string_view name);
}  // namespace detail

template <typename Owner>
class StateMachine {
  public:
    // onEnter(owner, params), onExit(owner, params), onTransition(owner, params).
    using Action = std::function<void(Owner& owner, const engine::Value& params)>;

    // A transition: a state name, or a state with an action run between the exit and the enter.
    struct Transition {
        std::string state;
        Action onTransition;
        Transition(const char* stateName) : state(stateName) {}
        Transition(std::string stateName, Action action = {})
            : state(std::move(stateName)), onTransition(std::move(action)) {}
    };

    struct State {
        Action onEnter{};
        Action onExit{};
        std::map<std::string, Transition, std::less<>> transitionTable{};  // input to transition
    };

    // The description: state name to state. Shared by every owner it drives, never copied.
    using States = std::map<std::string, State, std::less<>>;

    struct Params {
        std::string initialState{};
        engine::Value initialParameters{};
        std::shared_ptr<const States> states{};
    };

    // Installs the machine and loads the initial state without calling its onEnter.
    void addStateMachine(Owner& owner, Params params) {
        owner_ = &owner;
        initialState_ = std::move(params.initialState);
        initialParameters_ = std::move(params.initialParameters);
        states_ = std::move(params.states);
        loadState(initialState_);
    }

    // Makes the state current; calls nothing.
    void loadState(std::string_view name) {
        if (name.empty()) detail::failNilState();
        const State* next = nullptr;
        if (states_) {
            auto it = states_->find(name);
            if (it != states_->end()) next = &it->second;
        }
        if (!next) detail::failUnknownState(name);
        state_ = std::string(name);
        current_ = next;
    }
    // The current state's onEnter (onExit) with (owner, params), when it has one.
    void enterState(const engine::Value& params = {}) {
        if (current_ && current_->onEnter) current_->onEnter(*owner_, params);
    }
    void exitState(const engine::Value& params = {}) {
        if (current_ && current_->onExit) current_->onExit(*owner_, params);
    }
    // Exit the current state, run onTransition, load the new state, enter it: all with params.
    void setState(std::string_view name, const Action& onTransition = {}, const engine::Value& params = {}) {
        if (name.empty()) detail::failNilState();
        std::string target(name);  // name may live in a state the actions replace
        exitState(params);
        if (onTransition) onTransition(*owner_, params);
        loadState(target);
        enterState(params);
    }
    // Exit with the initial parameters, load the initial state again, enter it.
    void resetState() {
        exitState(initialParameters_);
        loadState(initialState_);
        enterState(initialParameters_);
    }
    // Follows the current state's transition for input; an input it does not list is ignored.
    void transitionWithInput(std::string_view input, const engine::Value& params = {}) {
        if (!current_) return;
        auto it = current_->transitionTable.find(input);
        if (it == current_->transitionTable.end()) return;
        // The description outlives the transition, so the record stays valid through its actions.
        const Transition& t = it->second;
        setState(t.state, t.onTransition, params);
    }

    bool installed() const { return owner_ != nullptr; }
    const std::string& state() const { return state_; }
    const std::string& initialState() const { return initialState_; }
    const engine::Value& initialParameters() const { return initialParameters_; }
    const std::shared_ptr<const States>& states() const { return states_; }
    // The current state's own actions and transitions.
    const Action& onEnter() const { return current_ ? current_->onEnter : noAction(); }
    const Action& onExit() const { return current_ ? current_->onExit : noAction(); }
    const std::map<std::string, Transition, std::less<>>& transitionTable() const {
        static const std::map<std::string, Transition, std::less<>> none;
        return current_ ? current_->transitionTable : none;
    }

  private:
    static const Action& noAction() {
        static const Action none;
        return none;
    }

    Owner* owner_ = nullptr;
    std::string initialState_;
    engine::Value initialParameters_;
    std::shared_ptr<const States> states_;
    std::string state_;
    const State* current_ = nullptr;
};

// The same steps as plain functions of the machine (an owner deriving from StateMachine binds here).
namespace QVStateMachine {

template <typename Owner>
void addStateMachine(StateMachine<Owner>& machine, Owner& owner,
                     typename StateMachine<Owner>::Params params) {
    machine.addStateMachine(owner, std::move(params));
}
template <typename Owner>
void addStateMachine(Owner& owner, typename StateMachine<Owner>::Params params) requires
    std::is_base_of_v<StateMachine<Owner>, Owner> {
    static_cast<StateMachine<Owner>&>(owner).addStateMachine(owner, std::move(params));
}
template <typename Owner>
void loadMachineState(StateMachine<Owner>& machine, std::string_view name) {
    machine.loadState(name);
}
template <typename Owner>
void setMachineState(StateMachine<Owner>& machine, std::string_view name,
                     const typename StateMachine<Owner>::Action& onTransition = {},
                     const engine::Value& params = {}) {
    machine.setState(name, onTransition, params);
}
template <typename Owner>
void resetMachineState(StateMachine<Owner>& machine) {
    machine.resetState();
}
template <typename Owner>
void enterMachineState(StateMachine<Owner>& machine, const engine::Value& params = {}) {
    machine.enterState(params);
}
template <typename Owner>
void exitMachineState(StateMachine<Owner>& machine, const engine::Value& params = {}) {
    machine.exitState(params);
}
template <typename Owner>
void transitionMachineWithInput(StateMachine<Owner>& machine, std::string_view input,
                                const engine::Value& params = {}) {
    machine.transitionWithInput(input, params);
}

}  // namespace QVStateMachine

}  // namespace qv
