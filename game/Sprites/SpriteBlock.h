#pragma once
// The animated creature inside every block: one sprite over the Blocks sheet holding every block
// sequence. None is chosen and none plays until the caller selects one by name and plays it.

#include <memory>
#include <vector>

#include "engine/display/Sprite.h"

namespace game {

inline constexpr const char* kRedBlockSequence = "red";
inline constexpr const char* kRedBlockSelectedSequence = "red_selected";
inline constexpr const char* kOrangeBlockSequence = "orange";
inline constexpr const char* kOrangeBlockSelectedSequence = "orange_selected";
inline constexpr const char* kGreenBlockSequence = "green";
inline constexpr const char* kGreenBlockSelectedSequence = "green_selected";
inline constexpr const char* kBlueBlockSequence = "blue";
inline constexpr const char* kBlueBlockSelectedSequence = "blue_selected";
inline constexpr const char* kAquaBlockSequence = "aqua";
inline constexpr const char* kAquaBlockSelectedSequence = "aqua_selected";
inline constexpr const char* kPurpleBlockSequence = "purple";
inline constexpr const char* kPurpleBlockSelectedSequence = "purple_selected";
inline constexpr const char* kWhiteBlockSequence = "white";
inline constexpr const char* kWhiteBlockSelectedSequence = "white_selected";
inline constexpr const char* kBlackBlockSequence = "black";
inline constexpr const char* kBlackBlockSelectedSequence = "black_selected";
inline constexpr const char* kGoldBlockSequence = "gold";
inline constexpr const char* kPurpleBrickBlockSequence = "purple_brick";
inline constexpr const char* kGreyBrickBlockSequence = "grey_brick";
inline constexpr const char* kCapsuleBlockSequence = "capsule";
inline constexpr const char* kCapsuleBlockSelectedSequence = "capsule_selected";
inline constexpr const char* kJokerBlockSequence = "joker";
inline constexpr const char* kJokerBlockSelectedSequence = "joker_selected";

namespace SpriteBlock {

// Opens the Blocks sheet and builds the sequences; runs at the first create() when not called.
void load();
// A new sprite holding every block sequence, none selected and not playing; null when the Blocks
// sheet could not be opened.
std::shared_ptr<engine::Sprite> create();
// The sequences every block sprite holds, with the frame numbers of the opened sheet.
const std::vector<engine::SpriteSequence>& sequences();
// Forgets the opened sheet (tests that change the image variant or the resources).
void unload();

}  // namespace SpriteBlock
}  // namespace game
