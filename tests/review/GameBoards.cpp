// A review board of a level with bricks in progress, at scale 2 (tests/support/Review.h).

#include "engine/backend/Backend.h"
#include "game/Screens/ScreenGame/ScreenGame.h"
#include "qvlibrary/core/QVGameLevelsManager.h"
#include "tests/game/scene/ScreenGameFixture.h"
#include "tests/support/Review.h"

using namespace game;

namespace {

using ScreenGameReview = gametest::ScreenGameFixture;

TEST_F(ScreenGameReview, LevelTwelveInProgress) {
    // At scale 2 these 640 x 960 pixels make a screen of 320 x 480 points.
    auto backend = engine::Backend::create({.headless = true, .windowWidth = 640, .windowHeight = 960});
    ASSERT_NE(backend, nullptr);
    engine::display().setResourceDirectory(gametest::resourceRoot());
    qv::loadScreenDimensions();
    qv::loadUtil({.seed = 11, .resources = gametest::resourceRoot()});
    SpriteBlock::unload();
    SpriteFusion::unload();
    Style::unload();
    unloadGameSheet();
    // Scenes and touches share one stage, so the drag below reaches the blocks that are drawn.
    engine::sceneManager().setRoot(backend->stageRef());
    engine::input::router().setRoot(backend->stageRef());

    GameLevels::setResourcesFolder(gametest::resourceRoot());
    auto manager =
        createGameLevelsManager(GameLevels::load(GameLevels::fileInResources(gametest::resourceRoot())));
    // Strictly more than 12: a set of exactly 12 levels stops the test here, before setLevel(12).
    ASSERT_GT(manager->count(), 12);
    manager->setLevel(12);
    // Seeded before play(), so that what the screen draws from this generator repeats from run to
    // run.
    engine::random().seed(5);
    auto screen = play(kGameModeLevels, kGameDifficultyMedium);
    ASSERT_TRUE(screen && screen->game());
    advance(2000);
    using namespace gametest::play;
    using engine::input::TouchPhase;
    auto path = findThree(*screen->game()->grid);
    // Guards the indexing of path[0] to path[2] below.
    ASSERT_EQ(path.size(), 3u);
    // One drag through three blocks; it ends where the last move left it, so the release touches
    // no further block.
    touchAt(TouchPhase::began, centreOf(*path[0]).x, centreOf(*path[0]).y);
    touchAt(TouchPhase::moved, centreOf(*path[1]).x, centreOf(*path[1]).y);
    touchAt(TouchPhase::moved, centreOf(*path[2]).x, centreOf(*path[2]).y);
    touchAt(TouchPhase::ended, centreOf(*path[2]).x, centreOf(*path[2]).y);
    advance(200);  // the points have risen; the blocks are on their way

    ASSERT_TRUE(testsupport::drawReviewBoard(*backend, "game_in_progress"));
    // EXPECT, not ASSERT: a wrong label still lets the reset below run.
    EXPECT_EQ(screen->hud()->levelText->text->text(), "LVL 12");
    // The root is the stage of the local backend, so the manager lets go while backend still
    // lives.
    engine::sceneManager().reset();
}

}  // namespace
