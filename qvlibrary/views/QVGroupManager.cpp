/*
 * Keeps display objects only for the map elements near the screen, creating and dropping them as
 * the group moves. create() runs initialize(), which measures the elements, makes those in reach
 * and files their indexes in a grid of square cells. After that, onMoving() joins the elements
 * already made with those near() finds in the grid, and calls make() or unmake() as out() decides.
 * The grid is built once, so a rectangle changed later would still be looked up in its old cells.
 */
#include "qvlibrary/views/QVGroupManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "qvlibrary/core/QVScreenDimensions.h"

namespace qv::QVGroupManager {

using engine::DisplayObjectRef;

namespace {

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.14g", v);
    return buf;
}

// The cell of a coordinate measured from the grid's origin, kept inside the grid.
int64_t cellOf(double offset, double cell, int64_t count) {
    // The clamp takes in coordinates outside the grid: with cells of 800, an offset of -5 floors
    // to -1 and lands in cell 0, and one past the right edge lands in the last column.
    return std::clamp<int64_t>(int64_t(std::floor(offset / cell)), 0, count - 1);
}

// Whether the element lies out, with (ox, oy) the content position of the group's origin.
bool out(const Element& e, double ox, double oy) {
    // The comparisons are strict, so an element touching the margin still counts as near: with the
    // screen's left edge at 0, one 50 wide goes out only when its left side passes -150.
    return e.x + ox > screenRight() + kScreenMargin || e.x + ox < screenLeft() - e.width - kScreenMargin ||
           e.y + oy < screenTop() - e.height - kScreenMargin || e.y + oy > screenBottom() + kScreenMargin;
}

}  // namespace

std::shared_ptr<GroupManager> GroupManager::create(Params params) {
    engine::qvAssert(!params.elements.empty(), "ERROR : QVGroupManager : new - no elements given");
    std::shared_ptr<GroupManager> group(new GroupManager());
    group->elements_ = std::move(params.elements);
    for (auto& e : group->elements_) e.object.reset();
    group->initialize();
    return group;
}

std::shared_ptr<GroupManager> create(Params params) {
    return GroupManager::create(std::move(params));
}

GroupManager::~GroupManager() = default;

bool GroupManager::isOutOfScreen(const Element& element) const {
    engine::Point o = localToContent(0, 0);
    return out(element, o.x, o.y);
}

void GroupManager::initialize() {
    engine::Point o = localToContent(0, 0);
    for (size_t i = 0; i < elements_.size(); ++i) {
        const Element& e = elements_[i];
        if (i == 0 || e.x < xMin_) {
            engine::log::print(i == 0 ? "true" : "false");
            engine::log::print("imgInfo.x\t" + number(e.x));
        }
        if (i == 0) {
            xMin_ = e.x, yMin_ = e.y, xMax_ = e.x + e.width, yMax_ = e.y + e.height;
        } else {
            xMin_ = std::min(xMin_, e.x), yMin_ = std::min(yMin_, e.y);
            xMax_ = std::max(xMax_, e.x + e.width), yMax_ = std::max(yMax_, e.y + e.height);
        }
        if (!out(e, o.x, o.y)) make(i);
    }
    width_ = xMax_ - xMin_;
    height_ = yMax_ - yMin_;
    boundsRect_ = engine::Rect::create({.x = xMin_,
                                        .y = yMin_,
                                        .width = width_,
                                        .height = height_,
                                        .referencePoint = engine::ReferencePoint::topLeft});
    boundsRect_->isVisible = false;
    insert(boundsRect_);
    engine::log::print("xMax\t" + number(xMax_));
    engine::log::print("xMin\t" + number(xMin_));
    engine::log::print("yMax\t" + number(yMax_));
    engine::log::print("yMin\t" + number(yMin_));
    engine::log::print("_width\t_height");
    engine::log::print(number(width_) + "\t" + number(height_));

    // Cells about twice an average element's side, and never many more cells than elements.
    double n = double(elements_.size());
    // For example, 100 elements on a 4000 by 4000 map give a side of 400 and cells of 800, hence 6
    // by 6 cells. The lower limits of 1 and 16 keep the cell size above zero for a map of no area.
    double side = std::sqrt(std::max(width_ * height_, 1.0) / n);
    cell_ = std::max(2 * side, 16.0);
    for (;;) {
        columns_ = std::max<int64_t>(1, int64_t(std::floor(width_ / cell_)) + 1);
        rows_ = std::max<int64_t>(1, int64_t(std::floor(height_ / cell_)) + 1);
        if (double(columns_) * double(rows_) <= 4 * n + 64) break;
        cell_ *= 2;
    }
    cells_.assign(size_t(columns_ * rows_), {});
    for (size_t i = 0; i < elements_.size(); ++i) file(i);
    seen_.assign(elements_.size(), 0);
}

