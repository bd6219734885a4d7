#include "tests/monkey/Monkey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/native/NotificationEvents.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/Constants.h"
#include "tests/support/RealGame.h"

namespace monkey {

namespace {

using testsupport::RealGame;

// "Screens.ScreenHome.ScreenHome" as "ScreenHome".
std::string shortName(const std::string& path) {
    const auto dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

std::string screenName() {
    auto& scenes = engine::sceneManager();
    std::string name = shortName(scenes.currentSceneName());
    if (!scenes.overlayName().empty()) name += "+" + shortName(scenes.overlayName());
    return name;
}

std::string at(engine::Point p) {
    char text[48];
    std::snprintf(text, sizeof text, "(%.0f,%.0f)", p.x, p.y);
    return text;
}

engine::Point cellCentre(const game::Grid& board, int col, int row) {
    const engine::Point corner = board.positionForCoordinates(col, row);
    return board.localToContent(corner.x + board.blockWidth() / 2, corner.y + board.blockHeight() / 2);
}

bool joins(const std::string& pathType, const std::string& type) {
    return type == pathType || type == game::kJokerType || pathType == game::kJokerType;
}

}  // namespace

Monkey::Monkey(MonkeyParams params)
    : params_(std::move(params)), random_(params_.seed * 0x9E3779B97F4A7C15ull + 1) {
    // Some monkeys pause all the time, some hardly ever and play games to their end.
    static constexpr double patience[] = {0.001, 0.02, 0.08};
    gamePatience_ = patience[params_.seed % 3];
    steps_.push_back({30, Step::deviceToken, {}, "0a1b2c3d" + std::to_string(params_.seed)});
}

void Monkey::say(const std::string& line) {
    if (params_.log) params_.log("f" + std::to_string(frame_) + " " + screen_ + ": " + line);
}

void Monkey::beforeFrame() {
    ++frame_;
    const bool deciding = steps_.empty() && frame_ >= busyUntil_;
    // Reading the tree costs a walk and a hit test per control: only to decide, and now and then
    // to watch.
    if (deciding || frame_ % 10 == 0) {
        const LiveTree tree = readLiveTree(params_.stage);
        if (!suspended_) watch(tree, screenName());
        if (deciding) decide(tree);
    }
    while (!steps_.empty() && steps_.front().frame <= frame_) {
        const Step step = steps_.front();
        steps_.pop_front();
        switch (step.kind) {
            case Step::press:
                RealGame::press(step.at.x, step.at.y);
                break;
            case Step::move:
                RealGame::move(step.at.x, step.at.y);
                break;
            case Step::release:
                RealGame::release(step.at.x, step.at.y);
                break;
            case Step::keyDown:
                RealGame::backKey(true);
                break;
            case Step::keyUp:
                RealGame::backKey(false);
                break;
            case Step::suspend:
                RealGame::suspend();
                suspended_ = true;
                break;
            case Step::resume:
                RealGame::resume();
                suspended_ = false;
                break;
            case Step::push:
                engine::native::raiseRemotePush(step.text);
                break;
            case Step::deviceToken:
                engine::native::raiseDeviceToken(step.text);
                break;
        }
    }
}

void Monkey::wakeUp() {
    if (!suspended_) return;
    steps_.clear();
    RealGame::resume();
    suspended_ = false;
}

void Monkey::watch(const LiveTree& tree, const std::string& screen) {
    const double now = engine::runtime().frameTime();
    if (screen != screen_) {
        screen_ = screen;
        seen_.insert(screen);
        lastProgress_ = now;
    }
    const bool controls = tree.anyOnScreen();
    if (controls) lastControlsSeen_ = now;
    if (!stuck_.empty()) return;
    if (controls && now - lastProgress_ > kStuckMs) {
        stuck_ = "no change of screen and no touch reaching a control for " +
                 std::to_string(int(kStuckMs / 1000)) + " s on " + screen + "; controls shown:";
        for (const auto& c : tree.controls)
            if (c.onScreen) stuck_ += " " + c.button->id() + (c.reachable ? "" : " (covered)");
    } else if (!controls && now - lastControlsSeen_ > 2 * kStuckMs) {
        stuck_ = "no control on screen for " + std::to_string(int(2 * kStuckMs / 1000)) + " s on " + screen;
    }
}

// A touch that begins where a player's touch would reach a control (or the board) is progress.
void Monkey::began(const LiveTree& tree, engine::Point point) {
    ++gestures_;
    if (reachesAControl(tree, point)) lastProgress_ = engine::runtime().frameTime();
}

void Monkey::decide(const LiveTree& tree) {
    auto& scenes = engine::sceneManager();
    // Touches are blocked while a change of scene runs: wait for the screen to settle, mostly.
    if (scenes.isChanging() && !chance(0.1)) return idle(2, 8);
    const bool home = scenes.currentSceneName() == game::homeScreenModule && scenes.overlayName().empty();
    const bool controls = !tree.controls.empty();
    // Over a board the monkey mostly plays, touching the game's own buttons (and leaving the
    // application, which pauses the game) as its patience says; elsewhere it mostly presses what
    // it sees and swipes what may scroll. The back key on the home screen leaves the application,
    // which would end the run: not there, unless something with no control of ours covers home
    // (a page, a full-screen banner), which the back key must close instead.
    const bool playing = tree.board != nullptr;
    const bool covered = controls && tree.reachable().empty();
    const double board = playing ? 0.80 : 0;
    const double buttons = playing ? gamePatience_ : (controls ? 0.70 : 0);
    const double swipes = playing ? 0.02 : 0.12;
    const double back = scenes.isChanging() ? 0 : covered ? 0.10 : home ? 0 : (playing ? 0.01 : 0.03);
    const double suspend = playing ? gamePatience_ / 3 : 0.015;
    switch (pick({board, buttons, 0.04, swipes, back, suspend, 0.06, 0.005})) {
        case 0:
            dragOverBoard(tree);
            break;
        case 1:
            tapControl(tree);
            break;
        case 2:
            tapAnywhere(tree);
            break;
        case 3:
            swipe(tree);
            break;
        case 4:
            backKey();
            break;
        case 5:
            suspendAndResume();
            break;
        case 6:
            idle(20, 150);
            break;
        default:
            push();
            break;
    }
}

size_t Monkey::pick(const std::vector<double>& weights) {
    double total = 0;
    for (double w : weights) total += w;
    double left = real(0, total);
    size_t i = 0;
    while (i + 1 < weights.size() && left >= weights[i]) left -= weights[i++];
    return i;
}

void Monkey::tapControl(const LiveTree& tree) {
    // What a touch reaches now, and what is scrolled off the screen (to be brought in); sometimes
    // a covered one, as an impatient finger would.
    std::vector<const Control*> pool = tree.reachable();
    for (const Control* c : tree.offScreen())
        if (dragReaches(*c, bringInStart(*c))) pool.push_back(c);
    if (pool.empty() || chance(0.05))
        for (const auto& c : tree.controls)
            if (c.onScreen && !c.reachable) pool.push_back(&c);
    if (pool.empty()) return tapAnywhere(tree);
    // Curious: a control pressed less often on this screen is more likely to be pressed next, so
    // that every road gets walked.
    std::vector<double> weights;
    for (const Control* c : pool) weights.push_back(1.0 / (1 + pressed_[screen_ + c->button->id()]));
    const Control& c = *pool[pick(weights)];
    if (!c.onScreen) return bringIn(tree, c);
    ++pressed_[screen_ + c.button->id()];
    const engine::Point centre = c.bounds.center();
    const engine::Point p{centre.x + real(-0.3, 0.3) * c.bounds.width() / 2,
                          centre.y + real(-0.3, 0.3) * c.bounds.height() / 2};
    began(tree, p);
    const int64_t hold = between(1, 8);
    steps_.push_back({frame_, Step::press, p});
    steps_.push_back({frame_ + hold, Step::release, p});
    busyUntil_ = frame_ + hold + between(3, 25);
    say("tap " + c.button->id() + " at " + at(p) + (c.reachable ? "" : " (covered)"));
}

void Monkey::tapAnywhere(const LiveTree& tree) {
    const engine::Bounds screen = engine::Stage::visibleBounds();
    const engine::Point p{real(screen.xMin, screen.xMax), real(screen.yMin, screen.yMax)};
    began(tree, p);
    const int64_t hold = between(1, 6);
    steps_.push_back({frame_, Step::press, p});
    steps_.push_back({frame_ + hold, Step::release, p});
    busyUntil_ = frame_ + hold + between(3, 20);
    say("tap " + at(p));
}

void Monkey::dragOverBoard(const LiveTree& tree) {
    const game::Grid& board = *tree.board;
    const int top = board.rowsOffset() + 1, bottom = board.matrixRows();
    int col = static_cast<int>(between(1, board.columns()));
    int row = static_cast<int>(between(top, bottom));
    auto first = board.blockAt(col, row);
    if (!first) return idle(2, 6);
    // A walk over neighbours (diagonals too), mostly of the path's type, as a player traces.
    std::string type = first->type();
    std::vector<std::pair<int, int>> cells{{col, row}};
    const int64_t length = between(1, 6);
    while (static_cast<int64_t>(cells.size()) < length) {
        std::vector<std::pair<int, int>> same, any;
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr) {
                const int c = cells.back().first + dc, r = cells.back().second + dr;
                if ((dc == 0 && dr == 0) || c < 1 || c > board.columns() || r < top || r > bottom) continue;
                if (std::find(cells.begin(), cells.end(), std::pair{c, r}) != cells.end()) continue;
                auto b = board.blockAt(c, r);
                any.emplace_back(c, r);
                if (b && joins(type, b->type())) same.emplace_back(c, r);
            }
        const auto& from = !same.empty() && chance(0.85) ? same : any;
        if (from.empty()) break;
        cells.push_back(from[static_cast<size_t>(between(0, static_cast<int64_t>(from.size()) - 1))]);
        if (auto b = board.blockAt(cells.back().first, cells.back().second); b && type == game::kJokerType)
            type = b->type();
    }
    int64_t f = frame_;
    engine::Point previous = cellCentre(board, cells.front().first, cells.front().second);
    steps_.push_back({f, Step::press, previous});
    for (size_t i = 1; i < cells.size(); ++i) {
        const engine::Point next = cellCentre(board, cells[i].first, cells[i].second);
        const int64_t frames = between(1, 4);
        for (int64_t k = 1; k <= frames; ++k) {
            const double t = double(k) / double(frames);
            steps_.push_back(
                {++f,
                 Step::move,
                 {previous.x + (next.x - previous.x) * t, previous.y + (next.y - previous.y) * t}});
        }
        previous = next;
    }
    steps_.push_back({f + between(1, 3), Step::release, previous});
    busyUntil_ = steps_.back().frame + between(2, 30);
    began(tree, steps_.front().at);
    say("drag over " + std::to_string(cells.size()) + " cells from " + at(steps_.front().at));
}

// A drag that scrolls a control from off the screen towards its middle: it starts where the
// control's direction meets the screen and goes the other way.
engine::Point Monkey::bringInStart(const Control& control) {
    const engine::Bounds screen = engine::Stage::visibleBounds();
    const engine::Point target = control.bounds.center();
    return {std::clamp(target.x, screen.xMin + 60, screen.xMax - 60),
            std::clamp(target.y, screen.yMin + 60, screen.yMax - 60)};
}

void Monkey::bringIn(const LiveTree& tree, const Control& control) {
    const engine::Point target = control.bounds.center(), middle = engine::Stage::visibleBounds().center();
    const engine::Point from = bringInStart(control);
    const double dx = middle.x - target.x, dy = middle.y - target.y, length = std::hypot(dx, dy);
    const double reach = std::min(length, real(150, 240)) / length;
    drag(tree, from, {from.x + dx * reach, from.y + dy * reach});
    say("bring in " + control.button->id() + " from " + at(target));
}

void Monkey::drag(const LiveTree& tree, engine::Point from, engine::Point to) {
    began(tree, from);
    const int64_t frames = between(4, 20);
    steps_.push_back({frame_, Step::press, from});
    for (int64_t k = 1; k <= frames; ++k) {
        const double t = double(k) / double(frames);
        steps_.push_back(
            {frame_ + k, Step::move, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}});
    }
    steps_.push_back({frame_ + frames + between(0, 2), Step::release, to});
    busyUntil_ = steps_.back().frame + between(5, 30);
}

