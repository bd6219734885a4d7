#include "qvlibrary/core/QVTransitionImproved.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVTransition.h"

namespace qv {

namespace {

engine::AnimatedProperty animated(size_t index) {
    return static_cast<engine::AnimatedProperty>(index);
}

constexpr const char* kObjectMissing = "Transition Warning: Object Missing. Cancelling transition.";

bool alive(const TweenTarget& target) {
    return target && target->isAlive();
}

}  // namespace

std::string_view tweenPropertyName(TweenProperty property) {
    return engine::propertyName(animated(static_cast<size_t>(property)));
}

std::optional<double>& TweenParams::operator[](TweenProperty property) {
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
            break;
    }
    return maskRotation;
}

// The registry of running tweens, oldest first, and the one per-frame listener that steps them.
// The registry holds each running tween's state itself, one after another, so that a frame walks
// one array. A finished tween is only flagged at once; it is dropped from the list after the
// frame's walk (or once many have gathered), so cancelling costs no search and the walk is never
// disturbed; tweens made during the walk wait beside it and join the list after it.
struct Tween::Engine {
    struct Running {
        State state;
        Tween* tween = nullptr;  // the record, kept alive by `record`
        bool running = true;
        TweenRef record;
    };

    static constexpr size_t kPrefetchAhead = 8;

    std::vector<Running> registry;
    std::vector<Running> incoming;  // made during the walk; each one's slot counts on from the registry's
    size_t finished = 0;            // flagged, not yet dropped
    bool stepping = false;
    engine::Connection frame;

    // Never destroyed: owners with static storage may still cancel their tweens at exit.
    static Engine& get() {
        static Engine* e = new Engine();
        return *e;
    }

    Running& entryOf(const Tween& t) {
        return t.slot_ < registry.size() ? registry[t.slot_] : incoming[t.slot_ - registry.size()];
    }

    void bind() {
        if (frame.connected()) return;
        // A runtime that went away took its frames with it: its tweens can never run again.
        for (auto* list : {&registry, &incoming})
            for (auto& r : *list)
                if (r.running) finish(*r.tween);
        if (!stepping) compact();
        frame = engine::runtime().addFrameListener(
            [this](const engine::Table& event) { step(event.number("time")); });
    }

    void add(TweenRef tween) {
        Tween& t = *tween;
        Running entry{std::move(t.kept_), &t, true, std::move(tween)};
        if (stepping) {
            t.slot_ = registry.size() + incoming.size();
            incoming.push_back(std::move(entry));
            return;
        }
        if (finished > 32 && finished * 2 > registry.size()) compact();
        t.slot_ = registry.size();
        registry.push_back(std::move(entry));
    }

    void finish(Tween& t) {
        if (!t.running_) return;
        Running& entry = entryOf(t);
        t.kept_ = entry.state;
        t.running_ = false;
        entry.running = false;
        ++finished;
        if (!stepping && finished > 32 && finished * 2 > registry.size()) compact();
    }

    void compact() {
        std::vector<TweenRef> dropped;
        size_t kept = 0;
        for (size_t i = 0; i < registry.size(); ++i) {
            if (!registry[i].running) {
                dropped.push_back(std::move(registry[i].record));
                continue;
            }
            if (kept != i) registry[kept] = std::move(registry[i]);
            registry[kept].tween->slot_ = kept;
            ++kept;
        }
        registry.resize(kept);
        finished = 0;
        // No callback of a finished tween runs again; dropping them breaks cycles through handles
        // they captured. Done once the list is whole again: what they held may cancel tweens.
        for (auto& t : dropped) {
            t->onStart_ = {};
            t->onComplete_ = {};
            t->onFrac_.reset();
        }
    }

