#pragma once
// PagedScrollList: a row of pages that the finger swipes and that always comes to rest with one
// page centred on the list's centre point. After a drag the list settles on the page closest to
// the centre point; a quick swipe (released within kQuickSwipeMs) that would settle back on the
// page it left moves on to the neighbour in the swipe's direction. Pages are told when they gain
// ("got") or lose ("lost") the focus; a drag takes the focus away as it starts.
//
// A touch that never moves more than kDragThreshold points along the row stays with what lies
// under the finger (the buttons on a page); once it does, the list takes it over, so the button
// that had it is cancelled and does not act.
//
// The list is two groups: the outer one, returned to the caller, and the list group inside it
// holding the pages; other pieces (a page indicator) go into the outer group and stay put while
// the pages move.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Group.h"
#include "engine/input/InputEvents.h"
#include "engine/runtime/Connection.h"
#include "qvlibrary/QVTransitionImproved.h"

namespace game {

class PagedScrollList : public engine::Group {
  public:
    static constexpr double kQuickSwipeMs = 500;
    static constexpr double kDragThreshold = 10;
    static constexpr double kFocusMoveMs = 100;

    // phase is "got" or "lost"; page counts from 1.
    using FocusListener = std::function<void(int page, const std::string& phase)>;

    struct Params {
        int count = 0;
        std::function<engine::DisplayObjectRef(int page)> pageFactory{};  // called with 1..count
        double centerX = 0;  // where the focused page's centre comes to rest
        double centerY = 0;
        double xOffset = 0;  // gap between neighbouring pages
        FocusListener onFocus{};
        int initialFocus = 1;
    };

    // Fails when a count is given without a factory.
    static std::shared_ptr<PagedScrollList> create(Params params);
    ~PagedScrollList() override;

    const std::shared_ptr<engine::Group>& listGroup() const { return list_; }
    // The pages in order, and the page of a number (null outside 1..count).
    const std::vector<engine::DisplayObjectRef>& cells() const { return cells_; }
    engine::DisplayObjectRef cellForIndex(int page) const;
    // Centre of each page along the row, inside the list group.
    const std::vector<double>& itemsXPositions() const { return positions_; }

    // Gives the focus to the page (a number from 1, or a page of the list), moving it to the
    // centre point in kFocusMoveMs; the focused page itself changes nothing.
    void focusOnItem(int page);
    void focusOnItem(const engine::DisplayObject* page);
    // Focuses the page closest to the centre point (of two equally close, the later) and
    // returns its number.
    int lockOnClosestItem();
    void lockOnNextItem(int page, bool forward);

    std::optional<int> focusedItem() const { return focused_; }
    std::optional<int> lastFocus() const { return lastFocus_; }
    bool isDragging() const { return dragging_; }
    int count() const { return static_cast<int>(cells_.size()); }

    // Stops a focus move where the pages are.
    void stopMove();
    void removeSelf() override;

  private:
    PagedScrollList() = default;
    bool onTouch(const engine::input::TouchEvent& event);
    void notify(int page, const char* phase);

    Params params_;
    std::shared_ptr<engine::Group> list_;
    std::vector<engine::DisplayObjectRef> cells_;
    std::vector<double> positions_;
    std::optional<int> focused_, lastFocus_;
    qv::TweenRef move_;
    engine::Connection capture_;
    engine::Connection hit_;

    bool tracking_ = false;
    bool dragging_ = false;
    int touchId_ = 0;
    double pressX_ = 0, pressTime_ = 0;
    double lastX_ = 0;
};

}  // namespace game
