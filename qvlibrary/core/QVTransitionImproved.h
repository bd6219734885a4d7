#pragma once
// The library's own tween engine: a tween eases up to thirteen properties of an object from their
// current values to targets (or by offsets) with a named easing, after an optional delay, with a
// time scale, pause and resume, and start, fraction and completion callbacks. Every running tween
// is stepped by the per-frame event. ImprovedTransitionControls keep an owner's tweens (and engine
// transitions) by key or in a list, and pause, resume and cancel them together.

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/PropertyTarget.h"
#include "engine/runtime/Transition.h"
#include "qvlibrary/core/QVEasing.h"
#include "qvlibrary/core/QVTimer.h"

namespace qv {

enum class TweenProperty : uint8_t {
    X,
    Y,
    Width,
    Height,
    XScale,
    YScale,
    Alpha,
    Rotation,
    MaskX,
    MaskY,
    MaskScaleX,
    MaskScaleY,
    MaskRotation,
};
inline constexpr size_t kTweenPropertyCount = 13;
static_assert(kTweenPropertyCount == engine::kAnimatedPropertyCount &&
              static_cast<size_t>(TweenProperty::MaskRotation) ==
                  static_cast<size_t>(engine::AnimatedProperty::maskRotation));
// The property's name on the target: "x", "y", "width", ..., "maskRotation".
std::string_view tweenPropertyName(TweenProperty property);

using TweenTarget = std::shared_ptr<engine::PropertyTarget>;

// A tween callback: anything callable with the animated object, or with nothing.
class TweenCallback {
  public:
    TweenCallback() = default;
    template <typename F>
    requires(!std::same_as<std::decay_t<F>, TweenCallback> && std::invocable<F&, const TweenTarget&>)
        TweenCallback(F f)
        : fn_(std::move(f)) {}
    template <typename F>
    requires(!std::same_as<std::decay_t<F>, TweenCallback> && !std::invocable<F&, const TweenTarget&> &&
             std::invocable<F&>) TweenCallback(F f)
        : fn_([g = std::move(f)](const TweenTarget&) mutable { g(); }) {}

    explicit operator bool() const { return static_cast<bool>(fn_); }
    void operator()(const TweenTarget& obj) const { fn_(obj); }

  private:
    std::function<void(const TweenTarget&)> fn_;
};

// Called once, when the given share of the time has passed.
struct TweenFrac {
    double fraction = 0;
    TweenCallback listener{};
};

// Parameters of QVTransitionImproved::to and from. A property left out does not take part.
struct TweenParams {
    std::optional<double> x{}, y{}, width{}, height{}, xScale{}, yScale{}, alpha{}, rotation{};
    std::optional<double> maskX{}, maskY{}, maskScaleX{}, maskScaleY{}, maskRotation{};
    double time = 500;                  // ms
    double delay = 0;                   // ms before the values start to change
    std::string transition = "linear";  // easing name; an unknown name is linear
    bool delta = false;                 // the targets are offsets from the current values
    TweenCallback onStart{};            // on the first active frame, also while the delay runs
    std::optional<TweenFrac> onFrac{};
    TweenCallback onComplete{};  // when the end values are set

    std::optional<double>& operator[](TweenProperty property);
    const std::optional<double>& operator[](TweenProperty property) const;
};

class Tween;
using TweenRef = std::shared_ptr<Tween>;

// A tween record. Running from QVTransitionImproved::to (or from) until it completes or is
// cancelled; then finished for good: it gets no frame and calls no callback again.
class Tween {
  public:
    // The object, while it exists and has not been removed.
    TweenTarget obj() const;

    bool takesPart(TweenProperty p) const { return channel(p) != nullptr; }
    double begin(TweenProperty p) const { return channel(p) ? channel(p)->begin : 0; }
    double end(TweenProperty p) const { return channel(p) ? ends_[static_cast<size_t>(p)] : 0; }
    double change(TweenProperty p) const { return channel(p) ? channel(p)->change : 0; }

    Easing transition() const { return state().easing; }
    double time() const { return state().time; }
    double delay() const { return state().delay; }
    double timeScale() const { return state().timeScale; }
    void setTimeScale(double scale) { state().timeScale = scale; }  // at any time
    double timePassed() const { return state().timePassed; }        // ms while active, already scaled
    double prevTime() const { return state().prevTime; }            // frame time last seen
    bool isActive() const { return state().active; }                // false while paused
    bool isRunning() const { return running_; }                     // not yet completed or cancelled

    void pause() { state().active = false; }
    void resume() { state().active = true; }
    void cancel();

    struct Engine;

  private:
    friend struct Engine;
    // A property that takes part.
    struct Channel {
        double begin = 0, change = 0;
        engine::AnimatedProperty property{};
    };
    static constexpr size_t kNearChannels = 2;  // both scales, or both coordinates

