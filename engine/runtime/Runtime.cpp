/*
 * Drives the process's single runtime: each frame takes one time reading, hands it to timers,
 * transitions and frame listeners in turn, then runs network work and drawing. Lifecycle calls
 * change a flag first and then send a "system" event, and the frame rechecks the exit flag between
 * phases because listeners may end the run. Time spent suspended is subtracted from the clock.
 * With a virtual clock, the advance calls move time themselves and step once per move.
 */
#include "engine/runtime/Runtime.h"

#include <csignal>

#include "engine/core/Error.h"
#include "engine/runtime/DeferredRelease.h"

namespace engine {

namespace {

// Tolerance in ms for rounding left over when advanceMs subtracts clock readings.
constexpr double kSlackMs = 1e-6;

// n * 1000 / 60 rounded once, so that 60 frames are exactly 1000 ms and 3 frames exactly 50 ms.
double virtualFrameTime(double origin, int64_t frames) {
    return origin + static_cast<double>(frames) * 1000.0 / 60.0;
}

// Set by the signal handler, read by the loop. Nothing else happens inside the handler.
volatile std::sig_atomic_t gSignalPending = 0;
struct sigaction gPreviousTerm {};
struct sigaction gPreviousInt {};
bool gHandlersInstalled = false;

extern "C" void onTerminationSignal(int) {
    gSignalPending = 1;
}

// Built on first use and empty until runtime() or reset() fills it.
std::unique_ptr<Runtime>& runtimeSlot() {
    static std::unique_ptr<Runtime> slot;
    return slot;
}

}  // namespace

// The cast leaves virtual_ null for any other kind of clock, which is what the advance calls
// assert on. It reads clock_, so clock_ must stay declared before virtual_.
Runtime::Runtime(std::unique_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_unique<VirtualClock>()),
      virtual_(dynamic_cast<VirtualClock*>(clock_.get())),
      timers_([this] { return nowMs(); }),
      transitions_([this] { return nowMs(); }) {
    if (virtual_) virtualOrigin_ = virtual_->nowMs();
    frameTime_ = nowMs();
}

Runtime::~Runtime() = default;

Runtime& Runtime::reset(std::unique_ptr<Clock> clock) {
    // Swap first: whatever the old runtime's listeners do while they are destroyed reaches the
    // new one, never a half-destroyed runtime.
    qvAssert(!runtimeSlot() || runtimeSlot()->stepDepth_ == 0,
             "ERROR : Runtime : reset - called from inside a frame");
    auto old = std::move(runtimeSlot());
    runtimeSlot() = std::make_unique<Runtime>(std::move(clock));
    old.reset();
    return *runtimeSlot();
}

Runtime& runtime() {
    auto& slot = runtimeSlot();
    if (!slot) slot = std::make_unique<Runtime>();
    return *slot;
}

// While suspended the raw reading is frozen at suspendedAt_. Suspended at raw 1000 and resumed at
// 4000, suspendedTotal_ grows by 3000, so the time continues from 1000.
double Runtime::nowMs() const {
    double raw = suspended_ ? suspendedAt_ : clock_->nowMs();
    return raw - suspendedTotal_;
}

// An empty hook gets an unconnected handle, since calling an empty std::function would throw.
// Dropping the returned handle removes the hook.
Connection Runtime::addHook(FramePhase phase, std::function<void()> hook) {
    if (!hook) return {};
    switch (phase) {
        case FramePhase::Input:
            return inputHooks_.add(std::move(hook));
        case FramePhase::Network:
            return networkHooks_.add(std::move(hook));
        case FramePhase::Draw:
            return drawHooks_.add(std::move(hook));
    }
    return {};
}

void Runtime::post(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(fn));
}

void Runtime::runPosted() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(postedMutex_);
        // The swap lets the work run without the lock, so a posted function may itself call
        // post(). What it adds waits for the next network phase.
        work.swap(posted_);
    }
    for (auto& fn : work) fn();
}

