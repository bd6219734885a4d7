/*
 * Runs tweens that change object properties over time. to() and from() pass their parameters to
 * Engine::make(), which fixes begin, change and end for each property and adds the tween to a
 * shared registry; one frame listener steps the tweens until they finish, are cancelled or lose
 * their object. Finishing only flags a tween and compact() drops it later, so callbacks may start
 * and cancel tweens during the walk. ImprovedTransitionControls keeps weak references to tweens
 * and engine transitions under keys, and cancels those that still exist when it is destroyed.
 */
#include "qvlibrary/QVTransitionImproved.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/QVTransition.h"

namespace qv {

namespace {

// Indexed by the value of TweenProperty, so the order here must match the order of that
// enumeration.
constexpr std::array<std::string_view, kTweenPropertyCount> kPropertyNames{
    "x",        "y",     "width", "height",     "xScale",     "yScale",       "alpha",
    "rotation", "maskX", "maskY", "maskScaleX", "maskScaleY", "maskRotation",
};

constexpr const char* kObjectMissing = "Transition Warning: Object Missing. Cancelling transition.";

bool alive(const TweenTarget& target) {
    return target && target->isAlive();
}

}  // namespace

std::string_view tweenPropertyName(TweenProperty property) {
    return kPropertyNames[static_cast<size_t>(property)];
}

std::optional<double>& TweenParams::operator[](TweenProperty property) {
    // Goes through the const overload so that the switch exists once. Casting const away is
    // allowed because this object is not const here.
    return const_cast<std::optional<double>&>(std::as_const(*this)[property]);
}

const std::optional<double>& TweenParams::operator[](TweenProperty property) const {
    switch (property) {
        case TweenProperty::X:
            return x;
        case TweenProperty::Y:
            return y;
        case TweenProperty::Width:
            return width;
        case TweenProperty::Height:
            return height;
        case TweenProperty::XScale:
            return xScale;
        case TweenProperty::YScale:
            return yScale;
        case TweenProperty::Alpha:
            return alpha;
        case TweenProperty::Rotation:
            return rotation;
        case TweenProperty::MaskX:
            return maskX;
        case TweenProperty::MaskY:
            return maskY;
        case TweenProperty::MaskScaleX:
            return maskScaleX;
        case TweenProperty::MaskScaleY:
            return maskScaleY;
        case TweenProperty::MaskRotation:
            // Leaves the switch so that the function ends in a return on every path.
            break;
    }
    return maskRotation;
}

// The registry of running tweens, oldest first, and the one per-frame listener that steps them.
// A finished tween is only flagged at once; it is dropped from the list after the frame's walk (or
// once many have gathered), so cancelling costs no search and the walk is never disturbed.
struct Tween::Engine {
    std::vector<TweenRef> registry;
    size_t finished = 0;  // flagged, not yet dropped
    // True during the walk in step(). The registry must not shrink meanwhile, since the walk goes
    // by index and holds plain pointers.
    bool stepping = false;
    engine::Connection frame;

    // Never destroyed: owners with static storage may still cancel their tweens at exit.
    static Engine& get() {
        static Engine* e = new Engine();
        return *e;
    }

    void bind() {
        if (frame.connected()) return;
        // A runtime that went away took its frames with it: its tweens can never run again.
        for (auto& t : registry) t->running_ = false;
        // The tweens stopped above were not counted in finished; compact() goes by running_ and
        // drops them all the same.
        if (!stepping) compact();
        frame = engine::runtime().addFrameListener(
            [this](const engine::Table& event) { step(event.number("time")); });
    }

    void add(TweenRef tween) {
        // Keeps flagged tweens from piling up between frames. Of 100 entries, 40 flagged ones stay
        // (80 is not above 100), while 51 are dropped (102 is). Up to 32 flagged ones are left
        // alone, however short the list.
        if (!stepping && finished > 32 && finished * 2 > registry.size()) compact();
        registry.push_back(std::move(tween));
    }

    void finish(Tween& t) {
        // A tween that is already finished is not counted a second time.
        if (!t.running_) return;
        t.running_ = false;
        ++finished;
        // This may release the last reference to t, so t must not be touched afterwards.
        if (!stepping && finished > 32 && finished * 2 > registry.size()) compact();
    }

    void compact() {
        std::erase_if(registry, [](const TweenRef& t) {
            if (t->running_) return false;
            // No callback of a finished tween runs again; dropping them breaks cycles through
            // handles they captured.
            t->onStart_ = {};
            t->onComplete_ = {};
            t->onFrac_.reset();
            return true;
        });
        finished = 0;
    }