void GroupManager::file(size_t index) {
    const Element& e = elements_[index];
    int64_t c0 = cellOf(e.x - xMin_, cell_, columns_), c1 = cellOf(e.x + e.width - xMin_, cell_, columns_);
    int64_t r0 = cellOf(e.y - yMin_, cell_, rows_), r1 = cellOf(e.y + e.height - yMin_, cell_, rows_);
    for (int64_t r = r0; r <= r1; ++r)
        for (int64_t c = c0; c <= c1; ++c) cells_[size_t(r * columns_ + c)].push_back(index);
}

// Appends what the touched cells list, which may include elements somewhat outside the rectangle,
// so the caller still has to test each one.
void GroupManager::near(double x0, double y0, double x1, double y1, std::vector<size_t>& found) {
    // Nothing of the map lies in the rectangle.
    if (x1 < xMin_ || y1 < yMin_ || x0 > xMax_ || y0 > yMax_) return;
    // A new number for each search makes the older marks in seen_ stale without clearing them.
    ++query_;
    int64_t c0 = cellOf(x0 - xMin_, cell_, columns_), c1 = cellOf(x1 - xMin_, cell_, columns_);
    int64_t r0 = cellOf(y0 - yMin_, cell_, rows_), r1 = cellOf(y1 - yMin_, cell_, rows_);
    for (int64_t r = r0; r <= r1; ++r)
        for (int64_t c = c0; c <= c1; ++c)
            for (size_t i : cells_[size_t(r * columns_ + c)])
                if (seen_[i] != query_) {
                    seen_[i] = query_;
                    found.push_back(i);
                }
}

void GroupManager::make(size_t index) {
    Element& e = elements_[index];
    // An element without create, or whose create gives no living object, stays unmade and is tried
    // again at the next pass that finds it near.
    if (!e.create) return;
    DisplayObjectRef object = e.create(e);
    if (!object || !object->isAlive()) return;
    insert(object);
    if (e.isForeground)
        object->toFront();
    else
        object->toBack();
    e.object = object;
    object->x = e.x;
    object->y = e.y;
    made_.push_back(index);
}

void GroupManager::unmake(size_t index) {
    Element& e = elements_[index];
    // This copy keeps the object at hand if destroy clears the element's field; the parent test
    // then skips an object that destroy already took out.
    DisplayObjectRef object = e.object;
    if (e.destroy) e.destroy(e);
    if (object && object->parent() == this) remove(object);
    e.object.reset();
}

bool GroupManager::onMoving() {
    engine::Point o = localToContent(0, 0);
    // The elements that may change: those made now and those whose rectangle meets the screen
    // with its margin; every other element is out and stays unmade.
    std::vector<size_t> candidates = made_;
    // The screen is carried into the group's coordinates by subtracting the origin: with the
    // origin at -1000, a screen from 0 to 480 becomes 900 to 1580, plus the margin.
    near(screenLeft() - kScreenMargin - o.x, screenTop() - kScreenMargin - o.y,
         screenRight() + kScreenMargin - o.x, screenBottom() + kScreenMargin - o.y, candidates);
    // A made element near the screen comes from both sources, and without this merge it would be
    // entered twice in made_. Sorting also gives list order.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    made_.clear();
    for (size_t i : candidates) {
        if (i >= elements_.size()) continue;
        Element& e = elements_[i];
        bool isOut = out(e, o.x, o.y);
        if (e.object && isOut) {
            unmake(i);
        } else if (!e.object && !isOut) {
            make(i);
            continue;  // make() files it among the made
        }
        if (e.object) made_.push_back(i);
    }
    std::sort(made_.begin(), made_.end());
    // Allows the move. The scrolling asks before it moves the map, so this pass saw the position
    // before the step; the margin covers what a step of up to 100 points uncovers.
    return true;
}

QVBigMapScroll::MoveCallbacks GroupManager::movementCallbacks() {
    // A strong hold would keep the group alive as long as the callbacks are kept. With the weak
    // one, a group that is gone answers false and so refuses the move.
    std::weak_ptr<GroupManager> weak = std::static_pointer_cast<GroupManager>(shared_from_this());
    auto call = [weak](bool (GroupManager::*op)()) {
        return [weak, op](const engine::Value&) {
            auto self = weak.lock();
            return self && self->isAlive() && ((*self).*op)();
        };
    };
    // Tables for records: the callbacks reach the group through their weak hold on it.
    return {.onStartMoving = call(&GroupManager::onStartMoving),
            .onStartMovingParams = engine::Table(),
            .onMoving = call(&GroupManager::onMoving),
            .onMovingParams = engine::Table(),
            .onStopMoving = call(&GroupManager::onStopMoving),
            .onStopMovingParams = engine::Table()};
}

void GroupManager::setTouchHandler(engine::input::TouchListener handler) {
    touchHandler_ = std::move(handler);
    if (!touchHandler_) {
        touch_.disconnect();
        return;
    }
    if (touch_.connected()) return;
    std::weak_ptr<GroupManager> weak = std::static_pointer_cast<GroupManager>(shared_from_this());
    touch_ = engine::input::addTouchListener(self(), [weak](const engine::input::TouchEvent& e) {
        auto group = weak.lock();
        return group && group->touchHandler_ && group->touchHandler_(e);
    });
}

}  // namespace qv::QVGroupManager
