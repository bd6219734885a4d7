/*
 * Adds callbacks, centring and object placement to map scrolling, on top of the MapScrolling base.
 * addMapScrolling checks the callbacks, stores them in one shared module object and installs a
 * scroller tied to that module. The module's allow methods put moves and glides to those
 * callbacks, and setNewCenterPoint calls onMoving itself after a jump. Because the callbacks live
 * in the module and not in the scroller, a later install replaces them for earlier scrollers too.
 */
#include "qvlibrary/views/QVBigMapScroll.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "qvlibrary/core/QVScreenDimensions.h"

namespace qv::QVBigMapScroll {

using engine::DisplayObjectRef;
using engine::Value;

namespace {

// The module's state: its own glide and zoom switch, and the callbacks of its latest install.
class BigModule : public QVMapScroll::MapScrollModule {
  public:
    MoveCallbacks callbacks;

    // Without a callback the move is allowed. Otherwise the deltas are written into the callback's
    // own parameter record first, so it can judge the move by them, and its answer decides.
    bool allowMove(double dx, double dy) override {
        if (!callbacks.onMoving.given()) return true;
        setField(callbacks.onMovingParams, "deltaX", dx);
        setField(callbacks.onMovingParams, "deltaY", dy);
        return callbacks.onMoving(callbacks.onMovingParams);
    }
    bool allowGlideStart() override {
        return !callbacks.onStartMoving.given() || callbacks.onStartMoving(callbacks.onStartMovingParams);
    }
    bool allowGlideStop() override {
        return !callbacks.onStopMoving.given() || callbacks.onStopMoving(callbacks.onStopMovingParams);
    }
    void reset() override {
        MapScrollModule::reset();
        // Later questions are then answered with true, as when no callback was given.
        callbacks = {};
    }

