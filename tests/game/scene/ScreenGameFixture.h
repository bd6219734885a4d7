#pragma once
// The game scene through the real scene manager, with stand-ins for the screens around it and the
// pause overlay; play() goes to the game as the game-modes screen does.

#include <string>
#include <vector>

#include "game/Screens/ScreenGame/ScreenGame.h"
#include "tests/game/controller/GameFixture.h"

namespace gametest {

using namespace game;

class ScreenGameFixture : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        auto& scenes = engine::sceneManager();
        scenes.setRoot(stage);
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
        qv::QVSettings().write("currentGameMode", mode);
        qv::QVSettings().write("currentGameDifficulty", difficulty);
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

}  // namespace gametest