    void step(double frameTime) {
        if (stepping) return;  // a frame run from inside a tween's callback does not step them again
        const size_t n = registry.size();
        stepping = true;
        // The registry neither grows nor shrinks during the walk, so an entry stays where it is.
        for (size_t i = 0; i < n; ++i) {
            // Every step reads its object, which lies elsewhere in memory: asking for the object a
            // few steps ahead lets those reads overlap rather than wait one after the other. (A
            // prefetch never faults, even for an object already gone.)
            if (i + kPrefetchAhead < n) {
                const auto* ahead = reinterpret_cast<const char*>(registry[i + kPrefetchAhead].state.raw);
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 48);
            }
            Running& r = registry[i];
            if (r.running) stepOne(r, frameTime);
        }
        stepping = false;
        if (finished > 0) compact();
        // Tweens made during this walk first step in the next frame.
        for (auto& entry : incoming) {
            entry.tween->slot_ = registry.size();
            registry.push_back(std::move(entry));
        }
        incoming.clear();
    }

    // The object while it exists and is not removed; otherwise warns, cancels and gives null.
    static engine::PropertyTarget* stillThere(Running& r) {
        if (!r.running) return nullptr;
        if (!r.state.object.expired() && r.state.raw->isAlive()) return r.state.raw;
        engine::log::warning(kObjectMissing);
        r.tween->cancel();
        return nullptr;
    }

    static void stepOne(Running& r, double frameTime) {
        State& s = r.state;
        if (!s.active) {
            // Time spent paused never counts.
            s.prevTime = frameTime;
            return;
        }
        double elapsed = frameTime - s.prevTime;
        if (!(elapsed > 0)) elapsed = 0;

        // A removed object gets no further call of any kind, onStart included.
        engine::PropertyTarget* target = stillThere(r);
        if (!target) return;
        Tween& t = *r.tween;

        if (s.startWaits) {
            s.startWaits = false;
            TweenCallback cb = std::move(t.onStart_);
            t.onStart_ = {};
            t.call(s, cb);
            if (!(target = stillThere(r))) return;
        }

        s.timePassed += elapsed * s.timeScale;
        const double e = s.timePassed - s.delay;
        if (e > 0) {
            if (e >= s.time) {
                t.applyEnd(s);
                if (s.fracWaits && t.fracAt_ <= 1) {
                    s.fracWaits = false;
                    TweenCallback cb = std::move(t.onFrac_->listener);
                    t.onFrac_.reset();
                    t.call(s, cb);
                    if (!stillThere(r)) return;
                }
                s.fracWaits = false;
                t.onFrac_.reset();
                if (t.onComplete_) {
                    TweenCallback cb = std::move(t.onComplete_);
                    t.onComplete_ = {};
                    t.call(s, cb);
                }
                t.cancel();
                return;
            }
            if (s.fracWaits && e / s.time >= t.fracAt_) {
                s.fracWaits = false;
                TweenCallback cb = std::move(t.onFrac_->listener);
                t.onFrac_.reset();
                t.call(s, cb);
                if (!(target = stillThere(r))) return;
            }
            t.apply(s, e);
        }
        if (r.running) s.prevTime = frameTime;
    }

    TweenRef make(const TweenTarget& obj, TweenParams params) {
        if (!obj) return nullptr;
        bind();

        TweenRef t(new Tween());
        State& s = t->kept_;
        s.object = obj;
        s.raw = obj.get();
        // Begin values are fixed now, not when the delay ends. A removed object is not read: its
        // tween ends with the warning at its first frame.
        if (obj->isAlive()) {
            for (size_t i = 0; i < kTweenPropertyCount; ++i) {
                const auto& given = params[static_cast<TweenProperty>(i)];
                if (!given) continue;
                std::optional<double> current = obj->getPropertyAt(animated(i));
                if (!current) continue;  // the object has no such property
                Channel& c = t->channelAt(s, s.channelCount++);
                c.property = animated(i);
                c.begin = *current;
                double& end = t->ends_[i];
                if (params.delta) {
                    c.change = *given;
                    end = c.begin + c.change;
                } else {
                    end = *given;
                    c.change = end - c.begin;
                }
            }
        }
        s.easing = easingNamed(params.transition);
        s.time = params.time;
        s.delay = params.delay;
        s.prevTime = engine::runtime().nowMs();
        t->onStart_ = std::move(params.onStart);
        t->onComplete_ = std::move(params.onComplete);
        t->onFrac_ = std::move(params.onFrac);
        s.startWaits = static_cast<bool>(t->onStart_);
        s.fracWaits = t->onFrac_.has_value();
        if (t->onFrac_) t->fracAt_ = t->onFrac_->fraction;
        add(t);
        return t;
    }

    template <typename Fn>
    void forEachNewestFirst(Fn fn) {
        std::vector<TweenRef> live;
        live.reserve(registry.size() + incoming.size());
        for (auto* list : {&incoming, &registry})
            for (auto it = list->rbegin(); it != list->rend(); ++it)
                if (it->running) live.push_back(it->record);
        for (auto& t : live) fn(*t);
    }
};

