#pragma once
// QVMapScroll: turns a display group larger than its window (a map) into a pannable,
// pinch-zoomable view. addMapScrolling lays an invisible touch rectangle (the hit area) over the
// window, frames the window with a bottom and a side scroll bar whose sliders show the visible
// part, and keeps the map covering the window whatever the user does: one finger pans, a flick
// glides on with friction, two fingers zoom, a slider drags the map, and focusOnPoint moves the
// map in 25 frames until a point sits in the middle of the window.
//
//   auto scrolling = QVMapScroll::addMapScrolling(map, {.xMin = 0, .xMax = 320, .yMin = 0,
//                                                       .yMax = 400}, {});
//   scrolling->focusOnItem(castle);
//
// The map scrolling is the scroll group: it takes the map's place in its parent and holds, from
// bottom to top, the hit area, the map, the bars, the sliders and the arrows. With a mask it sits
// in an outer group that holds the bars, sliders and arrows above it, so only the map is clipped.
// It lives as long as the display holds it.
//
// Module-wide, for every map this module set up: the zoom switch (canZoom) and the glide (at most
// one runs, whichever map it moves; a press or a one-finger move on any map stops it).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/Color.h"
#include "engine/display/Group.h"
#include "engine/display/Shapes.h"
#include "engine/input/Input.h"
#include "engine/runtime/Connection.h"

namespace qv::QVMapScroll {

inline constexpr double kFriction = 0.9;          // glide speed kept per frame
inline constexpr double kPinchRatio = 1.1;        // squared distances must differ by this to zoom
inline constexpr double kZoomInStep = 1.05;       // a pinch step outwards
inline constexpr double kZoomOutStep = 2 - 1.05;  // and inwards
inline constexpr double kGlideStop = 0.01;        // points per ms under which a glide ends
inline constexpr int kFocusMoveSteps = 25;        // frames of a focus move

// The window, in content coordinates, that the map keeps covered.
struct Borders {
    double xMin = 0;
    double xMax = 0;
    double yMin = 0;
    double yMax = 0;
};

// An image file laid on a slider (customArrow) or used as a bar (bottomBarBG, sideBarBG).
struct BarImage {
    std::string file{};
    double width = 0;
    double height = 0;
    double xOffset = 0;  // bars only
    double yOffset = 0;
};

struct BarParams {
    double width = 10;   // thickness of the bars and sliders
    double xOffset = 0;  // extra shift of the default side bar to the right
    double yOffset = 0;  // extra shift of the default bottom bar downwards
    engine::Color customSliderRGB{75, 75, 75, 255};
    std::optional<BarImage> customArrow{};  // on each slider, turned by 90 degrees on the bottom one
    std::optional<BarImage> bottomBarBG{};
    std::optional<BarImage> sideBarBG{};
};

// A mask image that clips the map to the window, centred at (centerX, centerY).
struct MaskParams {
    std::string maskFile{};
    double centerX = 0;
    double centerY = 0;
};

class MapScrolling;

// What a module of map scrolling shares among its maps: the zoom switch, the glide, and whether
// a move, a glide's start and its stop are allowed (always, here; QVBigMapScroll asks its owner).
class MapScrollModule {
  public:
    virtual ~MapScrollModule();

    bool zoomEnabled() const { return zoomEnabled_; }
    void setZoomEnabled(bool on) { zoomEnabled_ = on; }

    // Ends the running glide (without asking) and starts one on the map, in points per ms.
    void startGlide(const std::shared_ptr<MapScrolling>& map, double vx, double vy);
    // A stop request: the glide ends when the module allows it.
    void requestGlideStop();
    void endGlide();
    bool gliding() const { return glide_.frame.connected(); }
    // The map the glide moves (null when none runs).
    std::shared_ptr<MapScrolling> glidingMap() const;

    virtual bool allowMove(double dx, double dy);
    virtual bool allowGlideStart();
    virtual bool allowGlideStop();

    // Zoom on and no glide (tests, and a module's fresh start).
    virtual void reset();

  private:
    void glideFrame(double time);

    bool zoomEnabled_ = true;
    struct Glide {
        std::weak_ptr<MapScrolling> map;
        double vx = 0, vy = 0;
        double previous = 0;
        bool timed = false;  // the first frame noted its time
        engine::Connection frame;
    } glide_;
};

class MapScrolling : public engine::Group {
  public:
    std::shared_ptr<engine::Group> map() const { return map_.lock(); }

