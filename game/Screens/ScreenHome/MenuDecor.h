#pragma once
// MenuDecor: the pieces and motions the menu screens (home, game modes, credits) share: the
// tiled background, the faded corner frame, the two corner
// creatures, the click, and the line for an online service this build does not have.

#include <memory>
#include <string>

#include "engine/display/Group.h"
#include "engine/display/Sprite.h"
#include "qvlibrary/core/QVTransitionImproved.h"

namespace game::MenuDecor {

// The back tile over the whole visible screen, centred.
engine::DisplayObjectRef addBackground(engine::Group& view);

// The corner frame at half alpha, its bottom on the screen's bottom edge, breathing.
engine::DisplayObjectRef addCornerBorder(engine::Group& view, qv::ImprovedTransitionControls& controls);

struct CornerBlocks {
    std::shared_ptr<engine::Sprite> left, right;
};
// Two block creatures in the top corners, tilted outward, each playing a different "selected"
// sequence drawn at random, breathing 400 ms between 0.85 and 1.05.
CornerBlocks addCornerBlocks(engine::Group& view, qv::ImprovedTransitionControls& controls);

// The six sequences the corner blocks draw from.
const std::vector<std::string>& cornerSequences();

void playClick();

}  // namespace game::MenuDecor
