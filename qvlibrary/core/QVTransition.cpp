/*
 * Starts the engine's transitions and, unless told otherwise, records weak references to them so
 * that they can be listed and cancelled together. TransitionControls gives an owner a second weak
 * index over the transitions passed to it, by text or number. Neither store keeps a transition
 * alive, so a cancel first locks the reference and skips what has been released. Cancelling leaves
 * entries in place; released ones go when a later start sweeps them.
 */
#include "qvlibrary/core/QVTransition.h"

#include <algorithm>

#include "engine/runtime/Runtime.h"

namespace qv {

namespace {

// Weak entries: the engine keeps a transition while it runs; once released it leaves by itself.
struct Registry {
    std::vector<std::weak_ptr<engine::Transition>> transitions;
    size_t sweepAt = 64;

    void add(const engine::TransitionRef& transition) {
        if (transitions.size() >= sweepAt) {
            // Only released transitions go; a finished one that somebody still holds keeps its
            // entry, so registered() has to check isDone() as well. With 100 left the next sweep
            // waits for 200 entries.
            std::erase_if(transitions, [](const auto& w) { return w.expired(); });
            sweepAt = std::max<size_t>(64, transitions.size() * 2);
        }
        transitions.push_back(transition);
    }
};

// Never destroyed: owners with static storage may still cancel their transitions at exit.
Registry& registry() {
    static Registry* r = new Registry();
    return *r;
}

engine::TransitionRef track(engine::TransitionRef transition, bool registered) {
    // An empty result from the engine is handed back but not recorded.
    if (registered && transition) registry().add(transition);
    return transition;
}

}  // namespace

namespace QVTransition {

engine::TransitionRef to(const std::shared_ptr<engine::PropertyTarget>& target,
                         engine::TransitionParams params, bool registered) {
    return track(engine::transition::to(target, std::move(params)), registered);
}

engine::TransitionRef from(const std::shared_ptr<engine::PropertyTarget>& target,
                           engine::TransitionParams params, bool registered) {
    return track(engine::transition::from(target, std::move(params)), registered);
}

engine::TransitionRef dissolve(const std::shared_ptr<engine::PropertyTarget>& source,
                               const std::shared_ptr<engine::PropertyTarget>& destination, double time,
                               double delay, bool registered) {
    return track(engine::transition::dissolve(source, destination, time, delay), registered);
}

void cancel(const engine::TransitionRef& transition) {
    if (transition) transition->cancel();
}

void cancelAll() {
    // A snapshot: nothing a cancel does may change the walk.
    std::vector<engine::TransitionRef> live;
    for (auto& w : registry().transitions)
        if (auto t = w.lock()) live.push_back(std::move(t));
    for (auto& t : live) t->cancel();
}

std::vector<engine::TransitionRef> registered() {
    std::vector<engine::TransitionRef> out;
    for (auto& w : registry().transitions) {
        auto t = w.lock();
        if (t && !t->isDone()) out.push_back(std::move(t));
    }
    return out;
}

}  // namespace QVTransition

TransitionControls::~TransitionControls() {
    // The entries are weak, so dropping the map alone would leave the transitions running.
    cancelAllTransitions();
}

void TransitionControls::dropReleased() {
    std::erase_if(transitions_, [](const auto& entry) { return entry.second.expired(); });
}

int64_t TransitionControls::startTransition(const engine::TransitionRef& transition) {
    dropReleased();
    int64_t index = nextIndex_++;
    transitions_[ControlKey(index)] = transition;
    return index;
}

std::string TransitionControls::startTransition(std::string key, const engine::TransitionRef& transition) {
    dropReleased();
    ControlKey k(key);
    // A new key gets an empty slot, whose lock() gives null, so nothing is cancelled. Storing the
    // same transition again under its key must not cancel it either.
    auto& slot = transitions_[k];
    if (auto old = slot.lock(); old && old != transition) QVTransition::cancel(old);
    slot = transition;
    return key;
}

void TransitionControls::cancelTransition(const ControlKey& key) {
    auto it = transitions_.find(key);
    // A released transition locks to null, which cancel() accepts.
    if (it != transitions_.end()) QVTransition::cancel(it->second.lock());
}

void TransitionControls::cancelAllTransitions() {
    // Strong references keep the transitions alive until the last cancel, and the cancels run off
    // the map rather than inside its walk.
    std::vector<engine::TransitionRef> live;
    for (auto& [key, w] : transitions_)
        if (auto t = w.lock()) live.push_back(std::move(t));
    for (auto& t : live) QVTransition::cancel(t);
}

}  // namespace qv
