#pragma once
// Which display objects lie under a content point, front to back: later children before earlier
// ones, children before the group that holds them. A hidden object (isVisible false or alpha 0)
// takes touches only with isHitTestable; a masked object takes them only where its mask lets it
// show, unless masking is switched off for hits on that object.

#include <functional>
#include <memory>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/display/Group.h"

namespace engine::input {

struct HitTestRules {
    // Objects whose mask does not clip hits.
    std::function<bool(const DisplayObject&)> ignoresMask;
    // Layers that take every touch: nothing behind one of them is hit.
    std::function<bool(const DisplayObject&)> isBarrier;
};

struct HitResult {
    std::vector<DisplayObjectRef> objects;  // front to back
    bool stoppedAtBarrier = false;          // a modal layer hid what lies behind it
};

HitResult hitTest(const DisplayObjectRef& root, Point contentPoint, const HitTestRules& rules = {});

// Whether the object's mask lets the content point through (true without a mask).
bool maskContains(const DisplayObject& object, Point contentPoint);

}  // namespace engine::input
