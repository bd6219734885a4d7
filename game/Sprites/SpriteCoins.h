#pragma once
// Spinning coins for the screen kit's coins holder: a small and a big coin that rest on their
// first frame for four steps of seven, then turn through three frames, without end. The coin
// frames come from the General sheet; where it has none, from the general folder's Coins sheet.

#include <memory>

#include "engine/display/Sprite.h"

namespace game::SpriteCoins {

inline constexpr const char* kCoinSequence = "CoinSpriteSpinAnimation";
inline constexpr const char* kBigCoinSequence = "BigCoinAnimationSpin";
// The field of a coin sprite that names the sequence to select and play.
inline constexpr const char* kAnimationSpinField = "animationSpin";

// Opens the sheet and builds both sequences; loading succeeds even without coin frames.
void load();
// A new coin with `animationSpin` set to its sequence's name; null (with one WARNING line) when
// no sheet holds coin frames.
std::shared_ptr<engine::Sprite> coin();
std::shared_ptr<engine::Sprite> bigCoin();
const engine::SpriteSequence& coinSequence();
const engine::SpriteSequence& bigCoinSequence();
void unload();

}  // namespace game::SpriteCoins
