#pragma once
// The fusion flash: a short burst over the Game sheet that plays once where blocks fuse, then
// reports the end of its sequence.

#include <memory>

#include "engine/display/Sprite.h"

namespace game {

inline constexpr const char* kFusionSequence = "fusion";

namespace SpriteFusion {

// Opens the Game sheet and builds the sequence; runs at the first create() when not called.
void load();
// A new flash on its only sequence (so it starts on it unnamed), not yet playing; null when the
// Game sheet could not be opened.
std::shared_ptr<engine::Sprite> create();
// The sequence the flashes play.
const engine::SpriteSequence& sequence();
// Forgets the opened sheet (tests that change the image variant).
void unload();

}  // namespace SpriteFusion
}  // namespace game
