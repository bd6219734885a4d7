/*
 * Shows the results of a finished game and books what the game earned. build() runs when the scene
 * is created: it completes the parameters, logs the result, unlocks the next level and lays out
 * the panel, the rank bar and the buttons. entered() then adds the total score to the player's
 * experience, which comes back as "level" events that levelManagerEvent() passes to the rank bar;
 * the listener must therefore be in place first. It also posts the achievements and saves the
 * settings. The state of a visit lives in a View owned by the scene's view, and willExit() ends
 * its animations and listeners.
 */
#include "game/Screens/ScreenGameOver/ScreenGameOver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/Constants.h"
#include "game/GameLevels.h"
#include "game/LevelManager.h"
#include "game/QVConfig.h"
#include "game/Screens/ScreenSupport.h"
#include "game/Screens/Style.h"
#include "qvlibrary/core/QVAudio.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVGameLevelsManager.h"
#include "qvlibrary/core/QVScoreNormalizer.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "qvlibrary/core/QVTransitionImproved.h"
#include "qvlibrary/services/QVAchievementsManager.h"
#include "qvlibrary/services/QVAnalytics.h"
#include "qvlibrary/services/QVFB.h"
#include "qvlibrary/services/QVGameNetwork.h"
#include "qvlibrary/services/QVRating.h"

