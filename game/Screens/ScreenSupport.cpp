/*
 * Shared plumbing for the screens: wraps handlers into scenes registered by path, filters the back
 * key, lays invisible touch blockers and keeps idle animations going. The animations have no
 * timer; each tween's completion starts the next one. They hold the object weakly and the controls
 * by reference, so the object may go at any time but the controls must outlive their tweens.
 */
#include "game/Screens/ScreenSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"

namespace game {

namespace {

// Takes the handlers by value and empties them into the new scene, so one set of handlers serves
// one screen.
engine::ScreenRef makeScreen(ScreenHandlers h) {
    auto screen = engine::sceneManager().newScene();
    screen->handlers = {.sceneCreated = std::move(h.created).release(),
                        .sceneWillEnter = std::move(h.willEnter).release(),
                        .sceneEntered = std::move(h.entered).release(),
                        .sceneWillExit = std::move(h.willExit).release(),
                        .sceneExited = std::move(h.exited).release(),
                        .sceneDestroyed = std::move(h.destroyed).release(),
                        .overlayOpened = std::move(h.overlayOpened).release(),
                        .overlayClosed = std::move(h.overlayClosed).release()};
    return screen;
}

}  // namespace

void registerScreen(const char* path, ScreenHandlers handlers, std::function<void()> load) {
    auto& scenes = engine::sceneManager();
    // The first registration of a path wins; a later one is dropped together with its handlers.
    if (scenes.hasScene(path)) return;
    if (!load) {
        scenes.registerScene(path, makeScreen(std::move(handlers)));
        return;
    }
    // With a loader, the screen is made only when the scene manager calls this, and load runs
    // first. The lambda is mutable because it moves the handlers out, so it can yield a working
    // screen just once.
    scenes.registerScene(path, [handlers = std::move(handlers), load = std::move(load)]() mutable {
        load();
        return makeScreen(std::move(handlers));
    });
}

engine::Connection onBackKeyRelease(std::function<void()> action, BackKeyDown down) {
    return engine::input::addKeyListener(
        [action = std::move(action), down](const engine::input::KeyEvent& e) {
            if (!e.isBack()) return false;
            // A press is claimed or passed on as the caller chose, but the action waits for the
            // release either way.
            if (e.phase != engine::input::KeyPhase::up) return down == BackKeyDown::take;
            action();
            return true;
        });
}

void swallowTouches(const std::weak_ptr<engine::Group>& weakView, std::optional<engine::Bounds> covered,
                    std::shared_ptr<engine::Rect>& slot, engine::Connection& touch) {
    auto view = weakView.lock();
    // A filled slot means the view is already covered, so repeated calls do not stack rectangles.
    if (slot || !view || !view->isAlive()) return;
    const engine::Bounds area = covered.value_or(view->contentBounds());
    // The area is in content coordinates while the rectangle is placed in the view's own: in an
    // unscaled view moved 20 to the right, a left edge of 0 becomes -20.
    const engine::Point topLeft = view->contentToLocal(area.xMin, area.yMin);
    auto rect = engine::Rect::create({.x = topLeft.x,
                                      .y = topLeft.y,
                                      .width = area.width(),
                                      .height = area.height(),
                                      .fill = {0, 0, 0, 0},
                                      .referencePoint = engine::ReferencePoint::topLeft});
    // Asked for explicitly because the fill is fully transparent and the rectangle must still
    // receive touches.
    rect->isHitTestable = true;
    view->insert(rect);
    touch = engine::input::addTouchListener(rect, [](const engine::input::TouchEvent&) { return true; });
    slot = std::move(rect);
}

namespace {

double between(double a, double b) {
    const double lo = std::min(a, b), hi = std::max(a, b);
    return lo + engine::random().real() * (hi - lo);
}

void swing(qv::ImprovedTransitionControls& controls, const std::weak_ptr<engine::DisplayObject>& weak,
           double msPerDegree, double angle) {
    auto object = weak.lock();
    if (!object || !object->isAlive()) return;
    // The time follows the distance left, which keeps the speed even. At 50 ms per degree and an
    // angle of 5, the first swing from 0 takes 250 ms and the next, from 5 to -5, takes 500.
    const double time = msPerDegree * std::abs(angle - object->rotation);
    // The controls live as long as the view's visit and cancel the tween when they go, so the
    // completion never runs after them.
    controls.startTransition(qv::QVTransitionImproved::to(
        object, {.rotation = angle, .time = time, .onComplete = [&controls, weak, msPerDegree, angle]() {
                     swing(controls, weak, msPerDegree, -angle);
                 }}));
}

}  // namespace

void scaleLoop(qv::ImprovedTransitionControls& controls, const engine::DisplayObjectRef& object, double time,
               double a, double b) {
    // Also what ends the loop: the completion calls back in here, and an object no longer alive
    // gets no new tween.
    if (!object || !object->isAlive()) return;
    std::weak_ptr<engine::DisplayObject> weak = object;
    controls.startTransition(
        qv::QVTransitionImproved::to(object, {.xScale = between(a, b),
                                              .yScale = between(a, b),
                                              .time = time,
                                              .onComplete = [&controls, weak, time, a, b]() {
                                                  if (auto o = weak.lock())
                                                      scaleLoop(controls, o, time, a, b);
                                              }}));
}

void rotateLoop(qv::ImprovedTransitionControls& controls, const engine::DisplayObjectRef& object,
                double msPerDegree, double angle) {
    // The absolute value makes the first swing go to the positive side whatever sign the caller
    // gave.
    if (object) swing(controls, object, msPerDegree, std::abs(angle));
}

}  // namespace game
