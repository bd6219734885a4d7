#pragma once
// The engine's own property transitions, kept in one application-wide registry so that
// QVTransition::cancelAll() cancels all of them, and TransitionControls, with which an owner keeps
// its transitions by key or in a list and cancels them. These have no pause; owners that need one
// use the library's tweens (QVTransitionImproved).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Transition.h"
#include "qvlibrary/core/QVTimer.h"

namespace qv {

namespace QVTransition {

// Start the engine's transition (towards the values, from them, or a cross-dissolve) and return
// its handle; registered unless `registered` is false.
engine::TransitionRef to(const std::shared_ptr<engine::PropertyTarget>& target,
                         engine::TransitionParams params, bool registered = true);
engine::TransitionRef from(const std::shared_ptr<engine::PropertyTarget>& target,
                           engine::TransitionParams params, bool registered = true);
engine::TransitionRef dissolve(const std::shared_ptr<engine::PropertyTarget>& source,
                               const std::shared_ptr<engine::PropertyTarget>& destination, double time,
                               double delay = 0, bool registered = true);

// The engine's cancel; an absent handle is allowed.
void cancel(const engine::TransitionRef& transition);
// Cancels every registered transition. The registry keeps its entries (until their transitions
// are released), so cancelling them again later does nothing.
void cancelAll();

// The registered transitions still running or paused, oldest first.
std::vector<engine::TransitionRef> registered();

}  // namespace QVTransition

// An owner's engine transitions, by key or index. Held weakly: an entry does not keep its
// transition alive, and cancelling leaves the entry in place. Destroying the controls cancels
// every transition they hold.
class TransitionControls {
  public:
    TransitionControls() = default;
    ~TransitionControls();
    TransitionControls(const TransitionControls&) = delete;
    TransitionControls& operator=(const TransitionControls&) = delete;

    // Stores the transition under the next whole-number index and returns it.
    int64_t startTransition(const engine::TransitionRef& transition);
    // Cancels the transition under key, if any, stores the new one there and returns key.
    std::string startTransition(std::string key, const engine::TransitionRef& transition);
    void cancelTransition(const ControlKey& key);
    void cancelAllTransitions();

    const std::map<ControlKey, std::weak_ptr<engine::Transition>>& transitions() const {
        return transitions_;
    }

  private:
    void dropReleased();

    std::map<ControlKey, std::weak_ptr<engine::Transition>> transitions_;
    int64_t nextIndex_ = 1;  // never handed out twice, so a kept index cannot reach a later transition
};

}  // namespace qv
