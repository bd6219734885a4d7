/*
 * Keeps a time that a repeating timer moves by a signed step, and reports it in events. start arms
 * the timer, whose callback calls update; update, reset and the increment methods all pass through
 * setTime, the one place where the limits are checked and time_ changes. Events carry target_,
 * which lets a listener tell this clock from another.
 */
#include "game/Screens/ScreenGame/GameChronometer.h"

#include <cmath>

#include "engine/core/Error.h"
#include "engine/runtime/Runtime.h"

namespace game {

std::shared_ptr<GameChronometer> GameChronometer::create(const Params& params) {
    // A clock whose reset is refused would have no time to step from.
    engine::qvAssert(params.initialTime >= params.minTime && params.initialTime <= params.maxTime,
                     "ERROR : GameChronometer : new - initialTime outside minTime and maxTime");
    std::shared_ptr<GameChronometer> clock(new GameChronometer());
    clock->tick_ = params.tick;
    clock->initialTime_ = params.initialTime;
    clock->minTime_ = params.minTime;
    clock->maxTime_ = params.maxTime;
    clock->reset();
    return clock;
}

std::shared_ptr<GameChronometer> GameChronometer::create() {
    return create(Params{});
}

void GameChronometer::send(const char* phase) {
    engine::runtime().dispatchEvent(engine::Table{
        {"name", kChronometerEvent},
        {"phase", phase},
        {"target", target_},
        {"tick", tick_},
        {"tickCount", tickCount_},
        {"time", time_},
    });
}

void GameChronometer::setTime(double time) {
    // The limits themselves are allowed: counting down from 120000 by 500, tick 240 reaches 0 and
    // tick 241 asks for -500, which sends "timeUp" while the time stays 0. Further ticks repeat
    // "timeUp" until the clock is stopped.
    if (time < minTime_) return send("timeUp");
    if (time > maxTime_) return;
    time_ = time;
    send("setTime");
}

void GameChronometer::start() {
    stop();
    std::weak_ptr<GameChronometer> weak = weak_from_this();
    timers_.startTimer(
        kTimerKey, std::fabs(tick_),
        [weak] {
            // Held for the whole tick: a listener may let go of the clock on "timeUp", and the
            // clock still sends that tick's "tick".
            if (auto clock = weak.lock()) clock->update();
        },
        0);
}

void GameChronometer::stop() {
    timers_.stopTimer(kTimerKey);
}
void GameChronometer::pause() {
    timers_.pauseTimer(kTimerKey);
}
void GameChronometer::resume() {
    timers_.resumeTimer(kTimerKey);
}

bool GameChronometer::isRunning() const {
    return timers_.timers().count(kTimerKey) > 0;
}
bool GameChronometer::isPaused() const {
    return timers_.pausedTimers().count(kTimerKey) > 0;
}

// Leaves the timer alone: a running clock carries on from initialTime_.
void GameChronometer::reset() {
    tickCount_ = 0;
    setTime(initialTime_);
}

void GameChronometer::update() {
    // Counted first so that both events of a tick carry the same tickCount.
    ++tickCount_;
    setTime(time_ + tick_);
    send("tick");
}

}  // namespace game
