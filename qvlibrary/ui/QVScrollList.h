#pragma once
// QVScrollList: a row (horizontal) or a column (vertical) of items, made one by one by the
// caller's factory, that the player drags with one finger. Two modes:
//  - snapping (the default): after a drag the list settles on the item closest to its centre
//    point, a quick swipe moves on by one item, and items are told when they gain or lose the
//    focus with the event "focus" (phase "got" or "lost") sent to the item itself;
//  - free scrolling: the list follows the finger between two borders and glides on with
//    friction after the release.
// In both modes a tap (a touch that moves less than kDragThreshold points) is passed on to the
// item under the finger, or to the global dispatcher when there is none.
//
// A list is two groups: the outer one (this object), which the caller places and may mask, and
// the list group inside it holding the items and, over them, an invisible hit rectangle that
// catches touches in the gaps. A touch that has not become a drag also reaches what lies under
// the finger (buttons on the items); once it moves more than kDragThreshold points along the
// list, the list takes it over, and the button that had it is cancelled and does not act.
//
//   auto pages = QVScrollList::newHorizontalScrollList(4, makePage, "", {.centerX = 160,
//                                                       .centerY = 230, .xOffset = 10});
//   view->insert(pages);

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Group.h"
#include "engine/display/Shapes.h"
#include "engine/input/InputEvents.h"
#include "engine/runtime/Connection.h"
#include "engine/runtime/Transition.h"

namespace qv {

inline constexpr const char* kFocusEvent = "focus";

namespace QVScrollList {

inline constexpr double kQuickSwipeMs = 500;  // a snapping drag released sooner may move on by one
inline constexpr double kDragThreshold = 10;  // points along the list before a touch is a drag
inline constexpr double kFriction = 0.9;      // glide speed kept from frame to frame
inline constexpr double kStopSpeed = 0.2;     // points per frame below which a glide stops
inline constexpr double kGlideDivisor = 50;   // mean drag speed (points a second) per glide point a frame
inline constexpr double kFocusMoveMs = 100;   // the move that brings a focused item to the centre point

enum class Orientation { horizontal, vertical };

// Called with 1 .. count in order, while the list is built.
using ItemFactory = std::function<engine::DisplayObjectRef(int item)>;

struct Params {
    // Where the focused item's centre comes to rest, in the list's own coordinates. Required.
    std::optional<double> centerX = std::nullopt;
    std::optional<double> centerY = std::nullopt;
    double xOffset = 0;                              // the gap between neighbouring items of a row
    double yOffset = 0;                              // of a column
    std::optional<int> initialFocus = std::nullopt;  // without: item 1 in snapping mode
    // Free mode: the limits of the content, in content coordinates; absent: the visible screen's.
    std::optional<double> leftBorder = std::nullopt, rightBorder = std::nullopt;
    std::optional<double> topBorder = std::nullopt, bottomBorder = std::nullopt;
    // A snapping drag released within this time that would settle back on the item it left moves
    // on to the neighbour; 0: a drag always settles on the closest item.
    double quickSwipeTime = kQuickSwipeMs;
};

class ScrollList : public engine::Group {
  public:
    // Fails with "Error: missing input arguments!" without a factory (for items to make) or a
    // centre point, and when the factory makes no item.
    static std::shared_ptr<ScrollList> create(Orientation orientation, int count,
                                              const ItemFactory& itemFactory, const std::string& maskFile,
                                              Params params, bool freeScroll);
    ~ScrollList() override;

    Orientation orientation() const { return orientation_; }
    bool isFreeScroll() const { return freeScroll_; }
    const std::shared_ptr<engine::Group>& listGroup() const { return list_; }
    const std::shared_ptr<engine::Rect>& hitRectangle() const { return hit_; }
    engine::Point centerPoint() const { return {centerX_, centerY_}; }

    int count() const { return static_cast<int>(items_.size()); }
    const std::vector<engine::DisplayObjectRef>& items() const { return items_; }
    // Item number n (from 1); null outside 1..count.
    engine::DisplayObjectRef item(int number) const;
    // The number of an item of this list; nothing for any other object.
    std::optional<int> numberOf(const engine::DisplayObject* item) const;
    // The centre of each item along the list's axis, inside the list group, by item number.
    const std::vector<double>& itemsPositions() const { return positions_; }
    const std::vector<double>& itemsXPositions() const;  // a row's; empty for a column
    const std::vector<double>& itemsYPositions() const;  // a column's; empty for a row

