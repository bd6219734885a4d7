/*
 * Moves a content group behind a mask, by finger, by glide or by transition. The touch capture
 * first only watches a touch; past the threshold it takes the focus and places the content from
 * the finger's distance, keeping recent positions as samples. On release these give a speed for
 * startGlide(), whose frame listener runs glide() until it is slow, or bounceBack() returns
 * content that lies past a limit. A new touch and scrollToPosition() both call stopScrolling()
 * first, so that an earlier movement does not compete with the new one.
 */
#include "engine/widget/ScrollView.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/display/Mask.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"

namespace engine::widget {

namespace {

// The frame length that friction and the brake are stated for; glide() scales both to the time
// that really passed.
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr double kSampleWindowMs = 100;  // the release speed is the finger's over this time
// At 60 frames a second this is 100 points per frame.
constexpr double kMaxSpeed = 6;          // points per ms

// An opaque white rectangle as a mask: clips to the view.
std::shared_ptr<Mask> rectangleMask(double width, double height) {
    // Rounded up, so a width of 320.5 gets 321 pixels and loses no edge; at least 1, so a zero
    // size still gives a usable surface.
    int w = std::max(1, int(std::ceil(width))), h = std::max(1, int(std::ceil(height)));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 255, 255, 255, 255));
    return Mask::create(TextureData::fromSurface(surface, 1, "scroll view mask"));
}

}  // namespace

std::shared_ptr<ScrollView> ScrollView::create(const Params& params) {
    std::shared_ptr<ScrollView> view(new ScrollView());
    view->params_ = params;
    view->build();
    std::weak_ptr<ScrollView> weak = view;
    // A capture rather than a listener, so the view can watch touches that land on its content and
    // pass them on by returning false.
    view->capture_ = input::router().addTouchCapture(view, [weak](const input::TouchEvent& e) {
        auto self = weak.lock();
        return self && self->onTouch(e);
    });
    return view;
}

ScrollView::~ScrollView() = default;

void ScrollView::build() {
    const Params& p = params_;
    x = p.left;
    y = p.top;
    background_ = Rect::create({.x = p.width / 2,
                                .y = p.height / 2,
                                .width = p.width,
                                .height = p.height,
                                .fill = p.backgroundColor});
    if (p.hideBackground) {
        // Still there to take drags that start between pieces of content.
        background_->isVisible = false;
        background_->isHitTestable = true;
    }
    // Group::insert by name, because this class's own insert() would go through content_, which is
    // still null here. The background goes in before the content, to lie beneath it.
    Group::insert(background_);
    // The view's area is the view's: a touch between pieces of content goes no further back.
    backgroundTouch_ =
        input::router().addTouchListener(background_, [](const input::TouchEvent&) { return true; });
    content_ = Group::create();
    Group::insert(content_);

    std::shared_ptr<Mask> mask =
        p.maskFile.empty() ? rectangleMask(p.width, p.height) : Mask::create(p.maskFile);
    // When the mask could not be made the view still works, but its content is not clipped.
    if (mask) {
        setMask(mask);
        maskX = p.width / 2;
        maskY = p.height / 2;
    }
}

void ScrollView::insert(std::shared_ptr<DisplayObject> child) {
    content_->insert(std::move(child));
}

void ScrollView::insert(size_t index, std::shared_ptr<DisplayObject> child) {
    content_->insert(index, std::move(child));
}

// The position at which the content's end meets the view's end: a view 320 wide with content
// reaching to 1000 gives -680. Content reaching only to 200 gives 0, which leaves nothing to
// scroll. Worked out at each call, not stored.
double ScrollView::minX() const {
    double extent = params_.scrollWidth > 0 ? params_.scrollWidth : content_->localBounds().xMax;
    return std::min(0.0, params_.width - extent);
}

double ScrollView::minY() const {
    double extent = params_.scrollHeight > 0 ? params_.scrollHeight : content_->localBounds().yMax;
    return std::min(0.0, params_.height - extent);
}

// An axis scrolls when it is not switched off and the content is larger than the view on it.
bool ScrollView::scrollsX() const {
    return !params_.horizontalScrollDisabled && minX() < 0;
}
bool ScrollView::scrollsY() const {
    return !params_.verticalScrollDisabled && minY() < 0;
}

