/*
 * Builds the options overlay and ties its three switches to the audio and notification settings.
 * An opening's state is a Visit owned by the view: build fills it, entered adds the back key, and
 * stop ends the animations and the key when the overlay leaves. A press on a switch runs a toggle
 * function, which moves the button to its other state, reads that state back and passes it on as
 * the new setting. Handlers hold the Visit weakly, so a late event on a closed overlay does
 * nothing.
 */
#include "game/Screens/ScreenSettings/ScreenSettings.h"

#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/display/Shapes.h"
#include "engine/display/Text.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "game/Constants.h"
#include "game/QVConfig.h"
#include "game/Screens/ScreenSupport.h"
#include "game/Screens/Style.h"
#include "game/Sprites/SpriteBlock.h"
#include "qvlibrary/core/QVAudio.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "qvlibrary/core/QVTransitionImproved.h"
#include "qvlibrary/services/QVLocalNotifications.h"

namespace game {

namespace {

using engine::Color;
using engine::Group;
using Parts = ScreenSettings::Parts;

// One opening's state, owned by the view.
struct Visit {
    Parts parts;
    qv::ImprovedTransitionControls tweens;
    engine::Connection backKey;
    engine::Connection swallow;
    // Weak because the view owns this Visit; a strong pointer here would keep both alive for good.
    std::weak_ptr<Group> view;
};

qv::QVAudio& audio() {
    return qv::QVAudio::shared();
}

// Breathing, held by this visit's tweens.
void breathe(Visit& v, const engine::DisplayObjectRef& object, double time, double a, double b) {
    scaleLoop(v.tweens, object, time, a, b);
}

// Moves the switch to its other state and answers the new state's value.
bool flip(const std::shared_ptr<qv::QVStateButton::StateButton>& button) {
    // A missing button, like a state that is not a boolean, answers false, which the toggles take
    // as off.
    if (!button) return false;
    button->goToNextState();
    const engine::Value& state = button->currentState();
    return state.isBoolean() && state.asBoolean();
}

void toggleBGM(Visit& v) {
    bool on = flip(v.parts.bgmButton);
    // The new setting goes in before the two sounds are requested, so both requests meet the
    // changed state. They are made whether the switch went on or off.
    audio().setEnableBgm(on);
    audio().playSound(kBGMGame, 0.3);
    audio().playSound(kButtonSound1);
}

void toggleSFX(Visit& v) {
    bool on = flip(v.parts.sfxButton);
    audio().setEnableSfx(on);
    audio().playSound(kButtonSound1);
}

void toggleLocalNotifications(Visit& v) {
    bool on = flip(v.parts.localNotificationsButton);
    // The setting is passed on before the reminder is registered, because the registration depends
    // on alerts being enabled.
    qv::QVLocalNotifications::setEnableLocalNotifications(on);
    audio().playSound(kButtonSound1);
    if (on)
        qv::QVLocalNotifications::registerIfEnabled(kBasicLocalNotification, kReminderDelaySeconds);
    else
        qv::QVLocalNotifications::unregisterAll();
}

// Lays a touch swallower over the view so that nothing reacts while it fades out.
void disableUI(Visit& v) {
    // With no area given, the swallower covers the view's own bounds. A second call changes
    // nothing, since the slot is already filled.
    swallowTouches(v.view, std::nullopt, v.parts.touchSwallower, v.swallow);
}

// Shared by the BACK button and the back key. The swallower goes in before the fade starts, so
// that a touch during those 500 ms cannot flip a switch that is on its way out.
void backButtonEvent(Visit& v) {
    disableUI(v);
    audio().playSound(kButtonSound1);
    engine::sceneManager().hideOverlay({.effect = "crossFade", .time = ScreenSettings::kCloseMs});
}

// Both faces of a switch get the same action, because the action moves to whichever state comes
// next. The Visit holds the switch, so withVisit's weak reference also keeps the two from owning
// each other.
Style::ButtonParams switchState(const std::shared_ptr<Visit>& v, const char* normal, const char* pressed,
                                void (*action)(Visit&)) {
    return {.id = normal, .defaultImage = normal, .overImage = pressed, .onRelease = withVisit(v, action)};
}

// Builds a caption with its switch and stores the switch through the button reference. That must
// be the same Parts slot which action flips, or a press would change one row and read another.
std::shared_ptr<Group> addRow(const std::shared_ptr<Visit>& v, Group& view, const char* caption, double size,
                              double y, bool initial, void (*action)(Visit&),
                              std::shared_ptr<qv::QVStateButton::StateButton>& button) {
    auto row = Group::create();
    auto text = engine::Text::create({.text = caption,
                                      .font = Style::defaultFont(),
                                      .size = size,
                                      .color = Color{215, 145, 255, 255},
                                      .referencePoint = engine::ReferencePoint::topLeft});
    row->insert(text);
    breathe(*v, text, 1000, 0.95, 1);

    auto [w, h] =
        qv::imageFromImageSheetSize(Style::generalSheet(), Style::generalSheetInfo(), "bt_yes_notpressed");
    (void)h;
    // The x offset takes half the image width off 200, so a 60 wide image is placed at 170. The y
    // offset is half the caption's height plus 2: a caption 30 high gives 17. The width is
    // measured on the "yes" image and serves both states.
    button = Style::addStateButton(
        *row,
        {.states = {{.state = true, .button = switchState(v, "bt_yes_notpressed", "bt_yes_pressed", action)},
                    {.state = false, .button = switchState(v, "bt_no_notpressed", "bt_no_pressed", action)}},
         .initialState = initial,
         .x = 200 - w / 2,
         .y = text->height() / 2 + 2});
    breathe(*v, button, 1000, 0.95, 1);

    row->setReferencePoint(engine::ReferencePoint::center);
    row->x = qv::centerX() - qv::screenLeft();
    row->y = y;
    view.insert(row);
    return row;
}

void build(Group& view) {
    // The Visit comes first because the animations and button handlers below are attached to it.
    // The view keeps it alive after this function's own pointer is gone.
    auto v = newVisit<Visit>(view);
    Parts& parts = v->parts;
    v->view = std::static_pointer_cast<Group>(view.self());
    audio().loadSoundGroup(kGeneralSoundGroup);

    auto bg = Style::newTiledImage({.imageName = std::string(generalResourcesFolder) + "back_tile.png",
                                    .imageWidth = 128,
                                    .imageHeight = 128,
                                    .width = qv::screenWidth(),
                                    .height = qv::screenHeight()});
    bg->x = qv::centerX(), bg->y = qv::centerY();
    view.insert(bg);

    auto border =
        Style::addBorder(view, {.topLeftCorner = Style::BorderPiece{.imageName = "corner_topleft"},
                                .topRightCorner = Style::BorderPiece{.imageName = "corner_topright"},
                                .bottomRightCorner = Style::BorderPiece{.imageName = "corner_botright"},
                                .bottomLeftCorner = Style::BorderPiece{.imageName = "corner_botleft"}});
    border->x = qv::centerX();
    border->y = qv::screenBottom() - border->height() / 2;
    border->alpha = 0.5;
    breathe(*v, border, 1000, 1, 1.1);

    breathe(*v, Style::addScreenTitle(view, {.title = "OPTIONS"}), 1000, 0.98, 1.05);

    static const char* const sequences[] = {kRedBlockSelectedSequence,   kOrangeBlockSelectedSequence,
                                            kGreenBlockSelectedSequence, kBlueBlockSelectedSequence,
                                            kAquaBlockSelectedSequence,  kPurpleBlockSelectedSequence};
    // Draws two different block colours. right starts equal to left so that the loop runs at least
    // once, and it draws again while they match: left 2 with draws 2 and then 4 ends as green and
    // aqua. The bounds 0 and 5 are the first and last index of sequences and must follow its
    // length.
    int64_t left = engine::random().integer(0, 5), right = left;
    while (right == left) right = engine::random().integer(0, 5);
    auto corner = [&view, &v](const char* sequence, double x, double rotation) {
        auto block = SpriteBlock::create();
        // Without a sprite the corner stays empty and the rest of the screen is still built.
        if (!block) return;
        block->setSequence(sequence);
        block->play();
        block->x = x, block->y = qv::screenTop() + 35;
        block->rotation = rotation;
        view.insert(block);
        breathe(*v, block, 400, 1.05, 0.85);
    };
    // The two blocks mirror each other: 35 in from either side edge, tilted by 10 degrees in
    // opposite directions.
    corner(sequences[left], qv::screenLeft() + 35, -10);
    corner(sequences[right], qv::screenRight() - 35, 10);

    parts.backButton = Style::addButton(
        view, {.id = "btBack",
               .defaultImage = "bt_blue_notpressed",
               .overImage = "bt_blue_pressed",
               .label = "BACK",
               .labelColor = {.defaultColor = Color{0, 0, 0, 255}, .over = Color{136, 204, 255, 255}},
               .onRelease = withVisit(v, backButtonEvent),
               .x = qv::screenLeft() + 50,
               .y = qv::screenBottom() - 43,
               .yOffset = 0});
    breathe(*v, parts.backButton, 1000, 0.95, 1);

    // The rows lie 75 apart, at 120, 195 and 270. The initial states are read from the audio and
    // notification settings at this moment, so a later change made elsewhere does not move an open
    // switch.
    parts.rows[0] = addRow(v, view, "MUSIC:", 25, 120, audio().getEnableBgm(), toggleBGM, parts.bgmButton);
    parts.rows[1] = addRow(v, view, "SOUND:", 25, 195, audio().getEnableSfx(), toggleSFX, parts.sfxButton);
    parts.rows[2] = addRow(v, view, "ALERTS:", 23, 270, qv::QVLocalNotifications::getEnableLocalNotifications(),
                           toggleLocalNotifications, parts.localNotificationsButton);
}

void entered(Group& view) {
    // Only the release is this screen's; the press goes on below.
    if (auto v = view.owned<Visit>())
        v->backKey = onBackKeyRelease(withVisit(v, backButtonEvent), BackKeyDown::pass);
}

// The breathing loops start a new tween after each finished one, so they have to be cancelled
// rather than left to run out.
void stop(Visit& v) {
    v.tweens.cancelAllTransitions();
    v.backKey.disconnect();
}

}  // namespace

// The reference points into the current Visit and is good only while that opening lives; with the
// overlay closed it is a shared empty Parts. Fetch it again after a close instead of keeping it.
const Parts& ScreenSettings::parts() {
    static const Parts none;
    auto v = visitOf<Visit>(settingsScreenModule);
    return v ? v->parts : none;
}

void registerScreenSettings() {
    // stop goes through onVisit, which hands it a plain reference. entered looks the Visit up
    // itself, because withVisit needs the shared pointer to make its weak one.
    registerScreen(settingsScreenModule,
                   {.created = build, .entered = entered, .willExit = onVisit<Visit>(stop)});
}

}  // namespace game
