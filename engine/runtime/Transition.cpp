/*
 * Eases properties of weakly held targets from their current values to end values on a shared
 * clock. TransitionSystem builds a transition in make() and lists it in the Core, which the
 * transition itself reaches through a weak pointer. Each stepAll() first drops what is done, then
 * calls step() on the rest; step() waits out the delay, reads the begin values once, then writes
 * eased values until the time is up. Cancelling only marks the state, so it may happen inside a
 * callback while the list is being walked.
 */
#include "engine/runtime/Transition.h"

#include <algorithm>

#include "engine/runtime/DeferredRelease.h"

namespace engine {

namespace {
constexpr double kSlackMs = 1e-6;  // frame times are sums of 1000/60 ms
}

struct Transition::Core {
    std::function<double()> now;
    std::vector<TransitionRef> transitions;  // running and paused, and done ones until the next sweep
};

bool Transition::Track::alive() const {
    auto t = target.lock();
    return t && t->isAlive();
}

bool Transition::anyTargetAlive() const {
    return std::any_of(tracks_.begin(), tracks_.end(), [](const Track& t) { return t.alive(); });
}

// A target that is gone locks to null, which never equals the address asked for.
bool Transition::hasTarget(const PropertyTarget& target) const {
    return std::any_of(tracks_.begin(), tracks_.end(),
                       [&](const Track& t) { return t.target.lock().get() == &target; });
}

std::shared_ptr<PropertyTarget> Transition::target() const {
    return tracks_.empty() ? nullptr : tracks_.front().target.lock();
}

void Transition::cancel() {
    if (!isDone()) state_ = State::Cancelled;
}

void Transition::pause() {
    if (state_ != State::Running) return;
    auto core = core_.lock();
    pausedAt_ = core ? core->now() : 0;
    state_ = State::Paused;
}

void Transition::resume() {
    if (state_ != State::Paused) return;
    auto core = core_.lock();
    // Moves the start on by the length of the pause, so elapsed time goes on where it stopped:
    // paused at 300 and resumed at 800, a start of 100 becomes 600, and elapsed is 200 both times.
    if (core) startMs_ += core->now() - pausedAt_;
    state_ = State::Running;
}

// Runs once, from the first step after the delay. Properties the target doesn't offer are marked
// invalid, and step() then leaves them alone.
void Transition::begin() {
    started_ = true;
    for (auto& track : tracks_) {
        auto target = track.target.lock();
        if (!target || !target->isAlive()) continue;
        for (auto& p : track.properties) {
            auto current = target->getProperty(p.name);
            p.valid = current.has_value();
            if (!p.valid) continue;
            p.begin = *current;
            // With x at 40 and 100 given, change is 60 and x ends at 100; with delta, change is
            // 100 and x ends at 140.
            p.change = delta_ ? p.given : p.given - p.begin;
        }
    }
}

void Transition::step(double now) {
    if (state_ != State::Running) return;
    if (!anyTargetAlive()) {
        state_ = State::Cancelled;
        return;
    }
    // Negative while the delay lasts: made at 1000 with a delay of 200, it is -100 at 1100 and
    // reaches 0 at 1200, when the values start to move.
    double elapsed = now - startMs_ - delay_;
    if (elapsed < -kSlackMs) return;

    if (!started_) {
        begin();
        if (onStart_) {
            auto target = tracks_.front().target.lock();
            if (target && target->isAlive()) onStart_(target);
            // The callback may have cancelled or paused this transition or removed its target.
            if (state_ != State::Running) return;
            if (!anyTargetAlive()) {
                state_ = State::Cancelled;
                return;
            }
        }
    }

    // With a time of 0 this holds on the first step past the delay, so the easing is never called
    // with a zero duration.
    bool end = elapsed >= time_ - kSlackMs;
    for (auto& track : tracks_) {
        auto target = track.target.lock();
        if (!target || !target->isAlive()) continue;
        for (auto& p : track.properties) {
            if (!p.valid) continue;
            // The end value itself, not the easing's last result, so the end is exact.
            double value = end ? (delta_ ? p.begin + p.given : p.given)
                               : easing_(std::max(0.0, elapsed), time_, p.begin, p.change);
            target->setProperty(p.name, value);
        }
    }
    if (!end) return;
    // Set before onComplete, so the callback sees a finished transition and a cancel() from it
    // changes nothing.
    state_ = State::Finished;
    if (onComplete_) {
        auto target = tracks_.front().target.lock();
        if (target && target->isAlive()) onComplete_(target);
    }
}

TransitionSystem::TransitionSystem(std::function<double()> now)
    : core_(std::make_shared<Transition::Core>()) {
    core_->now = std::move(now);
}

TransitionSystem::~TransitionSystem() {
    for (auto& t : core_->transitions) t->cancel();
    core_->now = [] { return 0.0; };  // the clock it read goes away with the runtime
}

TransitionRef TransitionSystem::make(TransitionParams params, std::vector<Transition::Track> tracks) {
    TransitionRef t(new Transition());
    t->core_ = core_;
    t->tracks_ = std::move(tracks);
    t->time_ = std::max(0.0, params.time);
    t->delay_ = std::max(0.0, params.delay);
    t->easing_ = params.easing ? std::move(params.easing) : Easing(&easing::linear);
    t->delta_ = params.delta;
    t->onStart_ = std::move(params.onStart);
    t->onComplete_ = std::move(params.onComplete);
    t->startMs_ = core_->now();
    // Nothing to move: the handle comes back finished, never enters the list and calls neither
    // onStart nor onComplete.
    if (t->tracks_.empty() || !t->anyTargetAlive()) {
        t->state_ = Transition::State::Finished;
        return t;
    }
    core_->transitions.push_back(t);
    return t;
}

TransitionRef TransitionSystem::to(const std::shared_ptr<PropertyTarget>& target, TransitionParams params) {
    std::vector<Transition::Track> tracks;
    if (target) {
        Transition::Track track{target, {}};
        for (auto& [name, value] : params.properties) track.properties.push_back({name, value});
        tracks.push_back(std::move(track));
    }
    return make(std::move(params), std::move(tracks));
}

TransitionRef TransitionSystem::from(const std::shared_ptr<PropertyTarget>& target, TransitionParams params) {
    if (target && target->isAlive()) {
        for (auto& [name, value] : params.properties) {
            auto current = target->getProperty(name);
            if (!current) continue;
            // With x at 50 and 200 given, x jumps to 200 and eases back to 50; with delta and 20
            // given, it jumps to 70 and eases back to 50.
            target->setProperty(name, params.delta ? *current + value : value);
            value = *current;  // back to where it was
        }
    }
    // The stored values are now absolute ones to return to, so to() must not take them as offsets.
    params.delta = false;
    return to(target, std::move(params));
}

TransitionRef TransitionSystem::dissolve(const std::shared_ptr<PropertyTarget>& source,
                                         const std::shared_ptr<PropertyTarget>& destination, double time,
                                         double delay) {
    std::vector<Transition::Track> tracks;
    if (source) tracks.push_back({source, {{"alpha", 0.0}}});
    if (destination) {
        // Hidden at once rather than at the first step, so the destination doesn't show during the
        // delay.
        if (destination->isAlive()) destination->setProperty("alpha", 0);
        tracks.push_back({destination, {{"alpha", 1.0}}});
    }
    return make({.time = time, .delay = delay}, std::move(tracks));
}

void TransitionSystem::cancel(const PropertyTarget& target) {
    // Ends the whole transition, including the tracks of its other targets: cancelling either side
    // of a dissolve stops both fades.
    for (auto& t : core_->transitions)
        if (t->hasTarget(target)) t->cancel();
}

void TransitionSystem::cancelAll() {
    for (auto& t : core_->transitions) t->cancel();
}

size_t TransitionSystem::activeCount() const {
    return std::count_if(core_->transitions.begin(), core_->transitions.end(),
                         [](const TransitionRef& t) { return !t->isDone() && t->anyTargetAlive(); });
}

void TransitionSystem::stepAll(double now) {
    auto& list = core_->transitions;
    std::erase_if(list, [](const TransitionRef& t) { return t->isDone(); });
    if (list.empty()) return;
    DispatchScope scope;
    // Transitions made by a callback during this walk first step in the next frame.
    std::vector<TransitionRef> snapshot = list;
    // One cancelled or paused by an earlier callback in this walk is still in the snapshot; step()
    // returns at its state check.
    for (auto& t : snapshot) t->step(now);
}

}  // namespace engine