    // --- fields
    Borders scrollBorders;
    double xOffset = 0;  // total movement applied to the map since installation
    double yOffset = 0;
    double xProportion = 0;  // window size / the map's content size
    double yProportion = 0;
    std::shared_ptr<engine::Rect> hitArea;
    int numTouches = 0;                                // fingers down on the hit area
    std::map<int, engine::input::TouchEvent> touches;  // their latest events, by touch id
    engine::DisplayObjectRef bottomBar, sideBar;
    engine::DisplayObjectRef bottomSlider, sideSlider;  // replaced on every zoom
    engine::DisplayObjectRef bottomArrow, sideArrow;    // with customArrow
    bool mapControl = false;
    bool barControl = false;
    engine::input::TouchListener sideSliderControl, bottomSliderControl;
    // While a focus move runs: its per-frame handler (stopFocusMove() ends it).
    std::function<void(double frameTime)> focusMove;

    // --- operations
    // Scales the map by the factor within its limits, keeping the point under the window's
    // centre in place; re-clamps and rebuilds the sliders.
    void zoom(double factor);
    virtual void hideBars();
    virtual void showBars();
    void enableMapControl();
    // Also forgets the fingers on the hit area, whose ends the detached handler would miss.
    void disableMapControl();
    void enableBarControl();
    void disableBarControl();
    // Pinch zoom on or off for every map of this module.
    void canZoom(bool flag);
    // Moves the map in 25 clamped steps until the content point is at the window's centre.
    void focusOnPoint(double x, double y);
    // focusOnPoint at the content position of a child's x and y.
    void focusOnItem(const engine::DisplayObjectRef& object);
    // Ends the running focus move, if any, and gives back the controls that were on before it.
    void stopFocusMove();

    // The one path of every pan, glide step, slider drag and focus step: the move is clamped so
    // the map never uncovers a side of the window. False when the module refused it.
    bool clampedMove(double dx, double dy);
    // Moves the map back over the window after a zoom (without asking).
    void reclamp();

    MapScrollModule& module() const { return *module_; }
    ~MapScrolling() override;

  protected:
    MapScrolling() = default;
    // The installation in its order; the map has a parent.
    void install(const std::shared_ptr<engine::Group>& map, const Borders& borders,
                 const BarParams& barParams, const std::optional<MaskParams>& maskParams,
                 std::optional<double> maxScale, MapScrollModule& module);
    // The hit area's handler; answers whether the touch was handled.
    virtual bool onHitAreaTouch(const engine::input::TouchEvent& event);
    void setBarsVisible(bool visible, bool arrowsToo);
    // Stops the focus move's frames, leaving focusMove and the controls as they are.
    void detachFocusFrame() { focusFrame_.disconnect(); }
    std::shared_ptr<MapScrolling> selfRef() {
        return std::static_pointer_cast<MapScrolling>(shared_from_this());
    }

    // The per-map touch state the hit area and the sliders share.
    std::optional<double> lastX, lastY, pressTime, lastPinch;

  private:
    friend std::shared_ptr<MapScrolling> addMapScrolling(const std::shared_ptr<engine::Group>&, Borders,
                                                         BarParams, std::optional<MaskParams>,
                                                         std::optional<double>);
    void moveX(double dx, double contentWidth);
    void moveY(double dy, double contentHeight);
    void makeSliders(const engine::Bounds& content);
    void attachSliderHandlers();
    void pinchStep();
    void endTouch(const engine::input::TouchEvent& event);
    bool onSliderTouch(bool side, const engine::input::TouchEvent& event);
    engine::Group& sliderHolder();

    MapScrollModule* module_ = nullptr;
    std::weak_ptr<engine::Group> map_;
    std::weak_ptr<engine::Group> outer_;  // with a mask: the group holding the bars
    BarParams barParams_;
    std::optional<double> maxScale_;
    uint64_t pressCount_ = 0;
    std::map<int, uint64_t> pressOrder_;  // touch id to when it came down, for the pinch's choice
    engine::Connection hitAreaTouch_;
    engine::Connection sideSliderTouch_, bottomSliderTouch_;
    std::optional<int> sideSliderFinger_, bottomSliderFinger_;  // touches dragging a slider
    engine::Connection focusFrame_;
    bool focusHadMapControl_ = false, focusHadBarControl_ = false;
    int focusSteps_ = 0;
};

// Installs map scrolling on the map (which must be inside a parent group) and returns it.
std::shared_ptr<MapScrolling> addMapScrolling(const std::shared_ptr<engine::Group>& map, Borders borders,
                                              BarParams barParams = {},
                                              std::optional<MaskParams> maskParams = std::nullopt,
                                              std::optional<double> maxScale = std::nullopt);

// The map scrolling installed on the map (by this module or QVBigMapScroll), or null.
std::shared_ptr<MapScrolling> mapScrollingOf(const engine::DisplayObject& map);

// This module's shared state.
MapScrollModule& module();

}  // namespace qv::QVMapScroll
