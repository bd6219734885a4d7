#pragma once
// QVStateButton: two multi-state controls.
//
// The state button stacks one platform push button per state in a group and shows only the
// current state's one. States are reached by index (from 1) or by name; a name is any value but
// a number (the game uses texts such as "default" and "disabled", and the booleans true and
// false for yes/no switches).
//
//   auto toggle = QVStateButton::newButton({.initialState = false,
//       .states = {{.state = true, .button = yesParams}, {.state = false, .button = noParams}}});
//   toggle->goToNextState();  // shows the "true" button
//
// The cycle button stacks image buttons of which one shows; releasing it shows the next one.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Value.h"
#include "engine/display/Group.h"
#include "engine/widget/PushButton.h"
#include "qvlibrary/ui/QVUI.h"

namespace qv::QVStateButton {

struct State {
    engine::Value state{};  // the state's name; nil for a state reached only by index
    engine::widget::PushButton::Params button{};
};

struct StateButtonParams {
    engine::Value initialState = 1;  // an index or a name
    std::vector<State> states{};
};

class StateButton : public engine::Group {
  public:
    static std::shared_ptr<StateButton> create(StateButtonParams params);

    // Shows the button of the state (an index, or a name) and hides the others; a name that no
    // state bears, nil, or an index outside 1..number of states changes nothing (false).
    bool setState(const engine::Value& stateOrIndex);
    // The next (previous) state, wrapping around at the ends.
    bool goToNextState();
    bool goToPreviousState();
    // The push button of the current state; null before a state was set.
    std::shared_ptr<engine::widget::PushButton> currentStateButton() const;

    const engine::Value& initialState() const { return initialState_; }
    const std::vector<std::shared_ptr<engine::widget::PushButton>>& buttons() const { return buttons_; }
    // The state records in list order, and the index of a named state.
    const std::vector<State>& states() const { return states_; }
    std::optional<int> stateIndex(const engine::Value& name) const;
    // The current state's name (nil when it has none, or before a state was set) and index.
    const engine::Value& currentState() const { return currentState_; }
    std::optional<int> currentStateIndex() const { return currentIndex_; }

  private:
    StateButton() = default;
    engine::Value initialState_;
    std::vector<State> states_;
    std::vector<std::shared_ptr<engine::widget::PushButton>> buttons_;
    engine::Value currentState_;
    std::optional<int> currentIndex_;
};

std::shared_ptr<StateButton> newButton(StateButtonParams params);

// The field of each push button that carries its state's name.
inline constexpr const char* kStateField = "state";

struct CycleButtonParams {
    std::vector<engine::DisplayObjectRef> buttons{};      // default images, at least two
    std::vector<engine::DisplayObjectRef> buttonsOver{};  // over images, likewise
    std::vector<std::function<void()>> onReleaseArray{};  // may be shorter, or hold empty entries
    std::vector<std::function<void()>> onPressArray{};
    std::optional<int> defaultVisible{};  // the index shown first; none: no image shows
};

// A group of image buttons, one per image, of which at most one is visible. Releasing the
// visible one shows the next (the first after the last) and then calls its onReleaseArray entry.
class CycleButton : public engine::Group {
  public:
    static std::shared_ptr<CycleButton> create(CycleButtonParams params);
    const std::vector<std::shared_ptr<QVUI::ImageButton>>& buttons() const { return buttons_; }
    // The index of the visible button, if one is.
    std::optional<int> visibleIndex() const;

  private:
    CycleButton() = default;
    std::vector<std::shared_ptr<QVUI::ImageButton>> buttons_;
};

std::shared_ptr<CycleButton> newCycleButton(CycleButtonParams params);

}  // namespace qv::QVStateButton
