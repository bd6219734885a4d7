/*
 * Builds the credits overlay and runs it from creation to closing. Registration ties three steps
 * to the screen: build creates the View state and the display objects, entered connects the back
 * key, and willExit stops the animations and disconnects the key. The on-screen button and the
 * back key both lead to backButtonEvent, so the two ways out behave alike.
 */
#include "game/Screens/ScreenCredits/ScreenCredits.h"

#include <string>

#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "game/Constants.h"
#include "game/QVConfig.h"
#include "game/Screens/ScreenHome/MenuDecor.h"
#include "game/Screens/ScreenSupport.h"
#include "game/Screens/Style.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVTransitionImproved.h"
#include "qvlibrary/core/QVUtil.h"

namespace game {

namespace {

constexpr double kCloseFadeMs = 500;
const engine::Color kCreditsColor{155, 105, 185, 255};

// One visit's state, owned by the view.
struct View : ScreenCredits::ViewParts {
    // Weak because the view owns this struct; a strong pointer back would form a cycle and neither
    // would be freed.
    std::weak_ptr<engine::Group> view;
    // Collects the looping animations started in build, so that willExit can cancel them all with
    // one call.
    qv::ImprovedTransitionControls transitions;
    engine::Connection backKey, swallowerTouch;
};

// A transparent layer over the whole overlay that takes every touch; a second call adds nothing.
void disableUI(View& v) {
    // The whole visible screen, which letterboxing may make larger than the content area.
    swallowTouches(v.view, engine::Stage::visibleBounds(), v.touchSwallower, v.swallowerTouch);
}

// The touch layer doubles as the "closing" flag: it is empty until the first request, and
// disableUI fills it before the overlay starts its 500 ms fade. Touches and further back presses
// during the fade are thus ignored.
void backButtonEvent(View& v) {
    // Once closing, the back key must not ask for a second close either.
    if (v.touchSwallower) return;
    disableUI(v);
    MenuDecor::playClick();
    engine::sceneManager().hideOverlay({.effect = "crossFade", .time = kCloseFadeMs});
}

std::shared_ptr<engine::Text> caption(engine::Group& view, const char* text, double x, double y) {
    auto t = engine::Text::create(
        {.text = text, .font = Style::defaultFont(), .size = 25, .color = kCreditsColor, .x = x, .y = y});
    view.insert(t);
    return t;
}

// Returns null when the sheet or the named frame is unavailable. The caption above it is still
// shown, so a missing picture does not stop the screen, but users of the logo fields must allow
// for null.
std::shared_ptr<engine::Image> logo(engine::Group& view, const std::shared_ptr<engine::ImageSheet>& sheet,
                                    const qv::SheetInfoRef& info, const char* frame, double x, double y) {
    if (!sheet) return nullptr;
    auto image = qv::imageFromImageSheet(sheet, info, frame);
    if (!image) return nullptr;
    image->x = x;
    image->y = y;
    view.insert(image);
    return image;
}

void build(engine::Group& view) {
    auto v = newVisit<View>(view);
    v->view = std::static_pointer_cast<engine::Group>(view.self());

    v->background = MenuDecor::addBackground(view);
    v->border = MenuDecor::addCornerBorder(view, v->transitions);
    v->title = Style::addScreenTitle(view, {.title = "CREDITS"});
    scaleLoop(v->transitions, v->title, 1000, 0.98, 1.05);
    auto blocks = MenuDecor::addCornerBlocks(view, v->transitions);
    v->leftBlock = blocks.left;
    v->rightBlock = blocks.right;

    // Captions and logos are placed relative to the screen centre, while the back button further
    // down is tied to the left and bottom edges and so follows the corner on other screen shapes.
    const double cx = qv::centerX(), cy = qv::centerY();
    auto [sheet, info] = qv::newImageSheet(std::string(tutorialScreenResourcesFolder) + "Tutorial-sheet.png",
                                           std::string(tutorialScreenResourcesPath) + "Tutorial-sheet");
    v->developerCaption = caption(view, "DEVELOPED BY:", cx + 3, cy - 149);
    v->developerLogo = logo(view, sheet, info, "logo_quorvel", cx, cy - 65);
    v->soundCaption = caption(view, "SOUND DESIGN BY:", cx, cy + 28);
    v->soundLogo = logo(view, sheet, info, "logo_brackwater", cx + 2, cy + 96);

    v->back = Style::addButton(
        view, {.id = "btBack",
               .defaultImage = "bt_blue_notpressed",
               .overImage = "bt_blue_pressed",
               .label = "BACK",
               .labelColor = {engine::Color{0, 0, 0, 255}, engine::Color{136, 204, 255, 255}},
               .onRelease = withVisit(v, backButtonEvent),
               .x = qv::screenLeft() + 50,
               .y = qv::screenBottom() - 43,
               .yOffset = 0});
    scaleLoop(v->transitions, v->back, 1000, 0.95, 1);
}

// The key is connected here and not in build, so it does not react before the screen has been
// entered. The check covers a view that has no visit state.
void entered(engine::Group& view) {
    auto v = view.owned<View>();
    if (v) v->backKey = onBackKeyRelease(withVisit(v, backButtonEvent));
}

void willExit(View& v) {
    v.transitions.cancelAllTransitions();
    v.backKey.disconnect();
}

}  // namespace

// The result is a plain pointer that does not keep the visit alive; fetch it again after the
// screen changes, and expect null when there is no visit.
const ScreenCredits::ViewParts* ScreenCredits::parts() {
    return visitOf<View>(creditsScreenModule).get();
}

void registerScreenCredits() {
    registerScreen(creditsScreenModule,
                   {.created = build, .entered = entered, .willExit = onVisit<View>(willExit)});
}

}  // namespace game
