#include "engine/input/HitTest.h"

#include <cmath>

#include "engine/display/Mask.h"

namespace engine::input {

bool maskContains(const DisplayObject& object, Point p) {
    const auto& mask = object.mask();
    if (!mask || !mask->texture()) return true;
    TextureData& texture = *mask->texture();
    Affine toContent = object.contentTransform();
    if (!toContent.invertible()) return false;
    // The same placement as drawing: mask pixels centred on (maskX, maskY), scaled and turned.
    double f = texture.factor();
    Affine maskToLocal = Affine::translation(object.maskX, object.maskY) *
                         Affine::rotationDegrees(object.maskRotation) *
                         Affine::scaling(object.maskScaleX / f, object.maskScaleY / f) *
                         Affine::translation(-texture.pixelWidth() / 2.0, -texture.pixelHeight() / 2.0);
    Affine maskToContent = toContent * maskToLocal;
    if (!maskToContent.invertible()) return false;
    Point q = maskToContent.inverse().apply(p);
    return texture.coverage(static_cast<int>(std::floor(q.x)), static_cast<int>(std::floor(q.y))) > 0;
}

namespace {

struct Walker {
    Point p;
    const HitTestRules& rules;
    HitResult& result;

    // Returns whether the object or something in it was hit.
    bool visit(const DisplayObjectRef& object) {
        if (result.stoppedAtBarrier) return false;
        if (!object || !object->isAlive()) return false;
        // A modal layer stops the search even while it is hidden or fading in.
        bool barrier = rules.isBarrier && rules.isBarrier(*object);
        bool shown = object->isVisible && object->alpha > 0;
        bool hittable = (shown || object->isHitTestable) && object->xScale != 0 && object->yScale != 0;
        bool hit = false;
        bool clipped = hittable && object->mask() && !(rules.ignoresMask && rules.ignoresMask(*object)) &&
                       !maskContains(*object, p);
        if (hittable && !clipped) {
            if (object->isGroup()) {
                // Walk a copy: nothing changes the tree during a hit test, but stay safe.
                auto children = static_cast<const Group&>(*object).children();
                for (auto it = children.rbegin(); it != children.rend() && !result.stoppedAtBarrier; ++it)
                    hit = visit(*it) || hit;
                if (hit && !result.stoppedAtBarrier) result.objects.push_back(object);
            } else if (object->containsContentPoint(p.x, p.y)) {
                hit = true;
                result.objects.push_back(object);
            }
        }
        if (barrier) result.stoppedAtBarrier = true;
        return hit;
    }
};

}  // namespace

HitResult hitTest(const DisplayObjectRef& root, Point contentPoint, const HitTestRules& rules) {
    HitResult result;
    Walker walker{contentPoint, rules, result};
    walker.visit(root);
    return result;
}

}  // namespace engine::input
