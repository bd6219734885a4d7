#pragma once
// The home screen: the first scene and the hub of the menus. An animated logo, PLAY (to the game
// modes), the options and credits overlays, the maker's games page (in the browser), and the
// leaderboard and share buttons of services this build does not have. It is the one screen whose back key
// leaves the application: while it is in front without an overlay it holds the back key itself, otherwise the
// global back-key swallower does.

#include <memory>
#include <string>
#include <vector>

#include "engine/display/Group.h"
#include "engine/scene/Screen.h"
#include "engine/widget/PushButton.h"

namespace game {

// Registers the screen under homeScreenModule (once). Loading it loads the general sound group.
void registerScreenHome();

namespace ScreenHome {

// What the current visit shows; nullptr while the screen has no view.
struct ViewParts {
    engine::DisplayObjectRef background, border;
    std::shared_ptr<engine::Group> logo;  // the back frame first, then the seven letters
    std::shared_ptr<engine::widget::PushButton> credits, moreGames, settings, play, gameCenter, facebook;
};
const ViewParts* parts();

// The games page the MORE GAMES button opens: the configured page ("configQVMoreGames".url), with
// the query key "from" set to "plimmets" when the page does not carry one; "" when none is set.
std::string gamesPageAddress();

}  // namespace ScreenHome

}  // namespace game
