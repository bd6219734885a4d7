#pragma once
// The runtime: one per process, reached through engine::runtime(). It owns the frame clock, the
// global event dispatcher, the platform timers and the engine's transitions, and runs the frame.
//
// step() runs one frame, in this order:
//   1. input hooks (queued touches and keys)
//   2. due timers
//   3. the per-frame phase: transitions, then the "enterFrame" listeners (field `time`)
//   4. work posted from other threads, then network hooks (completed requests)
//   5. draw hooks
// Frame time is ms since start, not counting time spent suspended: while the application is
// suspended the frame clock stands still, and step() runs no phase at all.
//
// Lifecycle: the "system" event with `type` "applicationStart" (once, before the first frame),
// "applicationSuspend", "applicationResume" and "applicationExit" (once). SIGTERM and SIGINT only
// set a flag; the next step() or quitRequested() turns it into exit(), so listeners can save before
// the process ends.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Value.h"
#include "engine/runtime/Connection.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/ListenerList.h"
#include "engine/runtime/Timer.h"
#include "engine/runtime/Transition.h"
#include "engine/runtime/WeakOwner.h"

namespace engine {

// Phases of a frame that other layers hook into.
enum class FramePhase { Input, Network, Draw };

class Runtime {
  public:
    static constexpr double kFrameMs = 1000.0 / 60.0;  // a virtual frame

    // A null clock gives a virtual clock (headless runs and tests).
    explicit Runtime(std::unique_ptr<Clock> clock = nullptr);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Replaces the process's runtime with a fresh one (a window installs a RealClock; tests get a
    // clean virtual one). Handles into the old runtime stay valid and inert. Not from inside a
    // frame of the runtime it replaces.
    static Runtime& reset(std::unique_ptr<Clock> clock = nullptr);

    // --- clock
    Clock& clock() { return *clock_; }
    VirtualClock* virtualClock() { return virtual_; }  // null with a real clock
    double nowMs() const;                              // live, ms since start, suspension excluded
    double frameTime() const { return frameTime_; }    // time of the current (or last) frame
    int64_t frameCount() const { return frameCount_; }

    // --- global events
    EventDispatcher& events() { return events_; }
    Connection addEventListener(std::string name, EventListener listener, WeakOwner owner = {}) {
        return events_.addEventListener(std::move(name), std::move(listener), std::move(owner));
    }
    size_t dispatchEvent(const Table& event) { return events_.dispatchEvent(event); }
    size_t dispatchEvent(std::string_view name, Table fields) {
        return events_.dispatchEvent(name, std::move(fields));
    }
    // A per-frame listener: the "enterFrame" event, field `time` = the frame time.
    Connection addFrameListener(EventListener listener, WeakOwner owner = {}) {
        return addEventListener("enterFrame", std::move(listener), std::move(owner));
    }

    // --- timers and transitions
    TimerSystem& timers() { return timers_; }
    TransitionSystem& transitions() { return transitions_; }

    // --- the frame
    Connection addHook(FramePhase phase, std::function<void()> hook);
    // Runs fn on the loop in the next frame's network phase. Safe from any thread.
    void post(std::function<void()> fn);
    void step();
    // Only the network phase (posted work, then the network hooks), also while suspended or after
    // exit: for the loop's short wait for what must leave before the application sleeps or ends.
    void stepNetwork();
    // Virtual clock only: each frame advances exactly kFrameMs, then steps.
    void advanceFrames(int64_t frames);
    // Virtual clock only: steps whole frames, then one shorter frame to land exactly on the time.
    void advanceMs(double ms);

    // --- lifecycle (backends call these; each dispatches its "system" event)
    void start();  // once; step() calls it before the first frame when nobody did
    void suspend();
    void resume();
    void exit();  // once; afterwards step() does nothing and quitRequested() is true
    bool hasStarted() const { return started_; }
    bool isSuspended() const { return suspended_; }
    bool hasExited() const { return exited_; }
    // True once exit() ran; a pending SIGTERM or SIGINT is turned into exit() first.
    bool quitRequested();

    // SIGTERM and SIGINT set a flag that the loop turns into exit(). A second signal of the same
    // kind ends the process at once (for a loop that hangs). restore puts back what was there.
    static void installSignalHandlers();
    static void restoreSignalHandlers();

  private:
    bool pollSignals();
    void dispatchSystem(const char* type);
    void runPosted();

    std::unique_ptr<Clock> clock_;
    VirtualClock* virtual_ = nullptr;
    double virtualOrigin_ = 0;  // virtual frames are counted from here, so they add up exactly
    int64_t virtualFrames_ = 0;

    double suspendedTotal_ = 0;
    double suspendedAt_ = 0;
    double frameTime_ = 0;
    int64_t frameCount_ = 0;
    bool started_ = false;
    bool suspended_ = false;
    bool exited_ = false;
    int stepDepth_ = 0;

    EventDispatcher events_;
    TimerSystem timers_;
    TransitionSystem transitions_;
    ListenerList<std::function<void()>> inputHooks_, networkHooks_, drawHooks_;

    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
};

// The process's runtime (a virtual-clock one until a backend installs another).
Runtime& runtime();

// The platform's timer and transition calls on the process's runtime.
namespace timer {
inline TimerRef performWithDelay(double delayMs, TimerListener listener, int64_t iterations = 1,
                                 WeakOwner owner = {}) {
    return runtime().timers().performWithDelay(delayMs, std::move(listener), iterations, std::move(owner));
}
inline double cancel(const TimerRef& t) {
    return runtime().timers().cancel(t);
}
inline double pause(const TimerRef& t) {
    return runtime().timers().pause(t);
}
inline double resume(const TimerRef& t) {
    return runtime().timers().resume(t);
}
}  // namespace timer

namespace transition {
inline TransitionRef to(const std::shared_ptr<PropertyTarget>& target, TransitionParams params) {
    return runtime().transitions().to(target, std::move(params));
}
inline TransitionRef from(const std::shared_ptr<PropertyTarget>& target, TransitionParams params) {
    return runtime().transitions().from(target, std::move(params));
}
inline TransitionRef dissolve(const std::shared_ptr<PropertyTarget>& source,
                              const std::shared_ptr<PropertyTarget>& destination, double time,
                              double delay = 0) {
    return runtime().transitions().dissolve(source, destination, time, delay);
}
inline void cancel(const TransitionRef& t) {
    runtime().transitions().cancel(t);
}
inline void cancel(const PropertyTarget& target) {
    runtime().transitions().cancel(target);
}
}  // namespace transition

}  // namespace engine
