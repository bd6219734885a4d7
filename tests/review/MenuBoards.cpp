// Review boards of the menu screens and overlays at scale 2 (tests/support/Review.h).

#include "game/Screens/ScreenCredits/ScreenCredits.h"
#include "game/Screens/ScreenHome/ScreenHome.h"
#include "game/Screens/ScreenLobby/ScreenLobby.h"
#include "tests/game/screenhome/MenuFixture.h"

namespace {

using menutest::MenuFixture;

class ScreenHomeReview : public MenuFixture {
  protected:
    // Set in the constructor because GoogleTest constructs the fixture before it calls SetUp, so
    // the flag is already in place there.
    ScreenHomeReview() { withBackend = true; }
};

TEST_F(ScreenHomeReview, Home) {
    game::registerScreenHome();
    go(game::homeScreenModule);
    advance(500);
    screenshot("home");
}

TEST_F(ScreenHomeReview, CreditsOverlay) {
    standIn(game::homeScreenModule);
    go(game::homeScreenModule);
    game::registerScreenCredits();
    engine::sceneManager().showOverlay(game::creditsScreenModule, {.effect = "crossFade", .time = 400});
    // Outlasts the fade of 400, so the overlay is fully shown.
    advance(900);
    screenshot("credits");
}

TEST_F(ScreenHomeReview, GameModes) {
    game::registerScreenLobby();
    go(game::lobbyScreenModule);
    advance(500);
    screenshot("lobby");
    // The lobby has to be on screen before its parts are used; the table then gets time to scroll
    // to the item.
    game::ScreenLobby::parts()->tableView->focusOnItem(2);
    advance(500);
    screenshot("lobby-levels");
}

}  // namespace