namespace game {

namespace SG = ScreenGameOver;

namespace {

using engine::Color;
using engine::ReferencePoint;
using engine::Table;
using engine::Value;
using engine::widget::ButtonEvent;

constexpr double kScrollHeight = 900;
// The target is the y of the scrolled content, so a negative value moves the content up and brings
// the block percentages into sight.
constexpr double kStatsScrollY = -250;
constexpr double kStatsScrollMs = 250;
constexpr int64_t kRatingCount = 42;  // the count the rating prompt is configured for
constexpr int64_t kRatingCycle = 20;
const char* const kTitles[] = {"GREAT JOB!", "NICE GOING!", "GOOD GAME!", "AWESOME!"};
const Color kRowColor{160, 215, 255, 255};
const Color kRuleColor{160, 105, 190, 255};
const Color kCaptionColor{255, 120, 160, 255};
const Color kValueColor{255, 165, 190, 255};
const Color kHeadingColor{255, 245, 100, 255};
const Color kPercentColor{215, 146, 255, 255};
constexpr double kIconSize = 37;

// The block types shown, row by row, with the x of each row's first cell.
struct IconRow {
    double x;
    std::vector<const char*> types;
};
// The start x keeps each row roughly centred: three cells of 37 with gaps of 20 span 151, half of
// which is 75.5, so that row starts at -80. A single cell starts at -25. A row that gains or loses
// a type needs a new x.
const IconRow kIconRows[] = {
    {-80, {kBlockType1, kBlockType2, kBlockType3}},
    {-53, {kBlockType4, kBlockType5}},
    {-53, {kDoubleBlockType1, kDoubleBlockType2}},
    {-53, {kTripleBlockType1, kJokerType}},
    {-25, {kCapsuleType}},
};

// Replacements for the outside services, set through setServices(). A member left empty makes its
// caller fall back to the library's own service.
SG::Services& services() {
    static SG::Services s;
    return s;
}

void unavailable(const char* action, const char* service) {
    engine::log::warning("ScreenGameOver", action, std::string(service) + " is not available");
}

void logEvent(const std::string& event) {
    qv::analytics().logEvent(event);
}

void postAchievement(const char* event, double value) {
    if (services().postAchievement)
        services().postAchievement(event, value);
    else
        qv::QVAchievementsManager::postEvent(event, Table{{"value", value}});
}

// Everything read from parameters, settings or events goes through here, so a missing,
// non-numeric, NaN or infinite value counts as 0.
double finite(const Value& v) {
    return v.isNumber() && std::isfinite(v.asNumber()) ? v.asNumber() : 0;
}

// Whole numbers are shown with the fraction dropped.
std::string wholeText(double value) {
    // The clamp keeps the conversion to an integer defined for huge values. 2.9 becomes "2" and
    // -2.7 becomes "-2". NaN would pass through the clamp, so table values go through finite()
    // first.
    char text[32];
    std::snprintf(text, sizeof text, "%lld",
                  static_cast<long long>(std::trunc(std::clamp(value, -1e15, 1e15))));
    return text;
}

// The first integer placeholder of a configured text replaced by the number; the text is data, so
// it is never used as a format.
std::string withNumber(std::string text, double value) {
    const auto at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, wholeText(value));
    return text;
}

void playClick() {
    qv::QVAudio::shared().playSound(kButtonSound1);
}

// One visit's state, owned by the view.
struct View : SG::ViewParts {
    std::weak_ptr<engine::Group> view;
    qv::ImprovedTransitionControls transitions;
    engine::Connection levelListener, backKey;
};

// Empty when there is no level manager, so a caller that gets a level also knows that the manager
// exists.
std::optional<Table> currentLevel() {
    auto manager = gameLevelsManager();
    if (!manager) return std::nullopt;
    return manager->getLevel();
}

// --- actions

void shareButtonEvent(View& v) {
    playClick();
    logEvent("facebook-score");
    // The configured record is copied, because its description is overwritten below; the "%d" in
    // the configuration has to survive for the next share.
    Table share;
    if (auto fb = qv::qvConfig("configQVFB"))
        if (auto record = fb->table("shareScore"))
            record->forEach([&](const Value& k, const Value& x) { share.set(k, x); });
    share.set("description", withNumber(share.text("description"), finite(v.params.get("totalScore"))));
    if (services().postToWall)
        services().postToWall(share);
    else
        qv::QVFB::postToWall(share);
}

void statsButtonEvent(View& v) {
    if (v.scrollView) v.scrollView->scrollToPosition({.x = 0, .y = kStatsScrollY, .time = kStatsScrollMs});
}

void nextLevelButtonEvent(View&) {
    playClick();
    auto manager = gameLevelsManager();
    // The manager moves on to the next level before the game scene is opened. Without a manager,
    // or when it cannot move on, the player goes to the lobby instead.
    const bool next = manager && manager->goToNextLevel(true);
    engine::sceneManager().gotoScene(next ? gameScreenModule : lobbyScreenModule,
                                     {.effect = "crossFade", .time = 500});
}

void achievButtonEvent(View&) {
    playClick();
    logEvent("gameCenter");
    if (services().showAchievements)
        services().showAchievements();
    else
        qv::QVGameNetwork::showAchievements();
}

// The level manager is left where it is; of the buttons here, only the next-level one moves it on.
void retryButtonEvent(View&) {
    playClick();
    logEvent("retry");
    engine::sceneManager().gotoScene(gameScreenModule, {.effect = "crossFade", .time = 500});
}

void backButtonEvent(View&) {
    playClick();
    engine::sceneManager().gotoScene(homeScreenModule, {.effect = "crossFade", .time = 250});
}

// One game can bring several of these events in a row. They are passed on without waiting, since
// the rank bar queues what arrives during a fill. Phases other than the two below are ignored.
void levelManagerEvent(View& v, const Table& event) {
    if (!v.levelIndicator) return;
    const std::string phase = event.text("phase");
    if (phase == "levelIncrease") {
        v.levelIndicator->levelUp(engine::toInteger(finite(event.get("currentLevel"))));
    } else if (phase == "experienceIncrease") {
        const double toLevelUp = finite(event.get("experienceDeltaToLevelUp"));
        // 45 of 60 gives 75 %. A threshold of zero or less shows an empty bar instead of dividing
        // by it.
        const double percent =
            toLevelUp > 0 ? 100 * finite(event.get("currentExperienceDelta")) / toLevelUp : 0;
        v.levelIndicator->setPercentComplete(std::clamp(percent, 0.0, 100.0));
    }
}

// --- building

std::shared_ptr<engine::Text> text(const std::string& s, double size, Color color, ReferencePoint rp,
                                   double x, double y) {
    return engine::Text::create({.text = s,
                                 .font = Style::defaultFont(),
                                 .size = size,
                                 .color = color,
                                 .x = x,
                                 .y = y,
                                 .referencePoint = rp});
}

void build(engine::Group& view, const Table& rawParams) {
    // The state is created first, since the buttons and animations below are tied to it and
    // entered() looks it up again in the view.
    auto v = newVisit<View>(view);
    v->view = std::static_pointer_cast<engine::Group>(view.self());
    v->params = SG::withDefaults(rawParams);
    const Table& params = v->params;
    for (const char* sound : {kButtonSound1, kLevelUpBarSound, kLevelUpSound})
        qv::QVAudio::shared().loadSound(sound);
    // Decides between the two log events below and whether there is a next-level button. Every
    // mode other than levels takes the classic branch of the log.
    const bool levelsMode = params.text("gameMode") == kGameModeLevels;

    const auto level = currentLevel();
    if (levelsMode) {
        // Level 7 is logged as "gameOver-levels-7", and an unknown level as 0.
        logEvent("gameOver-levels-" + wholeText(level ? finite(level->get("index")) : 0));
    } else {
        logEvent("gameOver-classic-" +
                 wholeText(qv::QVScoreNormalizer::normalize(finite(params.get("score")))));
    }
    // A level without a numeric nextIndex unlocks nothing. The manager can be dereferenced here
    // because currentLevel() returns a level only when there is one. The change reaches the
    // settings file with the save at the end of entered().
    if (level && level->get("nextIndex").isNumber())
        gameLevelsManager()->setLevelLockedByIndex(static_cast<int64_t>(level->number("nextIndex")), false);

    auto bg = Style::newTiledImage({.imageName = std::string(generalResourcesFolder) + "back_tile.png",
                                    .imageWidth = 128,
                                    .imageHeight = 128,
                                    .width = qv::screenWidth(),
                                    .height = qv::screenHeight()});
    bg->x = qv::centerX();
    bg->y = qv::centerY();
    // Inserted first so that it lies behind everything else; the order of the insertions in this
    // function is the order of the layers.
    view.insert(bg);

    auto corner = [](const char* name) { return Style::BorderPiece{.imageName = name}; };
    v->border = Style::addBorder(view, {.topLeftCorner = corner("corner_topleft"),
                                        .topRightCorner = corner("corner_topright"),
                                        .bottomRightCorner = corner("corner_botright"),
                                        .bottomLeftCorner = corner("corner_botleft"),
                                        .x = qv::centerX(),
                                        .y = qv::screenBottom() - qv::screenHeight() / 2});
    v->border->alpha = 0.5;
    // The breathing loops share v->transitions, so that willExit() can end them with one call.
    scaleLoop(v->transitions, v->border, 1000, 1, 1.1);

    // Covers the whole screen, but its content is 900 high, so the statistics can lie below the
    // visible part. The rank bar and the results panel go into it and scroll; the title and the
    // buttons go into the view and stay in place.
    v->scrollView = engine::widget::ScrollView::create(
        {.left = qv::screenLeft(),
         .top = qv::screenTop(),
         .width = qv::screenWidth(),
         .height = qv::screenHeight(),
         .scrollHeight = kScrollHeight,
         // The content is as wide as the view; breathing pieces must not make it slide sideways.
         .horizontalScrollDisabled = true,
         .maskFile = std::string(generalResourcesFolder) + "mask_gameover.png",
         .hideBackground = true});
    view.insert(v->scrollView);

    // The bounds have to match the indexes of kTitles, 0 to 3; a further title would need a higher
    // upper bound.
    const auto titleIndex = static_cast<size_t>(engine::random().integer(0, 3));
    v->title = Style::addScreenTitle(view, {.title = kTitles[titleIndex]});
    scaleLoop(v->transitions, v->title, 1000, 0.98, 1.05);

    v->levelIndicator = RankBar::create();
    // Positions in the scroll view count from its top left corner, so the screen's edge is
    // subtracted. With centerX 160 and screenLeft -20 the bar gets x 150, which is 130 in screen
    // coordinates.
    v->levelIndicator->x = qv::centerX() - qv::screenLeft() - 30;
    v->levelIndicator->y = qv::centerY() - qv::screenTop() - 165;
    v->scrollView->insert(v->levelIndicator);
    scaleLoop(v->transitions, v->levelIndicator, 1000, 0.95, 1);

    // The parameters already have their defaults here; create() applies them again, which changes
    // nothing, so that it can also be called with a raw table.
    v->overlay = SG::StatsPanel::create(params);
    v->overlay->x = qv::centerX() - qv::screenLeft();
    v->overlay->y = qv::centerY() - qv::screenTop() + 10;
    v->scrollView->insert(v->overlay);

    const Color dark{0, 20, 20, 255};
    // Gives each button its handler, called with the state of this visit, and a breathing loop
    // between the scales a and b.
    auto button = [&](Style::ButtonParams p, void (*fn)(View&), double a, double b) {
        p.onRelease = withVisit(v, fn);
        auto made = Style::addButton(view, p);
        scaleLoop(v->transitions, made, 1000, a, b);
        return made;
    };
    v->share = button({.id = "btShare",
                       .defaultImage = "bt_facebook_notpressed",
                       .overImage = "bt_facebook_pressed",
                       .x = qv::screenLeft() + 34,
                       .y = qv::centerY() + 10},
                      shareButtonEvent, 1, 1.05);
    v->stats = button({.id = "btStats",
                       .defaultImage = "bt_stats_notpressed",
                       .overImage = "bt_stats_pressed",
                       .x = qv::screenRight() - 34,
                       .y = qv::centerY() + 10},
                      statsButtonEvent, 1, 1.05);
    // In the other modes v->nextLevel is not set, so whoever reads the parts has to allow for its
    // absence.
    if (levelsMode) {
        v->nextLevel = button({.id = "btNextLevel",
                               .defaultImage = "bt_aqua_notpressed",
                               .overImage = "bt_aqua_pressed",
                               .label = "NEXT LEVEL",
                               .fontSize = 20,
                               .labelColor = {dark, Color{65, 255, 200, 255}},
                               .x = qv::centerX() - 4,
                               .y = qv::screenBottom() - 120,
                               .yOffset = 0},
                              nextLevelButtonEvent, 0.95, 1);
    }
    v->achiev = button({.id = "btAchiev",
                        .defaultImage = "bt_red_notpressed",
                        .overImage = "bt_red_pressed",
                        .label = "ACHIEV",
                        .fontSize = 20,
                        .labelColor = {dark, Color{255, 135, 135, 255}},
                        .x = qv::screenRight() - 50,
                        .y = qv::screenBottom() - 43},
                       achievButtonEvent, 0.95, 1);
    v->retry = button({.id = "btRetry",
                       .defaultImage = "bt_blue_notpressed",
                       .overImage = "bt_blue_pressed",
                       .label = "RETRY",
                       .labelColor = {Color{0, 0, 0, 255}, Color{136, 204, 255, 255}},
                       .x = qv::screenLeft() + 50,
                       .y = qv::screenBottom() - 43},
                      retryButtonEvent, 0.95, 1);
    v->home = button({.id = "btBack",
                      .defaultImage = "bt_yellow_notpressed",
                      .overImage = "bt_yellow_pressed",
                      .label = "HOME",
                      .labelColor = {dark, Color{255, 235, 130, 255}},
                      .x = qv::centerX(),
                      .y = qv::screenBottom() - 43},
                     backButtonEvent, 0.95, 1);
}

// Does the work that must happen once the screen is in front: counting, rewards and saving. The
// order matters: listener, experience, achievements, save.
void entered(engine::Group& view, const Table& rawParams) {
    auto v = view.owned<View>();
    // Without the state made by build() there is nothing to update, and no reward is booked
    // either.
    if (!v) return;
    v->params = SG::withDefaults(rawParams);
    const Table& params = v->params;

    // The game scene raised this count when it was created, so the game that just ended is already
    // included.
    const auto playCount = engine::toInteger(finite(qv::QVSettings().read("playCount")));
    if (services().logRatingEvent)
        services().logRatingEvent("playCount", SG::ratingPlayCount(playCount));
    else if (qv::QVRating::isLoaded())
        qv::QVRating::logEvent("playCount", static_cast<double>(SG::ratingPlayCount(playCount)));
    else
        unavailable("logEvent", "rating");

    // Listening first: every "level" event of this game's experience must reach the bar.
    v->levelListener = engine::runtime().events().addEventListener(
        kLevelEvent, withVisit(v, [](View& view, const Table& event) { levelManagerEvent(view, event); }));
    // Only the release is this screen's; the press goes on below.
    v->backKey = onBackKeyRelease(withVisit(v, backButtonEvent), BackKeyDown::pass);

    const double total = finite(params.get("totalScore"));
    // The total score is the experience gained, one point for one. The rank bar was built from the
    // record as it stood before this, so it can show the gain as a movement.
    LevelManager::increaseExperience(total);

    const std::string mode = params.text("gameMode");
    // A mode other than these two posts no result of its own, but the combo and the rank below are
    // posted for every mode.
    if (mode == kGameModeClassic) {
        postAchievement(kClassicScoreEvent, total);
    } else if (mode == kGameModeLevels) {
        const auto level = currentLevel();
        postAchievement(kLevelFinishedEvent, level ? finite(level->get("index")) : 0);
    }
    postAchievement(kComboEvent, finite(params.get("maxCombo")));
    // Read after increaseExperience(), so that a rank won by this very game is the one reported.
    postAchievement(kLevelUpEvent, static_cast<double>(LevelManager::getCurrentLevel()));
    // The game's progress (high score, unlocked level, experience, play count) reaches the file
    // now, not only when the application goes to the background: a crash loses at most the next game.
    qv::QVSettings().save();
}

void willExit(View& v) {
    // The rank bar and the panel's capsule run animations of their own, which cancelling
    // v.transitions does not reach.
    if (v.levelIndicator) v.levelIndicator->stop();
    if (v.overlay) v.overlay->stop();
    v.transitions.cancelAllTransitions();
    // From here on neither a late "level" event nor the back key may act on a screen that is
    // leaving.
    v.levelListener.disconnect();
    v.backKey.disconnect();
}

}  // namespace

