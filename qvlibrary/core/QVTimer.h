#pragma once
// Timers of the library: delayed calls on the platform's timers, kept in one application-wide
// registry so that QVTimer::cancelAll() stops every one of them (the game scene does so when it is
// left), and TimerControls, with which an owner starts, pauses, resumes and stops its own timers
// by key or all at once.

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/runtime/Timer.h"

namespace qv {

// The key of an entry in an owner's controls: a text, or the whole-number index an unkeyed entry
// was given.
class ControlKey {
  public:
    ControlKey(std::string text) : key_(std::move(text)) {}
    ControlKey(const char* text) : key_(std::string(text)) {}
    ControlKey(std::string_view text) : key_(std::string(text)) {}
    template <std::integral I>
    requires(!std::same_as<I, bool>) ControlKey(I index) : key_(static_cast<int64_t>(index)) {}

    bool isText() const { return std::holds_alternative<std::string>(key_); }
    bool isIndex() const { return std::holds_alternative<int64_t>(key_); }
    const std::string& text() const;  // empty for an index
    int64_t index() const;            // 0 for a text

    bool operator==(const ControlKey&) const = default;
    auto operator<=>(const ControlKey&) const = default;

  private:
    std::variant<int64_t, std::string> key_;
};

// A timer listener: anything callable with the timer event, or with nothing.
class TimerCallback {
  public:
    TimerCallback() = default;
    template <typename F>
    requires(!std::same_as<std::decay_t<F>, TimerCallback> && std::invocable<F&, const engine::TimerEvent&>)
        TimerCallback(F f)
        : fn_(std::move(f)) {}
    template <typename F>
    requires(!std::same_as<std::decay_t<F>, TimerCallback> &&
             !std::invocable<F&, const engine::TimerEvent&> && std::invocable<F&>) TimerCallback(F f)
        : fn_([g = std::move(f)](const engine::TimerEvent&) mutable { g(); }) {}

    explicit operator bool() const { return static_cast<bool>(fn_); }
    engine::TimerListener take() && { return std::move(fn_); }

  private:
    engine::TimerListener fn_;
};

// What QVTimer::delayedCall returns: the platform's timer, plus a cancel() that also takes the
// timer out of the registry.
class TimerHandle {
  public:
    TimerHandle() = default;
    explicit TimerHandle(engine::TimerRef timer) : timer_(std::move(timer)) {}

    void cancel() const;  // an empty handle does nothing
    void pause() const;
    void resume() const;

    const engine::TimerRef& timer() const { return timer_; }
    engine::Timer* operator->() const { return timer_.get(); }
    explicit operator bool() const { return static_cast<bool>(timer_); }
    bool operator==(const TimerHandle&) const = default;

  private:
    engine::TimerRef timer_;
};

namespace QVTimer {

// Calls listener after delayMs, `iterations` times (0: until cancelled). Registered unless
// `registered` is false; a registered timer is stopped by cancelAll().
TimerHandle delayedCall(double delayMs, TimerCallback listener, int64_t iterations = 1,
                        bool registered = true);
// The same with the register flag in third place (one firing).
template <std::same_as<bool> B>
TimerHandle delayedCall(double delayMs, TimerCallback listener, B registered) {
    return delayedCall(delayMs, std::move(listener), 1, registered);
}

// The platform's cancel; an absent timer is allowed. The timer stays in the registry (where a
// later cancelAll() finds it already cancelled).
void cancel(const TimerHandle& handle);
void cancel(const engine::TimerRef& timer);

// Cancels every registered timer, oldest first, and empties the registry.
void cancelAll();

// The registered timers that have not finished or been cancelled, oldest first.
std::vector<engine::TimerRef> registered();
size_t registeredCount();

}  // namespace QVTimer

// An owner's timers, by key. Every timer it starts is registered, so QVTimer::cancelAll() stops
// them too. An owner holds one as a member; destroying it stops every timer it holds, so nothing
// fires for an owner that is gone.
class TimerControls {
  public:
    TimerControls() = default;
    ~TimerControls();
    TimerControls(const TimerControls&) = delete;
    TimerControls& operator=(const TimerControls&) = delete;

    // Cancels the running timer under key, if any, and starts a new one under key. A paused
    // timer under the same key stays paused.
    void startTimer(std::string key, double delayMs, TimerCallback listener, int64_t iterations = 1);
    // Starts a timer under the next free whole-number index.
    void startTimer(double delayMs, TimerCallback listener, int64_t iterations = 1);

    void pauseTimer(const ControlKey& key);   // running -> paused
    void resumeTimer(const ControlKey& key);  // paused -> running
    void stopTimer(const ControlKey& key);    // cancels both, running and paused, under key
    void pauseAllTimers();
    void resumeAllTimers();
    void stopAllTimers();

    // The running timers (finished ones are dropped) and the paused timers, by key.
    const std::map<ControlKey, engine::TimerRef>& timers() const;
    const std::map<ControlKey, engine::TimerRef>& pausedTimers() const { return paused_; }

  private:
    void dropFinished() const;
    // Puts timer under key in `into`; a different timer displaced from there is cancelled, so
    // no timer ever runs or waits out of its owner's reach.
    static void place(std::map<ControlKey, engine::TimerRef>& into, const ControlKey& key,
                      engine::TimerRef timer);

    mutable std::map<ControlKey, engine::TimerRef> running_;
    std::map<ControlKey, engine::TimerRef> paused_;
    // Indexes are never handed out twice, so an unkeyed timer can never land on the index of
    // another one, running or paused.
    int64_t nextIndex_ = 1;
};

}  // namespace qv
