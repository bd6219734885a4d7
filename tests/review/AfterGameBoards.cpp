// Review boards of the screens after a game at scale 2 (tests/support/Review.h): pause over a
// board, game over (classic, its statistics, a level).

#include "game/Screens/ScreenGameOver/ScreenGameOver.h"
#include "game/Screens/ScreenPause/ScreenPause.h"
#include "tests/game/screengameover/GameOverFixture.h"

namespace {

using engine::Table;

// Gives the pause test a suite name of its own; the fixture's behaviour is inherited unchanged.
class ScreenPauseReview : public screentest::ScreenFixture {};
using ScreenGameOverReview = screentest::GameOverFixture;

TEST_F(ScreenPauseReview, OverABoard) {
    auto backend = openWindow();
    ASSERT_NE(backend, nullptr);
    game::registerScreenPause();
    // A board-like scene below, so the veil's dimming shows.
    auto game = engine::sceneManager().newScene();
    // The handler captures nothing and builds all it needs itself, because it runs later, when the
    // scene manager creates the scene.
    game->handlers.sceneCreated = [](engine::Screen& s, const engine::SceneEvent&) {
        auto bg = game::Style::newTiledImage(
            {.imageName = std::string(game::generalResourcesFolder) + "back_tile.png",
             .imageWidth = 128,
             .imageHeight = 128,
             .width = qv::screenWidth(),
             .height = qv::screenHeight()});
        // The tiles cover the full width and height of the screen, so the image sits at the
        // screen's centre.
        bg->x = qv::centerX(), bg->y = qv::centerY();
        s.view()->insert(bg);
        const char* types[] = {game::kBlockType1, game::kBlockType2, game::kBlockType3, game::kBlockType4,
                               game::kBlockType5};
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                // The type index moves by 1 along a row and by 3 down a column, modulo 5, so no
                // two neighbours match, not even diagonally. Row 0 starts with index 0, row 1 with
                // 3 and row 2 with 6 % 5 = 1.
                auto b = game::Block::create({.type = types[(r * 3 + c) % 5], .sound = false});
                b->x = 12 + c * 37, b->y = 100 + r * 37;
                s.view()->insert(b);
            }
    };
    engine::sceneManager().registerScene("stand.in.Game", game);
    ASSERT_TRUE(engine::sceneManager().gotoScene("stand.in.Game"));
    advance(600);
    ASSERT_TRUE(
        engine::sceneManager().showOverlay(game::pauseScreenModule, {.effect = "crossFade", .time = 400}));
    // Runs well past the fade of 400, so the picture shows the overlay settled.
    advance(1500);
    EXPECT_TRUE(shoot(*backend, "pause"));
    // The scenes go while the local backend still exists; it is destroyed when the test body ends.
    engine::sceneManager().reset();
}

TEST_F(ScreenGameOverReview, ClassicStatsAndLevels) {
    auto backend = openWindow();
    ASSERT_NE(backend, nullptr);
    // A new window's stage takes a fresh scene manager.
    game::registerScreenGameOver();
    for (const char* path : {game::gameScreenModule, game::homeScreenModule, game::lobbyScreenModule})
        standIn(path);
    auto classic = classicGame();
    // The numbers agree with each other: 18420 + 1840 gives the total of 20260, which stays below
    // the high score of 24315.
    classic.set("score", 18420);
    classic.set("levelBonus", 1840);
    classic.set("totalScore", 20260);
    classic.set("highScore", 24315);
    classic.set("totalBlocks", 212);
    // The counts add up to totalBlocks: 175 plain blocks and 37 others make 212. Change both
    // together.
    classic.set("blockTypeStatistics", Table{{game::kBlockType1, 38},
                                             {game::kBlockType2, 31},
                                             {game::kBlockType3, 44},
                                             {game::kBlockType4, 27},
                                             {game::kBlockType5, 35},
                                             {game::kDoubleBlockType1, 12},
                                             {game::kDoubleBlockType2, 9},
                                             {game::kTripleBlockType1, 6},
                                             {game::kJokerType, 7},
                                             {game::kCapsuleType, 3}});
    show(classic);
    advance(1500);
    EXPECT_TRUE(shoot(*backend, "gameover-classic"));
    // The statistics open from the screen already shown, so this step has to follow the first
    // picture.
    tapCentre(*parts().stats);
    advance(400);
    EXPECT_TRUE(shoot(*backend, "gameover-classic-stats"));

    // The level is set before levelsGame() is called and its result shown.
    ASSERT_TRUE(levels().setLevel(12));
    show(levelsGame());
    advance(1500);
    EXPECT_TRUE(shoot(*backend, "gameover-levels"));
    engine::sceneManager().reset();
}

}  // namespace