    // The focused item (absent before the first focus and during a drag), and the one that most
    // recently lost the focus.
    std::optional<int> focusedItem() const { return focused_; }
    std::optional<int> lastFocus() const { return lastFocus_; }
    // Whether the touch under way (or the last one) became a drag.
    bool isDragging() const { return dragging_; }

    // Gives the focus to the item, moving it to the centre point in kFocusMoveMs; the focused
    // item itself changes nothing. A number outside 1..count fails with " Index out of bounds";
    // an object that is no item of the list is ignored.
    void focusOnItem(int number);
    void focusOnItem(const engine::DisplayObject* item);
    // Focuses the item closest to the centre point (of two equally close, the later) and returns
    // its number; 0 for a list without items.
    int lockOnClosestItem();
    // Focuses the item after (forward) or before the given one, when there is one.
    void lockOnNextItem(int number, bool forward);
    // The first item whose bounds on screen hold the point, edges included.
    engine::DisplayObjectRef getItemUnderEvent(const engine::input::TouchEvent& event) const;
    engine::DisplayObjectRef getItemUnderPoint(double x, double y) const;

    // Free mode: moves the list group by (dx, dy), clamped so that its content does not come off
    // the borders (content narrower than the borders ends on the far one).
    void moveGroup(double dx, double dy, double minBorder, double maxBorder);
    // Free mode: glides on at (vx, vy) points a frame, slowing by kFriction each frame.
    void startMovementWithSpeed(double vx, double vy, double minBorder, double maxBorder);
    void stopMovementWithSpeed();
    bool isGliding() const { return glide_.connected(); }

    // Stops a focus move and a glide where the list is.
    void stopMove();
    void removeSelf() override;

  protected:
    ScrollList() = default;
    // Lays the items out and focuses the first one; see create.
    void build(Orientation orientation, int count, const ItemFactory& itemFactory,
               const std::string& maskFile, Params params, bool freeScroll);
    // The factory, with one listener told of every item's "focus" events (phase "got" or
    // "lost"); it listens from the moment the item is made, for as long as the list lives.
    ItemFactory withFocusListener(ItemFactory make,
                                  std::function<void(int item, const std::string& phase)> onFocus);

  private:
    bool vertical() const { return orientation_ == Orientation::vertical; }
    double along(double x, double y) const { return vertical() ? y : x; }
    double& listAxis() { return vertical() ? list_->y : list_->x; }
    double minBorder() const;
    double maxBorder() const;
    void send(int number, const char* phase);
    void moveTo(int number);
    bool onTouch(const engine::input::TouchEvent& event);
    void endTouch(const engine::input::TouchEvent& event);

    Orientation orientation_ = Orientation::horizontal;
    bool freeScroll_ = false;
    Params params_;
    double centerX_ = 0, centerY_ = 0;
    std::shared_ptr<engine::Group> list_;
    std::shared_ptr<engine::Rect> hit_;
    std::vector<engine::DisplayObjectRef> items_;
    std::vector<double> positions_;
    std::optional<int> focused_, lastFocus_;
    engine::TransitionRef move_;
    engine::Connection capture_, glide_;
    std::vector<engine::Connection> focusListeners_;

    // The touch being followed: one finger at a time.
    bool tracking_ = false;
    int touchId_ = 0;
    std::optional<double> last_;  // the finger along the axis; absent between touches
    bool dragging_ = false;
    double pressTime_ = 0;
    double pressAt_ = 0;  // where along the axis the touch began
};

std::shared_ptr<ScrollList> newHorizontalScrollList(int count, const ItemFactory& itemFactory,
                                                    const std::string& maskFile = {}, Params params = {},
                                                    bool freeScroll = false);
std::shared_ptr<ScrollList> newVerticalScrollList(int count, const ItemFactory& itemFactory,
                                                  const std::string& maskFile = {}, Params params = {},
                                                  bool freeScroll = false);

// Listens for the "focus" events sent to one item; phase is "got" or "lost".
engine::Connection addFocusListener(const engine::DisplayObjectRef& item,
                                    std::function<void(const std::string& phase)> listener);

}  // namespace QVScrollList

}  // namespace qv
