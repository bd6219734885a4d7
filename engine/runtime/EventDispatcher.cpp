/*
 * Keeps one listener list per event name, made at the first registration, and passes an event to
 * the list its name selects. A name nobody registered for costs a lookup and creates nothing.
 */
#include "engine/runtime/EventDispatcher.h"

namespace engine {

ListenerList<EventListener>& EventDispatcher::listFor(std::string_view name) {
    auto it = lists_.find(name);
    if (it == lists_.end())
        it = lists_.emplace(std::string(name), std::make_unique<ListenerList<EventListener>>()).first;
    return *it->second;
}

Connection EventDispatcher::addEventListener(std::string name, EventListener listener, WeakOwner owner) {
    // An empty function would throw when called, so it gets an unconnected handle instead.
    if (!listener) return {};
    return listFor(name).add(std::move(listener), std::move(owner));
}

size_t EventDispatcher::dispatchEvent(const Table& event) {
    auto it = lists_.find(event.text("name"));
    if (it == lists_.end()) return 0;
    // Hold the list by reference: lists are never erased while the dispatcher lives.
    return it->second->call(event);
}

size_t EventDispatcher::dispatchEvent(std::string_view name, Table fields) {
    fields.set("name", Value(name));
    return dispatchEvent(fields);
}

// Still counts listeners whose owner died until a dispatch drops them.
size_t EventDispatcher::listenerCount(std::string_view name) const {
    auto it = lists_.find(name);
    return it == lists_.end() ? 0 : it->second->size();
}

}  // namespace engine
