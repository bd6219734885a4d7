#pragma once
// Platform timers: delayed and repeating calls on the frame clock, with pause, resume and cancel.
//
// Timers fire in the timer phase of a frame, in the order they fall due (ties: oldest first).
// Like a frame-based engine, a timer fires at most once per frame; its next firing is counted
// from the time the previous one was due, so a repeating timer keeps its beat and, after a frame
// that ran long, catches up one firing per frame. Timers started during the timer phase fire
// in a later frame at the earliest.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/runtime/WeakOwner.h"

namespace engine {

class Timer;
using TimerRef = std::shared_ptr<Timer>;

struct TimerEvent {
    TimerRef source{};  // the timer that fired; the listener may cancel or pause it
    int64_t count = 0;  // 1 at the first firing
    double time = 0;    // frame time of the firing, ms since start
};
using TimerListener = std::function<void(const TimerEvent& event)>;

class Timer : public std::enable_shared_from_this<Timer> {
  public:
    enum class State { Running, Paused, Finished, Cancelled };

    // Each returns the ms that were left until the next firing (0 when the timer is not in a
    // state the operation applies to, which is then a no-op).
    double cancel();
    double pause();   // keeps the time left
    double resume();  // fires after the time that was left at pause

    State state() const { return state_; }
    bool isRunning() const { return state_ == State::Running; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isDone() const { return state_ == State::Finished || state_ == State::Cancelled; }
    double delay() const { return delay_; }
    int64_t iterations() const { return iterations_; }  // 0: for ever
    int64_t count() const { return count_; }            // firings so far
    double remaining() const;                           // ms until the next firing

    struct Core;  // the owning timer system's shared state

  private:
    friend class TimerSystem;
    Timer() = default;

    std::weak_ptr<Core> core_;
    TimerListener listener_;
    WeakOwner owner_;
    double delay_ = 0;
    int64_t iterations_ = 1;
    int64_t count_ = 0;
    double due_ = 0;        // frame time of the next firing while running
    double remaining_ = 0;  // while paused
    uint64_t sequence_ = 0;
    State state_ = State::Running;
};

class TimerSystem {
  public:
    // now: the clock timers read (ms since start).
    explicit TimerSystem(std::function<double()> now);
    ~TimerSystem();
    TimerSystem(const TimerSystem&) = delete;
    TimerSystem& operator=(const TimerSystem&) = delete;

    // Calls listener after delayMs, `iterations` times (0 or less: until cancelled), delayMs
    // apart. With an owner, the timer is dropped uncalled once the owner died.
    TimerRef performWithDelay(double delayMs, TimerListener listener, int64_t iterations = 1,
                              WeakOwner owner = {});

    // The same as the handle's operations; an empty handle is allowed and does nothing.
    double cancel(const TimerRef& timer) { return timer ? timer->cancel() : 0; }
    double pause(const TimerRef& timer) { return timer ? timer->pause() : 0; }
    double resume(const TimerRef& timer) { return timer ? timer->resume() : 0; }
    void cancelAll();

    // Fires the timers due at frame time `now`. Run by the frame's timer phase.
    void fireDue(double now);

    size_t activeCount() const;  // running and paused timers

  private:
    std::shared_ptr<Timer::Core> core_;
};

}  // namespace engine
