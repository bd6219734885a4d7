/*
 * Builds the readouts shown over a running game (pause button, score, clock, level number, goals
 * or high score) plus the cheer for a completed level, then keeps them current. Creation builds
 * the children first and subscribes second, because the handlers use those children without null
 * checks. Score, goal counts and completion arrive through the notification centre, the clock
 * through a runtime event; each handler passes its value on to a small text or goal update. The
 * goal row and the high score group are built in every mode and share one spot; the mode decides
 * which is visible. Helpers at the top keep a text anchored when its width changes.
 */
#include "game/Screens/ScreenGame/Hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/GameLevels.h"
#include "game/HighScoreManager.h"
#include "game/QVConfig.h"
#include "game/Screens/ScreenGame/GameChronometer.h"
#include "game/Screens/ScreenGame/GameShared.h"
#include "game/Screens/Style.h"
#include "qvlibrary/core/QVGameLevelsManager.h"
#include "qvlibrary/core/QVNotification.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVTransition.h"

namespace game {

namespace {

constexpr engine::Color kHudColor{220, 175, 255, 255};
constexpr engine::Color kCheerColor{250, 240, 35, 255};
constexpr engine::Color kBlack{0, 0, 0, 255};
constexpr const char* kCheerText = "COMPLETE!";

// Scores and counts travel as doubles; going through an integer avoids the decimals std::to_string
// would print, such as "12.000000" for 12.
std::string wholeText(double value) {
    return std::to_string(engine::toInteger(value));
}

std::shared_ptr<engine::Image> frameImage(const char* name) {
    const GameSheet& sheet = gameSheet();
    // Without a loaded sheet the result is null, so callers test the picture before they insert,
    // move or measure it.
    if (!sheet.sheet) return nullptr;
    return qv::imageFromImageSheet(sheet.sheet, sheet.info, name);
}

std::shared_ptr<engine::Text> text(const std::string& s, double size, engine::Color color, double x, double y,
                                   engine::ReferencePoint rp = engine::ReferencePoint::center,
                                   const std::string& font = Style::kDefaultFontName) {
    return engine::Text::create({.text = s,
                                 .font = Style::fontFamily(font),
                                 .size = size,
                                 .color = color,
                                 .x = x,
                                 .y = y,
                                 .referencePoint = rp});
}

// Moves an unparented object so that the fraction (fx, fy) of its bounds lands on (x, y).
void placeBy(engine::DisplayObject& object, double fx, double fy, double x, double y) {
    const engine::Bounds b = object.contentBounds();
    // Empty bounds have no edges to align, so the object's own origin goes to the point instead.
    if (b.empty()) {
        object.x = x, object.y = y;
        return;
    }
    // The shift is relative to where the anchor lies now. With bounds starting at -60 and 120
    // wide, fx = 0.5 puts the anchor at 0, so a target of 160 adds 160 to x. With fy = 0 the top
    // edge is what lands on y.
    object.x += x - (b.xMin + fx * b.width());
    object.y += y - (b.yMin + fy * b.height());
}

// Keeps the text's left edge where it was across a change of its text.
void setTextKeepingLeft(engine::Text& t, const std::string& s) {
    const double left = t.contentBounds().xMin;
    t.setText(s);
    const double now = t.contentBounds().xMin;
    // If the edge went from -50 to -56, x grows by 6. Without the finite checks, one measurement
    // of a text with no extent could turn x into infinity or NaN, and no later shift would bring
    // it back.
    if (std::isfinite(left) && std::isfinite(now)) t.x += left - now;
}

// Measures before and after the change and shifts x by the difference: a centre that moved from 40
// to 43 costs x 3. When either text has empty bounds, x stays as it is.
void setTextKeepingCentre(engine::Text& t, const std::string& s) {
    const engine::Bounds before = t.contentBounds();
    t.setText(s);
    const engine::Bounds after = t.contentBounds();
    if (!before.empty() && !after.empty()) t.x += before.center().x - after.center().x;
}

qv::QVNotification& centre() {
    return qv::QVNotification::shared();
}

// Runs the high score setup from its constructor, so that a static local of this type does it
// exactly once per process.
struct HighScoresReady {
    HighScoresReady() { HighScoreManager::init(); }
};

}  // namespace

// ---------------------------------------------------------------- goal item

std::shared_ptr<GoalItem> GoalItem::create(const std::string& type, double needed, const BlockSize& size) {
    std::shared_ptr<GoalItem> item(new GoalItem());
    item->totalValue = needed;
    item->block = Block::create({.size = size, .type = type, .sound = false});
    item->block->setReferencePoint(engine::ReferencePoint::center);
    item->insert(item->block);
    // The label hangs below the block: for a 25 by 25 size cy is 12.5, so the label's y is 12.5 +
    // 12.5 + 7 = 32 and the star's is 30. The star starts hidden and takes the label's place on
    // completion.
    const double cx = size.width / 2, cy = size.height / 2;
    item->label = text("0/" + wholeText(needed), 11, kHudColor, cx, cy + size.height / 2 + 7,
                       engine::ReferencePoint::center, kHudTextFont);
    item->insert(item->label);
    item->star = frameImage("star");
    if (item->star) {
        item->star->x = cx;
        item->star->y = cy + size.height / 2 + 5;
        item->star->isVisible = false;
        item->insert(item->star);
    }
    return item;
}

// Switches between the "n/total" label and the star. With a total of 10, 9 shows "9/10", 10 shows
// the star and plays the sound, and 12 only stores the value, because isComplete is already set. A
// drop below the total brings the label back and lets the sound play again next time.
void GoalItem::setValue(double n) {
    if (n < totalValue) {
        setTextKeepingCentre(*label, wholeText(n) + "/" + wholeText(totalValue));
        label->isVisible = true;
        if (star) star->isVisible = false;
        isComplete = false;
    } else if (!isComplete) {
        isComplete = true;
        label->isVisible = false;
        if (star) star->isVisible = true;
        playGameSound(kGoalCompleteSound, 0.5);
    }
    value = n;
}

// ---------------------------------------------------------------- goal holder

std::shared_ptr<GoalHolder> GoalHolder::create(const engine::Table& goals, const BlockSize& size) {
    std::shared_ptr<GoalHolder> holder(new GoalHolder());
    holder->frame = frameImage("goal");
    double frameWidth = 235;
    if (holder->frame) {
        holder->frame->setReferencePoint(engine::ReferencePoint::topLeft);
        holder->frame->x = 0, holder->frame->y = 0;
        holder->insert(holder->frame);
        frameWidth = holder->frame->width();
    }
    // The row is divided into at least five slots, and always one more than there are goals. Three
    // goals in a 235 wide frame with 25 wide blocks give 5 slots and a gap of (235 - 16 - 125) / 5
    // = 18.8; six goals give 7 slots and about 6.3. The 16 is twice the starting x of 8.
    const double slots = std::max(5.0, static_cast<double>(goals.length()) + 1);
    holder->gap = (frameWidth - 16 - size.width * slots) / slots;
    double x = 8;
    for (const auto& goal : goals.items()) {
        const engine::Table g = goal.asTable();
        const std::string type = g.text("type");
        if (!isBlockType(type)) continue;  // level files are checked when read; stay safe anyway
        auto item = GoalItem::create(type, g.number("value"), size);
        item->x = x;
        item->y = 33;
        holder->insert(item);
        holder->items.push_back(item);
        // The map finds an item by block type for update(), while the list keeps the order of the
        // goals for reset().
        holder->allObjectives[type] = item;
        // Advances by the measured width rather than the block's, so a label wider than its block
        // pushes the next item along.
        x = item->x + item->contentBounds().width() + holder->gap;
    }
    return holder;
}

void GoalHolder::update(const engine::Table& counts) {
    counts.forEach([this](const engine::Value& key, const engine::Value& value) {
        if (!key.isText()) return;
        // Counts for types that are not goals of this level find no item and are ignored.
        auto it = allObjectives.find(key.asText());
        if (it != allObjectives.end()) it->second->setValue(value.asNumber());
    });
}

void GoalHolder::reset() {
    // Going through setValue also swaps a finished item's star back for its label.
    for (const auto& item : items) item->setValue(0);
}

// ---------------------------------------------------------------- cheer

std::shared_ptr<Cheer> Cheer::create() {
    std::shared_ptr<Cheer> cheer(new Cheer());
    cheer->shadow = text("", 50, kBlack, -2, 2);
    cheer->label = text("", 50, kCheerColor, 0, 0);
    // The shadow goes in first so that the coloured text is drawn over it.
    cheer->insert(cheer->shadow);
    cheer->insert(cheer->label);
    cheer->alpha = 0;
    return cheer;
}

// Undoes what the previous run left behind: the last step ends at alpha 0 and double scale, and
// the object is then hidden. Without this a second cheer would stay invisible.
void Cheer::prepare() {
    x = qv::centerX();
    y = qv::centerY();
    alpha = 0;
    xScale = yScale = 0.2;
    isVisible = true;
}

namespace {

// One leg of the animation: its duration and wait in milliseconds, the values to reach, and the
// name its transition is started under.
struct CheerStep {
    double time;
    double delay;
    engine::PropertyValues to;
    const char* key;
};

// The legs run one after another: grow in, shrink, settle, hold for 300 ms and shrink, then grow
// while fading out. Together they take 125 + 75 + 75 + 375 + 125 = 775 ms. The list is built on
// the first call and shared by later ones.
const std::vector<CheerStep>& cheerSteps() {
    static const std::vector<CheerStep> steps = {
        {125, 0, {{"alpha", 1}, {"xScale", 1}, {"yScale", 1}}, "Animation"},
        {75, 0, {{"xScale", 0.85}, {"yScale", 0.85}}, "Bounce"},
        {75, 0, {{"xScale", 1}, {"yScale", 1}}, "Bounce"},
        {75, 300, {{"xScale", 0.85}, {"yScale", 0.85}}, "Bounce"},
        {125, 0, {{"alpha", 0}, {"xScale", 2}, {"yScale", 2}}, "Animation"},
    };
    return steps;
}

}  // namespace

// Starts one leg, whose completion calls this again with the next index; an index past the last
// leg hides the cheer and ends the chain.
void Cheer::step(size_t index) {
    const auto& steps = cheerSteps();
    if (index >= steps.size()) {
        isVisible = false;
        return;
    }
    const CheerStep& s = steps[index];
    // The callback holds only a weak pointer, so a pending leg does not itself keep the cheer
    // alive, and the chain simply stops once the cheer is gone.
    std::weak_ptr<Cheer> weak = std::static_pointer_cast<Cheer>(shared_from_this());
    transitions_.startTransition(
        s.key,
        qv::QVTransition::to(
            self(),
            {.time = s.time, .delay = s.delay, .properties = s.to, .onComplete = [weak, index](const auto&) {
                 if (auto cheer = weak.lock()) cheer->step(index + 1);
             }}));
}

void Cheer::animate() {
    prepare();
    step(0);
}

void Cheer::display() {
    // Both texts are empty since creation and get their words here, the shadow the same ones as
    // the label.
    shadow->setText(kCheerText);
    label->setText(kCheerText);
    animate();
    playGameSound(kLevelCompleteSound);
}

// ---------------------------------------------------------------- the display

std::shared_ptr<Hud> Hud::create(const GameConfiguration& configuration) {
    // Must come before build(), which reads the stored high score.
    static HighScoresReady ready;
    std::shared_ptr<Hud> hud(new Hud());
    // Kept out of the constructor because build() and addEventListeners() call shared_from_this(),
    // which needs a shared_ptr that already owns the object.
    hud->build(configuration);
    hud->addEventListeners();
    return hud;
}

Hud::~Hud() = default;

void Hud::build(const GameConfiguration& configuration) {
    gameMode = configuration.gameMode;
    const bool levels = gameMode == kGameModeLevels;
    const GameSheet& sheet = gameSheet();

    // The button is a child of the display and keeps this callback; a strong pointer in it would
    // form a cycle and neither would be freed.
    std::weak_ptr<Hud> weak = std::static_pointer_cast<Hud>(shared_from_this());
    pauseButton = Style::addButton(*this, {.id = "pauseButton",
                                           .defaultImage = "bt_pause_notpressed",
                                           .overImage = "bt_pause_pressed",
                                           .imageSheet = sheet.sheet,
                                           .sheetInfo = sheet.info,
                                           .onRelease =
                                               [weak](const engine::widget::ButtonEvent&) {
                                                   if (auto hud = weak.lock()) hud->pauseGame();
                                               },
                                           .x = qv::screenRight() - 23,
                                           .y = qv::screenTop() + 20});

    scoreTextGroup = HudTextGroup::create();
    if ((scoreTextGroup->frame = frameImage("score"))) scoreTextGroup->insert(scoreTextGroup->frame);
    scoreTextGroup->scoreText = text("0", 25, kHudColor, -50, 10, engine::ReferencePoint::centerLeft);
    scoreTextGroup->insert(scoreTextGroup->scoreText);
    // Placed once the frame and text are inside, since the placement measures them, and before the
    // group is inserted, as placeBy needs an object without a parent.
    placeBy(*scoreTextGroup, 0, 0, qv::screenLeft() + 2, qv::screenTop() - 5);
    insert(scoreTextGroup);

    // Makes a framed text centred on centreX near the top of the screen; the clock and the level
    // number share it.
    auto clockGroup = [&](double centreX, const std::string& initial) {
        auto group = HudTextGroup::create();
        if ((group->frame = frameImage("timer"))) group->insert(group->frame);
        group->text = text(initial, 18, kHudColor, 0, -3);
        group->insert(group->text);
        placeBy(*group, 0.5, 0, centreX, qv::screenTop() - 2);
        insert(group);
        return group;
    };
    timeText = clockGroup(qv::centerX(), clockText(0));
    if (levels) {
        // The configuration's index is the fallback; a current level known to the level manager
        // overrides it.
        int64_t index = configuration.level.number("index");
        if (auto manager = gameLevelsManager())
            if (auto current = manager->getLevel()) index = static_cast<int64_t>(current->number("index"));
        levelText = clockGroup(qv::centerX() + 80, "LVL " + std::to_string(index));
    }

    cheer = Cheer::create();
    cheer->x = qv::centerX();
    cheer->y = qv::centerY();
    insert(cheer);

    const auto goals = configuration.level.table("goals").value_or(engine::Table());
    // Outside the levels mode the holder gets no goals but still exists, so the count handlers can
    // call it without checking the mode.
    objectivesHolder = GoalHolder::create(levels ? goals : engine::Table(), configuration.blockSize);
    if (objectivesHolder->frame) {
        // Puts the middle of the frame 125 right of and 74 below the screen's top-left corner,
        // whatever the holder's own origin.
        const engine::Bounds frameBounds = objectivesHolder->frame->contentBounds();
        objectivesHolder->x = qv::screenLeft() + 125 - frameBounds.center().x;
        objectivesHolder->y = qv::screenTop() + 74 - frameBounds.center().y;
    } else {
        // Without the picture a frame of 235 by 91 is assumed, which puts the holder 7.5 right of
        // the left edge and 28.5 below the top.
        objectivesHolder->x = qv::screenLeft() + 125 - 235.0 / 2;
        objectivesHolder->y = qv::screenTop() + 74 - 91.0 / 2;
    }
    objectivesHolder->isVisible = levels;
    insert(objectivesHolder);

    highScoreTextGroup = HudTextGroup::create();
    if ((highScoreTextGroup->frame = frameImage("goal"))) {
        highScoreTextGroup->frame->setReferencePoint(engine::ReferencePoint::centerLeft);
        highScoreTextGroup->frame->x = 0, highScoreTextGroup->frame->y = 0;
        highScoreTextGroup->insert(highScoreTextGroup->frame);
    }
    highScoreTextGroup->title = text("HIGH SCORE", 20, kHudColor, 10, 0, engine::ReferencePoint::centerLeft);
    highScoreTextGroup->insert(highScoreTextGroup->title);
    // A mode and difficulty without a category skip the lookup and leave the score at its initial
    // value.
    if (auto category =
            GameConfiguration::highScoreCategoryForGameModeAndDifficulty(gameMode, configuration.difficulty))
        highScoreTextGroup->score = HighScoreManager::getHighScoreForCategory(*category);
    highScoreTextGroup->scoreText =
        text(wholeText(highScoreTextGroup->score), 30, kHudColor, 10, 24, engine::ReferencePoint::centerLeft);
    highScoreTextGroup->insert(highScoreTextGroup->scoreText);
    // The frame is anchored at its left edge, so half its width is taken off to centre it on the
    // same x as the goal row.
    const double frameWidth = highScoreTextGroup->frame ? highScoreTextGroup->frame->width() : 235;
    highScoreTextGroup->x = qv::screenLeft() + 125 - frameWidth / 2;
    highScoreTextGroup->y = qv::screenTop() + 74;
    highScoreTextGroup->isVisible = !levels;
    insert(highScoreTextGroup);
}

void Hud::addEventListeners() {
    // A second call while listening would register every handler twice, and each notification
    // would then be handled twice.
    if (listening()) return;
    auto self = std::static_pointer_cast<Hud>(shared_from_this());
    using Values = engine::ValueList;
    auto add = [&](const char* name, std::function<void(Hud&, const Values&)> fn) {
        connections_.push_back(centre().registerObserver<Hud>(
            name, self, [fn](Hud& hud, qv::QVNotification&, const Values& values) { fn(hud, values); }));
    };
    add(kScoreChangedNotification, [](Hud& h, const Values& v) {
        // A notification without a value counts as a score of 0. The same score goes to both
        // readouts, but the high score one only ever rises.
        const double score = v.empty() ? 0 : v[0].asNumber();
        h.updateScoreText(score);
        h.updateHighScoreText(score);
    });
    add(kBlocksCountChangedNotification, [](Hud& h, const Values& v) {
        // A payload that is missing or not a table leaves the goals as they are.
        if (!v.empty() && v[0].isTable()) h.objectivesHolder->update(v[0].asTable());
    });
    add(kBlocksCountResetNotification, [](Hud& h, const Values&) { h.objectivesHolder->reset(); });
    add(kObjectivesCompleteNotification, [](Hud& h, const Values&) { h.cheer->display(); });
    // The display keeps running while paused: the clock text stops because the clock does.
    add(kPauseNotification, [](Hud&, const Values&) {});
    add(kResumeNotification, [](Hud&, const Values&) {});
    std::weak_ptr<Hud> weak = self;
    connections_.push_back(
        engine::runtime().addEventListener(kChronometerEvent, [weak](const engine::Table& event) {
            if (auto hud = weak.lock()) hud->updateTimeText(event.number("time"));
        }));
}

void Hud::removeEventListeners() {
    // The list holds the notification observers and the clock listener alike, so clearing it drops
    // both together.
    connections_.clear();
}

bool Hud::pauseGame() {
    playGameSound(kButtonSound1);
    auto& scenes = engine::sceneManager();
    if (!scenes.hasScene(pauseScreenModule)) {
        engine::log::warning("WARNING : Hud : pauseGame - pause screen not found!");
        return false;
    }
    // The overlay has to open before the pause is announced: if it is refused, the function
    // returns false and the game is not told to pause with no pause screen showing.
    if (!scenes.showOverlay(pauseScreenModule, {.effect = "crossFade", .time = 400, .isModal = true}))
        return false;
    centre().notify(kPauseNotification);
    return true;
}

// Formats milliseconds as minutes and seconds, dropping the fraction: 65900 gives 65 seconds and
// "01:05". Two digits are a minimum, not a limit, so 6000000 gives "100:00".
std::string Hud::clockText(double timeMs) {
    const auto seconds = static_cast<long long>(std::trunc(timeMs / 1000));
    const long long minutes = seconds / 60;
    const long long rest = seconds % 60;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%2.2lld:%2.2lld", minutes, rest);
    return buffer;
}

void Hud::updateScoreText(double score) {
    // Holding the left edge makes a growing score extend to the right, away from the screen's
    // edge.
    setTextKeepingLeft(*scoreTextGroup->scoreText, wholeText(score));
}

void Hud::updateHighScoreText(double score) {
    // A score equal to or below the one shown changes nothing, so a score reset to 0 keeps the
    // high score on display. Only the display is updated here; nothing is stored.
    if (score <= highScoreTextGroup->score) return;
    highScoreTextGroup->score = score;
    setTextKeepingLeft(*highScoreTextGroup->scoreText, wholeText(score));
}

void Hud::updateTimeText(double timeMs) {
    // Keeping the centre stops the clock from wandering in its frame as digits of different widths
    // come and go.
    setTextKeepingCentre(*timeText->text, clockText(timeMs));
}

}  // namespace game