  private:
    // Accepts the two kinds of record that check lets through, tables and objects; another kind of
    // value is left untouched.
    static void setField(const Value& record, const char* key, double value) {
        if (record.isTable())
            record.asTable().set(key, value);
        else if (auto object = record.asObject())
            object->fields.set(key, value);
    }
};

BigModule& bigModule() {
    static BigModule instance;
    return instance;
}

bool isRecord(const Value& v) {
    return v.isTable() || v.isObject();
}

void check(const MoveCallback& callback, const Value& params, const char* name) {
    // Parameters matter only with a callback; without one they may be anything, nil included.
    if (!callback.given()) return;
    engine::qvAssert(callback.isCallback(), std::string(name) + " must be a function");
    engine::qvAssert(isRecord(params), std::string(name) + "Params must be a table");
}

std::string number(double v) {
    char buf[32];
    // Up to 14 significant digits without trailing zeros, so 320 prints as "320" and 0.5 as "0.5".
    // The longest result, with sign and exponent, fits the buffer.
    std::snprintf(buf, sizeof buf, "%.14g", v);
    return buf;
}

}  // namespace

MoveCallback::MoveCallback(const Value& value) {
    if (value.isNil()) return;
    if (!value.isFunction()) {
        // Remembered rather than refused here, so that check can report the mistake under the
        // callback's name.
        kind_ = Kind::NotCallable;
        return;
    }
    kind_ = Kind::Callable;
    fn_ = [value](const Value& params) {
        Value r = value({params});
        // Only a boolean true counts as yes. A script function that returns nothing, or a number
        // such as 1, answers no, so an onMoving without a return value refuses the move.
        return r.isBoolean() && r.asBoolean();
    };
}

QVMapScroll::MapScrollModule& module() {
    return bigModule();
}

const MoveCallbacks& callbacks() {
    return bigModule().callbacks;
}

std::shared_ptr<BigMapScrolling> addMapScrolling(const std::shared_ptr<engine::Group>& map, Borders borders,
                                                 BarParams barParams, std::optional<MaskParams> maskParams,
                                                 std::optional<double> maxScale, MoveCallbacks callbacks) {
    check(callbacks.onStartMoving, callbacks.onStartMovingParams, "onStartMoving");
    check(callbacks.onStopMoving, callbacks.onStopMovingParams, "onStopMoving");
    check(callbacks.onMoving, callbacks.onMovingParams, "onMoving");
    // Stored before install, so the module handed over there already answers with the new
    // callbacks.
    bigModule().callbacks = std::move(callbacks);

    engine::qvAssert(map != nullptr, "ERROR : QVBigMapScroll : addMapScrolling - no map given");
    engine::Bounds c = map->contentBounds();
    engine::log::print("Map Scroll");
    engine::log::print("xMin: " + number(c.xMin));
    engine::log::print("yMin: " + number(c.yMin));
    engine::log::print("xMax: " + number(c.xMax));
    engine::log::print("yMax: " + number(c.yMax));

    std::shared_ptr<BigMapScrolling> scrolling(new BigMapScrolling());
    scrolling->install(map, borders, barParams, maskParams, maxScale, bigModule());
    return scrolling;
}

void BigMapScrolling::hideBars() {
    setBarsVisible(false, true);
}

void BigMapScrolling::showBars() {
    setBarsVisible(true, true);
}

bool BigMapScrolling::onHitAreaTouch(const engine::input::TouchEvent& event) {
    // The map receives the touch before the scrolling does, and the result is false whatever
    // either of them made of it.
    if (auto m = map()) engine::input::router().dispatchTouchTo(m, event);
    MapScrolling::onHitAreaTouch(event);
    return false;
}

void BigMapScrolling::cleanMapScrolling() {
    if (hitArea) hitArea->removeSelf();
    detachFocusFrame();
    // The glide belongs to the shared module, so it has to be ended separately from the hit area
    // and the focus frame.
    module().endGlide();
}

engine::Point BigMapScrolling::setNewCenterPoint(CenterPoint point) {
    engine::qvAssert(point.x.has_value() && point.y.has_value(), "x and y must be present");
    auto m = map();
    double x = *point.x, y = *point.y;
    // With no map left the point comes back unclamped and no callback runs.
    if (!m) return {x, y};
    double hw = (scrollBorders.xMax - scrollBorders.xMin) / 2;
    double hh = (scrollBorders.yMax - scrollBorders.yMin) / 2;
    engine::Bounds c = m->contentBounds();
    double cw = c.width(), ch = c.height();
    // Keeps the window inside the map. With borders 400 wide (hw 200) and a map 1000 wide, x 900
    // becomes 800.
    if (x < hw)
        x = hw;
    else if (x > cw - hw)
        x = cw - hw;
    if (y < hh)
        y = hh;
    else if (y > ch - hh)
        y = ch - hh;
    // Puts the chosen map point in the middle of the window, for a map positioned by its centre.
    // Continuing the example with screenLeft 0: -800 + 500 + 200 = -100, so the map spans -600 to
    // 400 and its point 800 lies at 200.
    m->x = -x + cw / 2 + screenLeft() + hw;
    m->y = -y + ch / 2 + screenTop() + hh;
    const MoveCallbacks& cb = bigModule().callbacks;
    // The answer is not read, because the map has already moved.
    if (cb.onMoving.given()) cb.onMoving(cb.onMovingParams);
    return {x, y};
}

void BigMapScrolling::insertObjectAt(const engine::DisplayObjectRef& object, engine::Point point,
                                     std::optional<engine::Point> offset) {
    auto m = map();
    if (!object || !m) return;
    // The map's edges in its own coordinates, where the object will stand.
    const engine::Bounds edges = m->localBounds();
    double w = edges.width(), h = edges.height();
    // A map that states its own size overrides the measured width and height; the left and top
    // edges still come from the local bounds.
    if (auto* sized = dynamic_cast<const MapSize*>(m.get())) {
        w = sized->getWidth();
        h = sized->getHeight();
    }
    object->setReferencePoint(engine::ReferencePoint::center);
    object->x = 0;
    object->y = 0;
    // Inserted before measuring, so the content bounds include the map's scale. Converting the
    // corners back gives the size in map units: 50 units on a map at scale 2 measure 100 on screen
    // and return to 50.
    m->insert(object);
    const engine::Bounds o = object->contentBounds();
    const engine::Point a = m->contentToLocal(o.xMin, o.yMin), b = m->contentToLocal(o.xMax, o.yMax);
    const double ow = std::fabs(b.x - a.x), oh = std::fabs(b.y - a.y);
    // The point counts from the screen's top-left corner; the object is then pulled in to lie
    // within the map's edges, whatever the screen's shape (a letterboxed screen's corner is not
    // the map's).
    auto place = [](double edge, double size, double at, double half) {
        // For edges -500 to 500 and a half size of 30, a position of 490 would reach 520 and is
        // pulled back to 470; -490 becomes -470.
        if (at + half > edge + size) return edge + size - half;
        if (at - half < edge) return edge + half;
        return at;
    };
    object->x = place(edges.xMin, w, screenLeft() + point.x, ow / 2);
    object->y = place(edges.yMin, h, screenTop() + point.y, oh / 2);
    // Added after the pull-in, so the offset is not limited by the map's edges.
    if (offset) {
        object->x += offset->x;
        object->y += offset->y;
    }
}

}  // namespace qv::QVBigMapScroll
