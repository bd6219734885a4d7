#pragma once
// QVBigMapScroll: the map scrolling of QVMapScroll for large maps whose owner follows every move.
// It does all that QVMapScroll does, with three movement callbacks through which the owner
// follows and vetoes moves: onMoving before every move of the map (pan, glide step, slider drag,
// focus step; the zoom's re-clamp does not ask), onStartMoving before a glide starts and
// onStopMoving whenever the glide is to stop. Every touch on the window is first handed to the
// map's own touch listeners, and goes on unhandled afterwards. It also offers cleanMapScrolling,
// setNewCenterPoint and insertObjectAt.
//
// The callbacks are module-wide: every addMapScrolling of this module replaces all three for
// every map it has set up. This module's zoom switch and glide are its own, apart from
// QVMapScroll's.
//
//   auto group = QVGroupManager::create({.elements = tiles});
//   layer->insert(group);
//   auto scrolling = QVBigMapScroll::addMapScrolling(group, borders, {}, {}, {},
//                                                    group->movementCallbacks());

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "engine/core/Value.h"
#include "engine/display/Geometry.h"
#include "qvlibrary/views/QVMapScroll.h"

namespace qv::QVBigMapScroll {

using QVMapScroll::BarParams;
using QVMapScroll::Borders;
using QVMapScroll::MaskParams;

// A movement callback, called with its record. It allows what it is asked only by returning true:
// false, nothing (a callback returning void) or any other value refuses.
class MoveCallback {
  public:
    MoveCallback() = default;
    MoveCallback(std::nullptr_t) {}
    template <typename F>
    requires(std::invocable<F&, const engine::Value&> && !std::same_as<std::decay_t<F>, MoveCallback> &&
             !std::same_as<std::decay_t<F>, engine::Value>) MoveCallback(F f)
        : kind_(Kind::Callable) {
        using R = std::invoke_result_t<F&, const engine::Value&>;
        if constexpr (std::is_void_v<R>)
            fn_ = [f = std::move(f)](const engine::Value& p) mutable {
                f(p);
                return false;
            };
        else if constexpr (std::is_same_v<std::decay_t<R>, bool>)
            fn_ = std::move(f);
        else
            fn_ = [f = std::move(f)](const engine::Value& p) mutable {
                engine::Value r = f(p);
                return r.isBoolean() && r.asBoolean();
            };
    }
    // A callback held in a value; nil gives none, any other kind is not a callback.
    explicit MoveCallback(const engine::Value& value);

    bool given() const { return kind_ != Kind::None; }
    bool isCallback() const { return kind_ == Kind::Callable; }
    bool operator()(const engine::Value& params) const { return fn_ && fn_(params); }

  private:
    enum class Kind { None, Callable, NotCallable };
    std::function<bool(const engine::Value&)> fn_;
    Kind kind_ = Kind::None;
};

// The record of each callback: a table, or a display object (whose fields take deltaX and deltaY).
struct MoveCallbacks {
    MoveCallback onStartMoving{};
    engine::Value onStartMovingParams{};
    MoveCallback onMoving{};
    engine::Value onMovingParams{};
    MoveCallback onStopMoving{};
    engine::Value onStopMovingParams{};
};

// A map that knows its own size (the lazily populated map group), used by insertObjectAt.
class MapSize {
  public:
    virtual ~MapSize() = default;
    virtual double getWidth() const = 0;
    virtual double getHeight() const = 0;
};

// A point whose coordinates may be missing (setNewCenterPoint refuses such a point).
struct CenterPoint {
    std::optional<double> x{};
    std::optional<double> y{};
};

class BigMapScrolling : public QVMapScroll::MapScrolling {
  public:
    // Hides or shows the arrows too.
    void hideBars() override;
    void showBars() override;

    // Takes the hit area off the display and stops this map's focus-move frames and the
    // module's glide: the map no longer pans, glides or zooms by touch; the sliders still drag.
    void cleanMapScrolling();
    // Places the map so that the point of the map (clamped to keep the window covered) shows
    // at the centre of a window of the borders' size at the screen's top-left corner; tells
    // onMoving (its answer is not looked at) and returns the clamped point.
    engine::Point setNewCenterPoint(CenterPoint point);
    // Inserts the object into the map, centred at the point (from the screen's top-left corner),
    // kept inside the map near its edges, then shifted by the offset.
    void insertObjectAt(const engine::DisplayObjectRef& object, engine::Point point,
                        std::optional<engine::Point> offset = std::nullopt);

  protected:
    bool onHitAreaTouch(const engine::input::TouchEvent& event) override;

  private:
    friend std::shared_ptr<BigMapScrolling> addMapScrolling(const std::shared_ptr<engine::Group>&, Borders,
                                                            BarParams, std::optional<MaskParams>,
                                                            std::optional<double>, MoveCallbacks);
    BigMapScrolling() = default;
};

// Checks the callbacks ("onStartMoving must be a function", "onStartMovingParams must be a
// table", then onStopMoving, then onMoving), makes them the module's, writes the map's content
// bounds to the console and installs the map scrolling.
std::shared_ptr<BigMapScrolling> addMapScrolling(const std::shared_ptr<engine::Group>& map, Borders borders,
                                                 BarParams barParams = {},
                                                 std::optional<MaskParams> maskParams = std::nullopt,
                                                 std::optional<double> maxScale = std::nullopt,
                                                 MoveCallbacks callbacks = {});

// This module's shared state, and its callbacks.
QVMapScroll::MapScrollModule& module();
const MoveCallbacks& callbacks();

}  // namespace qv::QVBigMapScroll
