#pragma once
// The layer native views draw in: a group on top of its root (normally the stage) that stays above
// everything else there, as a phone's own views float above the game's drawing. Web pages go in
// its lower part, alerts in its upper one, so an alert always covers a page.
//
// Scenes and overlays are inserted into the root at any time; before every frame is drawn (in the
// runtime's network phase) the layer moves back to the front when something went above it.

#include <memory>

#include "engine/display/Group.h"
#include "engine/runtime/Connection.h"

namespace engine::native {

class NativeLayer {
  public:
    static std::shared_ptr<NativeLayer> create(const std::shared_ptr<Group>& root);
    ~NativeLayer();
    NativeLayer(const NativeLayer&) = delete;
    NativeLayer& operator=(const NativeLayer&) = delete;

    const std::shared_ptr<Group>& pages() const { return pages_; }
    const std::shared_ptr<Group>& dialogs() const { return dialogs_; }
    const std::shared_ptr<Group>& group() const { return group_; }

    // Puts the layer back on top of its root now (the frame hook does it before each drawing).
    void raise();

  private:
    NativeLayer() = default;

    std::weak_ptr<Group> root_;
    std::shared_ptr<Group> group_, pages_, dialogs_;
    Connection hook_;
};

}  // namespace engine::native
