#pragma once
// The game scene: counts the play, builds the game configuration, the heads-up display and the
// game controller, pauses the game when the application is suspended or exits, and turns the
// controller's game-over notification and the pause overlay's exit notification into changes of
// scene. The game-over parameters it passes on:
//   gameMode, score, levelBonus, totalScore, highScore, time (ms), maxCombo, totalBlocks,
//   blockTypeStatistics (block type -> count) and joinStatistics (never sent).

#include <memory>
#include <vector>

#include "engine/core/Value.h"
#include "engine/runtime/Connection.h"
#include "engine/scene/Screen.h"
#include "game/Screens/ScreenGame/Game.h"
#include "game/Screens/ScreenGame/Hud.h"

namespace game {

inline constexpr const char* kPlayCountKey = "playCount";
inline constexpr double kGameOverEffectMs = 500;
inline constexpr double kExitEffectMs = 250;

class ScreenGame : public engine::Screen {
  public:
    static std::shared_ptr<ScreenGame> create();

    void sceneCreated(const engine::SceneEvent& e) override;
    void sceneEntered(const engine::SceneEvent& e) override;
    void sceneWillExit(const engine::SceneEvent& e) override;
    void sceneDestroyed(const engine::SceneEvent& e) override;
    void overlayOpened(const engine::SceneEvent& e) override;
    void overlayClosed(const engine::SceneEvent& e) override;

    // Adds one to the stored play count (an absent count is 0), as every game does when it starts.
    static void countPlay();
    // The game-over parameters for the values of "kGameOverNotification", in its order.
    static engine::Table gameOverParameters(const engine::ValueList& values);

    const std::shared_ptr<Hud>& hud() const { return hud_; }
    const std::shared_ptr<Game>& game() const { return game_; }
    bool listensToLifecycle() const { return lifecycle_.connected(); }

  private:
    ScreenGame() = default;
    void listenToLifecycle();
    void gameOver(const engine::ValueList& values);
    void exitGame();

    std::shared_ptr<Hud> hud_;
    std::shared_ptr<Game> game_;
    bool playing_ = false;  // from sceneEntered until sceneWillExit
    engine::Connection lifecycle_;
    std::vector<engine::Connection> handlers_;
};

// Registers the game scene with the scene manager under gameScreenModule.
void registerGameScene();

}  // namespace game
