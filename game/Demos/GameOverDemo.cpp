#include "game/Demos/GameOverDemo.h"

#include "engine/scene/SceneManager.h"
#include "game/Screens/ScreenGame/ScreenGame.h"

namespace game {

const char* registerGameOverDemo() {
    auto& scenes = engine::sceneManager();
    if (scenes.hasScene(gameOverDemoModule)) return gameOverDemoModule;
    auto screen = scenes.newScene();
    screen->handlers.sceneEntered = [](engine::Screen&, const engine::SceneEvent&) {
        ScreenGame::countPlay();
        engine::Table params{{"gameMode", kGameModeClassic}, {"score", 1200},     {"levelBonus", 300},
                             {"totalScore", 1500},           {"highScore", 1500}, {"time", 120000}};
        engine::sceneManager().gotoScene(
            gameOverScreenModule, {.effect = "crossFade", .time = kGameOverEffectMs, .params = params});
    };
    scenes.registerScene(gameOverDemoModule, screen);
    return gameOverDemoModule;
}

}  // namespace game
