#pragma once
// Deferred release: what goes away while a dispatch runs (a touch, a key, a timer, a frame
// listener, a notification, a scene handler) is kept alive until the outermost dispatch returns,
// the way a node asked to go mid-callback is freed at the end of the frame, never under the code
// that is still running on it. A removed object is dead at once all the same (it gets no further
// callback); only its memory waits.
//
// Every entry point that calls listeners opens a DispatchScope; the runtime's frame is one, so
// whatever a frame removes is freed when the frame ends.

#include <cstddef>
#include <memory>

namespace engine {

class DispatchScope {
  public:
    DispatchScope();
    ~DispatchScope();  // the outermost one releases what was held meanwhile
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;
};

// Keeps the object alive until the outermost dispatch returns; outside any dispatch it is let go
// at once.
void releaseAfterDispatch(std::shared_ptr<const void> object);

bool insideDispatch();
size_t pendingReleases();

}  // namespace engine
