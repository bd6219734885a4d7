/*
 * Moves the application between registered screens, with one current scene and at most one overlay
 * above it, and sends each screen its lifecycle events. A change sends the events that come before
 * the effect, plans the effect and passes runEffect() a closure that completes the change. The
 * closure runs at once when nothing moves, otherwise from checkEffect() in the frame after which
 * the transitions are found done. From start to completion busy_ is set, and further changes are
 * refused. Screens outlive their views, which are built and destroyed separately.
 */
#include "engine/scene/SceneManager.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/display/Display.h"
#include "engine/input/Input.h"
#include "engine/runtime/DeferredRelease.h"
#include "engine/runtime/Runtime.h"

namespace engine {

namespace {

SceneEvent event(const char* name, Table params = {}, std::string sceneName = {}) {
    return SceneEvent{name, std::move(params), std::move(sceneName)};
}

// A time of 0 that was given is kept and means no effect; the default applies only when none was
// given.
double effectTime(const SceneOptions& options) {
    return options.time ? *options.time : SceneManager::kDefaultEffectMs;
}

}  // namespace

SceneManager& sceneManager() {
    static SceneManager instance;
    return instance;
}

SceneManager::SceneManager() {
    layer_ = Group::create();
    layer_->name = "scenes";
    scenes_ = Group::create();
    overlays_ = Group::create();
    layer_->insert(scenes_);
    // Inserted after the scenes, so overlays stay in front of whichever scene is inserted later.
    layer_->insert(overlays_);
}

SceneManager::~SceneManager() = default;

void SceneManager::setRoot(const std::shared_ptr<Group>& root) {
    if (root) root->insert(layer_);
}

// Only stores the factory; getScene() runs it on first use. An earlier entry for the path is
// replaced, along with the screen it held.
void SceneManager::registerScene(const std::string& path, SceneFactory factory) {
    registry_[path] = Registered{std::move(factory), nullptr};
}

void SceneManager::registerScene(const std::string& path, ScreenRef screen) {
    if (screen) screen->name_ = path;
    registry_[path] = Registered{nullptr, std::move(screen)};
}

bool SceneManager::hasScene(const std::string& path) const {
    return registry_.count(path) > 0;
}

ScreenRef SceneManager::getScene(const std::string& path) {
    auto it = registry_.find(path);
    if (it == registry_.end()) return nullptr;
    auto& r = it->second;
    if (!r.screen && r.factory) {
        // Loaded once: the screen and its module state live for the whole run.
        auto factory = std::move(r.factory);
        // Cleared before the call, so a factory that asks for its own path gets null instead of
        // running again. If it returns null, later calls return null too and don't retry.
        r.factory = nullptr;
        ScreenRef made = factory();
        // The factory may have registered other scenes, so look the entry up again.
        auto& entry = registry_[path];
        entry.screen = made;
        if (made) made->name_ = path;
        return made;
    }
    return r.screen;
}

// Unlike getScene(), never runs a factory: a scene not loaded yet gives null.
ScreenRef SceneManager::findScene(const std::string& path) const {
    auto it = registry_.find(path);
    return it == registry_.end() ? nullptr : it->second.screen;
}

// The assertion covers both a path that isn't registered and a factory that made no screen.
ScreenRef SceneManager::require(const std::string& path, const char* function) {
    ScreenRef screen = getScene(path);
    qvAssert(screen != nullptr, std::string("ERROR : SceneManager : ") + function +
                                    " - no scene registered for \"" + path + "\"");
    return screen;
}

bool SceneManager::refuseWhileBusy(const char* function, const std::string& what) {
    if (!busy_) return false;
    log::warning(std::string("WARNING : SceneManager : ") + function +
                 " - a change of scene is under way, ignored: " + what);
    return true;
}

void SceneManager::makeView(Screen& screen, Group& parent) {
    auto view = Group::create();
    view->name = screen.name();
    parent.insert(view);
    screen.view_ = view;
}

void SceneManager::destroyView(Screen& screen) {
    if (!screen.view_) return;
    auto view = std::move(screen.view_);
    // The screen lets go of its view before the removal, so it already counts as having none while
    // the view is taken down.
    screen.view_ = nullptr;
    view->removeSelf();
}

// A view that an effect moved or faded is put back where views rest.
void SceneManager::settle(Group& view) {
    view.alpha = 1;
    view.x = 0;
    view.y = 0;
}

// The order is: close the overlay, sceneWillExit to the old scene, sceneCreated to the new one if
// it has no view, sceneWillEnter, the effect, then sceneExited, sceneDestroyed when purging, and
// sceneEntered. Until the closure runs, current_ is still the old scene.
bool SceneManager::gotoScene(const std::string& path, const SceneOptions& options) {
    DispatchScope scope;  // the handlers may end views that a caller still runs on
    if (refuseWhileBusy("gotoScene", path)) return false;
    ScreenRef next = require(path, "gotoScene");
    if (next == current_) {
        log::warning("WARNING : SceneManager : gotoScene - already the current scene, ignored: " + path);
        return false;
    }
    busy_ = true;
    ScreenRef previous = current_;
    std::shared_ptr<Group> lingering;
    if (overlay_) {
        // Its handlers run now; its picture leaves with the scene beneath it, so that the effect
        // takes both away together.
        lingering = closeOverlayAtOnce();
        // As a child of the old view it moves and fades with it. Without an old view it stays in
        // the overlay group until the closure removes it.
        if (lingering && previous && previous->view_) previous->view_->insert(lingering);
    }
    if (previous) previous->sceneWillExit(event("sceneWillExit"));

    Table params = options.params;
    if (!next->view_) {
        makeView(*next, *scenes_);
        next->sceneCreated(event("sceneCreated", params));
    } else {
        // A view kept from an earlier visit comes back on top.
        scenes_->insert(next->view_);
        settle(*next->view_);
    }
    // The closure hid this view if its scene was left earlier without purging.
    next->view_->isVisible = true;
    next->sceneWillEnter(event("sceneWillEnter", params));

    const auto& scaling = display().scaling();
    EffectPlan plan =
        planSceneChange(options.effect, effectTime(options), scaling.screenWidth(), scaling.screenHeight());
    if (!plan.known)
        log::warning("WARNING : SceneManager : gotoScene - unknown effect \"" + options.effect +
                     "\", none used");

    std::shared_ptr<Group> outgoing = previous ? previous->view_ : nullptr;
    // The captured references keep both screens alive through the effect. An unknown effect
    // arrives here as an empty plan, so the change still completes, before gotoScene() returns.
    runEffect(plan, outgoing, next->view_, [this, previous, next, params, lingering] {
        // The old view may be kept for a later visit, and the closed overlay would come back with
        // it if it stayed inside.
        if (lingering) lingering->removeSelf();
        if (previous) {
            if (previous->view_) {
                previous->view_->isVisible = false;
                settle(*previous->view_);
            }
            // busy_ is still set here, so a change of scene asked for by sceneExited or
            // sceneDestroyed is refused.
            previous->sceneExited(event("sceneExited"));
            if (purgeOnSceneChange_) {
                previous->sceneDestroyed(event("sceneDestroyed"));
                destroyView(*previous);
            }
        }
        if (next->view_) settle(*next->view_);
        current_ = next;
        busy_ = false;
        // Last, so that it may itself change the scene.
        next->sceneEntered(event("sceneEntered", params));
    });
    return true;
}

// Sends all the closing events in a row, with no effect. Needs an open overlay, and the callers
// have set busy_, so handlers can't start another change. The view is taken from the screen only
// after its handlers ran, and goes to the caller, which removes it or lets it leave with the
// scene.
std::shared_ptr<Group> SceneManager::closeOverlayAtOnce() {
    ScreenRef closing = std::move(overlay_);
    overlay_ = nullptr;
    closing->sceneWillExit(event("sceneWillExit"));
    closing->sceneExited(event("sceneExited"));
    closing->sceneDestroyed(event("sceneDestroyed"));
    std::shared_ptr<Group> view = std::move(closing->view_);
    closing->view_ = nullptr;
    modal_.disconnect();
    if (current_) current_->overlayClosed(event("overlayClosed", {}, closing->name()));
    return view;
}

bool SceneManager::showOverlay(const std::string& path, const SceneOptions& options) {
    DispatchScope scope;  // the handlers may end views that a caller still runs on
    if (refuseWhileBusy("showOverlay", path)) return false;
    ScreenRef shown = require(path, "showOverlay");
    if (shown == current_ || shown == overlay_) {
        log::warning("WARNING : SceneManager : showOverlay - the scene is already shown, ignored: " + path);
        return false;
    }
    busy_ = true;
    if (overlay_) {
        // One overlay at a time.
        if (auto view = closeOverlayAtOnce()) view->removeSelf();
    }
    overlay_ = shown;
    // The screen may still have a view from a visit as an ordinary scene.
    destroyView(*shown);  // every opening builds the overlay anew
    makeView(*shown, *overlays_);
    if (options.isModal) modal_ = input::router().addModalLayer(shown->view_);

    Table params = options.params;
    shown->sceneCreated(event("sceneCreated", params));
    shown->sceneWillEnter(event("sceneWillEnter", params));

    const auto& scaling = display().scaling();
    EffectPlan plan =
        planOverlayShow(options.effect, effectTime(options), scaling.screenWidth(), scaling.screenHeight());
    if (!plan.known)
        log::warning("WARNING : SceneManager : showOverlay - unknown effect \"" + options.effect +
                     "\", none used");

    // No outgoing view is passed, as the scene beneath doesn't move.
    runEffect(plan, nullptr, shown->view_, [this, shown, params, path] {
        if (shown->view_) settle(*shown->view_);
        busy_ = false;
        // busy_ is already clear, so this handler may close the overlay or change the scene. If
        // the overlay is gone by the time it returns, overlayOpened isn't sent.
        shown->sceneEntered(event("sceneEntered", params));
        // The scene below learns of it once the overlay is in front.
        if (current_ && overlay_ == shown) current_->overlayOpened(event("overlayOpened", {}, path));
    });
    return true;
}

bool SceneManager::hideOverlay(const SceneOptions& options) {
    DispatchScope scope;  // the handlers may end views that a caller still runs on
    if (!overlay_) return false;
    if (refuseWhileBusy("hideOverlay", overlay_->name())) return false;
    busy_ = true;
    // overlay_ stays set until the effect ends, so the overlay still counts as shown while it
    // leaves.
    ScreenRef hiding = overlay_;
    hiding->sceneWillExit(event("sceneWillExit"));

    const auto& scaling = display().scaling();
    EffectPlan plan =
        planOverlayHide(options.effect, effectTime(options), scaling.screenWidth(), scaling.screenHeight());
    if (!plan.known)
        log::warning("WARNING : SceneManager : hideOverlay - unknown effect \"" + options.effect +
                     "\", none used");

    runEffect(plan, hiding->view_, nullptr, [this, hiding] {
        hiding->sceneExited(event("sceneExited"));
        hiding->sceneDestroyed(event("sceneDestroyed"));
        destroyView(*hiding);
        modal_.disconnect();
        if (overlay_ == hiding) overlay_ = nullptr;
        busy_ = false;
        // Sent after busy_ is cleared, so the scene may open its next overlay from this handler.
        if (current_) current_->overlayClosed(event("overlayClosed", {}, hiding->name()));
    });
    return true;
}

void SceneManager::purgeScene(const std::string& path) {
    DispatchScope scope;  // the handlers may end views that a caller still runs on
    auto it = registry_.find(path);
    if (it == registry_.end() || !it->second.screen) return;
    ScreenRef screen = it->second.screen;
    // The current scene and the overlay keep their views. For others only the view goes: the
    // screen stays registered, and its next visit builds a new view and sends sceneCreated again.
    if (screen == current_ || screen == overlay_ || !screen->view_) return;
    screen->sceneDestroyed(event("sceneDestroyed"));
    destroyView(*screen);
}

void SceneManager::runEffect(const EffectPlan& plan, const std::shared_ptr<Group>& outgoing,
                             const std::shared_ptr<Group>& incoming, std::function<void()> finish) {
    auto running = std::make_unique<Running>();
    auto start = [&](const std::optional<ViewMotion>& motion, const std::shared_ptr<Group>& view) {
        if (!motion || !view) return;
        // Applied at once even when the motion has a delay: in a "fade" the new view must be at
        // alpha 0 while the old one is still fading out.
        for (const auto& [name, value] : motion->from) view->setProperty(name, value);
        TransitionParams p;
        p.time = motion->time;
        p.delay = motion->delay;
        p.easing = motion->easing;
        p.properties = motion->to;
        running->transitions.push_back(runtime().transitions().to(view, std::move(p)));
    };
    start(plan.outgoing, outgoing);
    start(plan.incoming, incoming);
    // Happens when the plan is empty or its motions have no view, as on the first scene change
    // with an effect that moves only the old view. The closure then runs inside the caller.
    if (running->transitions.empty()) {
        finish();
        return;
    }
    running->finish = std::move(finish);
    // Touches stay blocked while views are moving; checkEffect() lifts this.
    running->block = input::router().blockTouches();
    // The end is noticed by polling, so that a transition cancelled by someone else (a screen
    // cancelling every transition) still ends the change instead of leaving it running for ever.
    running->poll = runtime().addFrameListener([this](const Table&) { checkEffect(); });
    running_ = std::move(running);
}

void SceneManager::checkEffect() {
    if (!running_) return;
    // Waits for the last one: in a "fade" over 500 ms the outgoing transition is done at about
    // 250, the incoming one at about 500.
    for (const auto& t : running_->transitions)
        if (t && !t->isDone()) return;
    // Taken out first because finish() may send sceneEntered, whose handler can start another
    // effect and fill running_ again. Clearing it afterwards would lose that new effect.
    auto done = std::move(running_);
    running_.reset();
    done->poll.disconnect();
    // Lifted before finish(), so the block from this effect is over when the last handlers run.
    done->block.disconnect();
    done->finish();
}

void SceneManager::reset() {
    // Drops an effect under way without calling its closure, so the change is abandoned and its
    // remaining events are not sent.
    running_.reset();
    modal_.disconnect();
    for (auto& [path, r] : registry_)
        if (r.screen && r.screen->view_) destroyView(*r.screen);
    registry_.clear();
    current_ = nullptr;
    overlay_ = nullptr;
    busy_ = false;
    purgeOnSceneChange_ = false;
    layer_->removeSelf();
    // The new layer has no parent, so scenes show again only after another setRoot().
    layer_ = Group::create();
    layer_->name = "scenes";
    scenes_ = Group::create();
    overlays_ = Group::create();
    layer_->insert(scenes_);
    layer_->insert(overlays_);
}

}  // namespace engine
