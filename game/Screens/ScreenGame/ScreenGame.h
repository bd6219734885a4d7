#pragma once
// The game scene: counts the play, builds the game configuration, the heads-up display and the
// game controller, pauses the game when the application is suspended or exits, and turns the
// controller's game-over notification and the pause overlay's exit notification into changes of
// scene. The game-over parameters it passes on:
//   gameMode, score, levelBonus, totalScore, highScore, time (ms), maxCombo, totalBlocks,
//   blockTypeStatistics (block type -> count) and joinStatistics (never sent).

#include <memory>

#include "engine/core/Value.h"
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
    void overlayOpened(const engine::SceneEvent& e) override;
    void overlayClosed(const engine::SceneEvent& e) override;

    // Adds one to the stored play count (an absent count is 0), as every game does when it starts.
    static void countPlay();
    // The game-over parameters for the values of "kGameOverNotification", in its order.
    static engine::Table gameOverParameters(const engine::ValueList& values);

    // The display and the controller of the game at hand; nullptr while the scene has no view.
    std::shared_ptr<Hud> hud() const;
    std::shared_ptr<Game> game() const;
    bool listensToLifecycle() const;

    // One visit: the game at hand and what the scene listens to for it, owned by the view.
    struct Visit;

  private:
    ScreenGame() = default;
    std::shared_ptr<Visit> visit() const;
};

// Registers the game scene with the scene manager under gameScreenModule.
void registerGameScene();

}  // namespace game
