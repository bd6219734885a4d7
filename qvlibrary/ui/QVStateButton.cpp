/*
 * Both controls stack their buttons in a group and switch between them by setting isVisible. The
 * state button sends every change through setState, which resolves an index or a name and then
 * updates visibility, index and name together; stepping forward or back only works out an index
 * for it. The cycle button stores no current index: each release handler knows its own position,
 * hides its button and shows the following one, and the visible button is found by searching.
 */
#include "qvlibrary/ui/QVStateButton.h"

#include "engine/core/Error.h"

namespace qv::QVStateButton {

using engine::Value;
using engine::widget::PushButton;

// ---------------------------------------------------------------- state button

std::shared_ptr<StateButton> StateButton::create(StateButtonParams params) {
    std::shared_ptr<StateButton> b(new StateButton());
    b->initialState_ = params.initialState;
    b->states_ = std::move(params.states);
    for (const State& s : b->states_) {
        auto button = PushButton::create(s.button);
        if (!s.state.isNil()) button->fields.set(kStateField, s.state);
        b->insert(button);
        b->buttons_.push_back(button);
    }
    // An initial state that matches nothing leaves the control without a current state;
    // goToNextState then starts at the first button and goToPreviousState at the last.
    b->setState(b->initialState_);
    return b;
}

std::shared_ptr<StateButton> newButton(StateButtonParams params) {
    return StateButton::create(std::move(params));
}

// Numbers are refused because setState reads them as indexes, and nil because it would otherwise
// match the first unnamed state. Of two states with the same name, the first is found.
std::optional<int> StateButton::stateIndex(const Value& name) const {
    if (name.isNil() || name.isNumber()) return std::nullopt;
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].state == name) return int(i) + 1;
    return std::nullopt;
}

bool StateButton::setState(const Value& stateOrIndex) {
    std::optional<int> index;
    if (stateOrIndex.isNumber()) {
        // A number that is not an integer, such as 1.5, leaves the index empty and is rejected
        // below, before anything has changed.
        if (stateOrIndex.isInteger()) index = int(stateOrIndex.asInteger());
    } else {
        index = stateIndex(stateOrIndex);
    }
    if (!index || *index < 1 || *index > int(buttons_.size())) return false;
    for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->isVisible = int(i) + 1 == *index;
    currentIndex_ = *index;
    currentState_ = states_[size_t(*index - 1)].state;
    return true;
}

bool StateButton::goToNextState() {
    if (buttons_.empty()) return false;
    int n = int(buttons_.size());
    // The index counts from 1, so the remainder is taken before adding: with three buttons, 2 % 3
    // + 1 is 3 and 3 % 3 + 1 is 1.
    int next = currentIndex_ ? *currentIndex_ % n + 1 : 1;
    return setState(next);
}

bool StateButton::goToPreviousState() {
    if (buttons_.empty()) return false;
    int n = int(buttons_.size());
    int previous = currentIndex_ && *currentIndex_ > 1 ? *currentIndex_ - 1 : n;
    return setState(previous);
}

std::shared_ptr<PushButton> StateButton::currentStateButton() const {
    return currentIndex_ ? buttons_[size_t(*currentIndex_ - 1)] : nullptr;
}

// ---------------------------------------------------------------- cycle button

std::shared_ptr<CycleButton> CycleButton::create(CycleButtonParams params) {
    engine::qvAssert(params.buttons.size() >= 2, "assertion failed!");
    std::shared_ptr<CycleButton> group(new CycleButton());
    // The handlers live in buttons that the group owns; a strong reference in them would form a
    // cycle and the group would never be freed.
    std::weak_ptr<CycleButton> weak = group;
    size_t n = params.buttons.size();
    // Lists shorter than the buttons give an empty function, which the handlers test before
    // calling.
    auto entry = [](const std::vector<std::function<void()>>& list, size_t i) {
        return i < list.size() ? list[i] : std::function<void()>();
    };
    for (size_t i = 0; i < n; ++i) {
        auto onRelease = entry(params.onReleaseArray, i);
        auto onPress = entry(params.onPressArray, i);
        auto button = QVUI::newButton({.defaultSrc = params.buttons[i],
                                       .overSrc = i < params.buttonsOver.size()
                                                      ? QVUI::ImageSource(params.buttonsOver[i])
                                                      : QVUI::ImageSource(),
                                       .onPress =
                                           [onPress](const engine::input::TouchEvent&) {
                                               if (onPress) onPress();
                                           },
                                       .onRelease =
                                           [weak, i, n, onRelease](const engine::input::TouchEvent&) {
                                               // Holds the group until the handler ends, even if
                                               // onRelease drops the last outside reference to it.
                                               auto self = weak.lock();
                                               if (!self) return;
                                               self->buttons_[i]->isVisible = false;
                                               // Here i counts from 0: of three buttons, the last
                                               // has i = 2, and (2 + 1) % 3 leads back to 0. The
                                               // switch comes before onRelease, so visibleIndex()
                                               // called there already gives the new button.
                                               self->buttons_[(i + 1) % n]->isVisible = true;
                                               if (onRelease) onRelease();
                                           }});
        // defaultVisible counts from 1; a value such as 0 or one above the number of buttons
        // matches none, and all stay hidden.
        button->isVisible = params.defaultVisible && size_t(*params.defaultVisible) == i + 1;
        group->insert(button);
        group->buttons_.push_back(button);
    }
    return group;
}

std::shared_ptr<CycleButton> newCycleButton(CycleButtonParams params) {
    return CycleButton::create(std::move(params));
}

std::optional<int> CycleButton::visibleIndex() const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isVisible) return int(i) + 1;
    return std::nullopt;
}

}  // namespace qv::QVStateButton
