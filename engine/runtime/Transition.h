#pragma once
// The engine's own property transitions: numeric properties of a target (a display object, or any
// PropertyTarget) eased from their values to end values over a time, after a delay. Transitions
// step in the per-frame phase, before the "enterFrame" listeners. The target is held weakly: once
// it is gone or removed (isAlive() false) its transitions end with no further step or callback.
//
// A transition takes its begin values when it starts moving (after its delay), so a delayed
// transition moves from wherever its target is by then. End values are set exactly at the end.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/Easing.h"
#include "engine/runtime/PropertyTarget.h"

namespace engine {

class Transition;
using TransitionRef = std::shared_ptr<Transition>;
using TransitionCallback = std::function<void(const std::shared_ptr<PropertyTarget>& target)>;
// Property name and value, in the order given ("x", "y", "xScale", "yScale", "rotation",
// "alpha", "width", "height", ... whatever the target offers).
using PropertyValues = std::vector<std::pair<std::string, double>>;

struct TransitionParams {
    double time = 500;  // ms
    double delay = 0;   // ms before the values start to change
    Easing easing{};    // empty: easing::linear
    PropertyValues properties{};
    bool delta = false;               // the values are offsets from the current ones
    TransitionCallback onStart{};     // when the values start to change
    TransitionCallback onComplete{};  // after the end values are set
};

class Transition {
  public:
    enum class State { Running, Paused, Finished, Cancelled };

    void cancel();  // no further step or callback; no-op when done
    void pause();   // holds the values; the time paused does not count
    void resume();

    State state() const { return state_; }
    bool isRunning() const { return state_ == State::Running; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isDone() const { return state_ == State::Finished || state_ == State::Cancelled; }
    bool hasTarget(const PropertyTarget& target) const;
    std::shared_ptr<PropertyTarget> target() const;  // the first target, when still there

    struct Core;

  private:
    friend class TransitionSystem;
    Transition() = default;

    struct Property {
        std::string name;
        double given = 0;  // end value, or offset with delta
        double begin = 0;
        double change = 0;
        bool valid = false;  // the target had the property when the transition started
    };
    struct Track {
        std::weak_ptr<PropertyTarget> target;
        std::vector<Property> properties;
        bool alive() const;
    };

    bool anyTargetAlive() const;
    void step(double now);
    void begin();

    std::weak_ptr<Core> core_;
    std::vector<Track> tracks_;
    double time_ = 0;
    double delay_ = 0;
    Easing easing_;
    bool delta_ = false;
    TransitionCallback onStart_, onComplete_;
    double startMs_ = 0;  // when it was made, moved on by the time spent paused
    double pausedAt_ = 0;
    bool started_ = false;  // begin values taken, onStart called
    State state_ = State::Running;
};

class TransitionSystem {
  public:
    explicit TransitionSystem(std::function<double()> now);
    ~TransitionSystem();
    TransitionSystem(const TransitionSystem&) = delete;
    TransitionSystem& operator=(const TransitionSystem&) = delete;

    // Eases the target's properties to the given values. A null target gives a finished handle.
    TransitionRef to(const std::shared_ptr<PropertyTarget>& target, TransitionParams params);
    // Sets the target to the given values at once (offsets with delta) and eases back to the
    // values it had.
    TransitionRef from(const std::shared_ptr<PropertyTarget>& target, TransitionParams params);
    // Cross-dissolve: fades source out and destination in (from alpha 0) over time ms.
    TransitionRef dissolve(const std::shared_ptr<PropertyTarget>& source,
                           const std::shared_ptr<PropertyTarget>& destination, double time, double delay = 0);

    // An empty handle is allowed and does nothing.
    void cancel(const TransitionRef& transition) {
        if (transition) transition->cancel();
    }
    void cancel(const PropertyTarget& target);  // every transition of that target
    void cancelAll();

    // Steps every transition to frame time `now`. Run by the frame's per-frame phase.
    void stepAll(double now);

    size_t activeCount() const;

  private:
    TransitionRef make(TransitionParams params, std::vector<Transition::Track> tracks);

    std::shared_ptr<Transition::Core> core_;
};

}  // namespace engine
