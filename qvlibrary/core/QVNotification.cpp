#include "qvlibrary/core/QVNotification.h"

#include <algorithm>

#include "engine/runtime/DeferredRelease.h"

namespace qv {

using engine::Value;
using engine::ValueList;

struct QVNotification::State {
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::vector<std::shared_ptr<Entry>>, Hash, std::equal_to<>> lists;

    std::vector<std::shared_ptr<Entry>>* find(std::string_view name) {
        auto it = lists.find(name);
        return it == lists.end() ? nullptr : &it->second;
    }
};

struct QVNotification::Entry : engine::ConnectionSlot {
    std::string name;
    std::weak_ptr<State> state;
    bool removed = false;

    // Without observer: the callback, weakly; `owned` keeps it alive while a handle or the centre
    // itself is meant to.
    std::weak_ptr<const Callback> callback;
    CallbackRef owned;

    bool hasObserver = false;
    std::weak_ptr<void> observer;
    // The observer itself: a pointer that shares its owner's control block (an aliasing pointer
    // to a member, say) is another observer than its owner.
    const void* observerAddress = nullptr;
    ObserverCall observerCall;

    // The callback as its caller knows it, to deregister it by; empty for a plain callback.
    bool byReference = false;
    std::weak_ptr<const void> callbackId;

    // Marks the entry removed and takes it off its list; a walk holding it skips it.
    void disconnect() override {
        if (removed) return;
        removed = true;
        owned.reset();
        auto s = state.lock();
        if (!s) return;
        auto* list = s->find(name);
        if (!list) return;
        auto it = std::find_if(list->begin(), list->end(), [this](const auto& e) { return e.get() == this; });
        if (it != list->end()) {
            auto keep = *it;  // the list may hold our last reference
            list->erase(it);
        }
    }
    bool connected() const override { return !removed; }
};

namespace {

template <typename A, typename B>
bool sameOwner(const std::weak_ptr<A>& a, const std::weak_ptr<B>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

// Whether the registration's observer is the given one. A pointer that is gone no longer tells
// its address; every pointer sharing its control block is gone with it, so among those the owner
// decides.
bool sameObserver(const std::weak_ptr<void>& registered, const void* registeredAddress,
                  const std::weak_ptr<void>& given) {
    if (!sameOwner(registered, given)) return false;
    auto live = given.lock();
    return !live || live.get() == registeredAddress;
}

}  // namespace

QVNotification::QVNotification() : state_(std::make_shared<State>()) {}

QVNotification::~QVNotification() {
    for (auto& [name, list] : state_->lists)
        for (auto& e : list) e->removed = true;
}

QVNotification& QVNotification::shared() {
    static QVNotification centre;
    return centre;
}

engine::Connection QVNotification::add(std::string name, std::shared_ptr<Entry> entry) {
    entry->name = name;
    entry->state = state_;
    state_->lists[std::move(name)].push_back(entry);
    return engine::Connection(std::weak_ptr<engine::ConnectionSlot>(entry));
}

engine::Connection QVNotification::registerCallback(std::string name, Callback callback) {
    auto entry = std::make_shared<Entry>();
    entry->owned = makeCallback(std::move(callback));
    entry->callback = entry->owned;
    return add(std::move(name), std::move(entry));
}

engine::Connection QVNotification::registerCallback(std::string name, CallbackRef callback) {
    auto entry = std::make_shared<Entry>();
    entry->callback = callback;
    entry->byReference = true;
    entry->callbackId = callback;
    return add(std::move(name), std::move(entry));
}

engine::Connection QVNotification::addObserver(std::string name, std::weak_ptr<void> observer,
                                               ObserverCall call, std::weak_ptr<const void> callbackId) {
    auto entry = std::make_shared<Entry>();
    entry->hasObserver = true;
    entry->observerAddress = observer.lock().get();
    entry->observer = std::move(observer);
    entry->observerCall = std::move(call);
    entry->byReference = !callbackId.expired();
    entry->callbackId = std::move(callbackId);
    return add(std::move(name), std::move(entry));
}

void QVNotification::deregister(std::string_view name) {
    auto it = state_->lists.find(name);
    if (it == state_->lists.end()) return;
    auto list = std::move(it->second);
    state_->lists.erase(it);
    for (auto& e : list) e->removed = true;
}

void QVNotification::deregister(std::string_view name, const std::weak_ptr<void>& observer) {
    auto* list = state_->find(name);
    if (!list) return;
    auto matching = *list;
    for (auto& e : matching)
        if (e->hasObserver && sameObserver(e->observer, e->observerAddress, observer)) e->disconnect();
}

void QVNotification::deregisterMatching(std::string_view name, const std::weak_ptr<void>* observer,
                                        const std::weak_ptr<const void>& callback) {
    auto* list = state_->find(name);
    if (!list) return;
    auto matching = *list;
    for (auto& e : matching) {
        if (!e->byReference || !sameOwner(e->callbackId, callback)) continue;
        if (observer && !(e->hasObserver && sameObserver(e->observer, e->observerAddress, *observer)))
            continue;
        e->disconnect();
    }
}

void QVNotification::notify(std::string_view name, const Values& values) {
    auto* list = state_->find(name);
    if (!list || list->empty()) return;
    engine::DispatchScope scope;
    // A snapshot: what a callback adds is not called in this walk, what it removes is skipped.
    auto snapshot = *list;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        auto& e = **it;
        if (e.removed) continue;
        if (e.hasObserver) {
            // A callback that is gone can never run again: its registration goes.
            if (e.byReference && e.callbackId.expired()) {
                e.disconnect();
                continue;
            }
            // An observer that is gone is skipped but keeps its place until it is deregistered.
            if (auto o = e.observer.lock()) e.observerCall(o.get(), *this, values);
            continue;
        }
        auto cb = e.callback.lock();
        if (!cb) {
            e.disconnect();
            continue;
        }
        (*cb)(*this, values);
    }
}

size_t QVNotification::registrationCount(std::string_view name) const {
    auto* list = state_->find(name);
    return list ? list->size() : 0;
}

Value QVNotification::signal(const Value& object, const Value& fn, const Value& argument) {
    return Value::function([object, fn, argument](const ValueList& values) {
        ValueList args{object, argument};
        args.insert(args.end(), values.begin(), values.end());
        return fn(args);
    });
}

}  // namespace qv
