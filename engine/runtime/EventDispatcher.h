#pragma once
// The global event dispatcher: named events, each a Table with the field `name`, usually `phase`,
// and fields of its own. Every listener of a name gets the event, in the order they were added;
// a listener's result stops nothing. Listeners may be added and removed during a dispatch (see
// ListenerList).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Value.h"
#include "engine/runtime/Connection.h"
#include "engine/runtime/ListenerList.h"
#include "engine/runtime/WeakOwner.h"

namespace engine {

// Any callable taking the event; a returned value is ignored.
using EventListener = std::function<void(const Table& event)>;

class EventDispatcher {
  public:
    // The listener stays registered while the returned handle lives (or after release()). With an
    // owner, it is dropped uncalled once the owner died.
    Connection addEventListener(std::string name, EventListener listener, WeakOwner owner = {});
    // The same as destroying the handle.
    void removeEventListener(Connection& connection) { connection.disconnect(); }

    // Sends the event to every listener of event.name; returns how many were called.
    size_t dispatchEvent(const Table& event);
    // Sets `name` on the fields and sends them.
    size_t dispatchEvent(std::string_view name, Table fields);

    size_t listenerCount(std::string_view name) const;
    bool hasListeners(std::string_view name) const { return listenerCount(name) > 0; }

  private:
    ListenerList<EventListener>& listFor(std::string_view name);

    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Lists are never erased, so a running dispatch and outstanding handles stay valid.
    std::unordered_map<std::string, std::unique_ptr<ListenerList<EventListener>>, Hash, std::equal_to<>>
        lists_;
};

}  // namespace engine