// ---------------------------------------------------------------- helpers

void SG::setServices(Services s) {
    services() = std::move(s);
}

// Returns a completed copy and leaves the caller's table as it was. The rest of the code relies on
// the result: blockTypeStatistics and joinStatistics are tables, and each type listed below has an
// entry.
Table SG::withDefaults(const Table& params) {
    Table out;
    params.forEach([&](const Value& k, const Value& x) { out.set(k, x); });
    const std::pair<const char*, Value> defaults[] = {
        {"gameMode", kGameModeLevels}, {"score", 999999}, {"levelBonus", 9999}, {"totalScore", 999999},
        {"highScore", 999999},         {"time", 2000},    {"maxCombo", 0},      {"totalBlocks", 0},
    };
    for (const auto& [key, value] : defaults)
        if (out.get(key).isNil()) out.set(key, value);
    Table stats;
    if (auto given = params.table("blockTypeStatistics"))
        given->forEach([&](const Value& k, const Value& x) { stats.set(k, x); });
    for (const auto& type :
         {kBlockType1, kBlockType2, kBlockType3, kBlockType4, kBlockType5, kBlockType6, kJokerType,
          kDoubleBlockType1, kDoubleBlockType2, kTripleBlockType1, kBrickType1, kBrickType2, kCapsuleType})
        if (stats.get(type).isNil()) stats.set(type, 0);
    // Set even when the caller sent a table, because the completed copy has to replace it.
    // Anything that is not a table gives way to one with all counts at 0.
    out.set("blockTypeStatistics", stats);
    if (!out.get("joinStatistics").isTable()) out.set("joinStatistics", Table());
    return out;
}