    void step(double frameTime) {
        // Tweens made during this walk first step in the next frame.
        const size_t n = registry.size();
        stepping = true;
        // Goes by index because a callback may add a tween, and the growing vector would
        // invalidate iterators.
        for (size_t i = 0; i < n; ++i) {
            Tween* t = registry[i].get();  // the registry keeps it alive until after the walk
            // Asked for each tween in turn, as a callback earlier in the same walk may have
            // cancelled this one.
            if (t->running_) t->step(frameTime);
        }
        stepping = false;
        if (finished > 0) compact();
    }

    TweenRef make(const TweenTarget& obj, TweenParams params) {
        // Without an object there is no tween; the free functions pause(), resume() and cancel()
        // accept the nullptr.
        if (!obj) return nullptr;
        // Has to come before add(): when it makes a new connection, it stops every tween then in
        // the registry.
        bind();

        TweenRef t(new Tween());
        t->obj_ = obj;
        // The plain pointer spares a lock in each frame, but may be used only after obj_ has shown
        // that the object still exists, as stillThere() does.
        t->raw_ = obj.get();
        // Begin values are fixed now, not when the delay ends. A removed object is not read: its
        // tween ends with the warning at its first frame.
        if (obj->isAlive()) {
            for (size_t i = 0; i < kTweenPropertyCount; ++i) {
                const auto& given = params[static_cast<TweenProperty>(i)];
                if (!given) continue;
                std::optional<double> current = obj->getProperty(kPropertyNames[i]);
                if (!current) continue;  // the object has no such property
                Slot& s = t->slots_[i];
                s.active = true;
                s.begin = *current;
                // With delta the given value is a distance: from 100, a given 50 means change 50
                // and end 150. Without it the value is the goal: change -50 and end 50.
                if (params.delta) {
                    s.change = *given;
                    s.end = s.begin + s.change;
                } else {
                    s.end = *given;
                    s.change = s.end - s.begin;
                }
                // Lists the slots in use, so that the work of each frame visits only those.
                t->taking_[t->takingCount_++] = static_cast<uint8_t>(i);
            }
        }
        t->easing_ = easingNamed(params.transition);
        t->time_ = params.time;
        t->delay_ = params.delay;
        t->onStart_ = std::move(params.onStart);
        t->onComplete_ = std::move(params.onComplete);
        t->onFrac_ = std::move(params.onFrac);
        // The clock starts now, so the time until the first frame already counts.
        t->prevTime_ = engine::runtime().nowMs();
        add(t);
        return t;
    }

