#pragma once
// The tutorial creature: a plim over the Tutorial sheet that bobs forward and back without end.

#include <memory>

#include "engine/display/Sprite.h"

namespace game {

inline constexpr const char* kTutoplimSequence = "tutoplim";

namespace SpriteTutorial {

// Opens the Tutorial sheet and builds the sequence; runs at the first create() when not called.
void load();
// A new creature holding the one sequence, not yet playing (callers select kTutoplimSequence and
// play it); null when the Tutorial sheet could not be opened.
std::shared_ptr<engine::Sprite> create();
const engine::SpriteSequence& sequence();
void unload();

}  // namespace SpriteTutorial
}  // namespace game