std::string SG::formatTime(double ms) {
    // Negative and non-finite times count as 0. 125999 ms is 125.999 s and gives "02:05", with
    // fractions dropped. Minutes do not roll over into hours: 3725000 ms gives "62:05".
    const double s = std::max(0.0, std::isfinite(ms) ? ms / 1000 : 0.0);
    char text[32];
    std::snprintf(text, sizeof text, "%2.2lld:%2.2lld", static_cast<long long>(std::min(s / 60, 1e9)),
                  static_cast<long long>(std::fmod(s, 60)));
    return text;
}

int64_t SG::ratingPlayCount(int64_t count) {
    // Up to 42 the count is passed on unchanged. Beyond that it runs through 42 to 61 again and
    // again, so that the prompt's count returns every 20 games: 61 stays 61, 62 becomes 42, and so
    // does 82.
    if (count <= kRatingCount) return count;
    return kRatingCount + (count - kRatingCount) % kRatingCycle;
}

// ---------------------------------------------------------------- results panel

std::shared_ptr<SG::StatsPanel> SG::StatsPanel::create(const Table& rawParams) {
    auto panel = std::shared_ptr<StatsPanel>(new StatsPanel());
    const Table params = withDefaults(rawParams);

    // Caption and value meet at the middle of the panel: the caption ends at x -5 and the value
    // starts at x 5, so both can grow outwards without touching.
    auto row = [&](const char* caption, double captionSize, const std::string& value, double valueSize,
                   double y) {
        auto g = engine::Group::create();
        g->y = y;
        g->insert(text(caption, captionSize, kRowColor, ReferencePoint::centerRight, -5, 0));
        auto valueText = text(value, valueSize, kRowColor, ReferencePoint::centerLeft, 5, 0);
        g->insert(valueText);
        panel->insert(g);
        // The caption, colon included, is the key under which valueText() finds the value.
        panel->values_.emplace_back(caption, valueText);
    };
    row("SCORE:", 20, wholeText(finite(params.get("score"))), 20, -132);
    row("RANK BONUS:", 18, wholeText(finite(params.get("levelBonus"))), 20, -105);
    panel->insert(text("__________________", 23, kRuleColor, ReferencePoint::center, 0, -95));
    row("TOTAL:", 24, wholeText(finite(params.get("totalScore"))), 24, -65);

    const auto& sheet = Style::generalSheet();
    const auto& info = Style::generalSheetInfo();
    auto bar = [&](double y) {
        // An image missing from the sheet is left out, and the rest of the layout does not move.
        if (auto image = qv::imageFromImageSheet(sheet, info, std::string("gridbar"))) {
            image->y = y;
            panel->insert(image);
        }
    };
    bar(-30);
    // Classic games show the high score here and every other mode the time, so just one of the two
    // captions can be found through valueText().
    const bool classic = params.text("gameMode") == kGameModeClassic;
    const char* caption = classic ? "HIGH SCORE" : "TIME";
    const std::string value =
        classic ? wholeText(finite(params.get("highScore"))) : formatTime(finite(params.get("time")));
    panel->insert(text(caption, 20, kCaptionColor, ReferencePoint::center, 0, -10));
    auto valueText = text(value, 27, kValueColor, ReferencePoint::center, 0, 10);
    panel->insert(valueText);
    panel->values_.emplace_back(caption, valueText);
    bar(33);
    panel->insert(text("STATS", 26, kHeadingColor, ReferencePoint::center, 0, 70));

    // The table can be dereferenced without a test because withDefaults() has put one there.
    const Table stats = *params.table("blockTypeStatistics");
    const double total = finite(params.get("totalBlocks"));
    double y = 100;
    for (const auto& r : kIconRows) {
        double x = r.x, lastHeight = 0;
        for (const char* type : r.types) {
            const double count = finite(stats.get(type));
            // The share is taken of totalBlocks, not of the types shown, and each one is rounded
            // by itself, so the figures need not add up to 100. 7 of 45 is 15.56 and shows as 16
            // %; with no blocks at all every share is 0.
            const double percent = total > 0 ? std::round(100 * count / total) : 0;
            auto cell = engine::Group::create();
            cell->x = x;
            cell->y = y;
            // Muted, since these blocks only serve as pictures here.
            auto icon = Block::create({.size = {kIconSize, kIconSize}, .type = type, .sound = false});
            cell->insert(icon);
            auto label = text(wholeText(percent) + "%", 20, kPercentColor, ReferencePoint::center,
                              kIconSize / 2, kIconSize + 15);
            cell->insert(label);
            panel->insert(cell);
            panel->percents_.emplace_back(type, label);
            // Kept so that stop() can reach it; the other icons are held only by their cells.
            if (std::string(type) == kCapsuleType) panel->capsule_ = icon;
            // Measured from the icon's size, not its bounds: the icon pops in from nothing.
            const double width = std::max(kIconSize, label->width());
            lastHeight = kIconSize + 15 + label->height() / 2;
            // A label wider than the icon pushes the next cell further right. While the labels fit
            // within 37, the cells of the first row stand at -80, -23 and 34.
            x += width + 20;
        }
        // With a label 24 high, a row takes 37 + 15 + 12 = 64, and the 10 of spacing puts the
        // second row at y 174.
        y += lastHeight + 10;
    }
    return panel;
}

