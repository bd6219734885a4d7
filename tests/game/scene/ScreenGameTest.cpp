// The game scene through the real scene manager: a game counted and built, paused through the
// application's lifecycle, left through EXIT, and ended into a stand-in game-over screen. The
// pause overlay and the screens around the game are stand-ins registered here.

#include <SDL.h>

#include <filesystem>

#include "engine/backend/Backend.h"
#include "game/HighScoreManager.h"
#include "game/QVConfig.h"
#include "game/Screens/ScreenGame/ScreenGame.h"
#include "qvlibrary/QVGameLevelsManager.h"
#include "tests/game/controller/GameFixture.h"

using namespace game;
using gametest::GameFixture;
using gametest::NotificationLog;

namespace {

class ScreenGameTest : public GameFixture {
  protected:
    // Goes to the lobby first, so that play() has a screen to fade from. The log is emptied last
    // because that visit writes a line of its own.
    void SetUp() override {
        GameFixture::SetUp();
        auto& scenes = engine::sceneManager();
        scenes.setRoot(stage);
        // With purging on, a screen that was left is created anew at its next visit and runs
        // sceneCreated again. The lobby is already created below, so without this an EXIT to the
        // lobby would leave no line in the log.
        scenes.setPurgeOnSceneChange(true);
        registerGameScene();
        for (const char* path : {lobbyScreenModule, levelSelectionScreenModule, gameOverScreenModule}) {
            auto screen = scenes.newScene();
            screen->handlers.sceneCreated = [this, path](engine::Screen&, const engine::SceneEvent& e) {
                log.push_back(std::string("created ") + path);
                if (path == std::string(gameOverScreenModule)) gameOverParams = e.params;
            };
            scenes.registerScene(path, screen);
        }
        auto pause = scenes.newScene();
        pause->handlers.sceneCreated = [this](engine::Screen&, const engine::SceneEvent&) {
            log.push_back("pause opened");
        };
        scenes.registerScene(pauseScreenModule, pause);
        scenes.gotoScene(lobbyScreenModule);
        advance(600);
        log.clear();
    }

    // Changes to the game scene as the game-modes screen does, and waits for the effect.
    std::shared_ptr<ScreenGame> play(const char* mode, const char* difficulty) {
        // The game scene gets its mode and difficulty from the settings, not from scene
        // parameters, so both are written before the change begins.
        qv::QVSettings().write("currentGameMode", mode);
        qv::QVSettings().write("currentGameDifficulty", difficulty);
        // The fade takes 300 ms and the clock then moves 320, so the game is on screen when play()
        // returns. The result is null if the registered scene is of another type.
        EXPECT_TRUE(engine::sceneManager().gotoScene(gameScreenModule, {.effect = "crossFade", .time = 300}));
        auto screen =
            std::dynamic_pointer_cast<ScreenGame>(engine::sceneManager().getScene(gameScreenModule));
        advance(320);
        return screen;
    }

    static double playCount() { return qv::QVSettings().read(kPlayCountKey).asNumber(); }

