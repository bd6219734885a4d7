/*
 * Keeps an ordered list of shared children, each with a plain back pointer to its group.
 * Insertion, reordering and removal all take a child out through one detach step, which leaves it
 * alive and parentless; only removal and the group's destruction go on to mark it removed. Sizes
 * come from the children's combined bounds.
 */
#include "engine/display/Group.h"

#include <algorithm>

#include "engine/core/Error.h"
#include "engine/display/Display.h"
#include "engine/runtime/DeferredRelease.h"

namespace engine {

std::shared_ptr<Group> Group::create() {
    return std::shared_ptr<Group>(new Group());
}

Group::~Group() {
    // Children outlived by their group are out of the display for good.
    for (auto& c : children_) {
        // Others may still share the child, so its pointer to this dying group must be cleared.
        c->parent_ = nullptr;
        c->markRemoved();
    }
}

void Group::insert(std::shared_ptr<DisplayObject> child) {
    insert(children_.size() + 1, std::move(child));
}

void Group::insert(size_t index, std::shared_ptr<DisplayObject> child) {
    qvAssert(child != nullptr, "ERROR : Group : insert - no object given");
    qvAssert(child->isAlive(), "ERROR : Group : insert - the object was removed");
    // Starting at this group also rejects self-insertion; a cycle would make collectBounds recurse
    // without end.
    for (const DisplayObject* p = this; p; p = p->parent_)
        qvAssert(p != child.get(), "ERROR : Group : insert - a group cannot hold itself or its ancestor");
    if (child->parent_) child->parent_->detach(child.get());
    // Clamped only after the detach, which may have shortened this very list: with A, B, C,
    // inserting A at 3 clamps to 2 and gives B, C, A.
    index = std::min(index, children_.size());
    child->parent_ = this;
    children_.insert(children_.begin() + static_cast<ptrdiff_t>(index), std::move(child));
}

std::shared_ptr<DisplayObject> Group::detach(const DisplayObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    auto kept = std::move(*it);
    children_.erase(it);
    kept->parent_ = nullptr;
    return kept;
}

bool Group::remove(const DisplayObject* child) {
    auto kept = detach(child);
    if (!kept) return false;
    kept->markRemoved();
    releaseAfterDispatch(std::move(kept));
    return true;
}

// The index counts positions after the child is taken out: moving A to 1 in A, B, C gives B, A, C.
void Group::moveTo(const DisplayObject* child, size_t index) {
    auto kept = detach(child);
    if (!kept) return;
    index = std::min(index, children_.size());
    kept->parent_ = this;
    children_.insert(children_.begin() + static_cast<ptrdiff_t>(index), std::move(kept));
}

std::optional<size_t> Group::indexOf(const DisplayObject* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return i;
    return std::nullopt;
}

// A child's own transform applies first, then the path to the target, so nested groups accumulate
// theirs.
void Group::collectBounds(const Affine& toTarget, Bounds& out) const {
    for (auto& c : children_) c->collectBounds(toTarget * c->localTransform(), out);
}

double Group::width() const {
    Bounds b;
    collectBounds(Affine{}, b);
    return b.width();
}

double Group::height() const {
    Bounds b;
    collectBounds(Affine{}, b);
    return b.height();
}

// width() leaves out this group's own scale, so repeated calls do not compound: children spanning
// 50 set to 100 always give xScale 2. An empty or zero-width group keeps its scale.
void Group::setWidth(double w) {
    double current = width();
    if (current > 0) xScale = w / current;
}

void Group::setHeight(double h) {
    double current = height();
    if (current > 0) yScale = h / current;
}

std::shared_ptr<Stage> Stage::create() {
    return std::shared_ptr<Stage>(new Stage());
}

double Stage::contentWidth() {
    return display().scaling().contentWidth;
}
double Stage::contentHeight() {
    return display().scaling().contentHeight;
}

Bounds Stage::visibleBounds() {
    const ContentScaling& s = display().scaling();
    return {s.screenX(), s.screenY(), s.screenX() + s.screenWidth(), s.screenY() + s.screenHeight()};
}

}  // namespace engine