void SG::StatsPanel::stop() {
    if (capsule_) capsule_->stop();
}

// Returns nullptr for a type that has no icon in the panel, such as kBlockType6 or the bricks,
// even though it has a count in the statistics.
std::shared_ptr<engine::Text> SG::StatsPanel::percentText(const std::string& type) const {
    for (const auto& [t, label] : percents_)
        if (t == type) return label;
    return nullptr;
}

std::shared_ptr<engine::Text> SG::StatsPanel::valueText(const std::string& caption) const {
    for (const auto& [c, label] : values_)
        if (c == caption) return label;
    return nullptr;
}

// The pointer is borrowed: the view owns the state, so it must not be kept beyond the visit. It is
// null while there is no visit.
const SG::ViewParts* SG::parts() {
    return visitOf<View>(gameOverScreenModule).get();
}

// Ties the three steps to the scene's life: build() on creation, entered() once the scene is in
// front, willExit() before it leaves. The parameters come with the event each time, which is why
// both build() and entered() complete them.
void registerScreenGameOver() {
    registerScreen(
        gameOverScreenModule,
        {.created = [](engine::Screen& s, const engine::SceneEvent& e) { build(*s.view(), e.params); },
         .entered =
             [](engine::Screen& s, const engine::SceneEvent& e) {
                 if (s.view()) entered(*s.view(), e.params);
             },
         .willExit = onVisit<View>(willExit)});
}

}  // namespace game
