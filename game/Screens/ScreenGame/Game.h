#pragma once
// The game controller: runs one game. It owns the board and the game clock, scores every join and
// every collected capsule, counts blocks per type for the level goals and the statistics,
// advances the waves that pace the spawning, plays the last-seconds alarm, and ends the game at
// time-up (classic) or once every goal is met (levels), recording the result and sending it out
// as "kGameOverNotification". It speaks to the heads-up display only through notifications.
//
// Also shown and handled here: the background, the breathing border, the joker button, the points
// that rise over a join, and pause, resume and restart in place.
//
// Game-over values, in order: mode, score, level bonus, total score, high score, time (ms),
// longest path, blocks taken off, the map of counts per type, and the join statistics (nil).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/display/Group.h"
#include "engine/runtime/Connection.h"
#include "game/Screens/ScreenGame/Block.h"
#include "game/Screens/ScreenGame/GameChronometer.h"
#include "game/Screens/ScreenGame/GameConfiguration.h"
#include "game/Screens/ScreenGame/Grid.h"
#include "qvlibrary/core/QVTimer.h"
#include "qvlibrary/core/QVTransitionImproved.h"
#include "qvlibrary/ui/QVStateButton.h"

namespace game {

inline constexpr const char* kDispatchGameOverTimer = "dispatchGameOverTimer";
inline constexpr const char* kTickSoundTimer = "tickSound";
inline constexpr const char* kJokerStateDefault = "default";
inline constexpr const char* kJokerStateSelected = "selected";
inline constexpr const char* kJokerStateDisabled = "disabled";

class Game : public engine::Group {
  public:
    using BlockRef = std::shared_ptr<Block>;
    // A next-frame callback; returning true keeps it queued for the frame after.
    using FrameCallback = std::function<bool()>;

    // Builds the display and the board, starts the clock, fills the board and registers the
    // game's notifications: a running game.
    static std::shared_ptr<Game> create(const GameConfiguration& configuration);
    ~Game() override;

    // ---------------------------------------------------------------- the game's course
    void resetVariables();
    void setWave(int index);
    void increaseWave() { setWave(waveIndex + 1); }
    void resetWaves() { setWave(firstWave_); }
    void updateWaves();
    void checkLevelGoals();
    void setTimeCurrent(double time);
    void nextFrame(FrameCallback callback);
    // Scores a join and counts collected capsules, as their notifications do.
    void joinedBlocks(const std::vector<BlockRef>& blocks, const BlockRef& lastBlock);
    void removedBlocks(const std::vector<BlockRef>& blocks);
    // Stops everything, records the result once, and unless silent sends the game-over values
    // 1100 ms later.
    void finish(bool silent = false);
    bool isFinished() const { return finished_; }

    // The game's notifications ("joinedBlock", "removedBlocks", ..., "restartEvent").
    void addEventListeners();
    void removeEventListeners();
    static void addEventListeners(Game& game) { game.addEventListeners(); }
    static void removeEventListeners(Game& game) { game.removeEventListeners(); }

    // ---------------------------------------------------------------- display and controls
    void defaultJokerButtonEvent(bool sound = true);
    void selectedJokerButtonEvent(bool sound = true);
    // The release of the button without jokers: a shake and a sound, nothing else.
    void disabledJokerButtonEvent();
    void updateJokerButton();
    void makePointsAnimation(double points, double bonusTime, const Block& lastBlock);
    // Endless breathing: tweens both scales to values drawn between the bounds, one per period.
    void scaleLoop(const std::shared_ptr<engine::DisplayObject>& object, double period, double bound1,
                   double bound2);
    void pause();
    void resume();
    void restart();
    bool isPaused() const { return paused_; }

    // ---------------------------------------------------------------- state
    engine::Table level;
    std::vector<Wave> waves;
    std::string mode;
    std::optional<std::string> difficulty;
    double levelScoreBonus = 0.01;
    double difficultyScoreBonus = 1;
    double scoreCurrent = 0;
    int64_t blocksCount = 0;
    int64_t maxCombo = 0;
    engine::Table typeBlocksCount;  // block type -> count
    double timeCurrent = 0;
    Wave wave;
    int waveIndex = 0;
    double waveInitialScore = 0;
    double waveInitialTime = 0;
    bool timeUpAlert = false;
    int blocks = 0;

    std::shared_ptr<Grid> grid;
    std::shared_ptr<GameChronometer> chronometer;
    std::shared_ptr<engine::Group> background;
    std::shared_ptr<engine::Group> border;
    std::shared_ptr<engine::Group> cameraGroup;
    std::shared_ptr<qv::QVStateButton::StateButton> jokerButton;

    // The count of a type in typeBlocksCount (0 when absent).
    int64_t typeCount(const std::string& type) const;
    size_t queuedFrameCallbacks() const { return queue_.size(); }
    bool listensToFrames() const { return frame_.connected(); }
    qv::TimerControls& timerControls() { return timers_; }
    qv::ImprovedTransitionControls& tweenControls() { return tweens_; }

  private:
    Game() = default;
    void init(const GameConfiguration& configuration);
    void makeDisplay();
    void makeJokerButton();
    void listen();
    void stopListening();
    void onFrame();
    void onChronometer(const engine::Table& event);
    void notify(const char* name, const engine::ValueList& values = {});
    int64_t jokerCount() const;
    void setJokerLabel(size_t stateIndex);
    std::weak_ptr<Game> weakSelf();

    int firstWave_ = 1;
    bool finished_ = false;
    bool paused_ = false;
    std::vector<FrameCallback> queue_;
    std::vector<std::weak_ptr<engine::Group>> popups_;  // the points rising over joins
    engine::Connection frame_, clock_;
    std::vector<engine::Connection> notifications_;
    qv::TimerControls timers_;
    qv::ImprovedTransitionControls tweens_;
};

}  // namespace game
