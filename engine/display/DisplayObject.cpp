/*
 * Places display objects within their parents and answers for their bounds, removal and named
 * properties. The anchor, the reference point in local coordinates, feeds localTransform;
 * contentTransform chains that up through the parents, and point conversion, hit tests and content
 * bounds build on the result. Removal detaches an object and marks its whole subtree, and access
 * by name resolves to an enum value that selects a field or a size setter.
 */
#include "engine/display/DisplayObject.h"

#include <array>

#include "engine/display/Group.h"
#include "engine/runtime/DeferredRelease.h"

namespace engine {

DisplayObject::~DisplayObject() = default;

Point DisplayObject::anchor() const {
    // A group's anchor is stored, not derived, so children added or moved later do not shift the
    // group until a reference point is set again.
    if (isGroup()) return groupAnchor_;
    Point f = referenceFraction(reference_);
    // The local origin is the centre: at width 100 a fraction of 0 gives -50 and 0.5 gives 0.
    return {(f.x - 0.5) * width(), (f.y - 0.5) * height()};
}

void DisplayObject::setReferencePoint(ReferencePoint point) {
    // Must be read before reference_ changes, because a leaf's anchor is computed from it.
    Point before = anchor();
    reference_ = point;
    if (isGroup()) {
        Bounds b;
        collectBounds(Affine{}, b);
        if (b.empty()) {
            groupAnchor_ = {0, 0};
        } else {
            Point f = referenceFraction(point);
            groupAnchor_ = {b.xMin + f.x * b.width(), b.yMin + f.y * b.height()};
        }
    }
    Point after = anchor();
    // The anchor moved by (after - before) in local coordinates; moving the position by the same
    // vector as the parent sees it keeps every local point where it was.
    Affine rs = Affine::rotationDegrees(rotation) * Affine::scaling(xScale, yScale);
    // A leaf 100 wide at scale 2 going from centre to left edge has its anchor move from 0 to -50,
    // so x drops by 100.
    Point shift = rs.applyVector({after.x - before.x, after.y - before.y});
    x += shift.x;
    y += shift.y;
}

void DisplayObject::setWidth(double w) {
    // x and y stay put while a leaf's anchor follows the size, so it grows away from its reference
    // point: with a left reference the left edge does not move.
    setSize(w, height_);
}
void DisplayObject::setHeight(double h) {
    setSize(width_, h);
}

Affine DisplayObject::localTransform() const {
    Point a = anchor();
    // Applied right to left: the anchor goes to the origin, then scale, rotation and the move to
    // (x, y). Scaling and turning therefore leave the reference point in place.
    return Affine::translation(x, y) * Affine::rotationDegrees(rotation) * Affine::scaling(xScale, yScale) *
           Affine::translation(-a.x, -a.y);
}

Affine DisplayObject::contentTransform() const {
    Affine m = localTransform();
    // Each parent multiplies from the left because it acts after everything below it; the topmost
    // object's own transform is included.
    for (const Group* p = parent_; p; p = p->parent_) m = p->localTransform() * m;
    return m;
}

Point DisplayObject::localToContent(double lx, double ly) const {
    return contentTransform().apply({lx, ly});
}

Point DisplayObject::contentToLocal(double cx, double cy) const {
    Affine m = contentTransform();
    if (!m.invertible()) return anchor();
    return m.inverse().apply({cx, cy});
}

void DisplayObject::collectBounds(const Affine& toTarget, Bounds& out) const {
    out.add(toTarget.mapRect(-width() / 2, -height() / 2, width() / 2, height() / 2));
}

Bounds DisplayObject::contentBounds() const {
    Bounds b;
    Affine m = contentTransform();
    collectBounds(m, b);
    if (b.empty()) b.add(m.apply(anchor()));
    return b;
}

Bounds DisplayObject::localBounds() const {
    Bounds b;
    collectBounds(Affine{}, b);
    if (b.empty()) b.add(Point{0, 0});
    return b;
}

bool DisplayObject::containsContentPoint(double cx, double cy) const {
    if (isGroup()) return false;
    Affine m = contentTransform();
    // A zero scale has no inverse, and such an object covers no area to hit.
    if (!m.invertible()) return false;
    Point p = m.inverse().apply({cx, cy});
    // Points exactly on the edge count as inside.
    return std::fabs(p.x) <= width() / 2 && std::fabs(p.y) <= height() / 2;
}

void DisplayObject::removeSelf() {
    if (parent_) {
        auto keep = parent_->detach(this);  // keeps this object alive until it is marked
        markRemoved();
        // A handler still running on it (or on what it holds) finishes before it is freed.
        releaseAfterDispatch(std::move(keep));
        return;
    }
    markRemoved();
}

void DisplayObject::markRemoved() {
    removed_ = true;
    // The cast relies on isGroup() being true for Group and its subclasses alone. Children stay in
    // the group but report themselves as not alive.
    if (isGroup())
        for (auto& c : static_cast<Group*>(this)->children_) c->markRemoved();
}

void DisplayObject::toFront() {
    // The parent holds at least this object, so the last index cannot wrap below zero.
    if (parent_) parent_->moveTo(this, parent_->numChildren() - 1);
}

void DisplayObject::toBack() {
    if (parent_) parent_->moveTo(this, 0);
}

std::optional<double> DisplayObject::getProperty(std::string_view n) const {
    // Visibility is a bool outside the field table, so it is answered before the name lookup.
    if (n == "isVisible") return isVisible ? 1.0 : 0.0;
    const auto property = animatedPropertyNamed(n);
    if (!property) return std::nullopt;
    return getPropertyAt(*property);
}

bool DisplayObject::setProperty(std::string_view n, double v) {
    if (n == "isVisible") {
        isVisible = v != 0;
        return true;
    }
    const auto property = animatedPropertyNamed(n);
    return property && setPropertyAt(*property, v);
}

namespace {

// The field behind each animated property; width and height have setters of their own instead.
constexpr std::array<double DisplayObject::*, kAnimatedPropertyCount> kFields{
    &DisplayObject::x,
    &DisplayObject::y,
    nullptr,
    nullptr,
    &DisplayObject::xScale,
    &DisplayObject::yScale,
    &DisplayObject::alpha,
    &DisplayObject::rotation,
    &DisplayObject::maskX,
    &DisplayObject::maskY,
    &DisplayObject::maskScaleX,
    &DisplayObject::maskScaleY,
    &DisplayObject::maskRotation,
};

}  // namespace

std::optional<double> DisplayObject::getPropertyAt(AnimatedProperty p) const {
    if (p == AnimatedProperty::width) return width();
    if (p == AnimatedProperty::height) return height();
    // The enum value is the index, so kFields must keep the order of AnimatedProperty. Its null
    // entries for width and height are never reached, as both return above.
    return this->*kFields[static_cast<size_t>(p)];
}

bool DisplayObject::setPropertyAt(AnimatedProperty p, double v) {
    // Size goes through the virtual setters so that a subclass can react, as a group does by
    // changing its scale.
    if (p == AnimatedProperty::width)
        setWidth(v);
    else if (p == AnimatedProperty::height)
        setHeight(v);
    else
        this->*kFields[static_cast<size_t>(p)] = v;
    return true;
}

void DisplayObject::drawSelf(DrawContext&, const Affine&, double) {}

}  // namespace engine
