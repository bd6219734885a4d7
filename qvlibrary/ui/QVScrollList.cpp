/*
 * Lays items out in a row or column inside an inner group and scrolls by moving that group, while
 * the outer group and its mask stay put. Focusing an item slides the inner group until the item's
 * centre reaches the list's centre point, and tells the items through "lost" and "got" events.
 * Touches come in through a capture on the inner group and pass from onTouch to endTouch. There a
 * drag ends either on the closest item or, with free scrolling, in a glide that slows down frame
 * by frame; a press that hardly moved becomes a tap.
 */
#include "qvlibrary/ui/QVScrollList.h"

#include <cmath>

#include "engine/core/Error.h"
#include "engine/display/Mask.h"
#include "engine/display/ObjectEvents.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVScreenDimensions.h"

namespace qv::QVScrollList {

using engine::input::TouchEvent;

namespace {

const std::vector<double>& noPositions() {
    static const std::vector<double> none;
    return none;
}

}  // namespace

std::shared_ptr<ScrollList> ScrollList::create(Orientation orientation, int count,
                                               const ItemFactory& itemFactory, const std::string& maskFile,
                                               Params params, bool freeScroll) {
    std::shared_ptr<ScrollList> list(new ScrollList());
    // Building is a separate step because it calls self(), which needs a shared pointer that
    // already owns the list.
    list->build(orientation, count, itemFactory, maskFile, std::move(params), freeScroll);
    return list;
}

std::shared_ptr<ScrollList> newHorizontalScrollList(int count, const ItemFactory& itemFactory,
                                                    const std::string& maskFile, Params params,
                                                    bool freeScroll) {
    return ScrollList::create(Orientation::horizontal, count, itemFactory, maskFile, std::move(params),
                              freeScroll);
}

std::shared_ptr<ScrollList> newVerticalScrollList(int count, const ItemFactory& itemFactory,
                                                  const std::string& maskFile, Params params,
                                                  bool freeScroll) {
    return ScrollList::create(Orientation::vertical, count, itemFactory, maskFile, std::move(params),
                              freeScroll);
}

engine::Connection addFocusListener(const engine::DisplayObjectRef& item,
                                    std::function<void(const std::string& phase)> listener) {
    if (!listener) return {};
    return engine::addObjectEventListener(
        item, kFocusEvent,
        [listener = std::move(listener)](const engine::Table& e) { listener(e.text("phase")); });
}

void ScrollList::build(Orientation orientation, int count, const ItemFactory& itemFactory,
                       const std::string& maskFile, Params params, bool freeScroll) {
    // An empty list may come without a factory, but both centre coordinates are required whatever
    // the orientation.
    engine::qvAssert(count >= 0 && (count == 0 || itemFactory) && params.centerX && params.centerY,
                     "Error: missing input arguments!");
    orientation_ = orientation;
    freeScroll_ = freeScroll;
    params_ = std::move(params);
    centerX_ = *params_.centerX;
    centerY_ = *params_.centerY;
    list_ = engine::Group::create();
    list_->name = "list group";
    insert(list_);

    // Each centre lies half the previous item, the gap and half this one beyond the previous
    // centre; while the running position is still 0 no gap is added.
    const double gap = vertical() ? params_.yOffset : params_.xOffset;
    // With widths 100 and 60 and a gap of 10, the first centre is 0 and p becomes 50; the second
    // centre is 50 + 30 + 10 = 90.
    double p = 0;
    for (int i = 1; i <= count; ++i) {
        auto item = itemFactory(i);
        engine::qvAssert(item != nullptr, "Error: missing input arguments!");
        list_->insert(item);
        const double half = (vertical() ? item->height() : item->width()) / 2;
        if (p != 0) p += half + gap;
        item->x = vertical() ? 0 : p;
        item->y = vertical() ? p : 0;
        positions_.push_back(p);
        items_.push_back(item);
        p += half;
    }

    // Measured before the hit rectangle is inserted, so it covers just the items and the gaps
    // between them.
    const engine::Bounds laidOut = list_->localBounds();
    hit_ = engine::Rect::create({.x = laidOut.xMin,
                                 .y = laidOut.yMin,
                                 .width = laidOut.width(),
                                 .height = laidOut.height(),
                                 .referencePoint = engine::ReferencePoint::topLeft});
    hit_->name = "hit rectangle";
    hit_->isVisible = false;
    hit_->isHitTestable = true;
    list_->insert(hit_);
    // Item 1 has position 0, so it starts out on the centre point.
    list_->x = centerX_;
    list_->y = centerY_;

    if (!maskFile.empty()) {
        // A mask that cannot be made leaves the list unmasked.
        if (auto mask = engine::Mask::create(maskFile)) {
            setMask(mask);
            maskX = centerX_;
            maskY = centerY_;
        }
    }

    // A capture sees every touch on the list's items before they do, so a drag can be taken
    // from a button that holds the touch.
    std::weak_ptr<ScrollList> weak = std::static_pointer_cast<ScrollList>(self());
    // The handler holds the list weakly; a strong pointer would keep the list alive for as long as
    // the capture stays connected.
    capture_ = engine::input::router().addTouchCapture(list_, [weak](const TouchEvent& e) {
        auto me = weak.lock();
        return me && me->onTouch(e);
    });

    // An initial focus counts with free scrolling too, and must be a valid item number. The "got"
    // event goes out before create returns, so it reaches only listeners added by then, such as
    // those the factory adds.
    if (params_.initialFocus)
        focusOnItem(*params_.initialFocus);
    else if (!freeScroll_ && count > 0)
        focusOnItem(1);
}

ItemFactory ScrollList::withFocusListener(ItemFactory make,
                                          std::function<void(int item, const std::string& phase)> onFocus) {
    if (!make || !onFocus) return make;
    // The returned factory holds a plain pointer to the list and stores its connections there, so
    // it must not be called once the list is gone. A null item is passed on for the caller to deal
    // with.
    return [this, make = std::move(make), onFocus = std::move(onFocus)](int number) {
        auto item = make(number);
        if (item)
            focusListeners_.push_back(addFocusListener(
                item, [onFocus, number](const std::string& phase) { onFocus(number, phase); }));
        return item;
    };
}

ScrollList::~ScrollList() {
    if (move_) move_->cancel();
}

void ScrollList::removeSelf() {
    stopMove();
    capture_.disconnect();
    Group::removeSelf();
}

engine::DisplayObjectRef ScrollList::item(int number) const {
    if (number < 1 || number > count()) return nullptr;
    return items_[static_cast<size_t>(number - 1)];
}

// Compares by identity; null or a foreign object gives no number.
std::optional<int> ScrollList::numberOf(const engine::DisplayObject* object) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == object) return static_cast<int>(i) + 1;
    return std::nullopt;
}

