#pragma once
// What the monkey reads from the live display tree before each move: the controls a player could
// press now, and the board.

#include <memory>
#include <vector>

#include "engine/display/Group.h"
#include "engine/widget/PushButton.h"
#include "game/Screens/ScreenGame/Grid.h"

namespace monkey {

struct Control {
    std::shared_ptr<engine::widget::PushButton> button;
    engine::Bounds bounds;   // content points
    bool onScreen = false;   // its centre is on the visible screen
    bool reachable = false;  // on screen, and a touch at its centre reaches it first
};

struct LiveTree {
    std::vector<Control> controls;      // shown (on screen or scrolled off it), reachable or not
    std::shared_ptr<game::Grid> board;  // the board of a game in front, when it takes touches there

    // The controls a touch reaches now, and those scrolled off the screen.
    std::vector<const Control*> reachable() const;
    std::vector<const Control*> offScreen() const;
    bool anyOnScreen() const;
};

LiveTree readLiveTree(const std::shared_ptr<engine::Group>& stage);

// Whether a drag that begins at the point reaches something that holds the control (what scrolls
// it), not a layer laid over it.
bool dragReaches(const Control& control, engine::Point point);

// Whether a touch at the point would first reach a control or the board (not a veil or a
// swallower laid over them).
bool reachesAControl(const LiveTree& tree, engine::Point point);

}  // namespace monkey
