/*
 * Keeps one group, with pages under dialogs, as the last child of its root. create() builds the
 * groups and registers a frame hook that calls raise().
 */
#include "engine/native/NativeLayer.h"

#include "engine/runtime/Runtime.h"

namespace engine::native {

std::shared_ptr<NativeLayer> NativeLayer::create(const std::shared_ptr<Group>& root) {
    std::shared_ptr<NativeLayer> layer(new NativeLayer());
    layer->root_ = root;
    layer->group_ = Group::create();
    layer->group_->name = "nativeLayer";
    layer->pages_ = Group::create();
    layer->dialogs_ = Group::create();
    layer->group_->insert(layer->pages_);
    layer->group_->insert(layer->dialogs_);
    if (root) root->insert(layer->group_);
    std::weak_ptr<NativeLayer> weak = layer;
    // The hook captures a weak pointer, because a shared one stored in the runtime would keep the
    // layer alive and its destructor would not run.
    layer->hook_ = runtime().addHook(FramePhase::Network, [weak] {
        if (auto self = weak.lock()) self->raise();
    });
    return layer;
}

NativeLayer::~NativeLayer() {
    hook_.disconnect();
    if (group_) group_->removeSelf();
}

void NativeLayer::raise() {
    auto root = root_.lock();
    if (!root || !group_->isAlive()) return;
    if (group_->parent() != root.get()) {
        root->insert(group_);
        return;
    }
    // The last child is the front one, so a layer already there is left untouched.
    if (root->numChildren() > 0 && root->children().back() != group_) group_->toFront();
}

}  // namespace engine::native
