#include "engine/runtime/Timer.h"

#include <algorithm>

#include "engine/runtime/DeferredRelease.h"

namespace engine {

namespace {
// Frame times are sums of 1000/60 ms: compare with a little slack so a timer due at exactly the
// frame's time fires in that frame.
constexpr double kSlackMs = 1e-6;
}  // namespace

struct Timer::Core {
    std::function<double()> now;
    std::vector<TimerRef> timers;  // running and paused, and done ones until the next sweep
    uint64_t nextSequence = 0;
    bool firing = false;  // a listener is running: leave listeners in place
};

double Timer::remaining() const {
    if (state_ == State::Paused) return remaining_;
    if (state_ != State::Running) return 0;
    auto core = core_.lock();
    double now = core ? core->now() : due_;
    return std::max(0.0, due_ - now);
}

double Timer::cancel() {
    if (isDone()) return 0;
    double left = remaining();
    state_ = State::Cancelled;
    return left;
}

double Timer::pause() {
    if (state_ != State::Running) return 0;
    remaining_ = remaining();
    state_ = State::Paused;
    return remaining_;
}

double Timer::resume() {
    if (state_ != State::Paused) return 0;
    auto core = core_.lock();
    due_ = (core ? core->now() : 0) + remaining_;
    state_ = State::Running;
    return remaining_;
}

TimerSystem::TimerSystem(std::function<double()> now) : core_(std::make_shared<Timer::Core>()) {
    core_->now = std::move(now);
}

TimerSystem::~TimerSystem() {
    // Handles kept elsewhere outlive the system: they report done and never fire.
    for (auto& t : core_->timers) {
        if (!t->isDone()) t->state_ = Timer::State::Cancelled;
    }
    core_->now = [] { return 0.0; };  // the clock it read goes away with the runtime
}

TimerRef TimerSystem::performWithDelay(double delayMs, TimerListener listener, int64_t iterations,
                                       WeakOwner owner) {
    TimerRef timer(new Timer());
    timer->core_ = core_;
    timer->listener_ = std::move(listener);
    timer->owner_ = std::move(owner);
    timer->delay_ = std::max(0.0, delayMs);
    timer->iterations_ = std::max<int64_t>(0, iterations);
    timer->due_ = core_->now() + timer->delay_;
    timer->sequence_ = core_->nextSequence++;
    if (!timer->listener_) timer->state_ = Timer::State::Cancelled;
    core_->timers.push_back(timer);
    return timer;
}

void TimerSystem::cancelAll() {
    for (auto& t : core_->timers) t->cancel();
}

size_t TimerSystem::activeCount() const {
    return std::count_if(core_->timers.begin(), core_->timers.end(),
                         [](const TimerRef& t) { return !t->isDone() && t->owner_.alive(); });
}

void TimerSystem::fireDue(double now) {
    auto& timers = core_->timers;
    // Sweep out what is done, and timers whose owner died (dropped without a call).
    std::erase_if(timers, [&](const TimerRef& t) {
        if (!t->isDone() && !t->owner_.alive()) t->state_ = Timer::State::Cancelled;
        if (!t->isDone()) return false;
        if (!core_->firing) t->listener_ = nullptr;  // breaks cycles through captured handles
        return true;
    });

    std::vector<TimerRef> due;
    for (auto& t : timers) {
        if (t->isRunning() && t->due_ <= now + kSlackMs) due.push_back(t);
    }
    if (due.empty()) return;
    DispatchScope scope;
    std::sort(due.begin(), due.end(), [](const TimerRef& a, const TimerRef& b) {
        return a->due_ != b->due_ ? a->due_ < b->due_ : a->sequence_ < b->sequence_;
    });

    bool wasFiring = core_->firing;
    core_->firing = true;
    struct Restore {
        Timer::Core& core;
        bool value;
        ~Restore() { core.firing = value; }
    } restore{*core_, wasFiring};

    for (auto& t : due) {
        // An earlier listener this frame may have cancelled or paused it, or removed its owner.
        if (!t->isRunning()) continue;
        if (!t->owner_.alive()) {
            t->state_ = Timer::State::Cancelled;
            continue;
        }
        ++t->count_;
        if (t->iterations_ > 0 && t->count_ >= t->iterations_)
            t->state_ = Timer::State::Finished;
        else
            t->due_ += t->delay_;
        TimerEvent event{t, t->count_, now};
        t->listener_(event);
    }
}

}  // namespace engine
