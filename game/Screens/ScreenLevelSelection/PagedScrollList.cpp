#include "game/Screens/ScreenLevelSelection/PagedScrollList.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Error.h"
#include "engine/display/Shapes.h"
#include "engine/input/Input.h"

namespace game {

using engine::input::TouchEvent;

std::shared_ptr<PagedScrollList> PagedScrollList::create(Params params) {
    engine::qvAssert(params.count <= 0 || static_cast<bool>(params.pageFactory),
                     "Error: missing input arguments!");
    std::shared_ptr<PagedScrollList> list(new PagedScrollList());
    list->params_ = std::move(params);
    const Params& p = list->params_;
    list->list_ = engine::Group::create();
    list->insert(list->list_);

    // Pages side by side: the first centred on 0, each next one half a page, the gap and half a
    // page further on.
    double pos = 0;
    engine::Bounds extent;
    for (int i = 1; i <= p.count; ++i) {
        auto page = p.pageFactory(i);
        engine::qvAssert(page != nullptr, "Error: missing input arguments!");
        list->list_->insert(page);
        double w = page->width();
        if (pos != 0) pos += w / 2 + p.xOffset;
        page->x = pos;
        page->y = 0;
        list->positions_.push_back(pos);
        list->cells_.push_back(page);
        extent.xMin = std::min(extent.xMin, pos - w / 2);
        extent.xMax = std::max(extent.xMax, pos + w / 2);
        extent.yMin = std::min(extent.yMin, -page->height() / 2);
        extent.yMax = std::max(extent.yMax, page->height() / 2);
        pos += w / 2;
    }
    // Beneath the pages, so that a drag may also start in a gap between two of them.
    if (!extent.empty()) {
        auto hit = engine::Rect::create({.x = extent.xMin,
                                         .y = extent.yMin,
                                         .width = extent.width(),
                                         .height = extent.height(),
                                         .referencePoint = engine::ReferencePoint::topLeft});
        hit->isVisible = false;
        hit->isHitTestable = true;
        list->list_->insert(0, hit);
        list->hit_ = engine::input::addTouchListener(hit, [](const TouchEvent&) { return true; });
    }
    list->list_->x = p.centerX;
    list->list_->y = p.centerY;

    std::weak_ptr<PagedScrollList> weak = list;
    list->capture_ = engine::input::router().addTouchCapture(list, [weak](const TouchEvent& e) {
        auto self = weak.lock();
        return self && self->onTouch(e);
    });
    if (p.count > 0) list->focusOnItem(std::clamp(p.initialFocus, 1, p.count));
    return list;
}

PagedScrollList::~PagedScrollList() {
    stopMove();
}

void PagedScrollList::removeSelf() {
    stopMove();
    capture_.disconnect();
    hit_.disconnect();
    engine::Group::removeSelf();
}

engine::DisplayObjectRef PagedScrollList::cellForIndex(int page) const {
    if (page < 1 || page > count()) return nullptr;
    return cells_[static_cast<size_t>(page - 1)];
}

void PagedScrollList::stopMove() {
    if (move_) qv::QVTransitionImproved::cancel(move_);
    move_.reset();
}

void PagedScrollList::notify(int page, const char* phase) {
    if (params_.onFocus) params_.onFocus(page, phase);
}

void PagedScrollList::focusOnItem(const engine::DisplayObject* page) {
    for (size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i].get() == page) return focusOnItem(static_cast<int>(i) + 1);
}

void PagedScrollList::focusOnItem(int page) {
    engine::qvAssert(page >= 1 && page <= count(), " Index out of bounds");
    if (focused_ == page) return;
    // A later focus decides where the list comes to rest.
    stopMove();
    move_ =
        qv::QVTransitionImproved::to(list_, {.x = params_.centerX - positions_[static_cast<size_t>(page - 1)],
                                             .y = params_.centerY,
                                             .time = kFocusMoveMs});
    std::optional<int> old = focused_;
    focused_ = page;
    if (old) {
        lastFocus_ = old;
        notify(*old, "lost");
    }
    notify(page, "got");
}

int PagedScrollList::lockOnClosestItem() {
    if (positions_.empty()) return 0;
    double offset = list_->x - params_.centerX;
    int best = 1;
    double bestDistance = std::fabs(positions_[0] + offset);
    for (size_t i = 1; i < positions_.size(); ++i) {
        double d = std::fabs(positions_[i] + offset);
        if (d > bestDistance) break;
        best = static_cast<int>(i) + 1;
        bestDistance = d;
    }
    focusOnItem(best);
    return best;
}

void PagedScrollList::lockOnNextItem(int page, bool forward) {
    if (forward && page < count())
        focusOnItem(page + 1);
    else if (!forward && page > 1)
        focusOnItem(page - 1);
}

bool PagedScrollList::onTouch(const TouchEvent& event) {
    auto keep = self();
    if (event.isBegan()) {
        // One finger scrolls; a touch that was lost track of (never ended here) does not count.
        if (tracking_ && event.id != touchId_ && engine::input::router().isTouchActive(touchId_))
            return false;
        tracking_ = true;
        dragging_ = false;
        touchId_ = event.id;
        pressX_ = lastX_ = event.x;
        pressTime_ = event.time;
        return false;  // the press belongs to what lies under the finger
    }
    if (!tracking_ || event.id != touchId_) return false;
    if (event.isMoved()) {
        if (!dragging_) {
            if (std::fabs(event.x - pressX_) <= kDragThreshold) return false;
            dragging_ = true;
            engine::input::router().takeFocus(keep, event.id);
            stopMove();
            if (focused_) {
                int old = *focused_;
                lastFocus_ = old;
                focused_.reset();
                notify(old, "lost");
            }
        }
        list_->x += event.x - lastX_;
        lastX_ = event.x;
        return true;
    }
    tracking_ = false;
    if (!dragging_) return false;
    dragging_ = false;
    engine::input::router().setFocus(nullptr, event.id);
    int page = lockOnClosestItem();
    // A quick swipe that would settle back on the page it left moves on by one page.
    bool quick = event.time - pressTime_ < kQuickSwipeMs;
    if (quick && std::fabs(event.x - pressX_) > kDragThreshold && lastFocus_ == page)
        lockOnNextItem(page, event.x < pressX_);
    return true;
}

}  // namespace game
