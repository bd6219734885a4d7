#pragma once
// Screen: one scene or overlay as the scene manager sees it. A screen module makes its Screen
// once (sceneManager().newScene(), or a subclass), attaches its handlers and registers it under
// its module path; the object and the module's own state live for the whole run, while the view
// (the group that everything the screen shows goes into) belongs to the scene manager, which
// builds, shows, moves and removes it.
//
// Every handler is optional. A subclass may override the virtual functions instead; by default
// each calls the handler of the same name.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "engine/display/Group.h"

namespace engine {

struct SceneEvent {
    std::string name;       // the handler's name: "sceneCreated", "overlayOpened", ...
    Table params;           // the params of the change (an empty table when none were given)
    std::string sceneName;  // overlayOpened and overlayClosed: the overlay's module path
};

class Screen : public std::enable_shared_from_this<Screen> {
  public:
    using Handler = std::function<void(Screen& screen, const SceneEvent& event)>;
    struct Handlers {
        Handler sceneCreated;    // the view is new and empty: build it
        Handler sceneWillEnter;  // the view is about to move on screen
        Handler sceneEntered;    // the effect into the scene has finished
        Handler sceneWillExit;   // a change to another scene has begun
        Handler sceneExited;     // the view has left the screen
        Handler sceneDestroyed;  // the view is about to be removed
        Handler overlayOpened;   // an overlay opened above this scene
        Handler overlayClosed;   // the overlay above this scene closed
    };

    static std::shared_ptr<Screen> create() { return std::shared_ptr<Screen>(new Screen()); }
    virtual ~Screen() = default;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    Handlers handlers;

    // The view of the current visit; nullptr while the screen has none (never shown, or purged).
    const std::shared_ptr<Group>& view() const { return view_; }
    // The module path it is registered under.
    const std::string& name() const { return name_; }

    virtual void sceneCreated(const SceneEvent& e) { call(handlers.sceneCreated, e); }
    virtual void sceneWillEnter(const SceneEvent& e) { call(handlers.sceneWillEnter, e); }
    virtual void sceneEntered(const SceneEvent& e) { call(handlers.sceneEntered, e); }
    virtual void sceneWillExit(const SceneEvent& e) { call(handlers.sceneWillExit, e); }
    virtual void sceneExited(const SceneEvent& e) { call(handlers.sceneExited, e); }
    virtual void sceneDestroyed(const SceneEvent& e) { call(handlers.sceneDestroyed, e); }
    virtual void overlayOpened(const SceneEvent& e) { call(handlers.overlayOpened, e); }
    virtual void overlayClosed(const SceneEvent& e) { call(handlers.overlayClosed, e); }

  protected:
    Screen() = default;

  private:
    friend class SceneManager;
    void call(const Handler& h, const SceneEvent& e) {
        if (h) h(*this, e);
    }

    std::shared_ptr<Group> view_;
    std::string name_;
};

using ScreenRef = std::shared_ptr<Screen>;

}  // namespace engine