    template <typename Fn>
    void forEachNewestFirst(Fn fn) {
        // A copy with strong references: fn may finish tweens, which can compact the registry in
        // the middle of the walk.
        std::vector<TweenRef> live;
        live.reserve(registry.size());
        for (auto it = registry.rbegin(); it != registry.rend(); ++it)
            if ((*it)->running_) live.push_back(*it);
        for (auto& t : live) fn(*t);
    }
};

TweenTarget Tween::obj() const {
    auto target = obj_.lock();
    // An object that is still referenced but no longer alive also gives nullptr.
    return alive(target) ? target : nullptr;
}

void Tween::cancel() {
    Engine::get().finish(*this);
}

// Gives the object only while the tween runs and the object lives. A lost object ends the tween
// with one warning and no onComplete. step() asks again after a callback before it goes on, since
// the callback may have cancelled the tween or removed the object.
engine::PropertyTarget* Tween::stillThere() {
    if (!running_) return nullptr;
    if (!obj_.expired() && raw_->isAlive()) return raw_;
    engine::log::warning(kObjectMissing);
    cancel();
    return nullptr;
}

void Tween::call(const TweenCallback& cb) const {
    if (!cb) return;
    TweenTarget target = obj_.lock();  // held for the call: the callback may drop its own reference
    cb(target);
}

// step() calls this only with elapsed above 0 and below time_, so time_ is above zero when the
// easing receives it.
void Tween::apply(engine::PropertyTarget& target, double elapsed) {
    for (uint8_t k = 0; k < takingCount_; ++k) {
        const Slot& s = slots_[taking_[k]];
        // Every property is set absolutely, scales too, so a curve through 0 is safe.
        target.setProperty(kPropertyNames[taking_[k]], easing_(elapsed, s.begin, s.change, time_));
    }
}

void Tween::applyEnd(engine::PropertyTarget& target) {
    // Uses the stored end values rather than the easing's last result, so the object lands exactly
    // on them.
    for (uint8_t k = 0; k < takingCount_; ++k)
        target.setProperty(kPropertyNames[taking_[k]], slots_[taking_[k]].end);
}

void Tween::step(double frameTime) {
    if (!active_) {
        // Time spent paused never counts.
        prevTime_ = frameTime;
        return;
    }
    double elapsed = frameTime - prevTime_;
    // Negated so that NaN becomes 0 too, like a clock that went backwards.
    if (!(elapsed > 0)) elapsed = 0;

    // A removed object gets no further call of any kind, onStart included.
    engine::PropertyTarget* target = stillThere();
    if (!target) return;

    // Runs at the first step that is not paused, before the delay has passed. The callback is
    // moved out first, so it cannot run twice.
    if (onStart_) {
        TweenCallback cb = std::move(onStart_);
        onStart_ = {};
        call(cb);
        if (!(target = stillThere())) return;
    }

    // The scale acts on the delay as well as the duration: at a scale of 2, a delay of 100 is over
    // after 50 of frame time.
    timePassed_ += elapsed * timeScale_;
    const double e = timePassed_ - delay_;
    if (e > 0) {
        // A duration of 0 ends here, so the division by time_ further down never sees a zero.
        if (e >= time_) {
            applyEnd(*target);
            // One frame can pass both the fraction and the end: with time 100 and fraction 0.5, e
            // may go from 40 to 110. The listener then still runs, ahead of onComplete. A fraction
            // above 1 is dropped unheard.
            if (onFrac_ && onFrac_->fraction <= 1) {
                TweenCallback cb = std::move(onFrac_->listener);
                onFrac_.reset();
                call(cb);
                if (!stillThere()) return;
            }
            onFrac_.reset();
            // The tween still counts as running while this callback runs; it is flagged as
            // finished only afterwards.
            if (onComplete_) {
                TweenCallback cb = std::move(onComplete_);
                onComplete_ = {};
                call(cb);
            }
            cancel();
            return;
        }
        // Called before this frame's values are set, so the listener still sees those of the frame
        // before.
        if (onFrac_ && e / time_ >= onFrac_->fraction) {
            TweenCallback cb = std::move(onFrac_->listener);
            onFrac_.reset();
            call(cb);
            if (!(target = stillThere())) return;
        }
        apply(*target, e);
    }
    if (running_) prevTime_ = frameTime;
}

namespace QVTransitionImproved {

TweenRef to(const TweenTarget& obj, TweenParams params) {
    return Tween::Engine::get().make(obj, std::move(params));
}

// Puts the object at the given values at once and tweens it back to where it was. This rewrites
// the caller's params: with the object at x = 100 and x = 0 given, the object jumps to 0 and
// params.x becomes 100.
TweenRef from(const TweenTarget& obj, TweenParams& params) {
    if (!obj) return nullptr;
    if (obj->isAlive()) {
        for (size_t i = 0; i < kTweenPropertyCount; ++i) {
            auto& given = params[static_cast<TweenProperty>(i)];
            if (!given) continue;
            std::optional<double> current = obj->getProperty(kPropertyNames[i]);
            if (!current) continue;
            // With delta, an object at 100 and a given 20 jump to 120; the value turns into -20,
            // so to() begins at 120 and ends at 100.
            if (params.delta) {
                obj->setProperty(kPropertyNames[i], *current + *given);
                given = -*given;
            } else {
                obj->setProperty(kPropertyNames[i], *given);
                given = *current;
            }
        }
    }
    // Passes a copy, so the caller's params keep their callbacks.
    return to(obj, params);
}

TweenRef from(const TweenTarget& obj, TweenParams&& params) {
    // A named rvalue reference is an lvalue, so this calls the overload above and not itself.
    return from(obj, params);
}

void pause(const TweenRef& tween) {
    if (tween) tween->pause();
}

void resume(const TweenRef& tween) {
    if (tween) tween->resume();
}

void cancel(const TweenRef& tween) {
    if (tween) tween->cancel();
}

void pauseAll() {
    Tween::Engine::get().forEachNewestFirst([](Tween& t) { t.pause(); });
}

void resumeAll() {
    Tween::Engine::get().forEachNewestFirst([](Tween& t) { t.resume(); });
}

void cancelAll() {
    Tween::Engine& engine = Tween::Engine::get();
    engine.forEachNewestFirst([](Tween& t) { t.cancel(); });
    // Drops the callbacks right away; during a walk, step() does this at its end.
    if (!engine.stepping) engine.compact();
}

std::vector<TweenRef> running() {
    std::vector<TweenRef> out;
    for (auto& t : Tween::Engine::get().registry)
        if (t->isRunning()) out.push_back(t);
    return out;
}

size_t runningCount() {
    const auto& registry = Tween::Engine::get().registry;
    return static_cast<size_t>(
        std::count_if(registry.begin(), registry.end(), [](const TweenRef& t) { return t->isRunning(); }));
}

}  // namespace QVTransitionImproved

ImprovedTransitionControls::~ImprovedTransitionControls() {
    // Ends what was started through this object, so no later frame runs callbacks that may refer
    // to its owner.
    cancelAllTransitions();
}

void ImprovedTransitionControls::dropReleased() {
    std::erase_if(entries_, [](const auto& entry) {
        // An entry uses one of its two references and the empty one counts as expired, so it goes
        // once the used one is released.
        return entry.second.tween.expired() && entry.second.transition.expired();
    });
}

ImprovedTransitionControls::Entry& ImprovedTransitionControls::replace(const std::string& key,
                                                                       const void* incoming) {
    // Must precede the lookup: a newly made slot is empty and would be dropped as released.
    dropReleased();
    Entry& slot = entries_[ControlKey(key)];
    // Storing the same handle again under its key must not cancel it.
    if (auto old = slot.tween.lock(); old && old.get() != incoming) old->cancel();
    if (auto old = slot.transition.lock(); old && old.get() != incoming) QVTransition::cancel(old);
    return slot;
}

std::string ImprovedTransitionControls::startTransition(std::string key, const TweenRef& tween) {
    Entry& slot = replace(key, tween.get());
    slot = Entry{tween, {}};
    return key;
}

std::string ImprovedTransitionControls::startTransition(std::string key,
                                                        const engine::TransitionRef& transition) {
    Entry& slot = replace(key, transition.get());
    slot = Entry{{}, transition};
    return key;
}

// Numbered handles take a fresh index each time, so storing one cancels no other.
int64_t ImprovedTransitionControls::startTransition(const TweenRef& tween) {
    dropReleased();
    int64_t index = nextIndex_++;
    entries_[ControlKey(index)] = Entry{tween, {}};
    return index;
}

int64_t ImprovedTransitionControls::startTransition(const engine::TransitionRef& transition) {
    dropReleased();
    int64_t index = nextIndex_++;
    entries_[ControlKey(index)] = Entry{{}, transition};
    return index;
}

template <typename Fn>
void ImprovedTransitionControls::forEach(Fn fn) {
    // Nothing below calls back, but a snapshot keeps the walk independent of the map.
    std::vector<std::pair<TweenRef, engine::TransitionRef>> live;
    live.reserve(entries_.size());
    // Locks every handle first, so that each stays alive until fn has had it.
    for (auto& [key, e] : entries_) live.emplace_back(e.tween.lock(), e.transition.lock());
    for (auto& [tween, transition] : live) fn(tween, transition);
}

void ImprovedTransitionControls::pauseTransition(const ControlKey& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    QVTransitionImproved::pause(it->second.tween.lock());
    if (auto t = it->second.transition.lock()) t->pause();
}

void ImprovedTransitionControls::resumeTransition(const ControlKey& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    QVTransitionImproved::resume(it->second.tween.lock());
    if (auto t = it->second.transition.lock()) t->resume();
}

void ImprovedTransitionControls::cancelTransition(const ControlKey& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    QVTransitionImproved::cancel(it->second.tween.lock());
    // The entry itself stays until a later start finds its handle released.
    QVTransition::cancel(it->second.transition.lock());
}

void ImprovedTransitionControls::pauseAllTransitions() {
    forEach([](const TweenRef& tween, const engine::TransitionRef& transition) {
        QVTransitionImproved::pause(tween);
        if (transition) transition->pause();
    });
}

void ImprovedTransitionControls::resumeAllTransitions() {
    forEach([](const TweenRef& tween, const engine::TransitionRef& transition) {
        QVTransitionImproved::resume(tween);
        if (transition) transition->resume();
    });
}

void ImprovedTransitionControls::cancelAllTransitions() {
    forEach([](const TweenRef& tween, const engine::TransitionRef& transition) {
        QVTransitionImproved::cancel(tween);
        QVTransition::cancel(transition);
    });
}

TweenRef ImprovedTransitionControls::tween(const ControlKey& key) const {
    auto it = entries_.find(key);
    // Also nullptr when the key holds an engine transition, or a tween that has been released.
    return it == entries_.end() ? nullptr : it->second.tween.lock();
}

}  // namespace qv
