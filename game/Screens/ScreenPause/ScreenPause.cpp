#include "game/Screens/ScreenPause/ScreenPause.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "game/Constants.h"
#include "game/QVConfig.h"
#include "game/Screens/ScreenSupport.h"
#include "game/Screens/Style.h"
#include "qvlibrary/core/QVAudio.h"
#include "qvlibrary/core/QVNotification.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVTransitionImproved.h"

namespace game {

namespace {

using engine::widget::ButtonEvent;

constexpr double kCloseFadeMs = 500;
const engine::Color kLabelColor{0, 20, 20, 255};
const engine::Color kLabelPressedColor{65, 255, 200, 255};

// One visit's state: built in sceneCreated, owned by the view and gone with it.
struct View : ScreenPause::ViewParts {
    std::weak_ptr<engine::Group> view;
    qv::ImprovedTransitionControls transitions;
    engine::Connection backKey;
    engine::Connection veilTouch, swallowerTouch;
};

void playClick() {
    qv::QVAudio::shared().playSound(kButtonSound1);
}

// Covers the overlay with a transparent layer that takes every touch, so no control acts twice.
void disableUI(View& v) {
    // The whole visible screen, which letterboxing may make larger than the content area.
    swallowTouches(v.view, engine::Stage::visibleBounds(), v.touchSwallower, v.swallowerTouch);
}

void resumeButtonEvent(View& v) {
    playClick();
    qv::QVNotification::shared().notify(kResumeNotification);
    disableUI(v);
    engine::sceneManager().hideOverlay({.effect = "crossFade", .time = kCloseFadeMs});
}

void restartButtonEvent(View& v) {
    playClick();
    qv::QVNotification::shared().notify(kRestartNotification);
    disableUI(v);
    engine::sceneManager().hideOverlay({.effect = "crossFade", .time = kCloseFadeMs});
}

// EXIT: the game scene leaves, taking the overlay with it; until then its controls are dead. The
// scene changes inside the notification, so the overlay is already closed when disableUI runs:
// the caller's lock keeps this visit's state, and the dying view takes the swallower harmlessly.
void backButtonEvent(View& v) {
    playClick();
    qv::QVNotification::shared().notify(kExitGameNotification);
    disableUI(v);
}

void build(engine::Group& view) {
    auto v = newVisit<View>(view);
    qv::QVAudio::shared().loadSound(kButtonSound1);
    v->view = std::static_pointer_cast<engine::Group>(view.self());

    v->veil = engine::Rect::create({.x = qv::screenLeft(),
                                    .y = qv::screenTop(),
                                    .width = qv::screenWidth(),
                                    .height = qv::screenHeight(),
                                    .fill = {25, 10, 35, 200},
                                    .referencePoint = engine::ReferencePoint::topLeft});
    view.insert(v->veil);
    v->veilTouch = engine::input::addTouchListener(v->veil, [](const auto&) { return true; });

    auto title = Style::addScreenTitle(view, {.title = "GAME PAUSED", .fontSize = 25});
    v->title = title;
    scaleLoop(v->transitions, title, 1000, 0.98, 1.05);

    v->buttons = engine::Group::create();
    v->buttons->x = qv::centerX();
    v->buttons->y = qv::centerY() + 20;
    view.insert(v->buttons);

    auto button = [&](const char* id, const char* label, double y, void (*fn)(View&)) {
        auto b = Style::addButton(*v->buttons, {.id = id,
                                                .defaultImage = "bt_aqua_notpressed",
                                                .overImage = "bt_aqua_pressed",
                                                .label = label,
                                                .labelColor = {kLabelColor, kLabelPressedColor},
                                                .onRelease = withVisit(v, fn),
                                                .x = 0,
                                                .y = y,
                                                .yOffset = 0});
        scaleLoop(v->transitions, b, 1000, 0.95, 1);
        return b;
    };
    v->resume = button("btResume", "RESUME", -80, resumeButtonEvent);
    v->restart = button("btRestart", "RESTART", 0, restartButtonEvent);
    v->exit = button("btBack", "EXIT", 80, backButtonEvent);
}

void entered(engine::Group& view) {
    auto v = view.owned<View>();
    if (!v) return;
    // Only the release is this screen's; the press goes on below.
    v->backKey = onBackKeyRelease(withVisit(v, backButtonEvent), BackKeyDown::pass);
}

void willExit(View& v) {
    v.transitions.cancelAllTransitions();
    v.backKey.disconnect();
}

}  // namespace

const ScreenPause::ViewParts* ScreenPause::parts() {
    return visitOf<View>(pauseScreenModule).get();
}

void registerScreenPause() {
    registerScreen(pauseScreenModule,
                   {.created = build, .entered = entered, .willExit = onVisit<View>(willExit)});
}

}  // namespace game
