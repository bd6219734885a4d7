#pragma once
// The game clock: a repeating timer adds `tick` to the time on every tick (counting down when it is
// negative) and every change goes out as a "chronometer" event on the global dispatcher, with
// phase "setTime", "tick" or "timeUp" (a time below minTime was refused). The clock knows nothing
// of the game; the controller decides what time-up means.

#include <cstdint>
#include <limits>
#include <memory>

#include "engine/core/Value.h"
#include "qvlibrary/core/QVTimer.h"

namespace game {

inline constexpr const char* kChronometerEvent = "chronometer";

class GameChronometer : public std::enable_shared_from_this<GameChronometer> {
  public:
    struct Params {
        double tick = 1000;  // ms added on every tick; its absolute value is the timer's period
        double initialTime = 0;
        double minTime = 0;
        double maxTime = std::numeric_limits<double>::infinity();
    };

    static constexpr const char* kTimerKey = "kChronometerTimer";

    // A stopped clock, already reset: its "setTime" event has gone out. initialTime must lie
    // within [minTime, maxTime].
    static std::shared_ptr<GameChronometer> create(const Params& params);
    static std::shared_ptr<GameChronometer> create();

    // Below minTime: "timeUp" and the time stays; above maxTime: ignored, no event; else the time
    // is set and "setTime" goes out.
    void setTime(double time);
    void incrementTime(double delta) { setTime(time_ + delta); }
    void increaseTime(double delta) { incrementTime(delta); }
    void decreaseTime(double delta) { incrementTime(-delta); }

    void start();  // stop, then tick every |tick| ms without end
    void stop();   // stops the timer, running or paused
    void pause();
    void resume();
    void reset();   // tick count 0, then setTime(initialTime)
    void update();  // one tick: count, setTime(time + tick), then "tick"

    double tick() const { return tick_; }
    double initialTime() const { return initialTime_; }
    double minTime() const { return minTime_; }
    double maxTime() const { return maxTime_; }
    int64_t tickCount() const { return tickCount_; }
    double time() const { return time_; }
    bool isRunning() const;
    bool isPaused() const;

    // What the events carry as `target`: a table that stands for this clock.
    const engine::Table& target() const { return target_; }
    qv::TimerControls& timerControls() { return timers_; }

  private:
    GameChronometer() = default;
    void send(const char* phase);

    double tick_ = 1000;
    double initialTime_ = 0;
    double minTime_ = 0;
    double maxTime_ = std::numeric_limits<double>::infinity();
    int64_t tickCount_ = 0;
    double time_ = 0;
    engine::Table target_;
    qv::TimerControls timers_;
};

}  // namespace game
