/*
 * Takes a snapshot of the push buttons and the listening board on a stage, and tells which of them
 * a touch would really reach. readLiveTree first collects them by walking the tree, then asks the
 * input router what takes a touch at their middle. dragReaches and reachesAControl ask the router
 * again, so they combine the snapshot with the scene at the time of the call.
 */
#include "tests/monkey/LiveTree.h"

#include <algorithm>

#include "engine/input/Input.h"

namespace monkey {

namespace {

// Climbs the parents; an object counts as inside itself, and null is inside nothing.
bool inside(const engine::DisplayObject* object, const engine::DisplayObject& ancestor) {
    for (; object; object = object->parent())
        if (object == &ancestor) return true;
    return false;
}

// The first object at the point that takes touches, front to back.
engine::DisplayObjectRef firstTaker(engine::Point point) {
    auto& router = engine::input::router();
    for (const auto& object : router.objectsAt(point.x, point.y).objects)
        if (router.takesTouches(*object)) return object;
    return nullptr;
}

void walk(const engine::DisplayObjectRef& object, LiveTree& tree, const engine::Bounds& screen) {
    // Ends the whole branch, so children of a hidden or nearly transparent group are not listed.
    if (!object->isAlive() || !object->isVisible || object->alpha <= 0.01) return;
    if (auto button = std::dynamic_pointer_cast<engine::widget::PushButton>(object)) {
        const engine::Bounds b = button->contentBounds();
        // Reachability stays false until the walk is over and the router can be asked.
        tree.controls.push_back({button, b, screen.contains(b.center()), false});
        return;
    }
    // The walk continues into the grid; a later listening grid replaces an earlier one.
    if (auto grid = std::dynamic_pointer_cast<game::Grid>(object); grid && grid->listening())
        tree.board = grid;
    if (!object->isGroup()) return;
    for (const auto& child : static_cast<const engine::Group&>(*object).children()) walk(child, tree, screen);
}

}  // namespace

// The pointers lead into controls and last only as long as that vector is left unchanged.
std::vector<const Control*> LiveTree::reachable() const {
    std::vector<const Control*> out;
    for (const auto& c : controls)
        if (c.reachable) out.push_back(&c);
    return out;
}

std::vector<const Control*> LiveTree::offScreen() const {
    std::vector<const Control*> out;
    for (const auto& c : controls)
        if (!c.onScreen) out.push_back(&c);
    return out;
}

bool LiveTree::anyOnScreen() const {
    return std::any_of(controls.begin(), controls.end(), [](const Control& c) { return c.onScreen; });
}

LiveTree readLiveTree(const std::shared_ptr<engine::Group>& stage) {
    LiveTree tree;
    if (!stage) return tree;
    walk(stage, tree, engine::Stage::visibleBounds());
    for (auto& c : tree.controls) {
        if (!c.onScreen) continue;
        auto taker = firstTaker(c.bounds.center());
        // The taker may be a part of the button, so its ancestors count too.
        c.reachable = taker && inside(taker.get(), *c.button);
    }
    // A board under an overlay takes no touch: it is no board to play on.
    if (tree.board) {
        const auto& b = *tree.board;
        // Middle of the rows past the offset: offset 2 and 9 rows give 6.5 block heights.
        const engine::Point middle =
            b.localToContent(b.gridWidth() / 2, (b.rowsOffset() + b.rows() / 2.0) * b.blockHeight());
        auto taker = firstTaker(middle);
        if (!taker || !inside(taker.get(), b)) tree.board = nullptr;
    }
    return tree;
}

bool dragReaches(const Control& control, engine::Point point) {
    auto& router = engine::input::router();
    // Looks beyond the front object for a touch-taking ancestor of the button, such as a container
    // that could follow a drag.
    for (const auto& object : router.objectsAt(point.x, point.y).objects)
        if (object.get() != control.button.get() && router.takesTouches(*object) &&
            inside(control.button.get(), *object))
            return true;
    return false;
}

bool reachesAControl(const LiveTree& tree, engine::Point point) {
    auto taker = firstTaker(point);
    if (!taker) return false;
    if (tree.board && inside(taker.get(), *tree.board)) return true;
    for (const auto& c : tree.controls)
        if (inside(taker.get(), *c.button)) return true;
    return false;
}

}  // namespace monkey