Tween::State& Tween::state() {
    return running_ ? Engine::get().entryOf(*this).state : kept_;
}

const Tween::State& Tween::state() const {
    return running_ ? Engine::get().entryOf(*this).state : kept_;
}

TweenTarget Tween::obj() const {
    auto target = state().object.lock();
    return alive(target) ? target : nullptr;
}

void Tween::cancel() {
    Engine::get().finish(*this);
}

void Tween::call(const State& s, const TweenCallback& cb) const {
    if (!cb) return;
    TweenTarget target = s.object.lock();  // held for the call: the callback may drop its own reference
    cb(target);
}

const Tween::Channel* Tween::channel(TweenProperty p) const {
    const State& s = state();
    for (size_t k = 0; k < s.channelCount; ++k) {
        const Channel& c = k < kNearChannels ? s.channels[k] : farChannels_[k - kNearChannels];
        if (c.property == animated(static_cast<size_t>(p))) return &c;
    }
    return nullptr;
}

void Tween::apply(State& s, double elapsed) {
    for (size_t k = 0; k < s.channelCount; ++k) {
        const Channel& c = channelAt(s, k);
        // Every property is set absolutely, scales too, so a curve through 0 is safe.
        s.raw->setPropertyAt(c.property, s.easing(elapsed, c.begin, c.change, s.time));
    }
}

void Tween::applyEnd(State& s) {
    for (size_t k = 0; k < s.channelCount; ++k) {
        const Channel& c = channelAt(s, k);
        s.raw->setPropertyAt(c.property, ends_[static_cast<size_t>(c.property)]);
    }
}

namespace QVTransitionImproved {

TweenRef to(const TweenTarget& obj, TweenParams params) {
    return Tween::Engine::get().make(obj, std::move(params));
}

TweenRef from(const TweenTarget& obj, TweenParams& params) {
    if (!obj) return nullptr;
    if (obj->isAlive()) {
        for (size_t i = 0; i < kTweenPropertyCount; ++i) {
            auto& given = params[static_cast<TweenProperty>(i)];
            if (!given) continue;
            std::optional<double> current = obj->getPropertyAt(animated(i));
            if (!current) continue;
            if (params.delta) {
                obj->setPropertyAt(animated(i), *current + *given);
                given = -*given;
            } else {
                obj->setPropertyAt(animated(i), *given);
                given = *current;
            }
        }
    }
    return to(obj, params);
}

TweenRef from(const TweenTarget& obj, TweenParams&& params) {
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
    if (!engine.stepping) engine.compact();
}

std::vector<TweenRef> running() {
    std::vector<TweenRef> out;
    Tween::Engine& engine = Tween::Engine::get();
    for (auto* list : {&engine.registry, &engine.incoming})
        for (auto& r : *list)
            if (r.running) out.push_back(r.record);
    return out;
}

size_t runningCount() {
    Tween::Engine& engine = Tween::Engine::get();
    size_t n = 0;
    for (auto* list : {&engine.registry, &engine.incoming})
        for (auto& r : *list) n += r.running;
    return n;
}

}  // namespace QVTransitionImproved

ImprovedTransitionControls::~ImprovedTransitionControls() {
    cancelAllTransitions();
}

void ImprovedTransitionControls::dropReleased() {
    if (entries_.size() < sweepAt_) return;
    std::erase_if(entries_, [](const auto& entry) {
        return entry.second.tween.expired() && entry.second.transition.expired();
    });
    sweepAt_ = std::max<size_t>(8, 2 * entries_.size());
}

ImprovedTransitionControls::Entry& ImprovedTransitionControls::replace(const std::string& key,
                                                                       const void* incoming) {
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
    return it == entries_.end() ? nullptr : it->second.tween.lock();
}

}  // namespace qv
