/*
 * Registers a screen with no content of its own: on being entered it counts a play, then
 * cross-fades to the game-over screen with fixed results.
 */
#include "game/Demos/GameOverDemo.h"

#include "engine/scene/SceneManager.h"
#include "game/Screens/ScreenGame/ScreenGame.h"
#include "game/Screens/ScreenSupport.h"

namespace game {

const char* registerGameOverDemo() {
    registerScreen(gameOverDemoModule, {.entered = [] {
                       ScreenGame::countPlay();
                       // The figures agree with each other: 1200 plus the bonus of 300 makes the
                       // total of 1500, which is also the high score.
                       engine::Table params{{"gameMode", kGameModeClassic}, {"score", 1200},
                                            {"levelBonus", 300},            {"totalScore", 1500},
                                            {"highScore", 1500},            {"time", 120000}};
                       engine::sceneManager().gotoScene(
                           gameOverScreenModule,
                           {.effect = "crossFade", .time = kGameOverEffectMs, .params = params});
                   }});
    return gameOverDemoModule;
}

}  // namespace game