void Runtime::step() {
    pollSignals();
    if (exited_) return;
    if (!started_) start();
    // Checked again because an "applicationStart" listener may have called exit() or suspend().
    if (exited_ || suspended_) return;

    frameTime_ = nowMs();
    ++frameCount_;
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        // Runs on the early returns too. The dispatch scope below is destroyed first, so
        // destructors of released objects still count as inside the frame.
        ~Depth() { --depth; }
    } depth(stepDepth_);
    // What the frame removes is freed when the frame is over.
    DispatchScope scope;

    inputHooks_.call();
    if (exited_) return;
    timers_.fireDue(frameTime_);
    if (exited_) return;
    transitions_.stepAll(frameTime_);
    events_.dispatchEvent("enterFrame", Table{{"time", frameTime_}});
    if (exited_) return;
    stepNetwork();
    if (exited_) return;
    drawHooks_.call();
}

// Opens its own scope because it may run outside step(); within a frame, the outer scope does the
// releasing.
void Runtime::stepNetwork() {
    DispatchScope scope;
    runPosted();
    networkHooks_.call();
}

void Runtime::advanceFrames(int64_t frames) {
    qvAssert(virtual_ != nullptr, "ERROR : Runtime : advanceFrames - the runtime has no virtual clock");
    for (int64_t i = 0; i < frames && !exited_; ++i) {
        // Count frames from an origin so that n frames add up to exactly n * 1000/60 ms; start a
        // new origin when someone else moved the clock.
        if (virtual_->nowMs() != virtualFrameTime(virtualOrigin_, virtualFrames_)) {
            virtualOrigin_ = virtual_->nowMs();
            virtualFrames_ = 0;
        }
        ++virtualFrames_;
        virtual_->set(virtualFrameTime(virtualOrigin_, virtualFrames_));
        step();
    }
}

void Runtime::advanceMs(double ms) {
    qvAssert(virtual_ != nullptr, "ERROR : Runtime : advanceMs - the runtime has no virtual clock");
    // A negative duration counts as zero. From 0, 40 ms gives two whole frames to about 33.33,
    // then a shorter step to 40.
    double target = virtual_->nowMs() + std::max(0.0, ms);
    while (!exited_ && target - virtual_->nowMs() >= kFrameMs - kSlackMs) advanceFrames(1);
    if (exited_ || target - virtual_->nowMs() <= kSlackMs) return;
    virtual_->set(target);
    // Restarts the frame count here, so the next whole frame is measured from this time.
    virtualOrigin_ = target;
    virtualFrames_ = 0;
    step();
}

void Runtime::dispatchSystem(const char* type) {
    events_.dispatchEvent("system", Table{{"type", type}});
}

void Runtime::start() {
    if (started_ || exited_) return;
    // Set before the event, so a listener that calls step() does not start again.
    started_ = true;
    dispatchSystem("applicationStart");
}

void Runtime::suspend() {
    if (suspended_ || exited_) return;
    suspended_ = true;
    suspendedAt_ = clock_->nowMs();
    dispatchSystem("applicationSuspend");
}

void Runtime::resume() {
    if (!suspended_ || exited_) return;
    suspendedTotal_ += clock_->nowMs() - suspendedAt_;
    suspended_ = false;
    dispatchSystem("applicationResume");
}

void Runtime::exit() {
    if (exited_) return;
    exited_ = true;
    dispatchSystem("applicationExit");
}

bool Runtime::quitRequested() {
    pollSignals();
    return exited_;
}

bool Runtime::pollSignals() {
    if (!gSignalPending) return false;
    gSignalPending = 0;
    exit();
    return true;
}

void Runtime::installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // One-shot: after the first signal the default action is back, so a second one ends a loop
    // that no longer answers.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    // The previous action is saved on the first install only; a repeat would otherwise save our
    // own handler as the one to restore.
    sigaction(SIGTERM, &action, gHandlersInstalled ? nullptr : &gPreviousTerm);
    sigaction(SIGINT, &action, gHandlersInstalled ? nullptr : &gPreviousInt);
    gHandlersInstalled = true;
}

void Runtime::restoreSignalHandlers() {
    if (!gHandlersInstalled) return;
    sigaction(SIGTERM, &gPreviousTerm, nullptr);
    sigaction(SIGINT, &gPreviousInt, nullptr);
    gHandlersInstalled = false;
}

}  // namespace engine
