/*
 * Scrolls a map group behind a rectangular window, keeping the map over the window and two sliders
 * in step with it. install() builds the hit area, bars and sliders and must run before the other
 * methods. One finger on the hit area, a slider drag, a glide frame and a focus step end in
 * clampedMove(), which asks the module, clamps the distance and moves map and sliders together.
 * Two fingers go through pinchStep() to zoom(), which rebuilds the sliders. The module holds a
 * single glide and the zoom switch, shared by the maps set up with it.
 */
#include "qvlibrary/views/QVMapScroll.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Error.h"
#include "engine/display/Image.h"
#include "engine/display/Mask.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"

namespace qv::QVMapScroll {

using engine::Bounds;
using engine::DisplayObject;
using engine::DisplayObjectRef;
using engine::Group;
using engine::input::TouchEvent;

namespace {

// a / b, or 1 when there is nothing to divide by (a map of no size).
double ratio(double a, double b) {
    return b > 0 ? a / b : 1;
}

double shownWidth(const DisplayObject& o) {
    return o.width() * o.xScale;
}
double shownHeight(const DisplayObject& o) {
    return o.height() * o.yScale;
}

// A touch as the hit area keeps it: without the target, which it does not need to keep alive.
TouchEvent stored(const TouchEvent& e) {
    TouchEvent copy = e;
    copy.target.reset();
    return copy;
}

DisplayObjectRef barImage(const BarImage& image) {
    return engine::Image::create(image.file, image.width, image.height);
}

}  // namespace

// ---------------------------------------------------------------- the module's shared state

MapScrollModule::~MapScrollModule() = default;

bool MapScrollModule::allowMove(double, double) {
    return true;
}
bool MapScrollModule::allowGlideStart() {
    return true;
}
bool MapScrollModule::allowGlideStop() {
    return true;
}

// Asks first, so a refused start leaves a running glide alone; an accepted one replaces it,
// because the module has one glide for its maps. The speeds are points per unit of the frame
// event's time.
void MapScrollModule::startGlide(const std::shared_ptr<MapScrolling>& map, double vx, double vy) {
    if (!allowGlideStart()) return;
    endGlide();
    glide_.map = map;
    glide_.vx = vx;
    glide_.vy = vy;
    glide_.timed = false;
    glide_.frame =
        engine::runtime().addFrameListener([this](const engine::Table& e) { glideFrame(e.number("time")); });
}

// Unlike endGlide(), this can be refused, and the glide then goes on. endGlide() is for cases
// where nobody is to be asked, such as a map that has gone.
void MapScrollModule::requestGlideStop() {
    if (allowGlideStop()) endGlide();
}

void MapScrollModule::endGlide() {
    glide_.frame.disconnect();
    glide_.map.reset();
}

std::shared_ptr<MapScrolling> MapScrollModule::glidingMap() const {
    return gliding() ? glide_.map.lock() : nullptr;
}

void MapScrollModule::glideFrame(double time) {
    auto map = glide_.map.lock();
    if (!map || !map->isAlive()) {
        endGlide();  // its map went away: nothing is left to move
        return;
    }
    // The first frame only notes the time, as there is no earlier frame to measure from.
    if (!glide_.timed) {
        glide_.timed = true;
        glide_.previous = time;
        return;
    }
    double dt = time - glide_.previous;
    double vx = glide_.vx, vy = glide_.vy;
    // At a speed of 0.5 and 16 time units since the last frame, this asks for 8 points. A refused
    // or clamped move does not end the glide: the speed is still reduced below.
    map->clampedMove(vx * dt, vy * dt);
    // The move's callback may have started another glide or ended this one.
    if (glide_.map.lock() != map || !gliding()) return;
    glide_.vx = vx * kFriction;
    glide_.vy = vy * kFriction;
    glide_.previous = time;
    // Both axes must have slowed down. If the stop is refused, the glide goes on and the next
    // frame tests again.
    if (std::fabs(glide_.vx) < kGlideStop && std::fabs(glide_.vy) < kGlideStop) requestGlideStop();
}

void MapScrollModule::reset() {
    endGlide();
    zoomEnabled_ = true;
}

MapScrollModule& module() {
    static MapScrollModule instance;
    return instance;
}

// ---------------------------------------------------------------- installation

MapScrolling::~MapScrolling() = default;

// Needs a map that is already in a parent, since the scrolling is inserted there and takes the map
// into itself. The map's bounds are read before anything is moved, and the sliders are made only
// once the bars, borders and proportions they are computed from are set.
void MapScrolling::install(const std::shared_ptr<Group>& map, const Borders& borders, const BarParams& bp,
                           const std::optional<MaskParams>& maskParams, std::optional<double> maxScale,
                           MapScrollModule& mod) {
    engine::qvAssert(map != nullptr, "ERROR : QVMapScroll : addMapScrolling - no map given");
    Group* parent = map->parent();
    engine::qvAssert(parent != nullptr,
                     "ERROR : QVMapScroll : addMapScrolling - the map has no parent group");
    module_ = &mod;
    map_ = map;
    barParams_ = bp;
    maxScale_ = maxScale;

    Bounds c = map->contentBounds();
    double w = bp.width;
    if (bp.customArrow) {
        bottomArrow = barImage(*bp.customArrow);
        if (bottomArrow) bottomArrow->rotation = 90;
        sideArrow = barImage(*bp.customArrow);
    }
    std::shared_ptr<Group> outer;
    if (maskParams) outer = Group::create();

    double bw = borders.xMax - borders.xMin, bh = borders.yMax - borders.yMin;
    // The part of the map the window shows: a window of 300 over a map of 1200 gives 0.25, and the
    // slider then fills a quarter of its bar.
    xProportion = ratio(bw, c.width());
    yProportion = ratio(bh, c.height());

    hitArea = engine::Rect::create({.x = borders.xMin,
                                    .y = borders.yMin,
                                    .width = bw,
                                    .height = bh,
                                    .referencePoint = engine::ReferencePoint::topLeft});
    hitArea->isVisible = false;
    hitArea->isHitTestable = true;
    numTouches = 0;
    touches.clear();

    auto defaultBar = [&](double left, double top, double width, double height) {
        auto bar = engine::RoundedRect::create({.x = left + width / 2,
                                                .y = top + height / 2,
                                                .width = width,
                                                .height = height,
                                                .cornerRadius = w / 2,
                                                .fill = {175, 175, 175, 255}});
        bar->alpha = 0.75;
        return bar;
    };
    if (bp.bottomBarBG) bottomBar = barImage(*bp.bottomBarBG);
    if (bottomBar) {
        bottomBar->x = borders.xMin + bp.bottomBarBG->width / 2 + bp.bottomBarBG->xOffset;
        bottomBar->y = borders.yMax + bp.bottomBarBG->height + bp.bottomBarBG->yOffset;
    } else {
        bottomBar = defaultBar(borders.xMin, borders.yMax + w / 2 + bp.yOffset, bw, w);
    }
    if (bp.sideBarBG) sideBar = barImage(*bp.sideBarBG);
    if (sideBar) {
        sideBar->x = borders.xMax + bp.sideBarBG->width + bp.sideBarBG->xOffset;
        sideBar->y = borders.yMin + bp.sideBarBG->height / 2 + bp.sideBarBG->yOffset;
    } else {
        sideBar = defaultBar(borders.xMax + w / 2 + bp.xOffset, borders.yMin, w, bh);
    }

    scrollBorders = borders;
    makeSliders(c);

    // Into the parent, above its other children; the map moves in above the hit area.
    parent->insert(outer ? std::static_pointer_cast<DisplayObject>(outer) : self());
    if (outer) outer->insert(self());
    insert(hitArea);
    insert(map);
    std::vector<DisplayObjectRef> pieces{bottomBar,  sideBar,     bottomSlider,
                                         sideSlider, bottomArrow, sideArrow};
    for (auto& piece : pieces)
        if (piece) insert(piece);
    if (outer) {
        if (auto mask = engine::Mask::create(maskParams->maskFile)) {
            setMask(mask);
            maskX = maskParams->centerX;
            maskY = maskParams->centerY;
        }
        // The mask is set on this group, so bars, sliders and arrows move out to the outer group,
        // where it does not cut them.
        for (auto& piece : pieces)
            if (piece) outer->insert(piece);
        outer_ = outer;
    }

    xOffset = yOffset = 0;
    enableBarControl();
    enableMapControl();
    // zoom() reads map->x and map->y as the map's centre and depends on this.
    map->setReferencePoint(engine::ReferencePoint::center);
}

std::shared_ptr<MapScrolling> addMapScrolling(const std::shared_ptr<Group>& map, Borders borders,
                                              BarParams barParams, std::optional<MaskParams> maskParams,
                                              std::optional<double> maxScale) {
    std::shared_ptr<MapScrolling> scrolling(new MapScrolling());
    scrolling->install(map, borders, barParams, maskParams, maxScale, module());
    return scrolling;
}

std::shared_ptr<MapScrolling> mapScrollingOf(const DisplayObject& map) {
    auto* holder = dynamic_cast<MapScrolling*>(map.parent());
    if (!holder) return nullptr;
    auto scrolling = std::static_pointer_cast<MapScrolling>(holder->shared_from_this());
    // The parent may be a scrolling while the object is one of its other pieces, such as a slider;
    // only its map counts.
    return scrolling->map().get() == &map ? scrolling : nullptr;
}

Group& MapScrolling::sliderHolder() {
    auto outer = outer_.lock();
    return outer ? *outer : *this;
}

void MapScrolling::makeSliders(const Bounds& c) {
    const Borders& b = scrollBorders;
    double w = barParams_.width;
    // How far the window's centre lies from the map's, as a fraction of the map's size. With a
    // window from 0 to 300 and a map from -300 to 900 this is (150 - 300) / 1200 = -0.125, so on a
    // bar 300 long the slider sits 37.5 left of the bar's centre. A map of no size keeps it
    // centred.
    double relX = c.width() > 0 ? ((b.xMin + b.xMax) / 2 - c.center().x) / c.width() : 0;
    double relY = c.height() > 0 ? ((b.yMin + b.yMax) / 2 - c.center().y) / c.height() : 0;
    auto slider = [&](double x, double y, double width, double height) {
        return engine::RoundedRect::create({.x = x,
                                            .y = y,
                                            .width = std::max(0.0, width),
                                            .height = std::max(0.0, height),
                                            .cornerRadius = w / 2,
                                            .fill = barParams_.customSliderRGB});
    };
    bottomSlider = slider(bottomBar->x + relX * shownWidth(*bottomBar), bottomBar->y,
                          xProportion * shownWidth(*bottomBar), w);
    sideSlider =
        slider(sideBar->x, sideBar->y + relY * shownHeight(*sideBar), w, yProportion * shownHeight(*sideBar));
    if (bottomArrow) bottomArrow->x = bottomSlider->x, bottomArrow->y = bottomSlider->y;
    if (sideArrow) sideArrow->x = sideSlider->x, sideArrow->y = sideSlider->y;
}

// ---------------------------------------------------------------- moving the map

bool MapScrolling::clampedMove(double dx, double dy) {
    auto map = map_.lock();
    if (!map) return false;
    // The question carries the distance before clamping. It comes before the bounds are read, so
    // that changes a callback makes to the map are counted.
    if (!module_->allowMove(dx, dy)) return false;
    Bounds c = map->contentBounds();
    const Borders& b = scrollBorders;
    // With the map's left edge at -10 and the window's at 0, a move of 30 is cut to 10. The method
    // returns true even if nothing is left of the distance.
    if (dx > 0 && c.xMin + dx > b.xMin) dx = b.xMin - c.xMin;
    if (dx < 0 && c.xMax + dx < b.xMax) dx = b.xMax - c.xMax;
    if (dy > 0 && c.yMin + dy > b.yMin) dy = b.yMin - c.yMin;
    if (dy < 0 && c.yMax + dy < b.yMax) dy = b.yMax - c.yMax;
    moveX(dx, c.width());
    moveY(dy, c.height());
    return true;
}

void MapScrolling::moveX(double dx, double contentWidth) {
    auto map = map_.lock();
    if (dx == 0 || !map) return;
    map->x += dx;
    xOffset += dx;
    // The slider runs against the map, scaled by bar over map: 30 points on a map of 1200 with a
    // bar of 300 shift it by -7.5.
    if (contentWidth > 0) bottomSlider->x -= dx / contentWidth * shownWidth(*bottomBar);
    if (bottomArrow) bottomArrow->x = bottomSlider->x;
}

void MapScrolling::moveY(double dy, double contentHeight) {
    auto map = map_.lock();
    if (dy == 0 || !map) return;
    map->y += dy;
    yOffset += dy;
    if (contentHeight > 0) sideSlider->y -= dy / contentHeight * shownHeight(*sideBar);
    if (sideArrow) sideArrow->y = sideSlider->y;
}

// Brings a scaled map back over the window. It goes straight to moveX() and moveY(), so the module
// is not asked.
void MapScrolling::reclamp() {
    auto map = map_.lock();
    if (!map) return;
    Bounds c = map->contentBounds();
    const Borders& b = scrollBorders;
    if (c.xMin > b.xMin) moveX(b.xMin - c.xMin, c.width());
    if (c.xMax < b.xMax) moveX(b.xMax - c.xMax, c.width());
    if (c.yMin > b.yMin) moveY(b.yMin - c.yMin, c.height());
    if (c.yMax < b.yMax) moveY(b.yMax - c.yMax, c.height());
}

void MapScrolling::zoom(double factor) {
    auto map = map_.lock();
    if (!map) return;
    const Borders& b = scrollBorders;
    Bounds before = map->contentBounds();
    // A map of no size has no scale that would cover the window.
    if (before.width() <= 0 || before.height() <= 0 || !(factor > 0)) return;
    double cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
    // The distance from the window's centre to the map's, in half map sizes: map centre 300,
    // window centre 150 and width 1200 give 150 / 600 = 0.25.
    double rx = (map->x - cx) / (before.width() / 2), ry = (map->y - cy) / (before.height() / 2);

    if (factor > 1) {
        // Without maxScale there is no upper limit. With a limit of 2, a scale of 1.9 times 1.1
        // would be 2.09, so the scale is set to 2 itself.
        if (!maxScale_ || map->xScale * factor < *maxScale_) {
            map->xScale *= factor;
            map->yScale *= factor;
        } else {
            map->xScale = map->yScale = *maxScale_;
        }
    } else {
        // The smallest factor that still covers the window on both axes. A map 320 wide over a
        // window of 300 allows no less than 0.9375, so a factor of 0.9 becomes 0.9375, unless the
        // height asks for more.
        double cover = std::max((b.xMax - b.xMin) / before.width(), (b.yMax - b.yMin) / before.height());
        double k = cover < factor ? factor : cover;
        map->xScale *= k;
        map->yScale *= k;
    }

    Bounds scaled = map->contentBounds();
    // The growth of half the map times the ratio keeps the same map point under the window's
    // centre. In the example above, scaling 1200 to 1320 adds 60 on each side, so the centre moves
    // by 15 to 315, and its distance from 150 grows from 150 to 165, the same 1.1 times.
    map->x += rx * (scaled.xMax - before.xMax);
    map->y += ry * (scaled.yMax - before.yMax);
    reclamp();

    Bounds after = map->contentBounds();
    xProportion = ratio(b.xMax - b.xMin, after.width());
    yProportion = ratio(b.yMax - b.yMin, after.height());

    // The new sliders must take over the hidden state set by hideBars().
    bool shown = bottomSlider->isVisible;
    sideSliderTouch_.disconnect();
    bottomSliderTouch_.disconnect();
    bottomSlider->removeSelf();
    sideSlider->removeSelf();
    makeSliders(after);
    bottomSlider->isVisible = sideSlider->isVisible = shown;
    Group& holder = sliderHolder();
    holder.insert(bottomSlider);
    holder.insert(sideSlider);
    if (barControl) attachSliderHandlers();
    // A finger dragging a slider keeps dragging the new one.
    if (sideSliderFinger_) engine::input::router().setFocus(sideSlider, *sideSliderFinger_);
    if (bottomSliderFinger_) engine::input::router().setFocus(bottomSlider, *bottomSliderFinger_);
    if (bottomArrow) bottomArrow->toFront();
    if (sideArrow) sideArrow->toFront();
}

// ---------------------------------------------------------------- bars and controls

void MapScrolling::setBarsVisible(bool visible, bool arrowsToo) {
    for (auto* piece : {&bottomBar, &sideBar, &bottomSlider, &sideSlider})
        if (*piece) (*piece)->isVisible = visible;
    if (!arrowsToo) return;
    for (auto* piece : {&bottomArrow, &sideArrow})
        if (*piece) (*piece)->isVisible = visible;
}

void MapScrolling::hideBars() {
    setBarsVisible(false, false);
}
void MapScrolling::showBars() {
    setBarsVisible(true, false);
}

void MapScrolling::enableMapControl() {
    if (!hitAreaTouch_.connected()) {
        std::weak_ptr<MapScrolling> weak = selfRef();
        hitAreaTouch_ = engine::input::addTouchListener(hitArea, [weak](const TouchEvent& e) {
            auto self = weak.lock();
            return self && self->onHitAreaTouch(e);
        });
    }
    mapControl = true;
}

void MapScrolling::disableMapControl() {
    hitAreaTouch_.disconnect();
    mapControl = false;
    // The fingers down now would never be seen lifting: forget them and let their touches go.
    for (const auto& [id, touch] : touches)
        if (engine::input::router().focus(id) == hitArea) engine::input::router().setFocus(nullptr, id);
    // numTouches has to match the entries of touches, or a later single finger would be taken for
    // a pinch.
    touches.clear();
    pressOrder_.clear();
    numTouches = 0;
    lastX.reset();
    lastY.reset();
    pressTime.reset();
}

void MapScrolling::attachSliderHandlers() {
    std::weak_ptr<MapScrolling> weak = selfRef();
    sideSliderControl = [weak](const TouchEvent& e) {
        auto self = weak.lock();
        return !self || self->onSliderTouch(true, e);
    };
    bottomSliderControl = [weak](const TouchEvent& e) {
        auto self = weak.lock();
        return !self || self->onSliderTouch(false, e);
    };
    sideSliderTouch_ = engine::input::addTouchListener(sideSlider, sideSliderControl);
    bottomSliderTouch_ = engine::input::addTouchListener(bottomSlider, bottomSliderControl);
}

void MapScrolling::enableBarControl() {
    if (!sideSliderTouch_.connected() || !bottomSliderTouch_.connected()) attachSliderHandlers();
    barControl = true;
}

void MapScrolling::disableBarControl() {
    sideSliderTouch_.disconnect();
    bottomSliderTouch_.disconnect();
    barControl = false;
    // A drag under way would never see its end.
    auto& router = engine::input::router();
    if (sideSliderFinger_) {
        if (router.focus(*sideSliderFinger_) == sideSlider) router.setFocus(nullptr, *sideSliderFinger_);
        sideSliderFinger_.reset();
        lastY.reset();
    }
    if (bottomSliderFinger_) {
        if (router.focus(*bottomSliderFinger_) == bottomSlider)
            router.setFocus(nullptr, *bottomSliderFinger_);
        bottomSliderFinger_.reset();
        lastX.reset();
    }
}

void MapScrolling::canZoom(bool flag) {
    module_->setZoomEnabled(flag);
}

// ---------------------------------------------------------------- touches

bool MapScrolling::onHitAreaTouch(const TouchEvent& e) {
    // Callbacks run from here may drop the last reference to the scrolling; this one keeps it
    // until the method returns.
    auto keep = selfRef();
    if (e.isBegan()) {
        lastX = e.x;
        lastY = e.y;
        pressTime = e.time;
        engine::input::router().setFocus(hitArea, e.id);
        module_->requestGlideStop();
        // An id already known is not counted again. pressOrder_ remembers which finger came down
        // first, for pinchStep().
        if (!touches.count(e.id)) {
            ++numTouches;
            pressOrder_[e.id] = ++pressCount_;
        }
        touches[e.id] = stored(e);
    } else if (e.isMoved()) {
        // A drag belongs to what it began on: one that began elsewhere and passes over the
        // window does not move the map.
        if (!touches.count(e.id)) return true;
        // One finger pans; with two or more the map can only zoom, and with zoom switched off it
        // stays still.
        if (numTouches < 2) {
            module_->requestGlideStop();
            // After a pinch the anchors are empty; taking the present position makes the first
            // step zero, so the map does not jump.
            if (!lastX) lastX = e.x;
            if (!lastY) lastY = e.y;
            if (!pressTime) pressTime = e.time;
            double dx = e.x - *lastX, dy = e.y - *lastY;
            lastX = e.x;
            lastY = e.y;
            clampedMove(dx, dy);
        } else if (module_->zoomEnabled()) {
            touches[e.id] = stored(e);
            pinchStep();
        }
    } else {
        endTouch(e);
    }
    return true;
}

void MapScrolling::endTouch(const TouchEvent& e) {
    // A touch that never came down on the hit area has nothing here to end.
    if (!touches.count(e.id)) return;
    if (numTouches >= 2) {
        --numTouches;
        touches.erase(e.id);
        pressOrder_.erase(e.id);
        lastX.reset();  // the finger left re-anchors on its next move
        lastY.reset();
        return;
    }
    // The speed is the mean over the whole drag: 120 points in 240 time units give 0.5. The test
    // on dt avoids dividing by zero when a touch ends at the time it began, and no glide starts
    // then.
    if (pressTime) {
        double dt = e.time - *pressTime;
        if (dt > 0) module_->startGlide(selfRef(), (e.x - e.xStart) / dt, (e.y - e.yStart) / dt);
    }
    numTouches = std::max(0, numTouches - 1);
    touches.erase(e.id);
    pressOrder_.erase(e.id);
    lastX.reset();
    lastY.reset();
    pressTime.reset();
    if (engine::input::router().focus(e.id) == hitArea) engine::input::router().setFocus(nullptr, e.id);
}

void MapScrolling::pinchStep() {
    // The two fingers that have been down longest.
    std::vector<std::pair<uint64_t, int>> order;
    for (const auto& [id, touch] : touches) order.push_back({pressOrder_[id], id});
    if (order.size() < 2) return;
    std::sort(order.begin(), order.end());
    const TouchEvent& a = touches[order[0].second];
    const TouchEvent& b = touches[order[1].second];
    // Kept squared, so kPinchRatio applies to squares: fingers 1.1 times as far apart give 1.21
    // times the value.
    double d2 = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
    if (!lastPinch) {
        lastPinch = d2;
        return;
    }
    // lastPinch moves on only with a zoom step, so slow changes add up until they pass the ratio.
    if (*lastPinch * kPinchRatio < d2) {
        zoom(kZoomInStep);
        lastPinch = d2;
    } else if (d2 * kPinchRatio < *lastPinch) {
        zoom(kZoomOutStep);
        lastPinch = d2;
    }
}

bool MapScrolling::onSliderTouch(bool side, const TouchEvent& e) {
    auto keep = selfRef();
    // The sliders share these anchors with panning: the side one uses lastY, the bottom one lastX.
    auto& last = side ? lastY : lastX;
    auto& finger = side ? sideSliderFinger_ : bottomSliderFinger_;
    double at = side ? e.y : e.x;
    if (e.isBegan()) {
        last = at;
        finger = e.id;
        engine::input::router().setFocus(side ? sideSlider : bottomSlider, e.id);
    } else if (finger != e.id) {
        // A touch that began elsewhere, passing over the slider.
    } else if (e.isMoved()) {
        if (!last) last = at;
        double d = at - *last;
        last = at;
        double proportion = side ? yProportion : xProportion;
        // With 0.25 of the map shown, dragging the slider 10 to the right asks for 40 to the left;
        // the slider itself is moved by moveX(), so it stops where the map does.
        if (proportion > 0) {
            if (side)
                clampedMove(0, -d / proportion);
            else
                clampedMove(-d / proportion, 0);
        }
    } else {
        last.reset();
        finger.reset();
        engine::input::router().setFocus(nullptr, e.id);
    }
    return true;
}

// ---------------------------------------------------------------- focus moves

void MapScrolling::focusOnPoint(double x, double y) {
    const Borders& b = scrollBorders;
    // The whole way is split into equal steps, negative when the point lies right of the centre: a
    // point at 450 with the centre at 150 makes -300 in total.
    double sx = ((b.xMin + b.xMax) / 2 - x) / kFocusMoveSteps;
    double sy = ((b.yMin + b.yMax) / 2 - y) / kFocusMoveSteps;
    // Must come first: it gives back the controls a running move took away, so the next two lines
    // note the real state and not the disabled one.
    stopFocusMove();
    focusHadMapControl_ = mapControl;
    focusHadBarControl_ = barControl;
    focusSteps_ = 0;
    std::weak_ptr<MapScrolling> weak = selfRef();
    focusMove = [weak, sx, sy](double) {
        auto self = weak.lock();
        if (!self) return;
        self->disableMapControl();
        self->disableBarControl();
        self->clampedMove(sx, sy);
        // Refused and clamped steps count too, so the move ends after kFocusMoveSteps steps
        // wherever the map has got to.
        if (++self->focusSteps_ >= kFocusMoveSteps) self->stopFocusMove();
    };
    focusFrame_ = engine::runtime().addFrameListener([weak](const engine::Table& e) {
        auto self = weak.lock();
        if (!self || !self->isAlive()) {
            if (self) self->focusFrame_.disconnect();
            return;
        }
        auto step = self->focusMove;  // a copy: the step may end the move
        if (step) step(e.number("time"));
    });
}

void MapScrolling::focusOnItem(const DisplayObjectRef& object) {
    if (!object) return;
    Group* parent = object->parent();
    // An object's x and y are in its parent's coordinates and have to be converted; without a
    // parent they are taken as content coordinates already.
    engine::Point p =
        parent ? parent->localToContent(object->x, object->y) : engine::Point{object->x, object->y};
    focusOnPoint(p.x, p.y);
}

void MapScrolling::stopFocusMove() {
    // focusMove doubles as the sign that a move is running. Without one, the remembered controls
    // are out of date and must not be restored.
    if (!focusMove) return;
    focusFrame_.disconnect();
    if (focusHadBarControl_) enableBarControl();
    if (focusHadMapControl_) enableMapControl();
    focusMove = nullptr;
}

}  // namespace qv::QVMapScroll
