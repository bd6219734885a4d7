#pragma once
// Group: a display object holding children. Insertion order is drawing order (later children draw
// over earlier ones). Indexes are 0-based.

#include <memory>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/display/DisplayObject.h"

namespace engine {

class Group : public DisplayObject {
  public:
    static std::shared_ptr<Group> create();
    ~Group() override;

    // Appends the child on top; a child of another group (or of this one) is moved here.
    void insert(std::shared_ptr<DisplayObject> child);
    // Inserts at a drawing position (0 = bottom), clamped to the number of children.
    void insert(size_t index, std::shared_ptr<DisplayObject> child);
    // Removes the child like its removeSelf(); false when it is not a child of this group.
    bool remove(const DisplayObject* child);
    bool remove(const std::shared_ptr<DisplayObject>& child) { return remove(child.get()); }

    size_t numChildren() const { return children_.size(); }
    const std::shared_ptr<DisplayObject>& child(size_t index) const { return children_.at(index); }
    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }
    std::optional<size_t> indexOf(const DisplayObject* child) const;

    // State that lives exactly as long as the group: a screen's per-visit state belongs to its
    // view, and handlers reach it through a weak reference, so a change of scene can never free
    // it under a handler that still runs (the handler's lock keeps it). The state must not hold
    // the group itself strongly.
    template <class T>
    std::shared_ptr<T> own(std::shared_ptr<T> state) {
        if (state) owned_.emplace_back(&typeid(T), state);
        return state;
    }
    // The state of that type the group owns (the first one); nullptr when none.
    template <class T>
    std::shared_ptr<T> owned() const {
        for (const auto& [type, state] : owned_)
            if (*type == typeid(T)) return std::static_pointer_cast<T>(state);
        return nullptr;
    }

    bool isGroup() const override { return true; }
    double width() const override;
    double height() const override;
    void setWidth(double w) override;
    void setHeight(double h) override;

  protected:
    Group() { initReferencePoint(ReferencePoint::topLeft); }
    void collectBounds(const Affine& toTarget, Bounds& out) const override;

  private:
    friend class DisplayObject;
    // Takes the child out of the list without removing it from the display.
    std::shared_ptr<DisplayObject> detach(const DisplayObject* child);
    void moveTo(const DisplayObject* child, size_t index);

    std::vector<std::shared_ptr<DisplayObject>> children_;
    // Declared last, so it goes first: its connections and tweens end while the children live.
    std::vector<std::pair<const std::type_info*, std::shared_ptr<void>>> owned_;
};

// The root group: the content area (320 x 480 points by default) at the window's letterbox.
class Stage : public Group {
  public:
    static std::shared_ptr<Stage> create();
    void removeSelf() override {}  // the stage stays
    // The content area, in points, and the whole visible window in content points.
    static double contentWidth();
    static double contentHeight();
    static Bounds visibleBounds();

  protected:
    Stage() = default;
};

}  // namespace engine
