// The real home, game-modes and credits screens together: who holds the back key as the player
// moves between them.

#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "game/Screens/ScreenCredits/ScreenCredits.h"
#include "game/Screens/ScreenHome/ScreenHome.h"
#include "game/Screens/ScreenLobby/ScreenLobby.h"

namespace {

using engine::input::KeyPhase;

class ScreenHomeMenus : public menutest::MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        game::registerScreenHome();
        game::registerScreenLobby();
        game::registerScreenCredits();
        go(game::homeScreenModule);
    }
    // Sends the whole press through the router, because home leaves on the release and not on the
    // down. The settle afterwards lets a change of scene or overlay finish before the caller reads
    // its outcome.
    static void back() {
        key(KeyPhase::down);
        key(KeyPhase::up);
        settle();
    }
    static std::string front() { return engine::sceneManager().currentSceneName(); }
};

TEST_F(ScreenHomeMenus, BackKeyWalksBackThroughTheMenusAndLeavesOnlyFromHome) {
    tapAt(game::ScreenHome::parts()->play);
    settle();
    ASSERT_EQ(front(), game::lobbyScreenModule);
    back();
    ASSERT_EQ(front(), game::homeScreenModule);
    EXPECT_FALSE(engine::runtime().hasExited());

    tapAt(game::ScreenHome::parts()->credits);
    settle();
    // Credits opens as an overlay, so home stays the current scene and the overlay's name is what
    // tells that it is showing.
    ASSERT_EQ(engine::sceneManager().overlayName(), game::creditsScreenModule);
    back();
    EXPECT_EQ(engine::sceneManager().overlayName(), "");
    EXPECT_FALSE(engine::runtime().hasExited());
    // With the swallower still installed, the next release would be taken by it and the run would
    // not end below.
    EXPECT_FALSE(game::captureBackKeyInstalled());

    back();
    EXPECT_TRUE(engine::runtime().hasExited());
}

}  // namespace
