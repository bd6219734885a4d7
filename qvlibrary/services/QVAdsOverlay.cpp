/*
 * The overlay's parts follow the life of its scene: they are built when the scene is created, the
 * ad and the back key start once it has been entered, the key is let go as the exit begins, and
 * the parts are dropped on destruction. The handlers share one static View, reached through
 * current(), because the scene factory captures nothing. The button and the back key both end in
 * closeOverlay().
 */
#include "qvlibrary/services/QVAdsOverlay.h"

#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/services/QVAds.h"

namespace qv::QVAdsOverlay {

namespace {

constexpr double kButtonSize = 26;
// With a half width of 13, a centre 18 points in leaves 5 points between the button and each edge.
constexpr double kButtonInset = 18;  // of its centre from the right and bottom edges
constexpr uint8_t kDarkening = 190;

struct View : Parts {
    engine::Connection backKey;
};

std::unique_ptr<View>& current() {
    static std::unique_ptr<View> v;
    return v;
}

void build(engine::Group& view) {
    auto& v = current();
    v = std::make_unique<View>();
    v->background = engine::Rect::create({.x = screenLeft(),
                                          .y = screenTop(),
                                          .width = screenWidth(),
                                          .height = screenHeight(),
                                          .fill = {0, 0, 0, kDarkening},
                                          .referencePoint = engine::ReferencePoint::topLeft});
    view.insert(v->background);
    const std::string image = libAsset("QVClose_button.png");
    v->closeButton = engine::widget::PushButton::create({.id = kCloseButtonId,
                                                         .x = screenRight() - kButtonInset,
                                                         .y = screenBottom() - kButtonInset,
                                                         .width = kButtonSize,
                                                         .height = kButtonSize,
                                                         .defaultFile = image,
                                                         .overFile = image,
                                                         .emboss = true,
                                                         .onRelease = [](const auto&) { closeOverlay(); }});
    view.insert(v->closeButton);
}

void entered() {
    QVAds::showFullWebView({.frame = AdFrame{0, 0, kAdSize, kAdSize}});
    // Back is answered with true in every phase, but only its release closes the overlay; other
    // keys get false.
    if (auto& v = current())
        v->backKey = engine::input::addKeyListener([](const engine::input::KeyEvent& e) {
            if (!e.isBack()) return false;
            if (e.phase == engine::input::KeyPhase::up) closeOverlay();
            return true;
        });
}

}  // namespace

void registerScene(const std::string& path) {
    auto& scenes = engine::sceneManager();
    if (scenes.hasScene(path)) return;
    scenes.registerScene(path, [] {
        auto screen = engine::sceneManager().newScene();
        screen->handlers.sceneCreated = [](engine::Screen& s, const engine::SceneEvent&) {
            build(*s.view());
        };
        screen->handlers.sceneEntered = [](engine::Screen&, const engine::SceneEvent&) { entered(); };
        screen->handlers.sceneWillExit = [](engine::Screen&, const engine::SceneEvent&) {
            // The View still exists here, since it is reset only in sceneDestroyed, so no key
            // press can ask for a second close during the exit.
            if (auto& v = current()) v->backKey.disconnect();
        };
        screen->handlers.sceneDestroyed = [](engine::Screen&, const engine::SceneEvent&) {
            current().reset();
        };
        return screen;
    });
}

// Leaves the View alone: the scene's own handlers disconnect the key and free the parts.
void closeOverlay() {
    QVAds::hideFull();
    engine::sceneManager().hideOverlay();
}

// The pointer belongs to current() and dangles once the scene is destroyed or built again, so
// fetch it anew instead of keeping it.
const Parts* parts() {
    return current().get();
}

}  // namespace qv::QVAdsOverlay
