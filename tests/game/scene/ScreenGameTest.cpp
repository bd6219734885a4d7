// The game scene through the real scene manager: a game counted and built, paused through the
// application's lifecycle, left through EXIT, and ended into a stand-in game-over screen. The
// pause overlay and the screens around the game are stand-ins registered here.

#include <SDL.h>

#include <filesystem>

#include "engine/backend/Backend.h"
#include "game/HighScoreManager.h"
#include "game/QVConfig.h"
#include "game/Screens/ScreenGame/ScreenGame.h"
#include "qvlibrary/core/QVGameLevelsManager.h"
#include "tests/game/scene/ScreenGameFixture.h"

using namespace game;
using gametest::GameFixture;
using gametest::NotificationLog;

namespace {

using ScreenGameTest = gametest::ScreenGameFixture;

TEST_F(ScreenGameTest, ClassicGameRunsOutIntoTheGameOverScreen) {
    HighScoreManager::init();
    // Higher than the 100 this game will score, so the display and the game-over parameters must
    // both still say 900.
    HighScoreManager::setHighScoreForCategory(kHighScoreCategoryClassicNormal, 900);
    auto screen = play(kGameModeClassic, kGameDifficultyMedium);
    ASSERT_TRUE(screen && screen->game() && screen->hud());
    EXPECT_EQ(playCount(), 1);
    EXPECT_EQ(groups, (std::vector<std::string>{kGeneralSoundGroup, kGameSoundGroup}));
    EXPECT_EQ(analytics->names(), std::vector<std::string>{"startGame"});
    // The display was there first: it heard the clock's first time and the start of the score.
    EXPECT_EQ(screen->hud()->timeText->text->text(), "02:00");
    EXPECT_EQ(screen->hud()->highScoreTextGroup->scoreText->text(), "900");
    auto& view = *screen->view();
    // Children are counted from 0 and later ones lie on top, so the last is the display and the
    // one before it the game.
    EXPECT_EQ(view.child(view.numChildren() - 2), screen->game());
    EXPECT_EQ(view.child(view.numChildren() - 1), screen->hud()) << "the display above the game";

    // One join of three blocks is the whole game: it gives the score of 100 and, further down,
    // both the largest combo of 3 and the total of 3 blocks.
    notifyJoin({kBlockType1, kBlockType1, kBlockType1});
    EXPECT_EQ(screen->hud()->scoreTextGroup->scoreText->text(), "100");
    // Leaves half a second on the clock instead of playing through the two minutes.
    screen->game()->chronometer->setTime(500);
    advance(1000);  // 0, then time-up
    ASSERT_TRUE(screen->game()->isFinished());
    advance(1100 + 520);
    EXPECT_EQ(engine::sceneManager().currentSceneName(), gameOverScreenModule);
    // The fixture empties the log once the lobby is up, so a single entry means the game-over
    // screen was created once and no pause or other screen came between.
    EXPECT_EQ(log, std::vector<std::string>{std::string("created ") + gameOverScreenModule});

    EXPECT_EQ(gameOverParams.text("gameMode"), kGameModeClassic);
    EXPECT_EQ(gameOverParams.number("score"), 100);
    EXPECT_EQ(gameOverParams.number("levelBonus"), 0);
    EXPECT_EQ(gameOverParams.number("totalScore"), 100);
    EXPECT_EQ(gameOverParams.number("highScore"), 900);
    EXPECT_EQ(gameOverParams.number("time"), 0);
    EXPECT_EQ(gameOverParams.number("maxCombo"), 3);
    EXPECT_EQ(gameOverParams.number("totalBlocks"), 3);
    // Must stop the test on failure, since the next line dereferences the table.
    ASSERT_TRUE(gameOverParams.table("blockTypeStatistics"));
    EXPECT_EQ(gameOverParams.table("blockTypeStatistics")->number(kBlockType1), 3);
    EXPECT_FALSE(gameOverParams.has("joinStatistics"));

    // Left: recorded once, nothing of the game runs or listens any more.
    EXPECT_EQ(HighScoreManager::getAccumulatedScoreForCategory(kGameModeClassic), 100);
    EXPECT_EQ(qv::QVTimer::registeredCount(), 0u);
    // The pointer from play() keeps the screen object alive after the scene manager has left it,
    // which is why it can still be asked here.
    EXPECT_FALSE(screen->view());
    EXPECT_EQ(qv::QVNotification::shared().registrationCount(kScoreChangedNotification), 0u);
    EXPECT_FALSE(screen->listensToLifecycle());
}

TEST_F(ScreenGameTest, SuspendOpensThePauseOverlayOnceAndResumeGoesOn) {
    auto screen = play(kGameModeClassic, kGameDifficultyMedium);
    NotificationLog paused(kPauseNotification);
    // No time passes between the two calls, so the overlay has to be requested during them and not
    // by a later tick.
    engine::runtime().suspend();
    engine::runtime().resume();
    EXPECT_EQ(log, std::vector<std::string>{"pause opened"});
    EXPECT_EQ(paused.calls.size(), 1u);
    EXPECT_TRUE(screen->game()->isPaused());
    advance(450);
    EXPECT_EQ(engine::sceneManager().overlayName(), pauseScreenModule);
    // With the overlay up the screen has stopped listening to the lifecycle, so the second suspend
    // below cannot send another pause.
    EXPECT_FALSE(screen->listensToLifecycle());

    engine::runtime().suspend();  // the overlay is up: nothing more
    engine::runtime().resume();
    EXPECT_EQ(paused.calls.size(), 1u);
    const double time = screen->game()->chronometer->time();
    advance(1000);
    // Exact equality is meant: a paused clock loses nothing over the whole second.
    EXPECT_EQ(screen->game()->chronometer->time(), time);

    // What the overlay's RESUME does.
    qv::QVNotification::shared().notify(kResumeNotification);
    engine::sceneManager().hideOverlay({.effect = "crossFade", .time = 500});
    // Just past the 500 ms of the effect, after which the screen listens again and the clock has
    // moved on.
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
    // The games run one after the other in the same world, so the second starts from the level
    // selection screen where the first ended.
    for (const Case c :
         {Case{kGameModeLevels, levelSelectionScreenModule}, Case{kGameModeClassic, lobbyScreenModule}}) {
        SCOPED_TRACE(c.mode);
        auto screen = play(c.mode, kGameDifficultyMedium);
        // Drops the entry that the previous round left in the log.
        log.clear();
        notifyJoin({kBlockType1, kBlockType1, kBlockType1, kBlockType1});
        qv::QVNotification::shared().notify(kExitGameNotification);
        advance(270);
        EXPECT_EQ(engine::sceneManager().currentSceneName(), c.destination);
        // Longer than the 1620 ms the first test allows between time-up and the game-over screen,
        // so a late change to that screen would show in the log.
        advance(2000);
        EXPECT_EQ(log, std::vector<std::string>{std::string("created ") + c.destination})
            << "no game-over screen";
    }
    // Both games made the same join of four, worth 250. The total for classic holds only its own
    // game, otherwise it would be 500.
    EXPECT_EQ(HighScoreManager::getAccumulatedScoreForCategory(kGameModeClassic), 250)
        << "a game left through EXIT is recorded";
    // The count runs on through the loop: one play for each mode.
    EXPECT_EQ(playCount(), 2);
}

TEST_F(ScreenGameTest, RestartCountsNoPlay) {
    auto screen = play(kGameModeClassic, kGameDifficultyMedium);
    auto game = screen->game();
    qv::QVNotification::shared().notify(kRestartNotification);
    advance(600);
    // A restart goes on with the same game object and does not enter the scene again, and the play
    // count stays at the 1 from play().
    EXPECT_EQ(screen->game(), game);
    EXPECT_EQ(playCount(), 1);
}

}  // namespace