const std::vector<double>& ScrollList::itemsXPositions() const {
    return vertical() ? noPositions() : positions_;
}

const std::vector<double>& ScrollList::itemsYPositions() const {
    return vertical() ? positions_ : noPositions();
}

double ScrollList::minBorder() const {
    // A border that was not given falls back to the screen edge, looked up on each call.
    return vertical() ? params_.topBorder.value_or(screenTop()) : params_.leftBorder.value_or(screenLeft());
}

double ScrollList::maxBorder() const {
    return vertical() ? params_.bottomBorder.value_or(screenBottom())
                      : params_.rightBorder.value_or(screenRight());
}

void ScrollList::send(int number, const char* phase) {
    engine::dispatchObjectEvent(item(number), engine::Table{{"name", kFocusEvent}, {"phase", phase}});
}

void ScrollList::moveTo(int number) {
    // A later move decides where the list comes to rest.
    if (move_) move_->cancel();
    // The number must be in range here. With the centre at 160 and an item at position 90, the
    // group moves to 70, which brings that item to 160.
    const double p = positions_[static_cast<size_t>(number - 1)];
    move_ = engine::transition::to(list_, {.time = kFocusMoveMs,
                                           .properties = {{"x", vertical() ? centerX_ : centerX_ - p},
                                                          {"y", vertical() ? centerY_ - p : centerY_}}});
}

void ScrollList::focusOnItem(int number) {
    engine::qvAssert(number >= 1 && number <= count(), " Index out of bounds");
    // Focusing the focused item again does nothing. A drag clears the focus first, so settling
    // back on the same item after a drag does slide the list and send "got" again.
    if (focused_ == number) return;
    auto keep = self();  // a focus listener may let go of the list
    moveTo(number);
    const std::optional<int> old = focused_;
    // Stored before either event is sent, so listeners already see the new focus.
    focused_ = number;
    if (old) {
        lastFocus_ = old;
        send(*old, "lost");
    }
    send(number, "got");
}

