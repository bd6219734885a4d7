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
    bool reachable = false;  // a touch at its centre reaches it first
};

struct LiveTree {
    std::vector<Control> controls;      // shown and on screen, reachable or not
    std::shared_ptr<game::Grid> board;  // the board of a game in front, when it takes touches there

    // The controls a touch reaches now.
    std::vector<const Control*> reachable() const;
};

LiveTree readLiveTree(const std::shared_ptr<engine::Group>& stage);

// Whether a touch at the point would first reach a control or the board (not a veil or a
// swallower laid over them).
bool reachesAControl(const LiveTree& tree, engine::Point point);

}  // namespace monkey