namespace {
// Past a limit the content follows at half the distance: with limits -680 and 0, a position of 40
// becomes 20 and -700 becomes -690. Without bounce they become 0 and -680.
double rubberBand(double v, double lo, double hi, bool bounce) {
    if (v > hi) return bounce ? hi + (v - hi) / 2 : hi;
    if (v < lo) return bounce ? lo + (v - lo) / 2 : lo;
    return v;
}
}  // namespace

double ScrollView::limitX(double v) const {
    return rubberBand(v, minX(), 0, params_.isBounceEnabled);
}
double ScrollView::limitY(double v) const {
    return rubberBand(v, minY(), 0, params_.isBounceEnabled);
}

void ScrollView::notify(const char* phase) {
    if (!params_.listener) return;
    // Reports the position at the time of the call, so the content has to be moved before "moved"
    // is sent.
    ScrollEvent e{phase, content_->x, content_->y, std::static_pointer_cast<ScrollView>(self())};
    params_.listener(e);
}

bool ScrollView::onTouch(const input::TouchEvent& event) {
    auto keep = self();
    if (event.isBegan()) {
        // One finger scrolls; a touch it lost track of (never ended for it) does not count.
        if (tracking_ && event.id != touchId_ && input::router().isTouchActive(touchId_)) return false;
        // A finger put down on moving content halts it, and the origin below is read from where it
        // stopped.
        stopScrolling();
        tracking_ = true;
        dragging_ = false;
        touchId_ = event.id;
        fingerX_ = event.x, fingerY_ = event.y;
        originX_ = content_->x, originY_ = content_->y;
        samples_.clear();
        return false;  // what lies under the finger gets the press
    }
    if (!tracking_ || event.id != touchId_) return false;
    if (event.isMoved()) {
        if (!dragging_) {
            double dx = event.x - fingerX_, dy = event.y - fingerY_;
            // Only axes that scroll count: in a view that scrolls sideways, a vertical swipe of 30
            // points starts no drag and stays with the button under the finger.
            bool past = (scrollsX() && std::fabs(dx) > kDragThreshold) ||
                        (scrollsY() && std::fabs(dy) > kDragThreshold);
            if (!past) return false;
            dragging_ = true;
            // The drag starts from here, so the content does not jump by the threshold.
            fingerX_ = event.x, fingerY_ = event.y;
            originX_ = content_->x, originY_ = content_->y;
            input::router().takeFocus(keep, event.id);
            notify("began");
        }
        // Worked out from the start of the drag, not from the last position, so the halving past a
        // limit does not build up: from 0, a finger 40 points on gives 20, and 60 points on gives
        // 30.
        if (scrollsX()) content_->x = limitX(originX_ + event.x - fingerX_);
        if (scrollsY()) content_->y = limitY(originY_ + event.y - fingerY_);
        // Samples hold the content's position after the limits, so a drag past a limit also gives
        // a lower release speed. The newest one always survives the pruning below.
        samples_.push_back({event.time, content_->x, content_->y});
        std::erase_if(samples_, [&](const Sample& s) { return s.time < event.time - kSampleWindowMs; });
        notify("moved");
        return true;
    }
    // The finger left.
    tracking_ = false;
    // A touch that never became a drag is left to the content, so a tap still reaches its button.
    if (!dragging_) return false;
    dragging_ = false;
    input::router().setFocus(nullptr, event.id);
    double vx = 0, vy = 0;
    // A cancelled touch throws nothing, and a single sample gives no speed.
    if (event.phase == input::TouchPhase::ended && samples_.size() >= 2) {
        const Sample& first = samples_.front();
        const Sample& last = samples_.back();
        // A finger that stood still before lifting throws nothing.
        double span = std::max(event.time - first.time, 1.0);
        if (event.time - last.time < kSampleWindowMs) {
            // The time runs up to the release, so a pause before lifting lowers the speed: 60
            // points from a first sample 80 ms before the release give 0.75 points per ms. The
            // span is at least 1 ms, which avoids dividing by zero.
            vx = std::clamp((last.x - first.x) / span, -kMaxSpeed, kMaxSpeed);
            vy = std::clamp((last.y - first.y) / span, -kMaxSpeed, kMaxSpeed);
        }
    }
    samples_.clear();
    notify("ended");
    // Read after the listener has run, since it may have moved the content. Past a limit the
    // bounce wins and the release speed is dropped.
    bool outside = content_->x > 0 || content_->x < minX() || content_->y > 0 || content_->y < minY();
    if (outside)
        bounceBack();
    else
        startGlide(vx, vy);
    return true;
}

