// The game controller's display pieces and controls: background, breathing border, joker button,
// points popup, and pause, resume and restart in place.

#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/core/Random.h"
#include "engine/display/Text.h"
#include "game/QVConfig.h"
#include "game/Screens/ScreenGame/Game.h"
#include "game/Screens/ScreenGame/GameShared.h"
#include "game/Screens/Style.h"
#include "qvlibrary/core/QVCredits.h"
#include "qvlibrary/core/QVScreenDimensions.h"

namespace game {

namespace {

constexpr engine::Color kWhite{255, 255, 255, 255};
constexpr engine::Color kBlack{0, 0, 0, 255};
constexpr engine::Color kGainColor{250, 240, 35, 255};
constexpr engine::Color kLossColor{255, 45, 45, 255};
constexpr engine::Color kTimeColor{220, 175, 255, 255};
// Wait in restart() between rebuilding the board and starting the clock and listening again.
constexpr double kRestartDelay = 500;

// Where the joker button stands (its centre, in the camera group).
double jokerButtonX() {
    // makeJokerButton() places the button here and disabledJokerButtonEvent() shakes it around the
    // same point, so both follow a change made here.
    return qv::centerX() + 118;
}
double jokerButtonY() {
    return qv::screenTop() + 75;
}

std::string format(const char* pattern, long long value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// A text over a black copy of itself shifted one point left and down.
void addShadowedText(engine::Group& group, const std::string& text, double size, engine::Color color,
                     double x, double y) {
    // The black copy goes in first so that the coloured text is drawn over it. y grows downwards:
    // for text at (0, 17) the shadow stands at (-1, 18).
    group.insert(engine::Text::create(
        {.text = text, .font = Style::defaultFont(), .size = size, .color = kBlack, .x = x - 1, .y = y + 1}));
    group.insert(engine::Text::create(
        {.text = text, .font = Style::defaultFont(), .size = size, .color = color, .x = x, .y = y}));
}

}  // namespace

// The background is inserted before the border is added, so it stays behind it.
void Game::makeDisplay() {
    background = Style::newTiledImage({.imageName = std::string(generalResourcesFolder) + "back_tile.png",
                                       .imageWidth = 128,
                                       .imageHeight = 128,
                                       .width = qv::screenWidth(),
                                       .height = qv::screenHeight()});
    background->x = qv::centerX();
    background->y = qv::centerY();
    insert(background);

    border = Style::addBorder(*this, {.topLeftCorner = Style::BorderPiece{.imageName = "corner_topleft"},
                                      .topRightCorner = Style::BorderPiece{.imageName = "corner_topright"},
                                      .bottomRightCorner = Style::BorderPiece{.imageName = "corner_botright"},
                                      .bottomLeftCorner = Style::BorderPiece{.imageName = "corner_botleft"}});
    border->x = qv::centerX();
    // The bounds are measured before the breathing starts, while the border still has its resting
    // scale. Half the height above the screen's bottom puts the lower edge of a centred border on
    // that bottom: with a height of 400 and a bottom of 480, y is 280.
    border->y = qv::screenBottom() - border->contentBounds().height() / 2;
    scaleLoop(border, 1000, 1, 1.1);
}

// Runs one leg of an endless breathing: it tweens to a random scale between the bounds, and the
// end of the leg calls this method again with the same arguments. Width and height are drawn
// separately, so the object also stretches a little. With bounds 1 and 1.1, a draw of 0.5 gives
// 1.05. The chain ends when the game or the object is gone, or when the running tween is dropped
// before it completes.
void Game::scaleLoop(const std::shared_ptr<engine::DisplayObject>& object, double period, double bound1,
                     double bound2) {
    if (!object) return;
    auto draw = [bound1, bound2] { return bound1 + (bound2 - bound1) * engine::random().real(); };
    const double xs = draw();
    const double ys = draw();
    // The callback is held through the game's own tweens, so it takes weak references; strong ones
    // would let a running loop keep the game and the object alive.
    std::weak_ptr<Game> weak = weakSelf();
    std::weak_ptr<engine::DisplayObject> weakObject = object;
    tweens_.startTransition(
        qv::QVTransitionImproved::to(object, {.xScale = xs,
                                              .yScale = ys,
                                              .time = period,
                                              .transition = "linear",
                                              .onComplete = [weak, weakObject, period, bound1, bound2] {
                                                  auto game = weak.lock();
                                                  auto target = weakObject.lock();
                                                  if (game && target)
                                                      game->scaleLoop(target, period, bound1, bound2);
                                              }}));
}

// ---------------------------------------------------------------- joker button

int64_t Game::jokerCount() const {
    // A credit without a number counts as 0, and a fraction is rounded down: 2.7 gives 2 jokers.
    auto n = qv::QVCredits::numberOf(qv::QVCredits::shared().getCredits(kCreditJoker));
    return n ? engine::toInteger(std::floor(*n)) : 0;
}

// Builds the button's three states. Selected uses the default state's two images swapped, so an
// armed button looks held down until it is tapped again. Disabled has images of its own and no
// count. Needs cameraGroup to exist.
void Game::makeJokerButton() {
    const GameSheet& sheet = gameSheet();
    std::weak_ptr<Game> weak = weakSelf();
    auto state = [&](const char* name, const char* normal, const char* pressed, bool label,
                     std::function<void()> release) {
        // The count is turned into text once, while the state is built; later changes reach the
        // button only through setJokerLabel().
        Style::ButtonParams button{.id = "jokerButton",
                                   .defaultImage = normal,
                                   .overImage = pressed,
                                   .imageSheet = sheet.sheet,
                                   .sheetInfo = sheet.info,
                                   .label = label ? std::to_string(jokerCount()) : std::string(),
                                   .fontSize = 20,
                                   .labelColor = {.defaultColor = kWhite, .over = kWhite},
                                   .onRelease = [release](const engine::widget::ButtonEvent&) { release(); },
                                   .xOffset = label ? 18.0 : 0.0,
                                   .yOffset = label ? 28.0 : 0.0,
                                   .emboss = true};
        return Style::StateRecord{.state = name, .button = button};
    };
    jokerButton = Style::addStateButton(
        *cameraGroup,
        {.states = {state(kJokerStateDefault, "bt_item_notpressed", "bt_item_pressed", true,
                          [weak] {
                              if (auto g = weak.lock()) g->defaultJokerButtonEvent();
                          }),
                    state(kJokerStateSelected, "bt_item_pressed", "bt_item_notpressed", true,
                          [weak] {
                              if (auto g = weak.lock()) g->selectedJokerButtonEvent();
                          }),
                    state(kJokerStateDisabled, "bt_getitem_notpressed", "bt_getitem_pressed", false,
                          [weak] {
                              if (auto g = weak.lock()) g->disabledJokerButtonEvent();
                          })},
         .initialState = 1,
         .x = jokerButtonX(),
         .y = jokerButtonY()});
}

// The index counts from 0 in the order makeJokerButton() lists the states: 0 is default, 1 is
// selected. A missing button or an index past the end is ignored.
void Game::setJokerLabel(size_t stateIndex) {
    if (!jokerButton || stateIndex >= jokerButton->buttons().size()) return;
    jokerButton->buttons()[stateIndex]->setLabel(std::to_string(jokerCount()));
}

// Arms the joker: the flag tells the grid, and no credit is spent here. The selected state has a
// label of its own, so the count is written again after the switch.
void Game::defaultJokerButtonEvent(bool sound) {
    if (sound) playGameSound(kJokerSound1, 1);
    grid->shouldAddJoker = true;
    jokerButton->setState(kJokerStateSelected);
    setJokerLabel(1);
}

// Disarms the joker and goes back to the default state. updateJokerButton() also calls it, without
// the sound.
void Game::selectedJokerButtonEvent(bool sound) {
    if (sound) playGameSound(kJokerSound1, 1, 1.3);
    grid->shouldAddJoker = false;
    jokerButton->setState(kJokerStateDefault);
    setJokerLabel(0);
}

// No joker left: the button shakes its head with a refusing sound; nothing is armed, no credit
// changes.
void Game::disabledJokerButtonEvent() {
    playGameSound(kBadJoinSound, 1);
    // The shake gets the layout position, not the button's current one, so a tap during a shake
    // doesn't make a displaced point the new resting place.
    shake(tweens_, jokerButton, jokerButtonX(), jokerButtonY(), {}, "jokerButtonShake");
}

// Disarms first, whatever the state was, then chooses by the count. The order matters: disarming
// sets the default state, so the disabled one has to be set after it.
void Game::updateJokerButton() {
    selectedJokerButtonEvent(false);
    if (jokerCount() <= 0)
        jokerButton->setState(kJokerStateDisabled);
    else
        setJokerLabel(0);
}

// ---------------------------------------------------------------- points popup

void Game::makePointsAnimation(double points, double bonusTime, const Block& lastBlock) {
    // Without points there is no popup, even when there is bonus time.
    if (points == 0) return;
    auto popup = engine::Group::create();
    const auto whole = static_cast<long long>(std::trunc(points));
    addShadowedText(*popup, format(points > 0 ? "+%d" : "%d", whole), 20,
                    points > 0 ? kGainColor : kLossColor, 0, 0);
    if (mode == kGameModeClassic && bonusTime > 0)
        addShadowedText(*popup, format("+%ds", static_cast<long long>(std::trunc(bonusTime / 1000))), 16,
                        kTimeColor, 0, 17);

    // Over the centre of the block's cell, 3 points to the left, in the game's coordinates.
    const engine::Point inBoard{lastBlock.x + lastBlock.size().width / 2 - 3,
                                lastBlock.y + lastBlock.size().height / 2};
    // The block's coordinates belong to its parent, while the popup is inserted in the game, so
    // the point goes through content coordinates. A block already taken off its parent has its
    // point used as a content point.
    const engine::Point onScreen =
        lastBlock.parent() ? lastBlock.parent()->localToContent(inBoard.x, inBoard.y) : inBoard;
    const engine::Point here = contentToLocal(onScreen.x, onScreen.y);
    popup->x = here.x;
    popup->y = here.y;
    insert(popup);
    // The display tree owns the popups and this list only watches them for restart(). Dropping the
    // expired entries here keeps it from growing during a long game.
    std::erase_if(popups_, [](const auto& p) { return p.expired(); });
    popups_.push_back(popup);

    // The popup grows from almost nothing to full size in 50 ms, rises 20 points in 200 ms, then
    // drops back 20 in 500 ms with a bounce and removes itself, 750 ms in all. Each step starts
    // the next on completion; the moves are relative (delta), so they work from wherever the popup
    // was placed.
    popup->xScale = popup->yScale = 0.01;
    std::weak_ptr<Game> weak = weakSelf();
    std::weak_ptr<engine::Group> weakPopup = popup;
    auto fall = [weak, weakPopup] {
        auto game = weak.lock();
        auto p = weakPopup.lock();
        if (!game || !p) return;
        game->tweens_.startTransition(qv::QVTransitionImproved::to(
            p, {.y = 20, .time = 500, .transition = "outBounce", .delta = true, .onComplete = [weakPopup] {
                    if (auto p = weakPopup.lock()) p->removeSelf();
                }}));
    };
    auto rise = [weak, weakPopup, fall] {
        auto game = weak.lock();
        auto p = weakPopup.lock();
        if (!game || !p) return;
        game->tweens_.startTransition(qv::QVTransitionImproved::to(
            p, {.y = -20, .time = 200, .transition = "outQuad", .delta = true, .onComplete = fall}));
    };
    tweens_.startTransition(qv::QVTransitionImproved::to(
        popup, {.xScale = 1, .yScale = 1, .time = 50, .transition = "linear", .onComplete = rise}));
}

// ---------------------------------------------------------------- pause, resume, restart

void Game::pause() {
    // resume() undoes these steps; the clock and the listening come back only if the game isn't
    // finished.
    paused_ = true;
    timers_.pauseAllTimers();
    stopListening();
    grid->pause();
    chronometer->pause();
}

void Game::resume() {
    paused_ = false;
    timers_.resumeAllTimers();
    grid->resume();
    // A finished game's clock and frames stay stopped; only its end-of-game timer goes on.
    if (finished_) return;
    listen();
    chronometer->resume();
}

void Game::restart() {
    // Listening starts again only in the delayed callback below, so the new board gets no input
    // through it during the wait.
    stopListening();
    // A restart is a new game: an end already under way (goals met, or time up) is called off and
    // the board takes touches again. Work queued for the next frame belonged to the old game: a
    // bonus would reach the new clock.
    timers_.stopTimer(kDispatchGameOverTimer);
    queue_.clear();
    // Has to be tested before finished_ is reset below. In an unfinished game the border is still
    // breathing, and a second loop would compete with the first over its scale.
    if (finished_) {
        scaleLoop(border, 1000, 1, 1.1);  // finishing stopped the breathing
        // and the points, which would stay frozen over the new board
        for (const auto& weak : std::exchange(popups_, {}))
            if (auto popup = weak.lock()) popup->removeSelf();
    }
    finished_ = false;
    resetVariables();
    // The old board is emptied before init() builds the new one.
    grid->clear();
    grid->init();
    grid->addEventListeners();
    std::weak_ptr<Game> weak = weakSelf();
    // paused_ is cleared and the clock started only after the delay, so the wait costs the player
    // no time. The weak reference covers a game destroyed meanwhile.
    timers_.startTimer(kRestartDelay, [weak] {
        auto game = weak.lock();
        if (!game) return;
        game->paused_ = false;
        game->chronometer->start();
        game->listen();
    });
}

}  // namespace game
