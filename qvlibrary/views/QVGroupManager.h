#pragma once
// QVGroupManager: a display group for a large map whose pieces (elements) are described up front
// and made only while they lie on or near the screen (within 100 points of it), and destroyed
// again when they move away. An invisible rectangle spans every element, so the group's bounds
// (and a scrolling view) see the whole map while most of it does not exist. Its three movement
// callbacks and its size have the forms QVBigMapScroll calls:
//
//   auto group = QVGroupManager::create({.elements = tiles});
//   layer->insert(group);
//   QVBigMapScroll::addMapScrolling(group, borders, {}, {}, {}, group->movementCallbacks());
//
// Nothing changes between calls of onMoving: moving the group alone makes or destroys nothing.
// Finding what to make and destroy costs as much as the elements near the screen, not as the
// whole map: elements are filed in a grid of cells by the rectangle they cover.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/display/Group.h"
#include "engine/display/Shapes.h"
#include "engine/input/Input.h"
#include "engine/runtime/Connection.h"
#include "qvlibrary/views/QVBigMapScroll.h"

namespace qv::QVGroupManager {

inline constexpr double kScreenMargin = 100;  // points around the screen within which elements exist

struct Element {
    double x = 0;  // top-left corner of its rectangle, in the group's coordinates
    double y = 0;
    double width = 0;
    double height = 0;
    // Makes the element's display object; the group places it at (x, y).
    std::function<engine::DisplayObjectRef(Element& element)> create{};
    // Removes the object create made (element.object); the group removes an object this leaves
    // in it, and absent, removing it is all there is to do.
    std::function<void(Element& element)> destroy{};
    bool isForeground = false;  // in front of the group's other children, else behind them

    engine::DisplayObjectRef object{};  // while the element is made
};

struct Params {
    std::vector<Element> elements{};  // at least one
};

class GroupManager : public engine::Group, public QVBigMapScroll::MapSize {
  public:
    // The group after its first pass; fails its assertion without elements.
    static std::shared_ptr<GroupManager> create(Params params);
    ~GroupManager() override;

    // The first pass: measures the elements, makes those near the screen and adds the bounds
    // rectangle above them. Run once by create.
    void initialize();
    // The element lies more than 100 points outside the visible screen, the group's origin
    // where it is now (its scale is not counted).
    bool isOutOfScreen(const Element& element) const;

    double getWidth() const override { return width_; }
    double getHeight() const override { return height_; }

    bool onStartMoving() { return true; }
    // Makes and destroys elements for the group's present position, in list order.
    bool onMoving();
    bool onStopMoving() { return true; }
    // The three callbacks, each with the group itself as its record, held weakly.
    QVBigMapScroll::MoveCallbacks movementCallbacks();

    // Touches on the group's objects (and, with QVBigMapScroll, every touch on the window).
    void setTouchHandler(engine::input::TouchListener handler);

    const std::vector<Element>& elements() const { return elements_; }
    size_t madeCount() const { return made_.size(); }
    const std::shared_ptr<engine::Rect>& boundsRect() const { return boundsRect_; }
    double xMin() const { return xMin_; }
    double yMin() const { return yMin_; }

  private:
    GroupManager() = default;
    void make(size_t index);
    void unmake(size_t index);
    void file(size_t index);
    // Indexes of the elements whose rectangle meets the content rectangle, unsorted, once each.
    void near(double x0, double y0, double x1, double y1, std::vector<size_t>& out);

    std::vector<Element> elements_;
    std::vector<size_t> made_;  // indexes of the made elements
    double xMin_ = 0, yMin_ = 0, xMax_ = 0, yMax_ = 0, width_ = 0, height_ = 0;
    std::shared_ptr<engine::Rect> boundsRect_;
    engine::input::TouchListener touchHandler_;
    engine::Connection touch_;

    // The grid: square cells of cell_ points from (xMin_, yMin_), each listing the elements it meets.
    double cell_ = 256;
    int64_t columns_ = 0, rows_ = 0;
    std::vector<std::vector<size_t>> cells_;
    std::vector<uint64_t> seen_;  // per element: the query that last listed it
    uint64_t query_ = 0;
};

std::shared_ptr<GroupManager> create(Params params);

}  // namespace qv::QVGroupManager
