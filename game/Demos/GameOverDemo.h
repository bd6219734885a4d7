#pragma once
// A developer's shortcut to the game-over screen, opened with `plimmets --demo gameover`: the play
// is counted as a game counts it, then the game-over screen shows a short classic game's results,
// with everything it does when entered (the rating prompt's play count, the experience, the
// achievement events). For looking at the screen, and for scripted runs that need many game
// overs without playing many two-minute games.

#include "game/Constants.h"

namespace game {

inline constexpr Name gameOverDemoModule = "Demos.GameOverDemo";

// Registers the demo (once) and answers its module path.
const char* registerGameOverDemo();

}  // namespace game
