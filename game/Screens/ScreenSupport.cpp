#include "game/Screens/ScreenSupport.h"

#include <memory>
#include <utility>

#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"

namespace game {

namespace {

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
    if (scenes.hasScene(path)) return;
    if (!load) {
        scenes.registerScene(path, makeScreen(std::move(handlers)));
        return;
    }
    scenes.registerScene(path, [handlers = std::move(handlers), load = std::move(load)]() mutable {
        load();
        return makeScreen(std::move(handlers));
    });
}

engine::Connection onBackKeyRelease(std::function<void()> action, BackKeyDown down) {
    return engine::input::addKeyListener(
        [action = std::move(action), down](const engine::input::KeyEvent& e) {
            if (!e.isBack()) return false;
            if (e.phase != engine::input::KeyPhase::up) return down == BackKeyDown::take;
            action();
            return true;
        });
}

}  // namespace game
