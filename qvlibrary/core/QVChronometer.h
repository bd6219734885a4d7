#pragma once
// QVChronometer: a clock that counts whole seconds of wall-clock time up or down between a lowest
// and a highest time, and tells the application about every change with the global event
// "chronometer" (phase "timeChanged", or "timeUp" for a change refused as out of range). A
// repeating timer only decides how often the time is brought up to date; the amount comes from
// the wall clock, so a late or missed tick loses no time. Time passes while the application is
// suspended too; only pause() followed by resume() leaves a span out.
//
//   auto clock = QVChronometer::create({.countdown = true, .initialTime = 60});
//   clock->start();  // "chronometer" events follow once a second

#include <cstdint>
#include <limits>
#include <memory>

#include "engine/core/Value.h"
#include "qvlibrary/core/QVTimer.h"

namespace qv {

inline constexpr const char* kChronometerEvent = "chronometer";

namespace QVChronometer {

inline constexpr const char* kTimerKey = "kChronometerTimer";

struct Params {
    double tick = 1000;      // period of the update timer in ms (its absolute value is used)
    bool countdown = false;  // the time goes down
    double initialTime = 0;  // what reset() sets
    double minTime = 0;      // whole seconds, both ends allowed
    double maxTime = std::numeric_limits<double>::infinity();
};

class Chronometer : public std::enable_shared_from_this<Chronometer> {
  public:
    // Within minTime..maxTime: stores the time and sends "timeChanged"; outside: keeps the time
    // and sends "timeUp".
    void setTime(double time);
    // Adds |change| to elapsedTime, then setTime(time + change).
    void incrementTime(double change);
    void increaseTime(double change) { incrementTime(change); }
    void decreaseTime(double change) { incrementTime(-change); }
    // Brings the time up to date with the wall clock; always sends one event.
    void update();

    void start();  // stop, then update every |tick| ms until stopped
    void stop();
    void pause();   // update, then pause the timer
    void resume();  // the time paused does not count
    // tickCount and elapsedTime 0, reference now, setTime(initialTime). Leaves the timer as it is.
    void reset();
    // What the timer calls: one more tick, then update.
    void tickEvent();

    double tick() const { return tick_; }
    bool countdown() const { return countdown_; }
    double initialTime() const { return initialTime_; }
    double minTime() const { return minTime_; }
    double maxTime() const { return maxTime_; }
    double time() const { return time_; }
    int64_t tickCount() const { return tickCount_; }
    double elapsedTime() const { return elapsedTime_; }
    int64_t referenceTime() const { return referenceTime_; }
    bool isRunning() const;
    bool isPaused() const;

    TimerControls& timerControls() { return timers_; }
    // What the events carry as `target`: a table that stands for this chronometer.
    const engine::Table& target() const { return target_; }

  private:
    friend std::shared_ptr<Chronometer> create(const Params& params);
    Chronometer() = default;
    void send(const char* phase);

    double tick_ = 1000;
    bool countdown_ = false;
    double initialTime_ = 0;
    double minTime_ = 0;
    double maxTime_ = std::numeric_limits<double>::infinity();
    double time_ = 0;
    int64_t tickCount_ = 0;
    double elapsedTime_ = 0;
    int64_t referenceTime_ = 0;
    engine::Table target_;
    TimerControls timers_;
};

// A new chronometer, already reset (its first event has gone out) but not started.
std::shared_ptr<Chronometer> create(const Params& params = {});

}  // namespace QVChronometer

}  // namespace qv
