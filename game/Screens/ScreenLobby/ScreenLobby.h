#pragma once
// The game-modes screen: a carousel of two cards, CLASSIC (NORMAL, HARD) and LEVELS (PLAY).
// Starting a mode writes the mode and difficulty to the settings store and goes to the game
// (classic) or to level selection (levels); until the tutorial has been seen once, the tutorial
// overlay opens first and starts the mode when it is finished. The tutorial button opens the
// tutorial at any time; BACK (and the back key's release) returns home.

#include <memory>

#include "engine/display/Group.h"
#include "engine/display/Sprite.h"
#include "engine/scene/Screen.h"
#include "engine/widget/PushButton.h"
#include "game/Screens/ScreenLobby/CardCarousel.h"

namespace game {

// Registers the screen under lobbyScreenModule (once).
void registerScreenLobby();

namespace ScreenLobby {

struct ViewParts {
    engine::DisplayObjectRef background, border, title;
    std::shared_ptr<engine::Sprite> leftBlock, rightBlock, tutorialCreature;
    std::shared_ptr<CardCarousel> tableView;
    std::shared_ptr<engine::widget::PushButton> back, tutorial;
    std::shared_ptr<engine::widget::PushButton> normal, hard, play;  // the cards' buttons
};
// What the current visit shows; nullptr while the screen has no view.
const ViewParts* parts();

}  // namespace ScreenLobby

}  // namespace game