void ScrollList::focusOnItem(const engine::DisplayObject* object) {
    if (auto number = numberOf(object)) focusOnItem(*number);
}

int ScrollList::lockOnClosestItem() {
    if (items_.empty()) return 0;
    // How far the group is from its place with item 1 centred. Adding it to a position gives that
    // item's signed distance from the centre point: for positions 0, 90 and 180 and an offset of
    // -100, the distances are 100, 10 and 80, and item 2 wins.
    const double offset = vertical() ? list_->y - centerY_ : list_->x - centerX_;
    int best = 1;
    double bestDistance = std::fabs(positions_[0] + offset);
    for (size_t i = 1; i < positions_.size(); ++i) {
        const double d = std::fabs(positions_[i] + offset);
        // Positions ascend, so once the distance grows no later item can be closer. Equal
        // distances do not stop the search, so a tie goes to the later item.
        if (d > bestDistance) break;
        best = static_cast<int>(i) + 1;
        bestDistance = d;
    }
    focusOnItem(best);
    return best;
}

// At either end of the list there is no neighbour and nothing happens.
void ScrollList::lockOnNextItem(int number, bool forward) {
    if (forward && number >= 1 && number < count())
        focusOnItem(number + 1);
    else if (!forward && number > 1 && number <= count())
        focusOnItem(number - 1);
}

engine::DisplayObjectRef ScrollList::getItemUnderPoint(double x, double y) const {
    // Where items overlap, the one with the lowest number is found.
    for (const auto& item : items_)
        if (item->contentBounds().contains({x, y})) return item;
    return nullptr;
}

engine::DisplayObjectRef ScrollList::getItemUnderEvent(const TouchEvent& event) const {
    return getItemUnderPoint(event.x, event.y);
}

void ScrollList::moveGroup(double dx, double dy, double minBorder, double maxBorder) {
    const engine::Bounds b = list_->contentBounds();
    // An axis with no movement is skipped, since the two borders belong to the scrolling axis
    // only.
    if (dx != 0) {
        // The step is shortened to end exactly on the border: with the low edge at -20, a border
        // at 0 and a step of 50, the list moves 20.
        if (b.xMin + dx > minBorder) dx = minBorder - b.xMin;
        if (b.xMax + dx < maxBorder) dx = maxBorder - b.xMax;
    }
    if (dy != 0) {
        if (b.yMin + dy > minBorder) dy = minBorder - b.yMin;
        if (b.yMax + dy < maxBorder) dy = maxBorder - b.yMax;
    }
    list_->x += dx;
    list_->y += dy;
}

void ScrollList::startMovementWithSpeed(double vx, double vy, double minBorder, double maxBorder) {
    stopMovementWithSpeed();
    std::weak_ptr<ScrollList> weak = std::static_pointer_cast<ScrollList>(self());
    // The handler keeps its own copy of the speeds, in points per frame, and shrinks them after
    // each move. The glide disconnects itself when both fall below the stop speed.
    glide_ = engine::runtime().addFrameListener(
        [weak, vx, vy, minBorder, maxBorder](const engine::Table&) mutable {
            auto me = weak.lock();
            if (!me) return;
            me->moveGroup(vx, vy, minBorder, maxBorder);
            vx *= kFriction;
            vy *= kFriction;
            if (std::fabs(vx) < kStopSpeed && std::fabs(vy) < kStopSpeed) me->stopMovementWithSpeed();
        },
        engine::WeakOwner(self()));
}

void ScrollList::stopMovementWithSpeed() {
    glide_.disconnect();
}

void ScrollList::stopMove() {
    if (move_) move_->cancel();
    move_.reset();
    stopMovementWithSpeed();
}

