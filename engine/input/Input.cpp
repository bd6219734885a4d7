/*
 * Routes touches and keys to their handlers and turns touches that stay in place into taps.
 * inject() queues an event and hooks the router to the frame; processQueued() then passes the
 * queue in order to dispatchTouch and dispatchKey, which can also be called directly. A touch goes
 * to its focus holder when it has one, otherwise through a hit test: captures first, then touch
 * listeners front to back, then the runtime's own event. touches_ remembers each touch until it is
 * over. Handlers may change the router while it calls them, so objects and touches are looked up
 * again afterwards.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/DeferredRelease.h"
#include "engine/runtime/Runtime.h"

namespace engine::input {

namespace {

bool alive(const DisplayObjectRef& object) {
    return object && object->isAlive();
}

double distance(double x0, double y0, double x1, double y1) {
    return std::hypot(x1 - x0, y1 - y0);
}

}  // namespace

Router::Router() = default;
Router::~Router() = default;

Router& router() {
    static Router instance;
    return instance;
}

// --- listeners

Router::ObjectListeners* Router::listenersOf(const DisplayObject* object) {
    auto it = listeners_.find(object);
    if (it == listeners_.end()) return nullptr;
    // The address may belong to an object that died and a new one made in its place.
    auto held = it->second->object.lock();
    // Erasing the entry destroys its handler lists, which marks their handlers removed, so
    // connections made for the dead object report themselves disconnected.
    if (held.get() != object) {
        listeners_.erase(it);
        return nullptr;
    }
    return it->second.get();
}

Router::ObjectListeners& Router::listenersFor(const DisplayObjectRef& object) {
    // Pruning has to come before the lookup: a new entry has no listeners yet, so a later sweep
    // would erase it as unused and leave the returned reference dangling.
    if (++addsSincePrune_ >= 64) prune();
    if (auto* existing = listenersOf(object.get())) return *existing;
    auto entry = std::make_unique<ObjectListeners>();
    entry->object = object;
    auto& ref = *entry;
    listeners_[object.get()] = std::move(entry);
    return ref;
}

void Router::prune() {
    addsSincePrune_ = 0;
    for (auto it = listeners_.begin(); it != listeners_.end();) {
        auto& l = *it->second;
        bool dead = l.object.expired();
        bool unused = l.touch.empty() && l.capture.empty() && l.tap.empty();
        it = (dead || unused) ? listeners_.erase(it) : std::next(it);
    }
    for (auto it = unmasked_.begin(); it != unmasked_.end();)
        it = it->second.expired() ? unmasked_.erase(it) : std::next(it);
}

Connection Router::addTouchListener(const DisplayObjectRef& object, TouchListener listener) {
    if (!object || !listener) return {};
    return listenersFor(object).touch.add(std::move(listener));
}

Connection Router::addTapListener(const DisplayObjectRef& object, TapListener listener) {
    if (!object || !listener) return {};
    return listenersFor(object).tap.add(std::move(listener));
}

Connection Router::addTouchCapture(const DisplayObjectRef& object, TouchListener listener) {
    if (!object || !listener) return {};
    return listenersFor(object).capture.add(std::move(listener));
}

Connection Router::addKeyListener(KeyListener listener) {
    if (!listener) return {};
    return keyListeners_.add(std::move(listener));
}

Connection Router::addKeyFilter(KeyListener filter) {
    if (!filter) return {};
    return keyFilters_.add(std::move(filter));
}

Connection takeBackKey(std::function<void()> onRelease) {
    // Both down and up are swallowed, though only the up calls onRelease. Filters run newest
    // first, so the latest taker of the back key wins.
    return router().addKeyFilter([onRelease = std::move(onRelease)](const KeyEvent& e) {
        if (!e.isBack()) return false;
        if (e.phase == KeyPhase::up && onRelease) onRelease();
        return true;
    });
}

// --- focus

void Router::setFocus(const DisplayObjectRef& object, std::optional<int> touchId) {
    if (touchId) {
        auto it = touches_.find(*touchId);
        if (it == touches_.end()) return;  // only a touch under way can be focused
        // Kept apart from the weak reference, so that dispatchTouch can tell a holder that died
        // from a touch nobody ever held.
        it->second.hasFocus = object != nullptr;
        it->second.focus = object;
        return;
    }
    // The focus for every touch is the latest word: it replaces the per-touch ones.
    for (auto& [id, t] : touches_) t.hasFocus = false, t.focus.reset();
    hasGlobalFocus_ = object != nullptr;
    globalFocus_ = object;
}

void Router::takeFocus(const DisplayObjectRef& object, int touchId) {
    auto it = touches_.find(touchId);
    if (it == touches_.end()) return;
    DisplayObjectRef previous = focus(touchId);
    if (alive(previous) && previous != object) {
        TouchEvent cancel;
        cancel.id = touchId;
        cancel.phase = TouchPhase::cancelled;
        cancel.xStart = it->second.xStart;
        cancel.yStart = it->second.yStart;
        cancel.x = it->second.x;
        cancel.y = it->second.y;
        cancel.time = stamp(-1);
        // Told first: it usually gives up the focus, which must not undo the new holder's.
        callTouch(previous, cancel);
    }
    // The cancelled listener may have ended the touch or reset the router, so the iterator from
    // above must not be used any more.
    if (touches_.count(touchId)) setFocus(object, touchId);
}

DisplayObjectRef Router::focus(int touchId) const {
    auto it = touches_.find(touchId);
    // A touch's own focus hides the global one even when its holder has died: the answer is then
    // null.
    if (it != touches_.end() && it->second.hasFocus) return it->second.focus.lock();
    if (hasGlobalFocus_) return globalFocus_.lock();
    return nullptr;
}

// --- layers and blocking

Connection Router::addModalLayer(const DisplayObjectRef& layer) {
    if (!layer) return {};
    auto scope = std::make_shared<Scope>();
    scope->onDisconnect = [this](Scope* s) {
        std::erase_if(modal_, [s](const ModalLayer& m) { return m.scope.get() == s; });
    };
    // modal_ owns the scope and the connection only refers to it. The same layer added twice makes
    // two entries, and stays a barrier until both are disconnected.
    modal_.push_back({layer, scope});
    return Connection(std::weak_ptr<ConnectionSlot>(scope));
}

Connection Router::blockTouches() {
    auto scope = std::make_shared<Scope>();
    scope->onDisconnect = [this](Scope* s) {
        std::erase_if(blocks_, [s](const std::shared_ptr<Scope>& b) { return b.get() == s; });
    };
    blocks_.push_back(scope);
    return Connection(std::weak_ptr<ConnectionSlot>(scope));
}

void Router::setHitTestMasked(const DisplayObjectRef& object, bool masked) {
    if (!object) return;
    if (masked)
        unmasked_.erase(object.get());
    else
        unmasked_[object.get()] = object;
}

HitTestRules Router::rules() const {
    HitTestRules r;
    // A rule is left empty when it has nothing to test, which spares the hit test a call per
    // object. Filled rules read the router's live lists, so they must not outlive it.
    if (!unmasked_.empty()) {
        r.ignoresMask = [this](const DisplayObject& o) {
            auto it = unmasked_.find(&o);
            return it != unmasked_.end() && it->second.lock().get() == &o;
        };
    }
    if (!modal_.empty()) {
        r.isBarrier = [this](const DisplayObject& o) {
            return std::any_of(modal_.begin(), modal_.end(),
                               [&](const ModalLayer& m) { return m.layer.lock().get() == &o; });
        };
    }
    return r;
}

HitResult Router::objectsAt(double x, double y) const {
    if (!root_) return {};
    return hitTest(root_, {x, y}, rules());
}

bool Router::takesTouches(const DisplayObject& object) const {
    auto it = listeners_.find(&object);
    // This method is const and cannot drop a stale entry as listenersOf() does, so it only ignores
    // one. Tap listeners do not count here.
    if (it == listeners_.end() || it->second->object.lock().get() != &object) return false;
    return !it->second->touch.empty() || !it->second->capture.empty();
}

// --- routing

double Router::stamp(double time) const {
    // Zero is a real time; a negative one means now.
    return time >= 0 ? time : runtime().nowMs();
}

bool Router::callTouch(const DisplayObjectRef& object, TouchEvent& event) {
    if (!alive(object)) return false;
    auto* l = listenersOf(object.get());
    if (!l || l->touch.empty()) return false;
    event.target = object;
    // The snapshot keeps its entries alive even if a listener causes this object's entry to be
    // erased, so l must not be read inside the loop.
    for (auto& entry : l->touch.snapshot()) {
        if (entry->removed) continue;
        if (!object->isAlive()) return false;  // removed by an earlier listener
        if (entry->fn(event)) return true;
    }
    return false;
}

bool Router::callCaptures(const DisplayObjectRef& primary, TouchEvent& event) {
    if (listeners_.empty()) return false;
    // The capturing objects from the target up, then called from the outermost down.
    std::vector<DisplayObjectRef> chain;
    // The whole chain is gathered before anyone is called, so a capture that moves objects in the
    // tree does not change who is asked. For a button in a group on a stage, the order of calls is
    // stage, group, button.
    for (DisplayObject* o = primary.get(); o; o = o->parent()) {
        auto* l = listenersOf(o);
        if (l && !l->capture.empty()) chain.push_back(o->self());
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const auto& object = *it;
        auto* l = listenersOf(object.get());
        if (!l) continue;
        for (auto& entry : l->capture.snapshot()) {
            if (entry->removed) continue;
            // Only this object's remaining captures are skipped; the objects further in are still
            // asked.
            if (!object->isAlive()) break;
            event.target = object;
            if (entry->fn(event)) return true;
        }
    }
    return false;
}

bool Router::dispatchTouchTo(const DisplayObjectRef& object, TouchEvent event) {
    DispatchScope scope;
    event.time = stamp(event.time);
    return callTouch(object, event);
}

bool Router::dispatchTouch(TouchEvent event) {
    DispatchScope scope;
    event.time = stamp(event.time);
    if (event.isBegan()) {
        // A touch that begins again without having ended starts over.
        touches_[event.id] = ActiveTouch{.xStart = event.x, .yStart = event.y};
    }
    auto found = touches_.find(event.id);
    if (found == touches_.end()) {
        // The rest of a touch that began before the router was reset, or never began: a move or an
        // end without a beginning reaches nobody's focus, only the hit test.
        found = touches_.emplace(event.id, ActiveTouch{.xStart = event.x, .yStart = event.y, .strayed = true})
                    .first;
    }
    ActiveTouch& touch = found->second;
    touch.x = event.x;
    touch.y = event.y;
    event.xStart = touch.xStart;
    event.yStart = touch.yStart;
    // Once set this stays set: a finger that wanders off and comes back to its start makes no tap.
    if (distance(touch.xStart, touch.yStart, event.x, event.y) > kTapSlop) touch.strayed = true;

    bool handled = false;
    // Copied now because listeners may erase or restart the touch, after which the reference above
    // is no longer valid.
    bool over = event.isOver();
    int id = event.id;

    // Who holds the touch: its own focus, else the focus for every touch.
    DisplayObjectRef holder;
    bool focused = false;
    if (touch.hasFocus) {
        focused = true;
        holder = touch.focus.lock();
        // With its holder dead, the rest of the touch is swallowed, so that no other object
        // receives a gesture from the middle.
        if (!alive(holder)) touch.hasFocus = false, touch.suppressed = true, holder.reset();
    } else if (hasGlobalFocus_) {
        focused = true;
        holder = globalFocus_.lock();
        if (!alive(holder)) hasGlobalFocus_ = false, touch.suppressed = true, holder.reset();
    }

    bool mayTap = !touch.suppressed;
    if (touch.suppressed) {
        handled = true;
    } else if (focused) {
        handled = true;  // a focused touch goes nowhere else
        if (!callCaptures(holder, event)) callTouch(holder, event);
    } else if (touchesBlocked()) {
        // A touch that begins under a block stays silent to its end, even if the block is lifted
        // meanwhile. One that began earlier loses only the events that arrive during the block.
        if (event.isBegan()) touch.suppressed = true;
        handled = true;
        mayTap = false;
    } else {
        HitResult hits = objectsAt(event.x, event.y);
        // Only the frontmost object's ancestors may capture; those of objects behind it are not
        // asked.
        if (!hits.objects.empty() && callCaptures(hits.objects.front(), event)) {
            handled = true;
        } else {
            for (const auto& object : hits.objects) {
                if (callTouch(object, event)) {
                    handled = true;
                    break;
                }
            }
        }
        // Keeps a touch stopped by a modal layer from reaching the runtime's touch listeners as if
        // it had hit nothing.
        if (!handled && hits.stoppedAtBarrier) handled = true;
        if (!handled && runtime().events().hasListeners("touch")) {
            // callTouch() and callCaptures() may have left the last object they tried in here.
            event.target.reset();
            runtime().dispatchEvent(event.toTable());
        }
    }

    if (over) {
        // Listeners may have ended or restarted the touch meanwhile; look it up again.
        auto it = touches_.find(id);
        bool strayed = it != touches_.end() && it->second.strayed;
        if (it != touches_.end()) touches_.erase(it);
        // The focus for every touch lasts until the last touch is over: with two fingers down,
        // lifting one leaves it in place.
        if (touches_.empty()) hasGlobalFocus_ = false, globalFocus_.reset();
        if (event.phase == TouchPhase::ended && mayTap && !strayed) routeTap(event, !touchesBlocked());
    }
    return handled;
}

void Router::routeTap(const TouchEvent& ended, bool mayHitTest) {
    TapEvent tap;
    tap.id = ended.id;
    tap.x = ended.x;
    tap.y = ended.y;
    tap.time = ended.time;
    // Each tap is measured against the one before it, not the first of the run, so three taps each
    // close to the last count 1, 2, 3.
    bool follows = lastTap_.count > 0 && tap.time - lastTap_.time <= kDoubleTapMs &&
                   distance(lastTap_.x, lastTap_.y, tap.x, tap.y) <= kDoubleTapSlop;
    tap.numTaps = follows ? lastTap_.count + 1 : 1;
    lastTap_ = {tap.x, tap.y, tap.time, tap.numTaps};
    // A tap under a block has already been recorded, so it still counts towards the number of the
    // next one.
    if (!mayHitTest) return;

    // Tested afresh where the touch ended, so focus has no say in who gets the tap.
    HitResult hits = objectsAt(tap.x, tap.y);
    for (const auto& object : hits.objects) {
        if (!alive(object)) continue;
        auto* l = listenersOf(object.get());
        if (!l || l->tap.empty()) continue;
        tap.target = object;
        for (auto& entry : l->tap.snapshot()) {
            if (entry->removed) continue;
            if (!object->isAlive()) break;
            if (entry->fn(tap)) return;
        }
    }
    if (!hits.stoppedAtBarrier && runtime().events().hasListeners("tap")) {
        tap.target.reset();
        runtime().dispatchEvent(tap.toTable());
    }
}

bool Router::dispatchKey(KeyEvent event) {
    DispatchScope scope;
    event.keyName = normalizeKeyName(event.keyName);
    event.time = stamp(event.time);
    auto filters = keyFilters_.snapshot();
    for (auto it = filters.rbegin(); it != filters.rend(); ++it)
        if (!(*it)->removed && (*it)->fn(event)) return true;
    bool handled = false;
    // Unlike filters, these are all called, even after one has handled the key.
    for (auto& entry : keyListeners_.snapshot()) {
        if (entry->removed) continue;
        if (entry->fn(event)) handled = true;
    }
    // Judged on the release alone: a listener that handled just the press does not hold back the
    // default action.
    if (!handled && event.isBack() && event.phase == KeyPhase::up && defaultBack_) defaultBack_();
    return handled;
}

void Router::inject(TouchEvent event) {
    attachToRuntime();
    queue_.emplace_back(std::move(event));
}

void Router::inject(KeyEvent event) {
    attachToRuntime();
    queue_.emplace_back(std::move(event));
}

void Router::processQueued() {
    // Events injected while these are routed wait for the next frame.
    auto batch = std::move(queue_);
    // A moved-from vector is not promised to be empty, and a leftover event would be routed twice.
    queue_.clear();
    for (auto& item : batch) {
        if (auto* t = std::get_if<TouchEvent>(&item))
            dispatchTouch(std::move(*t));
        else
            dispatchKey(std::move(std::get<KeyEvent>(item)));
    }
}

void Router::attachToRuntime() {
    Runtime& rt = runtime();
    // Repeated injections share one hook; a new one is made only for another runtime or after the
    // old hook was disconnected.
    if (attached_ == &rt && hook_.connected()) return;
    hook_ = rt.addHook(FramePhase::Input, [this] { processQueued(); });
    attached_ = &rt;
}

void Router::reset() {
    // Clearing also marks handlers removed, so a reset made from inside a handler stops the rest
    // of a running snapshot. The frame hook is left in place.
    listeners_.clear();
    keyListeners_.clear();
    keyFilters_.clear();
    defaultBack_ = nullptr;
    touches_.clear();
    hasGlobalFocus_ = false;
    globalFocus_.reset();
    lastTap_ = {};
    modal_.clear();
    blocks_.clear();
    unmasked_.clear();
    queue_.clear();
    root_.reset();
    addsSincePrune_ = 0;
}

}  // namespace engine::input
