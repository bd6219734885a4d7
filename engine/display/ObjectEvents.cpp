#include "engine/display/ObjectEvents.h"

#include <memory>
#include <unordered_map>

namespace engine {

namespace {

struct ObjectEntry {
    std::weak_ptr<DisplayObject> object;
    EventDispatcher events;
};

// Keyed by address; the weak reference tells a live entry from one whose object died and whose
// address was reused.
std::unordered_map<const DisplayObject*, std::unique_ptr<ObjectEntry>>& registry() {
    static std::unordered_map<const DisplayObject*, std::unique_ptr<ObjectEntry>> entries;
    return entries;
}

ObjectEntry* find(const DisplayObject* object) {
    auto& r = registry();
    auto it = r.find(object);
    if (it == r.end()) return nullptr;
    if (it->second->object.lock().get() != object) {
        r.erase(it);
        return nullptr;
    }
    return it->second.get();
}

void pruneDead() {
    auto& r = registry();
    for (auto it = r.begin(); it != r.end();) it = it->second->object.expired() ? r.erase(it) : std::next(it);
}

}  // namespace

Connection addObjectEventListener(const DisplayObjectRef& object, std::string name, EventListener listener) {
    if (!object || !listener) return {};
    ObjectEntry* entry = find(object.get());
    if (!entry) {
        pruneDead();
        auto made = std::make_unique<ObjectEntry>();
        made->object = object;
        entry = made.get();
        registry()[object.get()] = std::move(made);
    }
    return entry->events.addEventListener(std::move(name), std::move(listener), WeakOwner(object));
}

size_t dispatchObjectEvent(const DisplayObjectRef& object, const Table& event) {
    if (!object || !object->isAlive()) return 0;
    ObjectEntry* entry = find(object.get());
    // The entry stays while its object lives, so a listener that adds listeners cannot free it.
    return entry ? entry->events.dispatchEvent(event) : 0;
}

}  // namespace engine