void ScrollView::startGlide(double vx, double vy) {
    vx_ = scrollsX() ? vx : 0;
    vy_ = scrollsY() ? vy : 0;
    if (std::fabs(vx_) < kStopSpeed && std::fabs(vy_) < kStopSpeed) return;
    gliding_ = true;
    // A negative value marks that no frame has been seen yet; glide() then assumes one frame of
    // 1000/60 ms.
    lastFrame_ = -1;
    std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(self());
    frame_ = runtime().addFrameListener(
        [weak](const Table& e) {
            if (auto self = weak.lock()) self->glide(e.number("time"));
        },
        WeakOwner(self()));
}

void ScrollView::glide(double frameTime) {
    // Ignores a frame call that arrives after the glide was stopped.
    if (!gliding_) return;
    double dt = lastFrame_ < 0 ? kFrameMs : std::max(0.0, frameTime - lastFrame_);
    lastFrame_ = frameTime;
    content_->x += vx_ * dt;
    content_->y += vy_ * dt;
    // Raising to the elapsed frames keeps the slowing independent of the frame rate: at friction
    // 0.972, a 33.3 ms step keeps 0.972 squared, about 0.945. A speed of 1 point per ms falls
    // below kStopSpeed after some 163 frames, or 2.7 seconds.
    double keep = std::pow(params_.friction, dt / kFrameMs);
    vx_ *= keep;
    vy_ *= keep;
    // Past a limit the content slows hard (with bounce) or stops there (without).
    bool pastX = content_->x > 0 || content_->x < minX();
    bool pastY = content_->y > 0 || content_->y < minY();
    if (pastX || pastY) {
        if (!params_.isBounceEnabled) {
            content_->x = std::clamp(content_->x, minX(), 0.0);
            content_->y = std::clamp(content_->y, minY(), 0.0);
            // Zero speeds make the check below end the glide in this same frame; bounceBack() then
            // finds the content within its limits and does nothing.
            vx_ = vy_ = 0;
        } else {
            // Halves the speed per frame on top of the friction, so 1 point per ms falls below
            // kStopSpeed in about 7 frames and the bounce can begin.
            double brake = std::pow(0.5, dt / kFrameMs);
            if (pastX) vx_ *= brake;
            if (pastY) vy_ *= brake;
        }
    }
    if (std::fabs(vx_) < kStopSpeed && std::fabs(vy_) < kStopSpeed) {
        gliding_ = false;
        frame_.disconnect();
        if (pastX || pastY) bounceBack();
    }
}

void ScrollView::bounceBack() {
    double tx = std::clamp(content_->x, minX(), 0.0), ty = std::clamp(content_->y, minY(), 0.0);
    if (tx == content_->x && ty == content_->y) return;
    TransitionParams p;
    p.time = kBounceMs;
    p.easing = easing::outQuad;
    p.properties = {{"x", tx}, {"y", ty}};
    // Kept in motion_ so that stopScrolling() can cancel it when a finger lands during the bounce.
    motion_ = runtime().transitions().to(content_, std::move(p));
}

void ScrollView::stopScrolling() {
    gliding_ = false;
    vx_ = vy_ = 0;
    frame_.disconnect();
    if (motion_) motion_->cancel();
    motion_.reset();
}

// The target is not clamped to the limits, so a caller can place the content past them. A time of
// 0 or less moves at once and calls onComplete before returning.
void ScrollView::scrollToPosition(const ScrollToParams& params) {
    stopScrolling();
    double tx = params.x.value_or(content_->x), ty = params.y.value_or(content_->y);
    if (params.time <= 0) {
        content_->x = tx, content_->y = ty;
        if (params.onComplete) params.onComplete();
        return;
    }
    TransitionParams p;
    p.time = params.time;
    p.easing = easing::outQuad;
    p.properties = {{"x", tx}, {"y", ty}};
    if (params.onComplete) {
        // Copied, because params is the caller's and may be gone by the time the transition ends.
        auto done = params.onComplete;
        p.onComplete = [done](const std::shared_ptr<PropertyTarget>&) { done(); };
    }
    motion_ = runtime().transitions().to(content_, std::move(p));
}

}  // namespace engine::widget
