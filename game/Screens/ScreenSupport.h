#pragma once
// What every screen module does the same way: registering its scene, answering the back key, and
// the breathing and swinging of its pieces.

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/display/Group.h"
#include "engine/display/Shapes.h"
#include "engine/runtime/Connection.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Screen.h"
#include "qvlibrary/core/QVTransitionImproved.h"

namespace game {

// One handler of a scene. Most need neither the screen nor the event, and a builder needs only the
// view, so it is made from a callable taking (screen, event), (view) or nothing.
class ScreenHandler {
  public:
    ScreenHandler() = default;
    template <class F>
    requires std::is_invocable_v<F&, engine::Screen&, const engine::SceneEvent&> ScreenHandler(F f)
        : fn_(std::move(f)) {}
    template <class F>
    requires std::is_invocable_v<F&, engine::Group&> ScreenHandler(F f)
        : fn_([f = std::move(f)](engine::Screen& s, const engine::SceneEvent&) mutable {
              if (s.view()) f(*s.view());
          }) {}
    template <class F>
    requires std::is_invocable_v<F&> ScreenHandler(F f)
        : fn_([f = std::move(f)](engine::Screen&, const engine::SceneEvent&) mutable { f(); }) {}

    engine::Screen::Handler release() && { return std::move(fn_); }

  private:
    engine::Screen::Handler fn_;
};

// The scene's handlers (see engine::Screen::Handlers); one left empty is not called.
struct ScreenHandlers {
    ScreenHandler created{};
    ScreenHandler willEnter{};
    ScreenHandler entered{};
    ScreenHandler willExit{};
    ScreenHandler exited{};
    ScreenHandler destroyed{};
    ScreenHandler overlayOpened{};
    ScreenHandler overlayClosed{};
};

// A screen's per-visit state: made with the view and owned by it, so that it goes with the view
// and never earlier. Handlers hold it weakly (and lock it while they run); nothing module-wide
// points at it.
template <class Visit>
std::shared_ptr<Visit> newVisit(engine::Group& view) {
    return view.own(std::make_shared<Visit>());
}
// The state of the visit on screen; nullptr while the screen has no view.
template <class Visit>
std::shared_ptr<Visit> visitOf(const engine::Screen& screen) {
    return screen.view() ? screen.view()->owned<Visit>() : nullptr;
}
template <class Visit>
std::shared_ptr<Visit> visitOf(const char* path) {
    auto screen = engine::sceneManager().findScene(path);
    return screen ? visitOf<Visit>(*screen) : nullptr;
}
// A scene handler that runs fn on the visit's state, when the view has one.
template <class Visit, class F>
ScreenHandler onVisit(F fn) {
    return ScreenHandler([fn = std::move(fn)](engine::Group& view) mutable {
        if (auto visit = view.owned<Visit>()) fn(*visit);
    });
}
// A listener (a button's action, a key or event listener) on the visit it was made for: it holds
// the visit weakly, keeps it while it runs, and does nothing once the visit is gone. fn takes the
// visit, and the listener's arguments when it asks for them.
template <class Visit, class F>
auto withVisit(const std::shared_ptr<Visit>& visit, F fn) {
    if constexpr (std::is_invocable_v<F&, Visit&>) {
        return [weak = std::weak_ptr<Visit>(visit), fn = std::move(fn)](const auto&...) mutable {
            if (auto v = weak.lock()) fn(*v);
        };
    } else {
        return [weak = std::weak_ptr<Visit>(visit), fn = std::move(fn)](const auto&... args) mutable {
            if (auto v = weak.lock()) fn(*v, args...);
        };
    }
}

// Registers a scene with these handlers under path; nothing happens when the path has one already.
// With load, the scene is made when first used, load running before (the module's loading).
void registerScreen(const char* path, ScreenHandlers handlers, std::function<void()> load = {});

// What the listener answers for the press of the back key.
enum class BackKeyDown {
    take,  // handled, so that nothing under the screen sees it
    pass,  // left unanswered, for the next listener
};

// Listens to the back key and runs action on its release, which is always answered as handled.
engine::Connection onBackKeyRelease(std::function<void()> action, BackKeyDown down = BackKeyDown::take);

// Puts into `slot` a transparent rectangle on top of the view that takes every touch, so that
// nothing of a closing screen acts twice while it fades out. It covers `area` (content points),
// or the view's own bounds without one. Nothing when the slot holds one already or the view has
// gone. The listener lives as long as `touch` does.
void swallowTouches(const std::weak_ptr<engine::Group>& view, std::optional<engine::Bounds> area,
                    std::shared_ptr<engine::Rect>& slot, engine::Connection& touch);

// Breathing: each cycle tweens xScale and yScale, linearly over `time` ms, to values drawn
// separately between a and b, then starts the next. Ends when the controls cancel their tweens
// or the object is removed.
void scaleLoop(qv::ImprovedTransitionControls& controls, const engine::DisplayObjectRef& object, double time,
               double a, double b);

// Swinging: rotation to +angle, then to -angle, and so on, each leg taking msPerDegree times the
// degrees it turns.
void rotateLoop(qv::ImprovedTransitionControls& controls, const engine::DisplayObjectRef& object,
                double msPerDegree, double angle);

}  // namespace game
