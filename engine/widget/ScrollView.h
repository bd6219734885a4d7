#pragma once
// The scroll view of the widget set: a window of width x height onto content that the finger
// drags. A drag that goes past kDragThreshold points along an axis that scrolls takes the touch
// from whatever inside had it (a button in the content gets "cancelled"); released, the content
// glides on, slowed by the friction each frame, and comes back to its limits when dragged or
// thrown past them (with bounce; without, it stops at them). scrollToPosition moves the content
// over a time.
//
// The view's origin is its top-left corner; content positions are relative to it. Content goes
// in with insert(), into the content group (not into the view itself). Without a mask file the
// view clips its content to its rectangle.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Color.h"
#include "engine/display/Group.h"
#include "engine/display/Shapes.h"
#include "engine/input/InputEvents.h"
#include "engine/runtime/Connection.h"
#include "engine/runtime/Transition.h"

namespace engine::widget {

class ScrollView;

struct ScrollEvent {
    std::string phase;    // "began" (a drag starts), "moved", "ended" (the finger left)
    double x = 0, y = 0;  // content position
    std::shared_ptr<ScrollView> target;
};

struct ScrollToParams {
    std::optional<double> x{};  // content position; an absent axis stays
    std::optional<double> y{};
    double time = 400;  // ms; 0 moves at once
    std::function<void()> onComplete{};
};

class ScrollView : public Group {
  public:
    static constexpr double kDragThreshold = 10;  // points the finger moves before a drag starts
    static constexpr double kStopSpeed = 0.01;    // points per ms under which a glide stops
    static constexpr double kBounceMs = 400;      // time to come back to a limit

    struct Params {
        double left = 0;  // the top-left corner
        double top = 0;
        double width = 320;
        double height = 480;
        // Scrollable size; 0 takes the content's extent from the view's origin.
        double scrollWidth = 0;
        double scrollHeight = 0;
        bool horizontalScrollDisabled = false;
        bool verticalScrollDisabled = false;
        std::string maskFile{};
        bool hideBackground = false;
        Color backgroundColor{255, 255, 255, 255};
        double friction = 0.972;  // speed kept per frame of 1000/60 ms while gliding
        bool isBounceEnabled = true;
        std::function<void(const ScrollEvent&)> listener{};
    };

    static std::shared_ptr<ScrollView> create(const Params& params);
    ~ScrollView() override;

    // Content goes into the content group.
    void insert(std::shared_ptr<DisplayObject> child);
    void insert(size_t index, std::shared_ptr<DisplayObject> child);
    const std::shared_ptr<Group>& content() const { return content_; }

    Point getContentPosition() const { return {content_->x, content_->y}; }
    void scrollToPosition(const ScrollToParams& params);
    // Stops a glide, a bounce or a scrollToPosition where the content is.
    void stopScrolling();

    bool isDragging() const { return dragging_; }
    bool isGliding() const { return gliding_; }
    double viewWidth() const { return params_.width; }
    double viewHeight() const { return params_.height; }
    // The content position's limits: from min (content end at the view's end) to 0.
    double minX() const;
    double minY() const;

  private:
    ScrollView() = default;
    void build();
    bool onTouch(const input::TouchEvent& event);
    bool scrollsX() const;
    bool scrollsY() const;
    double limitX(double x) const;  // rubber band or clamp for a dragged position
    double limitY(double y) const;
    void startGlide(double vx, double vy);
    void glide(double frameTime);
    void bounceBack();
    void notify(const char* phase);

    struct Sample {
        double time, x, y;
    };

    Params params_;
    std::shared_ptr<Rect> background_;
    std::shared_ptr<Group> content_;
    Connection capture_;
    Connection backgroundTouch_;
    Connection frame_;
    TransitionRef motion_;  // bounce or scrollToPosition

    bool tracking_ = false;
    bool dragging_ = false;
    int touchId_ = 0;
    double fingerX_ = 0, fingerY_ = 0;  // where the drag (or the press) started
    double originX_ = 0, originY_ = 0;  // content position then
    std::vector<Sample> samples_;

    bool gliding_ = false;
    double vx_ = 0, vy_ = 0;  // points per ms
    double lastFrame_ = -1;
};

}  // namespace engine::widget