    std::vector<std::string> log;
    engine::Table gameOverParams;
};

TEST_F(ScreenGameTest, ClassicGameRunsOutIntoTheGameOverScreen) {
    HighScoreManager::init();
    // A stored best of 900 lies above the 100 points made below, so the display and the parameters
    // must both show the stored value, not the score.
    HighScoreManager::setHighScoreForCategory(kHighScoreCategoryClassicNormal, 900);
    auto screen = play(kGameModeClassic, kGameDifficultyMedium);
    ASSERT_TRUE(screen && screen->game() && screen->hud());
    EXPECT_EQ(playCount(), 1);
    EXPECT_EQ(groups, (std::vector<std::string>{kGeneralSoundGroup, kGameSoundGroup}));
    EXPECT_EQ(analytics, std::vector<std::string>{"startGame"});
    // The display was there first: it heard the clock's first time and the start of the score.
    EXPECT_EQ(screen->hud()->timeText->text->text(), "02:00");
    EXPECT_EQ(screen->hud()->highScoreTextGroup->scoreText->text(), "900");
    auto& view = *screen->view();
    EXPECT_EQ(view.child(view.numChildren() - 2), screen->game());
    EXPECT_EQ(view.child(view.numChildren() - 1), screen->hud()) << "the display above the game";

    notifyJoin({kBlockType1, kBlockType1, kBlockType1});
    EXPECT_EQ(screen->hud()->scoreTextGroup->scoreText->text(), "100");
    // Cuts the two-minute clock to half a second, so that time runs out within the next 1000 ms
    // while the score of 100 stays.
    screen->game()->chronometer->setTime(500);
    advance(1000);  // 0, then time-up
    ASSERT_TRUE(screen->game()->isFinished());
    advance(1100 + 520);
    EXPECT_EQ(engine::sceneManager().currentSceneName(), gameOverScreenModule);
    EXPECT_EQ(log, std::vector<std::string>{std::string("created ") + gameOverScreenModule});

    EXPECT_EQ(gameOverParams.text("gameMode"), kGameModeClassic);
    // One join of three equal blocks accounts for these figures: 100 points and no bonus, so 100
    // in total, a combo of 3 and 3 blocks of one type.
    EXPECT_EQ(gameOverParams.number("score"), 100);
    EXPECT_EQ(gameOverParams.number("levelBonus"), 0);
    EXPECT_EQ(gameOverParams.number("totalScore"), 100);
    EXPECT_EQ(gameOverParams.number("highScore"), 900);
    EXPECT_EQ(gameOverParams.number("time"), 0);
    EXPECT_EQ(gameOverParams.number("maxCombo"), 3);
    EXPECT_EQ(gameOverParams.number("totalBlocks"), 3);
    ASSERT_TRUE(gameOverParams.table("blockTypeStatistics"));
    EXPECT_EQ(gameOverParams.table("blockTypeStatistics")->number(kBlockType1), 3);
    EXPECT_FALSE(gameOverParams.has("joinStatistics"));

    // Left: recorded once, nothing of the game runs or listens any more.
    EXPECT_EQ(HighScoreManager::getAccumulatedScoreForCategory(kGameModeClassic), 100);
    EXPECT_EQ(qv::QVTimer::registeredCount(), 0u);
    EXPECT_FALSE(screen->view());
    EXPECT_EQ(qv::QVNotification::shared().registrationCount(kScoreChangedNotification), 0u);
    EXPECT_FALSE(screen->listensToLifecycle());
}

TEST_F(ScreenGameTest, SuspendOpensThePauseOverlayOnceAndResumeGoesOn) {
    auto screen = play(kGameModeClassic, kGameDifficultyMedium);
    NotificationLog paused(kPauseNotification);
    // The overlay opens and the game pauses before any time passes on the clock, and resume()
    // alone does not set the game going again.
    engine::runtime().suspend();
    engine::runtime().resume();
    EXPECT_EQ(log, std::vector<std::string>{"pause opened"});
    EXPECT_EQ(paused.calls.size(), 1u);
    EXPECT_TRUE(screen->game()->isPaused());
    advance(450);
    EXPECT_EQ(engine::sceneManager().overlayName(), pauseScreenModule);
    // While the overlay is up the screen does not listen to the lifecycle, which is why the second
    // suspend below announces nothing.
    EXPECT_FALSE(screen->listensToLifecycle());

    engine::runtime().suspend();  // the overlay is up: nothing more
    engine::runtime().resume();
    EXPECT_EQ(paused.calls.size(), 1u);
    const double time = screen->game()->chronometer->time();
    advance(1000);
    EXPECT_EQ(screen->game()->chronometer->time(), time);

    // What the overlay's RESUME does.
    qv::QVNotification::shared().notify(kResumeNotification);
    // The overlay's fade of 500 ms ends within the 520 below; by then the screen listens to the
    // lifecycle again and the clock, which counts down, has moved on.
    engine::sceneManager().hideOverlay({.effect = "crossFade", .time = 500});
    advance(520);
    EXPECT_TRUE(screen->listensToLifecycle());
    EXPECT_LT(screen->game()->chronometer->time(), time);
    EXPECT_EQ(playCount(), 1);
}

TEST_F(ScreenGameTest, ExitLeavesForTheScreenOfTheMode) {
    struct Case {
        const char* mode;
        const char* destination;
    };
    HighScoreManager::init();
    for (const Case c :
         {Case{kGameModeLevels, levelSelectionScreenModule}, Case{kGameModeClassic, lobbyScreenModule}}) {
        SCOPED_TRACE(c.mode);
        auto screen = play(c.mode, kGameDifficultyMedium);
        log.clear();
        // Four blocks in one join are worth 250 points, against 100 for three; the same 250 is
        // looked up under classic after the loop.
        notifyJoin({kBlockType1, kBlockType1, kBlockType1, kBlockType1});
        qv::QVNotification::shared().notify(kExitGameNotification);
        advance(270);
        EXPECT_EQ(engine::sceneManager().currentSceneName(), c.destination);
        // Waits longer than a game takes from time-up to the game-over screen (1100 + 520 ms in
        // the first test), so a late change to that screen would show in the log.
        advance(2000);
        EXPECT_EQ(log, std::vector<std::string>{std::string("created ") + c.destination})
            << "no game-over screen";
    }
    EXPECT_EQ(HighScoreManager::getAccumulatedScoreForCategory(kGameModeClassic), 250)
        << "a game left through EXIT is recorded";
    EXPECT_EQ(playCount(), 2);
}

TEST_F(ScreenGameTest, RestartCountsNoPlay) {
    auto screen = play(kGameModeClassic, kGameDifficultyMedium);
    auto game = screen->game();
    // A restart reuses the game object rather than building another, hence the pointer taken
    // beforehand, and the play count stays at the 1 from play().
    qv::QVNotification::shared().notify(kRestartNotification);
    advance(600);
    EXPECT_EQ(screen->game(), game);
    EXPECT_EQ(playCount(), 1);
}

// A level with bricks in progress, drawn headless at scale 2 into <build>/gallery/ for a look.
TEST_F(ScreenGameTest, GameInProgressScreenshot) {
    auto backend = engine::Backend::create({.headless = true, .windowWidth = 640, .windowHeight = 960});
    ASSERT_NE(backend, nullptr);
    engine::display().setResourceDirectory(gametest::resourceRoot());
    qv::loadScreenDimensions();
    qv::loadUtil({.seed = 11, .resources = gametest::resourceRoot()});
    // Art cached under the fixture's earlier set-up is dropped, so that what is drawn next is
    // loaded for this window's size.
    SpriteBlock::unload();
    SpriteFusion::unload();
    Style::unload();
    unloadGameSheet();
    engine::sceneManager().setRoot(backend->stageRef());
    engine::input::router().setRoot(backend->stageRef());

    GameLevels::setResourcesFolder(gametest::resourceRoot());
    auto manager =
        createGameLevelsManager(GameLevels::load(GameLevels::fileInResources(gametest::resourceRoot())));
    ASSERT_GT(manager->count(), 12);
    manager->setLevel(12);
    engine::random().seed(5);
    auto screen = play(kGameModeLevels, kGameDifficultyMedium);
    ASSERT_TRUE(screen && screen->game());
    advance(2000);
    using namespace gametest::play;
    auto path = findThree(*screen->game()->grid);
    ASSERT_EQ(path.size(), 3u);
    trace(path);
    advance(200);  // the points have risen; the blocks are on their way

    const auto folder = std::filesystem::path(PLIMMETS_BINARY_DIR) / "gallery";
    std::filesystem::create_directories(folder);
    backend->drawFrame();
    const auto file = folder / "game_in_progress.png";
    ASSERT_TRUE(backend->screenshot(file.string()));
    EXPECT_GT(std::filesystem::file_size(file), 10000u);
    EXPECT_EQ(screen->hud()->levelText->text->text(), "LVL 12");
    // The window is a local and ends with this body, before the fixture's tear-down, so the scenes
    // on its stage are taken down while it still exists.
    engine::sceneManager().reset();
}

}  // namespace