bool ScrollList::onTouch(const TouchEvent& event) {
    // Focus listeners run during this call and may drop the last reference to the list.
    auto keep = self();
    auto& router = engine::input::router();
    const double at = along(event.x, event.y);
    if (event.isBegan()) {
        // One finger scrolls; a touch that was lost track of (it never ended here) does not count.
        if (tracking_ && event.id != touchId_ && router.isTouchActive(touchId_)) return false;
        tracking_ = true;
        touchId_ = event.id;
        last_ = at;
        pressAt_ = at;
        pressTime_ = event.time;
        dragging_ = false;
        // A press halts a glide at once, whereas a slide towards a focused item runs on until a
        // drag begins.
        if (freeScroll_) stopMovementWithSpeed();
        // The list holds the touch unless something under the finger takes it.
        router.setFocus(hit_, event.id);
        return false;
    }
    if (!tracking_ || event.id != touchId_) return false;
    if (event.isMoved()) {
        double d = 0;
        if (last_)
            d = at - *last_;
        else
            dragging_ = false;
        // Until the drag begins, last_ stays at the press, so small moves add up. If the threshold
        // were 10, a press at 100 moved to 106 and then 112 would start the drag at 112 with a
        // step of 12.
        if (!dragging_ && std::fabs(d) > kDragThreshold) {
            dragging_ = true;
            if (move_) move_->cancel();
            router.takeFocus(hit_, event.id);  // whatever held the touch is cancelled
        }
        if (!dragging_) return false;
        if (freeScroll_) {
            const engine::Bounds b = list_->contentBounds();
            const double lowEdge = vertical() ? b.yMin : b.xMin, highEdge = vertical() ? b.yMax : b.xMax;
            // A step that would cross the border is dropped whole, not shortened as in moveGroup:
            // with the low edge at -5, a border at 0 and a step of 8, the list stays at -5.
            // Without free scrolling the list can be pulled past its ends, and settles on an item
            // at release.
            if ((d > 0 && lowEdge + d > minBorder()) || (d < 0 && highEdge + d < maxBorder())) d = 0;
        }
        listAxis() += d;
        last_ = at;
        // Runs on the first step of a drag that starts with an item in focus. endTouch needs
        // lastFocus_ to tell whether the list came back to that item.
        if (focused_) {
            const int old = *focused_;
            lastFocus_ = old;
            focused_.reset();
            send(old, "lost");
        }
        return true;
    }
    // Reached by every phase other than began and moved, so a cancelled touch ends here as well.
    // endTouch leaves dragging_ as it is, which makes it usable for the result.
    endTouch(event);
    return dragging_;
}

void ScrollList::endTouch(const TouchEvent& event) {
    auto& router = engine::input::router();
    const double at = along(event.x, event.y);
    tracking_ = false;
    last_.reset();
    // Given up only if the hit rectangle still holds the touch; another object may have taken it
    // since.
    if (router.focus(event.id) == hit_) router.setFocus(nullptr, event.id);
    const double moved = at - pressAt_;
    if (dragging_ && !freeScroll_) {
        // The focus was cleared during the drag, so this sends just "got" and leaves lastFocus_ at
        // the item the drag started from.
        const int number = lockOnClosestItem();
        // A quick swipe that would settle back on the item it left moves on to the neighbour in
        // the swipe's direction (forward: towards the left, or up).
        const bool quick = event.time - pressTime_ < params_.quickSwipeTime;
        // With positions 0, 90 and 180, a quick swipe of -30 from item 2 leaves item 2 closest, 30
        // away against 60, so the focus goes on to item 3. The slide just started towards item 2
        // is cancelled by the new one.
        if (quick && std::fabs(moved) > kDragThreshold && lastFocus_ == number)
            lockOnNextItem(number, moved < 0);
        return;
    }
    if (dragging_) {
        const double seconds = (event.time - pressTime_) / 1000;
        // A drag released in the millisecond of its press has no speed to glide on.
        if (!(seconds > 0)) return;
        // An average over the whole press, so holding the finger still before letting go makes the
        // glide slower. A move of 200 in 250 ms is 800 points per second before the divisor.
        const double speed = moved / seconds / kGlideDivisor;
        // The borders are read once here and stay fixed for the whole glide.
        startMovementWithSpeed(vertical() ? 0 : speed, vertical() ? speed : 0, minBorder(), maxBorder());
        return;
    }
    // A cancelled touch is no tap. A move of exactly the threshold is neither a drag nor a tap.
    if (event.phase != engine::input::TouchPhase::ended || std::fabs(moved) >= kDragThreshold) return;
    // A tap: to the item under it, or to the application when there is none.
    if (auto target = getItemUnderEvent(event))
        router.dispatchTouchTo(target, event);
    else
        engine::runtime().dispatchEvent(event.toTable());
}

}  // namespace qv::QVScrollList