    // What a frame reads and writes. While the tween runs it lies in the engine's list of
    // running tweens, beside every other one's, so that a frame walks one array and touches the
    // record only at the start, at the end, or for a third property; once the tween has finished
    // the record keeps it.
    struct State {
        // The object, valid while `object` has not expired: one thread, so checking expiry is
        // enough and a frame need not lock it.
        engine::PropertyTarget* raw = nullptr;
        std::weak_ptr<engine::PropertyTarget> object;
        Easing easing = easing::linear;
        double time = 500;
        double delay = 0;
        double timeScale = 1;
        double timePassed = 0;
        double prevTime = 0;
        uint8_t channelCount = 0;
        bool active = true;
        bool startWaits = false;                        // onStart_ is set
        bool fracWaits = false;                         // onFrac_ is set
        std::array<Channel, kNearChannels> channels{};  // the first ones; the rest in farChannels_
    };

    State& state();
    const State& state() const;
    const Channel* channel(TweenProperty p) const;
    Channel& channelAt(State& s, size_t k) {
        return k < kNearChannels ? s.channels[k] : farChannels_[k - kNearChannels];
    }
    void call(const State& s, const TweenCallback& cb) const;
    void apply(State& s, double elapsed);
    void applyEnd(State& s);

    bool running_ = true;
    size_t slot_ = 0;  // where the engine keeps the state while the tween runs
    State kept_;       // the state before the engine takes it and after the tween has finished
    std::array<Channel, kTweenPropertyCount - kNearChannels> farChannels_{};
    std::array<double, kTweenPropertyCount> ends_{};  // by property
    TweenCallback onStart_, onComplete_;
    std::optional<TweenFrac> onFrac_;
    double fracAt_ = 0;  // onFrac_'s fraction, while it waits
};

namespace QVTransitionImproved {

// Makes a running tween of obj towards the targets. A null object gives no tween (nullptr).
TweenRef to(const TweenTarget& obj, TweenParams params);
// Sets obj to the given values at once and tweens it back to the values it had. The parameters
// are changed in place: each given property then holds the value the tween returns to (the
// negated offset with delta).
TweenRef from(const TweenTarget& obj, TweenParams& params);
TweenRef from(const TweenTarget& obj, TweenParams&& params);

// Each accepts an empty handle and a finished tween.
void pause(const TweenRef& tween);
void resume(const TweenRef& tween);
void cancel(const TweenRef& tween);  // no callback is called
// Every running tween, newest first.
void pauseAll();
void resumeAll();
void cancelAll();

// The running tweens (active or paused), oldest first.
std::vector<TweenRef> running();
size_t runningCount();

}  // namespace QVTransitionImproved

// An owner's tweens, and engine transitions that it keeps beside them, by key or index. Held
// weakly: an entry does not keep its tween alive, and pausing, resuming or cancelling leaves the
// entry in place. Destroying the controls cancels everything they hold.
class ImprovedTransitionControls {
  public:
    struct Entry {
        std::weak_ptr<Tween> tween;
        std::weak_ptr<engine::Transition> transition;
    };

    ImprovedTransitionControls() = default;
    ~ImprovedTransitionControls();
    ImprovedTransitionControls(const ImprovedTransitionControls&) = delete;
    ImprovedTransitionControls& operator=(const ImprovedTransitionControls&) = delete;

    // Cancels what is stored under key, if anything, stores the new one there and returns key.
    std::string startTransition(std::string key, const TweenRef& tween);
    std::string startTransition(std::string key, const engine::TransitionRef& transition);
    // Stores under the next whole-number index and returns the index.
    int64_t startTransition(const TweenRef& tween);
    int64_t startTransition(const engine::TransitionRef& transition);

    void pauseTransition(const ControlKey& key);
    void resumeTransition(const ControlKey& key);
    void cancelTransition(const ControlKey& key);
    void pauseAllTransitions();
    void resumeAllTransitions();
    void cancelAllTransitions();

    const std::map<ControlKey, Entry>& transitions() const { return entries_; }
    TweenRef tween(const ControlKey& key) const;  // the tween under key, while it exists

  private:
    // Drops the entries whose tween and transition are gone, once the map has doubled since the
    // last time, so that starting a tween costs no walk over every entry.
    void dropReleased();
    // The entry under key, after cancelling what it held (unless that is `incoming` itself).
    Entry& replace(const std::string& key, const void* incoming);
    template <typename Fn>
    void forEach(Fn fn);

    std::map<ControlKey, Entry> entries_;
    int64_t nextIndex_ = 1;  // never handed out twice, so a kept index cannot reach a later tween
    size_t sweepAt_ = 8;
};

}  // namespace qv
