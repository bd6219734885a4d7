// The pause overlay over the real game scene, in the whole game started as the binary starts it:
// EXIT and the back key leave the game for the screen of its mode, after a fresh game, after a
// finished game and RETRY, and in the levels mode. The game scene answers the exit inside the
// overlay's own handler, so the overlay is closed under it; nothing may touch what that freed.

#include <gtest/gtest.h>

#include "game/Constants.h"
#include "game/GameLevels.h"
#include "game/Screens/ScreenGame/ScreenGame.h"
#include "game/Screens/ScreenGameOver/ScreenGameOver.h"
#include "game/Screens/ScreenPause/ScreenPause.h"
#include "qvlibrary/core/QVGameLevelsManager.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "tests/support/RealGame.h"

namespace {

using engine::sceneManager;

struct Road {
    const char* name;
    const char* mode;
    bool finishFirst;  // play a classic game to its end, then RETRY from the game-over screen
    bool byBackKey;    // the back key's release instead of a tap on EXIT
    const char* destination;
};
void PrintTo(const Road& road, std::ostream* os) {
    *os << road.name;
}

class ScreenPauseOverGame : public ::testing::TestWithParam<Road> {
  protected:
    void SetUp() override { ASSERT_TRUE(game.open({.documents = "plimmets-pause-exit", .seed = 3})); }
    void TearDown() override { game.close(); }

    std::shared_ptr<game::ScreenGame> gameScene() {
        return std::dynamic_pointer_cast<game::ScreenGame>(sceneManager().findScene(game::gameScreenModule));
    }

    // Starts a game as the game-modes screen does and waits for it to be in front.
    void play(const char* mode) {
        qv::QVSettings().write("currentGameMode", mode);
        qv::QVSettings().write("currentGameDifficulty", game::kGameDifficultyMedium);
        if (auto manager = game::gameLevelsManager()) manager->setLevel(1);
        ASSERT_TRUE(sceneManager().gotoScene(game::gameScreenModule, {.effect = "crossFade", .time = 500}));
        ASSERT_TRUE(game.runMs(600));
        ASSERT_EQ(sceneManager().currentSceneName(), game::gameScreenModule);
    }

    testsupport::RealGame game;
};

TEST_P(ScreenPauseOverGame, ExitLeavesForTheScreenOfTheMode) {
    const Road& road = GetParam();
    ASSERT_NO_FATAL_FAILURE(play(road.mode));
    if (road.finishFirst) {
        // The clock runs out; 1100 ms later the game-over screen fades in, and RETRY starts again.
        gameScene()->game()->chronometer->setTime(500);
        ASSERT_TRUE(game.runMs(1000 + 1100 + 600));
        ASSERT_EQ(sceneManager().currentSceneName(), game::gameOverScreenModule);
        ASSERT_TRUE(game.tapCentre(*game::ScreenGameOver::parts()->retry));
        ASSERT_TRUE(game.runMs(600));
        ASSERT_EQ(sceneManager().currentSceneName(), game::gameScreenModule);
    }

    ASSERT_TRUE(game.tapCentre(*gameScene()->hud()->pauseButton));
    ASSERT_TRUE(game.runMs(450));
    ASSERT_EQ(sceneManager().overlayName(), game::pauseScreenModule);
    auto overlayView = std::weak_ptr<engine::Group>(sceneManager().overlay()->view());

    if (road.byBackKey)
        ASSERT_TRUE(game.pressBack());
    else
        ASSERT_TRUE(game.tapCentre(*game::ScreenPause::parts()->exit));
    // The game scene changed scene inside the overlay's handler: the overlay is closed at once.
    EXPECT_EQ(sceneManager().overlayName(), "");
    EXPECT_EQ(game::ScreenPause::parts(), nullptr);

    ASSERT_TRUE(game.runMs(300));
    EXPECT_EQ(sceneManager().currentSceneName(), road.destination);
    EXPECT_FALSE(gameScene()->view()) << "the game was purged";
    EXPECT_TRUE(overlayView.expired()) << "the overlay's view is freed once nothing runs on it";
    EXPECT_EQ(engine::input::router().activeTouchCount(), 0u);
    ASSERT_TRUE(game.runMs(1000));
    EXPECT_EQ(sceneManager().currentSceneName(), road.destination) << "no game-over screen follows";
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ScreenPauseOverGame,
    ::testing::Values(
        Road{"ClassicExit", game::kGameModeClassic, false, false, game::lobbyScreenModule},
        Road{"ClassicBackKey", game::kGameModeClassic, false, true, game::lobbyScreenModule},
        Road{"FinishedRetryExit", game::kGameModeClassic, true, false, game::lobbyScreenModule},
        Road{"FinishedRetryBackKey", game::kGameModeClassic, true, true, game::lobbyScreenModule},
        Road{"LevelsExit", game::kGameModeLevels, false, false, game::levelSelectionScreenModule},
        Road{"LevelsBackKey", game::kGameModeLevels, false, true, game::levelSelectionScreenModule}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
