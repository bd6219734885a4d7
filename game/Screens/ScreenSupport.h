#pragma once
// What every screen module does the same way: registering its scene, answering the back key, and
// the breathing and swinging of its pieces.

#include <functional>
#include <type_traits>
#include <utility>

#include "engine/display/Group.h"
#include "engine/runtime/Connection.h"
#include "engine/scene/Screen.h"
#include "qvlibrary/QVTransitionImproved.h"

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
        : fn_([f = std::move(f)](engine::Screen& s, const engine::SceneEvent&) mutable { f(*s.view()); }) {}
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
