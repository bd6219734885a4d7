#pragma once
// The scene manager: scenes by module path, changes of scene with effects, and overlays above
// the current scene.
//
// A change from A to B calls, in this order: A sceneWillExit, B sceneCreated (when B has no
// view), B sceneWillEnter, then runs the effect, then A sceneExited, A sceneDestroyed (when
// purging on scene change, which removes A's view so that the next visit builds it again), and
// B sceneEntered. An overlay still open when its scene is left is closed first: its
// sceneWillExit, sceneExited and sceneDestroyed, then overlayClosed on the scene; its view leaves
// the screen together with the scene's.
//
// Showing an overlay calls its sceneCreated and sceneWillEnter, runs the effect, then calls its
// sceneEntered and overlayOpened on the scene below; hiding it calls its sceneWillExit, runs the
// effect, then calls its sceneExited and sceneDestroyed and overlayClosed on the scene below.
// Overlays are built anew at every opening. A modal overlay takes every touch.
//
// While an effect runs, touches are blocked, and another change (of scene or overlay) requested
// meanwhile is ignored with one WARNING line. Effects use the runtime's transitions.
//
// A handler may end its own scene (a button of an overlay that leaves the scene below): a view
// destroyed while a dispatch runs is dead at once but freed only when that dispatch returns
// (DeferredRelease.h), and a screen's per-visit state lives on its view (Group::own), so no
// handler ever runs on freed state.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Value.h"
#include "engine/display/Group.h"
#include "engine/runtime/Connection.h"
#include "engine/runtime/Transition.h"
#include "engine/scene/SceneEffect.h"
#include "engine/scene/Screen.h"

namespace engine {

struct SceneOptions {
    std::string effect{};          // see SceneEffect.h; "" for none
    std::optional<double> time{};  // ms; kDefaultEffectMs when absent
    Table params{};                // handed to sceneCreated, sceneWillEnter and sceneEntered
    bool isModal = false;          // overlays: take every touch
};

using SceneFactory = std::function<ScreenRef()>;

class SceneManager {
  public:
    static constexpr double kDefaultEffectMs = 500;

    SceneManager();
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // Puts the manager's layer (scenes, overlays above them) on top of root (normally the stage).
    void setRoot(const std::shared_ptr<Group>& root);
    // The group holding every view; made at once, so views exist before a root is set.
    const std::shared_ptr<Group>& layer() const { return layer_; }

    // A new scene object for a screen module to attach its handlers to.
    ScreenRef newScene() const { return Screen::create(); }
    // The factory runs once, when the path is first used (the module's loading).
    void registerScene(const std::string& path, SceneFactory factory);
    void registerScene(const std::string& path, ScreenRef screen);
    bool hasScene(const std::string& path) const;
    // The scene of that path, made by its factory if need be; nullptr for an unknown path.
    ScreenRef getScene(const std::string& path);
    // The scene of that path if it has been made; never runs a factory.
    ScreenRef findScene(const std::string& path) const;

    // False when the request was ignored (a change already running, or the scene in front).
    // An unknown path is a misuse: QVError.
    bool gotoScene(const std::string& path, const SceneOptions& options = {});
    bool showOverlay(const std::string& path, const SceneOptions& options = {});
    // Effect and time of options are used. False when no overlay is open or a change runs.
    bool hideOverlay(const SceneOptions& options = {});

    void setPurgeOnSceneChange(bool purge) { purgeOnSceneChange_ = purge; }
    bool purgeOnSceneChange() const { return purgeOnSceneChange_; }
    // Removes the view of a scene that is not in front (sceneDestroyed first).
    void purgeScene(const std::string& path);

    const ScreenRef& currentScene() const { return current_; }
    const ScreenRef& overlay() const { return overlay_; }
    std::string currentSceneName() const { return current_ ? current_->name() : std::string(); }
    std::string overlayName() const { return overlay_ ? overlay_->name() : std::string(); }
    bool isChanging() const { return busy_; }

    // Forgets every scene and view, without calling handlers (tests).
    void reset();

  private:
    struct Registered {
        SceneFactory factory;
        ScreenRef screen;
    };
    struct Running {
        std::vector<TransitionRef> transitions;
        std::function<void()> finish;
        Connection poll;
        Connection block;
    };

    ScreenRef require(const std::string& path, const char* function);
    bool refuseWhileBusy(const char* function, const std::string& what);
    void makeView(Screen& screen, Group& parent);
    void destroyView(Screen& screen);
    // Runs the closing handlers of the open overlay; returns its view, still on the display.
    std::shared_ptr<Group> closeOverlayAtOnce();
    // Runs the plan on the views and calls finish once every motion has ended (at once when the
    // plan is empty).
    void runEffect(const EffectPlan& plan, const std::shared_ptr<Group>& outgoing,
                   const std::shared_ptr<Group>& incoming, std::function<void()> finish);
    void checkEffect();
    static void settle(Group& view);

    std::shared_ptr<Group> layer_, scenes_, overlays_;
    std::unordered_map<std::string, Registered> registry_;
    ScreenRef current_;
    ScreenRef overlay_;
    Connection modal_;
    bool purgeOnSceneChange_ = false;
    bool busy_ = false;
    std::unique_ptr<Running> running_;
};

// The process's scene manager.
SceneManager& sceneManager();

}  // namespace engine
