#pragma once
// Named events sent to one display object (a scroll list tells its items that they gained or lost
// the focus with a "focus" event): every listener added for the object and the event's name gets
// it, oldest first. Listeners are held by their handles and dropped once the object is removed;
// they may be added and removed while an event is being sent.

#include <string>

#include "engine/core/Value.h"
#include "engine/display/DisplayObject.h"
#include "engine/runtime/Connection.h"
#include "engine/runtime/EventDispatcher.h"

namespace engine {

Connection addObjectEventListener(const DisplayObjectRef& object, std::string name, EventListener listener);

// Sends the event (its field `name` says which listeners get it) to the object's listeners;
// returns how many were called. A removed object gets nothing.
size_t dispatchObjectEvent(const DisplayObjectRef& object, const Table& event);

}  // namespace engine