void Monkey::swipe(const LiveTree& tree) {
    // Mostly from a control: what scrolls (cards, pages, a long panel) holds controls and takes
    // the drag from them.
    const engine::Bounds screen = engine::Stage::visibleBounds();
    engine::Point from{real(screen.xMin + 20, screen.xMax - 20), real(screen.yMin + 40, screen.yMax - 40)};
    const auto reachable = tree.reachable();
    if (!reachable.empty() && chance(0.7))
        from = reachable[static_cast<size_t>(between(0, static_cast<int64_t>(reachable.size()) - 1))]
                   ->bounds.center();
    const double sign = chance(0.5) ? 1 : -1, length = real(60, 220), across = real(-25, 25);
    const bool sideways = chance(0.7);
    const double dx = sideways ? sign * length : across, dy = sideways ? across : sign * length;
    drag(tree, from, {from.x + dx, from.y + dy});
    say("swipe from " + at(from) + " by " + at({dx, dy}));
}

void Monkey::backKey() {
    const int64_t hold = between(0, 3);
    steps_.push_back({frame_, Step::keyDown});
    steps_.push_back({frame_ + hold, Step::keyUp});
    busyUntil_ = frame_ + hold + between(5, 30);
    say("back key");
}

void Monkey::suspendAndResume() {
    const int64_t away = between(2, 90);
    steps_.push_back({frame_, Step::suspend});
    steps_.push_back({frame_ + away, Step::resume});
    busyUntil_ = frame_ + away + between(5, 30);
    say("suspend for " + std::to_string(away) + " frames");
}

void Monkey::push() {
    static const std::string kWords[] = {"Try", "Super", "Game", "now", "levels", "wait", "for", "you"};
    std::string text;
    switch (between(0, 3)) {
        case 0:
            text = "Try Super Game now!";
            break;
        case 1:
            text = "New levels: http://127.0.0.1:1/levels?from=push";
            break;
        default:
            // Longer than any screen shows: from a few hundred characters to a few hundred thousand.
            const int64_t length = chance(0.5) ? between(300, 2000) : between(20000, 200000);
            while (static_cast<int64_t>(text.size()) < length) text += kWords[between(0, 7)] + " ";
            break;
    }
    steps_.push_back({frame_, Step::push, {}, text});
    busyUntil_ = frame_ + between(5, 30);
    say("push of " + std::to_string(text.size()) + " characters");
}

void Monkey::idle(int64_t from, int64_t to) {
    busyUntil_ = frame_ + between(from, to);
}

}  // namespace monkey
