/*
 * Turns wall-clock seconds into a bounded running time. Timer ticks, pause and direct calls all
 * meet in update, which measures the whole seconds since referenceTime_ and passes them, with the
 * sign of the direction, to incrementTime. From there setTime is the one place that changes time_,
 * and it sends exactly one event per call.
 */
#include "qvlibrary/core/QVChronometer.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/runtime/Runtime.h"

namespace qv::QVChronometer {

std::shared_ptr<Chronometer> create(const Params& params) {
    std::shared_ptr<Chronometer> clock(new Chronometer());
    clock->tick_ = params.tick;
    clock->countdown_ = params.countdown;
    clock->initialTime_ = params.initialTime;
    clock->minTime_ = params.minTime;
    clock->maxTime_ = params.maxTime;
    // Runs last because reset goes through setTime, which checks initialTime_ against the limits
    // copied above.
    clock->reset();
    return clock;
}

void Chronometer::send(const char* phase) {
    engine::runtime().dispatchEvent(engine::Table{
        {"name", kChronometerEvent},
        {"phase", phase},
        {"target", target_},
        {"tick", tick_},
        {"tickCount", tickCount_},
        {"time", time_},
    });
}

void Chronometer::setTime(double time) {
    // The range test is negated so that a NaN time, for which both comparisons are false, is
    // refused as well.
    if (!(time >= minTime_ && time <= maxTime_)) return send("timeUp");
    time_ = time;
    send("timeChanged");
}

void Chronometer::incrementTime(double change) {
    // Counts refused changes too: at time 2 with minTime 0, a change of -3 adds 3 to elapsedTime_
    // while the time stays 2.
    elapsedTime_ += std::fabs(change);
    setTime(time_ + change);
}

void Chronometer::update() {
    const int64_t now = engine::wallClock().nowSeconds();
    const double passed = static_cast<double>(now - referenceTime_);
    // The reference moves on even when the change is refused: the span is spent either way.
    referenceTime_ = now;
    if (countdown_)
        decreaseTime(passed);
    else
        increaseTime(passed);
}

void Chronometer::start() {
    stop();
    // The timer lives in this object, so its callback holds only a weak pointer; a shared one
    // would keep the chronometer alive through its own member.
    std::weak_ptr<Chronometer> weak = weak_from_this();
    timers_.startTimer(
        kTimerKey, std::fabs(tick_),
        [weak] {
            // Held for the whole tick: a listener may let go of the chronometer on "timeUp".
            if (auto clock = weak.lock()) clock->tickEvent();
        },
        0);
}

void Chronometer::stop() {
    timers_.stopTimer(kTimerKey);
}

void Chronometer::pause() {
    update();
    timers_.pauseTimer(kTimerKey);
}

void Chronometer::resume() {
    referenceTime_ = engine::wallClock().nowSeconds();
    timers_.resumeTimer(kTimerKey);
}

void Chronometer::reset() {
    tickCount_ = 0;
    elapsedTime_ = 0;
    referenceTime_ = engine::wallClock().nowSeconds();
    setTime(initialTime_);
}

void Chronometer::tickEvent() {
    ++tickCount_;
    update();
}

bool Chronometer::isRunning() const {
    return timers_.timers().count(kTimerKey) > 0;
}

bool Chronometer::isPaused() const {
    return timers_.pausedTimers().count(kTimerKey) > 0;
}

}  // namespace qv::QVChronometer
