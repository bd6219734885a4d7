#pragma once
// DisplayObject: the base of everything drawn. Objects live in std::shared_ptr; a group holds its
// children and a child knows its parent without owning it.
//
// Placement: (x, y) is where the object's reference point sits in its parent; rotation (degrees,
// clockwise on screen) and the scales turn and stretch the object about that point. Local
// coordinates do not depend on the reference point: a leaf (rectangle, image, sprite, text) has
// its centre at its local origin, a group's local origin is the origin of its children's
// coordinates. Setting a reference point never moves the object: it re-expresses x and y.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "engine/display/Geometry.h"
#include "engine/runtime/PropertyTarget.h"

namespace engine {

class Group;
class Mask;
class DrawContext;

class DisplayObject : public PropertyTarget {
  public:
    ~DisplayObject() override;
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

  private:
    // Read with the placement whenever a tween steps the object: kept at the front beside it.
    bool removed_ = false;

  public:
    // Placement and appearance. Scales are set absolutely; zero and negative values are legal
    // (zero draws nothing, negative mirrors).
    double x = 0;
    double y = 0;
    double xScale = 1;
    double yScale = 1;
    double rotation = 0;
    double alpha = 1;  // multiplied down through groups; clamped to [0, 1] when drawn
    bool isVisible = true;
    bool isHitTestable = false;  // lets a hidden object still take touches

    // The mask's centre sits at (maskX, maskY) in local coordinates, scaled and turned by these.
    double maskX = 0;
    double maskY = 0;
    double maskScaleX = 1;
    double maskScaleY = 1;
    double maskRotation = 0;

    std::string name;  // for debugging and messages
    Table fields;      // behaviour and data carried by the object

    // Re-expresses x and y for the new reference point; the object stays where it is. A leaf's
    // reference point follows its size; a group's is taken from its children's bounds now.
    void setReferencePoint(ReferencePoint point);
    ReferencePoint referencePoint() const { return reference_; }
    // The reference point in local coordinates.
    Point anchor() const;

    // Size in local points, before the object's own scale. A group's is the size of its
    // children's bounds; setting it scales the group so it shows at that size.
    virtual double width() const { return width_; }
    virtual double height() const { return height_; }
    virtual void setWidth(double w);
    virtual void setHeight(double h);

    // Transforms: local to parent, and local to content (the stage's coordinates).
    Affine localTransform() const;
    Affine contentTransform() const;
    Point localToContent(double lx, double ly) const;
    // A point in content coordinates in local ones; for an object scaled to zero every point
    // maps to its reference point.
    Point contentToLocal(double cx, double cy) const;

    // Bounds in content points of the object and all its children, hidden ones included (masks
    // do not clip bounds). An empty group gives its origin.
    Bounds contentBounds() const;
    // The same in the object's local coordinates.
    Bounds localBounds() const;
    // Whether a content point lies on the object's own rectangle (always false for a group).
    bool containsContentPoint(double cx, double cy) const;

    Group* parent() const { return parent_; }
    // Takes the object (and its children) out of the display: it is no longer alive and gets no
    // further callback from sprites, tweens, timers or touches.
    virtual void removeSelf();
    bool isAlive() const override { return !removed_; }
    void toFront();  // to the top of its parent's drawing order
    void toBack();

    void setMask(std::shared_ptr<Mask> mask) { mask_ = std::move(mask); }
    const std::shared_ptr<Mask>& mask() const { return mask_; }

    // Numeric properties by name: "x", "y", "xScale", "yScale", "rotation", "alpha", "width",
    // "height", "maskX", "maskY", "maskScaleX", "maskScaleY", "maskRotation", "isVisible" (0 or 1).
    std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;
    std::optional<double> getPropertyAt(AnimatedProperty property) const override;
    bool setPropertyAt(AnimatedProperty property, double value) override;

    virtual bool isGroup() const { return false; }
    std::shared_ptr<DisplayObject> self() {
        return std::static_pointer_cast<DisplayObject>(shared_from_this());
    }

    // Drawing of the object's own content with the transform local → window pixels; groups draw
    // nothing themselves (the renderer walks their children).
    virtual void drawSelf(DrawContext& context, const Affine& toPixels, double alpha);

  protected:
    DisplayObject() = default;
    // Grows `out` by the object's geometry (and its children's) mapped by `toTarget`.
    virtual void collectBounds(const Affine& toTarget, Bounds& out) const;
    // Width and height of a leaf; the reference point follows.
    void setSize(double w, double h) { width_ = w, height_ = h; }
    // Puts the reference point without re-expressing x and y (for constructors).
    void initReferencePoint(ReferencePoint point) { reference_ = point; }
    void markRemoved();

    double width_ = 0;
    double height_ = 0;

  private:
    friend class Group;
    Group* parent_ = nullptr;
    ReferencePoint reference_ = ReferencePoint::center;
    Point groupAnchor_;
    std::shared_ptr<Mask> mask_;
};

}  // namespace engine
