/*
 * Builds the pages of numbered level buttons anew for a visit and stops their motion when it ends.
 * The created hook loads the sounds and runs build, which turns the level manager's count and lock
 * flags into Page data, makes the page dots, then lets the scroll list call makePage for the
 * pages. A Visit owned by the view holds the tweens, the touch and back-key connections, the sheet
 * and the pieces that parts() gives out. Touch and tween callbacks hold it weakly and check it
 * first. Releasing an open level's button stores the level in the manager, then changes scene.
 */
#include "game/Screens/ScreenLevelSelection/ScreenLevelSelection.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "game/Constants.h"
#include "game/GameLevels.h"
#include "game/QVConfig.h"
#include "game/Screens/ScreenSupport.h"
#include "game/Sprites/SpriteBlock.h"
#include "qvlibrary/core/QVAudio.h"
#include "qvlibrary/core/QVGameLevelsManager.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVTransitionImproved.h"
#include "qvlibrary/core/QVUtil.h"

namespace game {

namespace {

using engine::Color;
using engine::DisplayObjectRef;
using engine::Group;
using qv::QVTransitionImproved::to;

// Looks of a page and its level buttons.
struct PageStyle {
    std::string backgroundImageName = "bg_page";
    std::string defaultItemBackgroundImageName = "lvl_purple";
    std::string selectedItemBackgroundImageName = "lvl_gray";
    std::string disabledItemBackgroundImageName = "lvl_gray";
    Color fontColor{210, 140, 250, 255};
    Color selectedFontColor{160, 128, 179, 255};
    Color disabledFontColor{160, 128, 179, 255};
    std::string font = Style::kDefaultFontName;
    double fontSize = 25;
    int columns = 4;
    int rows = 4;
    // Button positions are relative to the page's origin, where the background image sits, so the
    // first button lies to its upper left. The offsets below are gaps added to the button image's
    // own size, not whole steps.
    double itemInitialX = -103;
    double itemInitialY = -114;
    double itemOffsetX = 2;
    double itemOffsetY = 3;
};

// The three callbacks belong to the button's three states, and an empty one leaves that state
// without a release action. makePages fills only defaultOnRelease, which is why a locked level
// does nothing.
struct PageItem {
    int label = 0;
    bool locked = false;
    std::function<void()> defaultOnRelease{};
    std::function<void()> selectedOnRelease{};
    std::function<void()> disableOnRelease{};
};

struct Page {
    std::vector<PageItem> items;
    PageStyle style{};
};

// One visit's state, owned by the view.
struct Visit : std::enable_shared_from_this<Visit> {
    ScreenLevelSelection::Parts parts;
    // Holds the breathing and turning animations, so that stop can end them together.
    qv::ImprovedTransitionControls tweens;
    engine::Connection backKey;
    std::vector<engine::Connection> pageTouches;
    // Set at the start of build, before the pages and dots that take their images from it.
    std::shared_ptr<engine::ImageSheet> sheet;
    qv::SheetInfoRef sheetInfo;
};

void playSound(const char* title, double volume = 1) {
    qv::QVAudio::shared().playSound(title, volume);
}

// Breathing, held by this visit's tweens.
void breathe(Visit& v, const engine::DisplayObjectRef& object, double time, double a, double b) {
    scaleLoop(v.tweens, object, time, a, b);
}

// An endless turn of step degrees every time ms, held by the visit's tweens.
void rotateLoopIncremental(const std::weak_ptr<Visit>& visit,
                           const std::weak_ptr<engine::DisplayObject>& weak, double time, double step) {
    // Each finished step starts the next through onComplete, so the turn goes on until the visit
    // or the object is gone. Both are held weakly: the visit holds the tween, and a strong pointer
    // in its callback could keep the visit alive. The target is the current rotation plus step, so
    // the angle keeps growing: with step 10 and time 100 a full turn takes 36 steps, or 3600 ms.
    auto v = visit.lock();
    auto object = weak.lock();
    if (!v || !object || !object->isAlive()) return;
    v->tweens.startTransition(to(
        object, {.rotation = object->rotation + step, .time = time, .onComplete = [visit, weak, time, step] {
                     rotateLoopIncremental(visit, weak, time, step);
                 }}));
}

// Serves both the BACK button and the back key, so the two sound and leave alike.
void backButtonEvent() {
    playSound(kButtonSound1);
    engine::sceneManager().gotoScene(lobbyScreenModule,
                                     {.effect = "crossFade", .time = ScreenLevelSelection::kSceneChangeMs});
}

void levelSelectButtonEvent(int level) {
    playSound(kButtonSound1);
    // The level is stored before the scene change is requested, so it is in place however soon the
    // next screen starts.
    if (auto manager = gameLevelsManager()) manager->setLevel(level);
    engine::sceneManager().gotoScene(gameScreenModule,
                                     {.effect = "crossFade", .time = ScreenLevelSelection::kSceneChangeMs});
}

// Describes the button for one state of a level. The normal and pressed looks are arguments, so
// the selected state can be the default one with images and colours swapped, while the disabled
// state passes the same look twice and shows no change when pressed. The three states share one
// id.
Style::ButtonParams levelButtonState(const Visit& v, const PageItem& item, const PageStyle& style,
                                     const std::string& normal, const std::string& pressed, Color normalColor,
                                     Color pressedColor, const std::function<void()>& onRelease) {
    Style::ButtonParams b{.id = "lvl" + std::to_string(item.label),
                          .defaultImage = normal,
                          .overImage = pressed,
                          .imageSheet = v.sheet,
                          .sheetInfo = v.sheetInfo,
                          .label = std::to_string(item.label),
                          .fontSize = style.fontSize,
                          .font = style.font,
                          .labelColor = {.defaultColor = normalColor, .over = pressedColor},
                          .x = 0,
                          .y = 0,
                          .xOffset = 0,
                          .yOffset = 2};
    // An empty function is not wrapped: calling an empty std::function throws, and the wrapper
    // would do just that on release.
    if (onRelease) b.onRelease = [onRelease](const engine::widget::ButtonEvent&) { onRelease(); };
    return b;
}

// Makes the page of that number (from 1) and appends its buttons to parts.levelButtons, which is
// therefore in level order only as long as the pages are requested in rising order.
DisplayObjectRef makePage(Visit& v, int number, const Page& page) {
    const PageStyle& s = page.style;
    auto group = Group::create();
    group->name = "page" + std::to_string(number);
    if (auto bg = qv::imageFromImageSheet(v.sheet, v.sheetInfo, s.backgroundImageName)) {
        bg->x = 0, bg->y = 0;
        group->insert(bg);
    }
    // The default image's size sets the grid for all three states, so a change of state does not
    // shift the layout.
    auto [w, h] = qv::imageFromImageSheetSize(v.sheet, v.sheetInfo, s.defaultItemBackgroundImageName);
    for (size_t k = 0; k < page.items.size(); ++k) {
        const PageItem& item = page.items[k];
        // Buttons fill a row before the next one starts. With four columns the seventh item, k =
        // 6, gets column 6 % 4 = 2 and row 6 / 4 = 1, so x = -103 + 2 * (w + 2) and y = -114 + (h
        // + 3).
        int column = static_cast<int>(k) % s.columns;
        int row = static_cast<int>(k) / s.columns;
        auto button = Style::addStateButton(
            *group,
            {.states = {{.state = "default",
                         .button = levelButtonState(v, item, s, s.defaultItemBackgroundImageName,
                                                    s.selectedItemBackgroundImageName, s.fontColor,
                                                    s.selectedFontColor, item.defaultOnRelease)},
                        {.state = "selected",
                         .button = levelButtonState(v, item, s, s.selectedItemBackgroundImageName,
                                                    s.defaultItemBackgroundImageName, s.selectedFontColor,
                                                    s.fontColor, item.selectedOnRelease)},
                        {.state = "disabled",
                         .button = levelButtonState(v, item, s, s.disabledItemBackgroundImageName,
                                                    s.disabledItemBackgroundImageName, s.disabledFontColor,
                                                    s.disabledFontColor, item.disableOnRelease)}},
             .initialState = "default",
             .x = s.itemInitialX + column * (w + s.itemOffsetX),
             .y = s.itemInitialY + row * (h + s.itemOffsetY)});
        button->name = "level" + std::to_string(item.label);
        // Locked levels get all three states too; the lock only picks which one is in force.
        if (item.locked) button->setState("disabled");
        v.parts.levelButtons.push_back(button);
    }
    // A tap on the page brings it to the front.
    std::weak_ptr<Group> weak = group;
    v.pageTouches.push_back(engine::input::addTouchListener(
        group, [visit = v.weak_from_this(), weak](const engine::input::TouchEvent& e) {
            // tableView is still null while the list is being made, since build assigns it when
            // create returns, so it is checked along with the visit.
            if (e.phase == engine::input::TouchPhase::ended)
                if (auto v = visit.lock(); v && v->parts.tableView)
                    v->parts.tableView->focusOnItem(weak.lock().get());
            return true;
        }));
    // Set once the background and buttons are in, so that the centre is that of the finished page
    // and the breathing scales about it.
    group->setReferencePoint(engine::ReferencePoint::center);
    breathe(v, group, 1000, 0.98, 1.03);
    return group;
}

// Splits levels 1..n into pages: with 40 levels they start at 1, 17 and 33, and the last holds 8
// buttons. Without a manager or levels the result is empty. The lock flags are read here once, so
// a later unlocking shows only after the next build.
std::vector<Page> makePages() {
    std::vector<Page> pages;
    auto manager = gameLevelsManager();
    const int64_t n = manager ? manager->count() : 0;
    for (int64_t first = 1; first <= n; first += ScreenLevelSelection::kLevelsPerPage) {
        Page page;
        // The min cuts the last page short: for first = 33 and n = 40 the loop stops at 40, not
        // 48.
        for (int64_t i = first; i <= std::min(n, first + ScreenLevelSelection::kLevelsPerPage - 1); ++i) {
            int level = static_cast<int>(i);
            page.items.push_back({.label = level,
                                  .locked = manager->isLevelLocked(i),
                                  .defaultOnRelease = [level] { levelSelectButtonEvent(level); }});
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

// Returns null when no sprite can be made; the view then simply lacks that block.
std::shared_ptr<engine::Sprite> cornerBlock(Visit& v, Group& view, const char* sequence, double x, double y,
                                            double rotation) {
    auto block = SpriteBlock::create();
    if (!block) return nullptr;
    block->setSequence(sequence);
    block->play();
    block->x = x, block->y = y;
    block->rotation = rotation;
    view.insert(block);
    breathe(v, block, 400, 0.85, 1.05);
    return block;
}

// The order of the steps matters: the sheet comes before whatever takes images from it, and the
// tiled background is inserted first so that the other pieces lie over it.
void build(Group& view) {
    auto visit = newVisit<Visit>(view);
    Visit& v = *visit;
    auto& parts = v.parts;
    std::tie(v.sheet, v.sheetInfo) =
        qv::newImageSheet(std::string(levelSelectionResourcesFolder) + "LevelSelection-sheet.png",
                          std::string(levelSelectionResourcesPath) + "LevelSelection-sheet");

    parts.background =
        Style::newTiledImage({.imageName = std::string(generalResourcesFolder) + "back_tile.png",
                              .imageWidth = 128,
                              .imageHeight = 128,
                              .width = qv::screenWidth(),
                              .height = qv::screenHeight()});
    parts.background->x = qv::centerX(), parts.background->y = qv::centerY();
    view.insert(parts.background);

    parts.border =
        Style::addBorder(view, {.topLeftCorner = Style::BorderPiece{.imageName = "corner_topleft"},
                                .topRightCorner = Style::BorderPiece{.imageName = "corner_topright"},
                                .bottomRightCorner = Style::BorderPiece{.imageName = "corner_botright"},
                                .bottomLeftCorner = Style::BorderPiece{.imageName = "corner_botleft"}});
    parts.border->x = qv::centerX();
    // Half the height up from the bottom edge: with a bottom of 480 and a height of 100 the border
    // is placed at 430.
    parts.border->y = qv::screenBottom() - parts.border->height() / 2;
    parts.border->alpha = 0.5;
    breathe(v, parts.border, 1000, 1, 1.1);

    parts.title = Style::addScreenTitle(view, {.title = "SELECT LEVEL", .fontSize = 25});
    breathe(v, parts.title, 1000, 0.98, 1.05);

    static const char* const sequences[] = {kRedBlockSelectedSequence,   kOrangeBlockSelectedSequence,
                                            kGreenBlockSelectedSequence, kBlueBlockSelectedSequence,
                                            kAquaBlockSelectedSequence,  kPurpleBlockSelectedSequence};
    // Both numbers index the six sequences above. right starts equal to left so that the loop
    // draws at least once, and it draws again until they differ, so the two corners never get the
    // same sequence.
    int64_t left = engine::random().integer(0, 5), right = left;
    while (right == left) right = engine::random().integer(0, 5);
    parts.leftBlock = cornerBlock(v, view, sequences[left], qv::screenLeft() + 35, qv::screenTop() + 35, -10);
    parts.rightBlock =
        cornerBlock(v, view, sequences[right], qv::screenRight() - 35, qv::screenTop() + 35, 10);

    // The dots first: the list focuses page 1 as it is made, which marks it.
    std::vector<Page> pages = makePages();
    // The plain dots are just a frame name, while the marker needs a function because its turning
    // starts as it is made.
    parts.indicator = PageIndicator::create(
        {.newDefaultIndicator = std::string("pagecounter_notselected"),
         .newSelectedIndicator = [weak = v.weak_from_this()]() -> DisplayObjectRef {
             auto v = weak.lock();
             if (!v) return nullptr;
             DisplayObjectRef dot = qv::imageFromImageSheet(v->sheet, v->sheetInfo, "pagecounter_selected");
             if (dot) rotateLoopIncremental(weak, dot, 100, 10);
             return dot;
         },
         .imageSheet = v.sheet,
         .sheetInfo = v.sheetInfo,
         .initialPage = 1,
         .numberOfPages = static_cast<int>(pages.size())});
    parts.indicator->setReferencePoint(engine::ReferencePoint::center);
    // The list keeps the focus listener and also comes to hold the indicator in its group, so the
    // listener takes only a weak pointer and does not add a second owner.
    std::weak_ptr<PageIndicator> indicator = parts.indicator;
    // The factory reads the local pages by reference, so it may be called only while build runs. p
    // counts from 1, the vector from 0.
    parts.tableView = PagedScrollList::create(
        {.count = static_cast<int>(pages.size()),
         .pageFactory = [&pages, &v](int p) { return makePage(v, p, pages[static_cast<size_t>(p - 1)]); },
         .centerX = qv::centerX(),
         .centerY = qv::centerY() - 10,
         .xOffset = 10,
         .onFocus =
             [indicator](int page, const std::string& phase) {
                 // The page that loses the focus is ignored, so one turn gives one sound and one
                 // move of the marker.
                 if (phase != "got") return;
                 playSound(kPageTurnSound, ScreenLevelSelection::kPageTurnVolume);
                 if (auto i = indicator.lock()) i->setIndex(page);
             }});
    parts.tableView->name = "tableView";
    // build leaves the list itself unplaced, so the indicator inside it takes the same screen
    // coordinates as pieces put straight into the view.
    parts.indicator->x = qv::centerX();
    parts.indicator->y = qv::screenBottom() - 75;
    parts.tableView->insert(parts.indicator);
    view.insert(parts.tableView);

    parts.backButton = Style::addButton(
        view, {.id = "btBack",
               .defaultImage = "bt_blue_notpressed",
               .overImage = "bt_blue_pressed",
               .label = "BACK",
               .labelColor = {.defaultColor = Color{0, 0, 0, 255}, .over = Color{136, 204, 255, 255}},
               .onRelease = [](const engine::widget::ButtonEvent&) { backButtonEvent(); },
               .x = qv::screenLeft() + 50,
               .y = qv::screenBottom() - 43});
    breathe(v, parts.backButton, 1000, 0.95, 1);
}

// Registered for both willExit and destroyed, so each step has to bear being repeated. The list is
// not given the visit's tweens, so its movement needs a stop of its own.
void stop(Visit& v) {
    v.tweens.cancelAllTransitions();
    if (v.parts.tableView) v.parts.tableView->stopMove();
    v.backKey.disconnect();
}

}  // namespace

const ScreenLevelSelection::Parts& ScreenLevelSelection::parts() {
    // Without a visit the caller still gets a valid reference, to empty parts. A reference to a
    // visit's parts is good only while that visit lives, so fetch it again rather than keep it.
    static const Parts none;
    auto v = visitOf<Visit>(levelSelectionScreenModule);
    return v ? v->parts : none;
}

// The back key is connected at entered, not in build, so it does not act for this screen before
// the screen has entered.
void registerScreenLevelSelection() {
    registerScreen(levelSelectionScreenModule,
                   {.created =
                        [](Group& view) {
                            // The clicks and the page sound, loaded before the first page turns.
                            qv::QVAudio::shared().loadSoundGroup(kGeneralSoundGroup);
                            build(view);
                        },
                    .entered = onVisit<Visit>([](Visit& v) {
                        // Only the release is this screen's; the press goes on below.
                        v.backKey = onBackKeyRelease(backButtonEvent, BackKeyDown::pass);
                    }),
                    .willExit = onVisit<Visit>(stop),
                    .destroyed = onVisit<Visit>(stop)});
}

}  // namespace game
