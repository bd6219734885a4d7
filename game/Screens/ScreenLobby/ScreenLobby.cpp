/*
 * Builds the game-modes view, a carousel of two cards with buttons for the tutorial and the way
 * back, and starts the chosen mode. A card's button runs startMode, which saves mode and
 * difficulty; modeGate then puts the tutorial first until it counts as shown, and changeScene
 * waits out a scene change already under way. A View owned by the scene's group holds the visit's
 * pieces, animations and connections. The touch, tutorial and frame callbacks hold it weakly, and
 * willExit ends the animations and the connections that could still change the scene.
 */
#include "game/Screens/ScreenLobby/ScreenLobby.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Text.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/Constants.h"
#include "game/QVConfig.h"
#include "game/Screens/ScreenHome/MenuDecor.h"
#include "game/Screens/ScreenSupport.h"
#include "game/Screens/Style.h"
#include "game/Sprites/SpriteTutorial.h"
#include "qvlibrary/core/QVAudio.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "qvlibrary/core/QVTransitionImproved.h"
#include "qvlibrary/core/QVUtil.h"

namespace game {

namespace {

// Shared by both ways into the tutorial, the gate before a mode and the tutorial button.
constexpr double kTutorialFadeMs = 400;
constexpr double kBackFadeMs = 500;

// One visit's state, owned by the view.
struct View : ScreenLobby::ViewParts, std::enable_shared_from_this<View> {
    // Carries the view's endless scaling and turning, which willExit has to cancel.
    qv::ImprovedTransitionControls transitions;
    engine::Connection backKey;
    engine::Connection pendingChange;  // a change of scene waiting for the one under way
    std::vector<engine::Connection> cardTouches;
    std::shared_ptr<engine::ImageSheet> shopSheet;
    qv::SheetInfoRef shopInfo;
};

// ---------------------------------------------------------------- cards

struct CardParams {
    std::string backgroundImageName = "bg_cell";
    std::string itemImageName{};
    // Takes precedence over itemImageName when set.
    engine::DisplayObjectRef image{};
    std::string title = "Title";
    engine::Color titleColor{25, 15, 30, 255};
    std::string titleFont = Style::kDefaultFontName;
    double titleFontSize = 25;
    std::string description{};
    engine::Color descriptionColor{215, 145, 255, 255};
    std::string descriptionFont = Style::kDefaultFontName;
    double descriptionFontSize = 15;
    // Positions in these are relative to the card, because makeCard adds the buttons to the card's
    // group.
    std::vector<Style::ButtonParams> buttons{};
};

// Builds card index (from 1). The pieces go in from back to front: background, title, description,
// picture, buttons. A missing image or an empty description is left out and the rest of the card
// is still made.
engine::DisplayObjectRef makeCard(const std::shared_ptr<View>& visit, const CardParams& p, int index) {
    View& v = *visit;
    auto card = engine::Group::create();
    auto frame = [&](const std::string& name) -> engine::DisplayObjectRef {
        if (name.empty() || !v.shopSheet) return nullptr;
        return qv::imageFromImageSheet(v.shopSheet, v.shopInfo, name);
    };
    if (auto bg = frame(p.backgroundImageName)) card->insert(bg);
    card->insert(engine::Text::create({.text = p.title,
                                       .font = Style::fontFamily(p.titleFont),
                                       .size = p.titleFontSize,
                                       .color = p.titleColor,
                                       .x = 0,
                                       .y = -127}));
    if (!p.description.empty()) {
        // One line centred in the 180 x 100 box under the picture; shrunk when wider than the box.
        auto text = engine::Text::create({.text = p.description,
                                          .font = Style::fontFamily(p.descriptionFont),
                                          .size = p.descriptionFontSize,
                                          .color = p.descriptionColor,
                                          .x = 0,
                                          .y = 80});
        if (text->width() > 180) text->xScale = text->yScale = 180 / text->width();
        card->insert(text);
    }
    if (auto picture = p.image ? p.image : frame(p.itemImageName)) {
        picture->x = 0;
        picture->y = 0;
        card->insert(picture);
    }
    for (const auto& button : p.buttons) Style::addButton(*card, button);

    // A tap on the card (a touch the carousel did not take as a drag) brings it to the centre.
    std::weak_ptr<View> weak = visit;
    // The visit holds this connection, so the listener captures it weakly; a strong pointer could
    // keep the visit alive through its own member.
    v.cardTouches.push_back(
        engine::input::addTouchListener(card, [weak, index](const engine::input::TouchEvent& e) {
            if (e.phase == engine::input::TouchPhase::ended) {
                // tableView stays null until the carousel has been created with all its cards,
                // hence the second check.
                if (auto view = weak.lock(); view && view->tableView) view->tableView->focusOnItem(index);
            }
            return true;
        }));
    scaleLoop(v.transitions, card, 1000, 0.98, 1.03);
    return card;
}

// ---------------------------------------------------------------- starting a mode

void changeScene(View& v, const std::string& destination) {
    auto& scenes = engine::sceneManager();
    if (!scenes.isChanging()) {
        scenes.gotoScene(destination, {.effect = "crossFade"});
        return;
    }
    // The tutorial hands over while its own closing runs; a change asked for now would be
    // ignored, so it waits for that one to end. The listener belongs to this visit.
    v.pendingChange =
        engine::runtime().addFrameListener([weak = v.weak_from_this(), destination](const engine::Table&) {
            // Runs on each frame and does nothing until the running change is over. It then
            // disconnects before asking for the scene, so the request is made once.
            auto view = weak.lock();
            if (!view || engine::sceneManager().isChanging()) return;
            view->pendingChange.disconnect();
            engine::sceneManager().gotoScene(destination, {.effect = "crossFade"});
        });
}

// The gate in front of both modes. It may run twice for one press: first it opens the tutorial and
// returns, then the tutorial's callback enters it again with the same destination.
void modeGate(View& v, const std::string& destination) {
    MenuDecor::playClick();
    auto& settings = qv::QVSettings();
    if (!settings.read("didShowTutorial").truthy()) {
        engine::Table params;
        // The callback goes back through the gate instead of straight to the scene, so the setting
        // is read again: if the tutorial still does not count as shown, it opens once more. The
        // click sounds again on this second pass.
        params.set("callback", engine::Value::function(
                                   [weak = v.weak_from_this(), destination](const engine::ValueList&) {
                                       // Only while this screen's visit is still there.
                                       if (auto view = weak.lock()) modeGate(*view, destination);
                                       return engine::Value();
                                   }));
        engine::sceneManager().showOverlay(
            tutorialScreenModule,
            {.effect = "crossFade", .time = kTutorialFadeMs, .params = params, .isModal = true});
        return;
    }
    // Reached only past the tutorial check, and written once; later starts find it set and leave
    // the settings alone.
    if (!settings.read("firstPlay").truthy()) settings.write("firstPlay", true);
    changeScene(v, destination);
}

// Mode and difficulty are saved before the gate, so they are already stored if the tutorial comes
// in between. HARD, for example, saves the classic mode with the hard difficulty and heads for the
// game screen, while PLAY saves the levels mode with medium and heads for the level selection.
void startMode(View& v, const char* mode, const char* difficulty) {
    auto& settings = qv::QVSettings();
    settings.write("currentGameMode", mode);
    settings.write("currentGameDifficulty", difficulty);
    // The std::string makes this a comparison of the text; two const char pointers would be
    // compared by address.
    modeGate(v, mode == std::string(kGameModeClassic) ? gameScreenModule : levelSelectionScreenModule);
}

// Unlike modeGate it passes no callback, so no mode starts from here when the tutorial closes, and
// it opens whether or not the tutorial was shown before.
void openTutorial() {
    engine::sceneManager().showOverlay(tutorialScreenModule,
                                       {.effect = "crossFade", .time = kTutorialFadeMs, .isModal = true});
}

// Shared by the BACK button and the back key.
void backButtonEvent() {
    MenuDecor::playClick();
    engine::sceneManager().gotoScene(homeScreenModule, {.effect = "crossFade", .time = kBackFadeMs});
}

// ---------------------------------------------------------------- the view

void build(engine::Group& view) {
    auto v = newVisit<View>(view);
    std::tie(v->shopSheet, v->shopInfo) =
        qv::newImageSheet(std::string(shopSelectionResourcesFolder) + "ShopSelection-sheet.png",
                          std::string(shopSelectionResourcesPath) + "ShopSelection-sheet");

    // Inserted first, so that the pieces added after it lie in front.
    v->background = MenuDecor::addBackground(view);
    v->border = MenuDecor::addCornerBorder(view, v->transitions);
    v->title = Style::addScreenTitle(view, {.title = "GAME MODES", .fontSize = 27});
    scaleLoop(v->transitions, v->title, 1000, 0.98, 1.05);
    auto blocks = MenuDecor::addCornerBlocks(view, v->transitions);
    v->leftBlock = blocks.left;
    v->rightBlock = blocks.right;

    const Style::LabelColors cardLabel{engine::Color{0, 20, 20, 255}, engine::Color{255, 235, 130, 255}};
    // What the card buttons have in common; only id, label, font size, x and action differ. A pair
    // sits at -55 and 55 about the card's middle, a single button at 0.
    auto cardButton = [&](const char* id, const char* label, double size, double x,
                          std::function<void(View&)> fn) {
        return Style::ButtonParams{.id = id,
                                   .defaultImage = "bt_yellow_notpressed",
                                   .overImage = "bt_yellow_pressed",
                                   .label = label,
                                   .fontSize = size,
                                   .labelColor = cardLabel,
                                   .onRelease = withVisit(v, std::move(fn)),
                                   .x = x,
                                   .y = 140};
    };
    // The order here is the order of the cards, and the lookups by card number further down rely
    // on it.
    const std::vector<CardParams> cards{
        {.itemImageName = "classic_icon",
         .title = "CLASSIC",
         .buttons = {cardButton("btNormal", "NORMAL", 18, -55,
                                [](View& v) { startMode(v, kGameModeClassic, kGameDifficultyMedium); }),
                     cardButton("btHard", "HARD", 24, 55,
                                [](View& v) { startMode(v, kGameModeClassic, kGameDifficultyHard); })}},
        {.itemImageName = "level_icon",
         .title = "LEVELS",
         .buttons = {cardButton("btPlay", "PLAY", 24, 0,
                                [](View& v) { startMode(v, kGameModeLevels, kGameDifficultyMedium); })}},
    };

    // The factory uses the local cards by reference, which works because it is called only during
    // create. i counts from 1, the vector from 0.
    v->tableView = CardCarousel::create(
        {.count = static_cast<int>(cards.size()),
         .cardFactory = [&](int i) { return makeCard(v, cards[static_cast<size_t>(i - 1)], i); },
         .gap = 10,
         .onFocus =
             [](int, const std::string& phase) {
                 // Only the card gaining the focus sounds, so a move between cards is heard once.
                 // Card 1 gains it during create, so the sound also plays as the view is built.
                 if (phase == "got") qv::QVAudio::shared().playSound(kPageTurnSound, 0.3);
             }});
    v->tableView->x = qv::centerX();
    v->tableView->y = qv::centerY() - 10;
    view.insert(v->tableView);
    // The buttons the kit put on the cards, by their place on them.
    auto buttonOf = [](const engine::DisplayObjectRef& card, size_t n) {
        // Picks out the push buttons among the card's children, skipping texts and images, in the
        // order they were added. n counts from 0; a null card or too few buttons gives null.
        std::vector<std::shared_ptr<engine::widget::PushButton>> found;
        if (auto group = std::dynamic_pointer_cast<engine::Group>(card))
            for (size_t i = 0; i < group->numChildren(); ++i)
                if (auto b = std::dynamic_pointer_cast<engine::widget::PushButton>(group->child(i)))
                    found.push_back(b);
        return n < found.size() ? found[n] : nullptr;
    };
    // Card 1 holds NORMAL then HARD, card 2 only PLAY. Reordering cards or buttons in the list
    // above means changing these numbers too, or the fields would name the wrong buttons.
    v->normal = buttonOf(v->tableView->cellForIndex(1), 0);
    v->hard = buttonOf(v->tableView->cellForIndex(1), 1);
    v->play = buttonOf(v->tableView->cellForIndex(2), 0);

    v->back = Style::addButton(
        view, {.id = "btBack",
               .defaultImage = "bt_blue_notpressed",
               .overImage = "bt_blue_pressed",
               .label = "BACK",
               .labelColor = {engine::Color{0, 0, 0, 255}, engine::Color{136, 204, 255, 255}},
               .onRelease = withVisit(v, [](View&) { backButtonEvent(); }),
               .x = qv::screenLeft() + 50,
               .y = qv::screenBottom() - 43});
    scaleLoop(v->transitions, v->back, 1000, 0.95, 1);

    // The sprite may fail to be made; the field then stays null and the tutorial button is added
    // all the same.
    if ((v->tutorialCreature = SpriteTutorial::create())) {
        v->tutorialCreature->setSequence(kTutoplimSequence);
        v->tutorialCreature->play();
        v->tutorialCreature->x = qv::screenRight() - 50;
        v->tutorialCreature->y = qv::screenBottom() - 43;
        // A negative scale mirrors the sprite left to right.
        v->tutorialCreature->xScale = -1;
        view.insert(v->tutorialCreature);
    }

    v->tutorial = Style::addButton(view, {.id = "btTutorial",
                                          .defaultImage = "bt_tutorial_notpressed",
                                          .overImage = "bt_tutorial_pressed",
                                          .onRelease = withVisit(v, [](View&) { openTutorial(); }),
                                          .x = qv::screenRight() - 145,
                                          .y = qv::screenBottom() - 43});
    rotateLoop(v->transitions, v->tutorial, 50, 5);
}

// Connected only once the screen has entered, so the key does not lead home from this screen
// before then.
void entered(View& v) {
    v.backKey = onBackKeyRelease(backButtonEvent);
}

// Dropping pendingChange matters here: a change still waiting would otherwise pull the player to
// its destination after they had left by another way.
void willExit(View& v) {
    v.transitions.cancelAllTransitions();
    v.backKey.disconnect();
    v.pendingChange.disconnect();
}

}  // namespace

// Null without a visit. The pointer does not own the View, so it must not be kept beyond the
// visit.
const ScreenLobby::ViewParts* ScreenLobby::parts() {
    return visitOf<View>(lobbyScreenModule).get();
}

// There is no destroyed hook, so stopping the animations and the back key rests on willExit alone.
void registerScreenLobby() {
    registerScreen(
        lobbyScreenModule,
        {.created = build, .entered = onVisit<View>(entered), .willExit = onVisit<View>(willExit)});
}

}  // namespace game
