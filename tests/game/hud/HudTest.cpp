// The heads-up display's answers to the controller's notifications and the clock's events, and
// its one action of its own, the pause.

#include "engine/core/Log.h"
#include "engine/display/Text.h"
#include "game/HighScoreManager.h"
#include "game/QVConfig.h"
#include "game/Screens/ScreenGame/Hud.h"
#include "tests/game/controller/GameFixture.h"

using namespace game;
using gametest::GameFixture;
using gametest::NotificationLog;

namespace {

// Holds one HUD at a time and drives it mostly from outside, as the game would: notify goes
// through the shared notification centre and clockEvent through the runtime's event dispatch. The
// tests then read the HUD's own text and item objects.
class HudTest : public GameFixture {
  protected:
    // Replaces the fixture's reference to any earlier HUD but leaves that HUD on the stage, so a
    // test that makes several must call removeSelf on each before making the next.
    std::shared_ptr<Hud> make(const GameConfiguration& config) {
        hud = Hud::create(config);
        stage->insert(hud);
        return hud;
    }
    static void notify(const char* name, const engine::ValueList& values = {}) {
        qv::QVNotification::shared().notify(name, values);
    }
    // Time is in milliseconds: 120000 reads as 02:00 on the clock.
    static void clockEvent(const char* phase, double time) {
        engine::runtime().dispatchEvent(kChronometerEvent, engine::Table{{"phase", phase}, {"time", time}});
    }
    // The test's own reference goes before the base fixture takes down the stage and the rest.
    void TearDown() override {
        hud.reset();
        GameFixture::TearDown();
    }
    std::shared_ptr<Hud> hud;
};

TEST_F(HudTest, ClassicShowsTheStoredBestUntilTheLiveScorePassesIt) {
    HighScoreManager::init();
    // Stored before the HUD is made, because the best must show at creation, with no notification
    // sent.
    HighScoreManager::setHighScoreForCategory(kHighScoreCategoryClassicNormal, 5000);
    make(configure(kGameModeClassic, kGameDifficultyMedium));
    EXPECT_TRUE(hud->highScoreTextGroup->isVisible);
    EXPECT_FALSE(hud->objectivesHolder->isVisible);
    EXPECT_FALSE(hud->levelText);
    EXPECT_EQ(hud->highScoreTextGroup->title->text(), "HIGH SCORE");
    EXPECT_EQ(hud->highScoreTextGroup->scoreText->text(), "5000");

    // Both left edges are noted before any score arrives, to be compared after the texts have
    // changed.
    const double left = hud->scoreTextGroup->scoreText->contentBounds().xMin;
    const double highLeft = hud->highScoreTextGroup->scoreText->contentBounds().xMin;
    // The rows run in order on one HUD. 4000 stays under the stored 5000 and 5000 only ties it;
    // 6250.75 passes it and loses its fraction in both texts. The last row depends on the third:
    // the score may fall to -300, but the best shown stays at 6250.
    for (auto [score, shown, best] :
         std::vector<std::tuple<double, const char*, const char*>>{{4000, "4000", "5000"},
                                                                   {5000, "5000", "5000"},
                                                                   {6250.75, "6250", "6250"},
                                                                   {-300, "-300", "6250"}}) {
        notify(kScoreChangedNotification, {score});
        EXPECT_EQ(hud->scoreTextGroup->scoreText->text(), shown);
        EXPECT_EQ(hud->highScoreTextGroup->scoreText->text(), best);
    }
    // The score text is now "-300", wider than at the start, so a text placed by its centre would
    // have moved its left edge.
    EXPECT_NEAR(hud->scoreTextGroup->scoreText->contentBounds().xMin, left, 0.01) << "left edge kept";
    EXPECT_NEAR(hud->highScoreTextGroup->scoreText->contentBounds().xMin, highLeft, 0.01);
}

TEST_F(HudTest, GameWithoutCategoryShowsZero) {
    HighScoreManager::init();
    HighScoreManager::setHighScoreForCategory(kHighScoreCategoryClassicNormal, 5000);
    // The easy game has no high score category, so the 5000 stored for another category must not
    // leak into it.
    make(configure(kGameModeClassic, kGameDifficultyEasy));
    EXPECT_EQ(hud->highScoreTextGroup->scoreText->text(), "0");
}

TEST_F(HudTest, LevelsShowGoalItemsAndTheLevelNumber) {
    struct Case {
        std::vector<std::pair<const char*, int>> goals;
        double gap;
    };
    // Two goals are spaced 6.8 apart, while five get a gap of -0.5, which lets neighbours overlap
    // by half a unit.
    for (const Case& c :
         {Case{{{kBlockType1, 20}, {kCapsuleType, 2}}, 6.8},
          Case{{{kBlockType1, 1}, {kBlockType2, 1}, {kBlockType3, 1}, {kBlockType4, 1}, {kBlockType5, 1}},
               -0.5}}) {
        make(configureLevel(c.goals));
        EXPECT_TRUE(hud->objectivesHolder->isVisible);
        EXPECT_FALSE(hud->highScoreTextGroup->isVisible);
        ASSERT_TRUE(hud->levelText);
        EXPECT_EQ(hud->levelText->text->text(), "LVL 7");
        EXPECT_NEAR(hud->objectivesHolder->gap, c.gap, 1e-9);
        ASSERT_EQ(hud->objectivesHolder->items.size(), c.goals.size());
        // Walks the row as the layout should: the first item sits at 8, and each next one starts
        // at the previous item's x plus its content width plus the gap.
        double x = 8;
        for (const auto& item : hud->objectivesHolder->items) {
            EXPECT_NEAR(item->x, x, 1e-9);
            EXPECT_EQ(item->y, 33);
            x += item->contentBounds().width() + c.gap;
        }
        EXPECT_EQ(hud->objectivesHolder->items[0]->label->text(), "0/" + std::to_string(c.goals[0].second));
        EXPECT_FALSE(hud->objectivesHolder->items[0]->block->sound());
        // Takes this HUD off the stage, since the next pass inserts another.
        hud->removeSelf();
    }
}

TEST_F(HudTest, GoalItemsFollowTheCountsAndCelebrateEachCompletionOnce) {
    make(configureLevel({{kBlockType1, 20}, {kCapsuleType, 2}}));
    auto red = hud->objectivesHolder->allObjectives.at(kBlockType1);
    auto capsule = hud->objectivesHolder->allObjectives.at(kCapsuleType);
    // Each table carries a count for a type that is no goal here and leaves the capsule out, so
    // one notification tries both an extra and an absent type.
    auto counts = [](double r) { return engine::Table{{kBlockType1, r}, {kBlockType6, 40}}; };

    notify(kBlocksCountChangedNotification, {counts(5)});
    EXPECT_EQ(red->label->text(), "5/20");
    EXPECT_EQ(capsule->label->text(), "0/2") << "a type without a count keeps its item";
    // 20 meets the goal exactly; 25 and 30 arrive when it is already complete. The stored value
    // keeps following to 30, but the sound must not play again.
    for (double n : {20, 25, 30}) notify(kBlocksCountChangedNotification, {counts(n)});
    EXPECT_TRUE(red->isComplete);
    EXPECT_FALSE(red->label->isVisible);
    EXPECT_TRUE(red->star->isVisible);
    EXPECT_EQ(red->value, 30);
    // An ASSERT, because the next line reads the last entry of the sound list.
    ASSERT_EQ(countSounds(kGoalCompleteSound), 1u);
    EXPECT_DOUBLE_EQ(sounds.back().volume, 0.5);

    notify(kBlocksCountResetNotification);
    EXPECT_FALSE(red->isComplete);
    EXPECT_TRUE(red->label->isVisible);
    EXPECT_FALSE(red->star->isVisible);
    EXPECT_EQ(red->label->text(), "0/20");
    // The sound count runs over the whole test, so 2 means one completion before the reset and one
    // after it.
    notify(kBlocksCountChangedNotification, {counts(21)});
    EXPECT_EQ(countSounds(kGoalCompleteSound), 2u) << "completed again after a restart";
}

TEST_F(HudTest, ClockTextFollowsEveryChronometerEvent) {
    make(configure(kGameModeClassic, kGameDifficultyMedium));
    EXPECT_EQ(hud->timeText->text->text(), "00:00");
    const double centre = hud->timeText->text->contentBounds().center().x;
    // Part seconds are cut off, not rounded: 119500 is 119.5 seconds and shows 01:59, and 600999
    // shows 10:00. The phase makes no difference to the text, as setTime, tick and timeUp all
    // carry a time to show.
    for (auto [phase, time, text] :
         std::vector<std::tuple<const char*, double, const char*>>{{"setTime", 120000, "02:00"},
                                                                   {"tick", 119500, "01:59"},
                                                                   {"tick", 61000, "01:01"},
                                                                   {"setTime", 600999, "10:00"},
                                                                   {"tick", 0, "00:00"},
                                                                   {"timeUp", 0, "00:00"}}) {
        clockEvent(phase, time);
        EXPECT_EQ(hud->timeText->text->text(), text) << phase << " " << time;
    }
    // The clock keeps its centre as digits change, where the score texts keep their left edge.
    EXPECT_NEAR(hud->timeText->text->contentBounds().center().x, centre, 0.01);
}

TEST_F(HudTest, CheerPlaysItsStepsAndStartsAgainOnASecondCompletion) {
    make(configureLevel({{kBlockType1, 3}}));
    auto& cheer = *hud->cheer;
    EXPECT_EQ(cheer.alpha, 0);
    // The cheer starts within the notification itself: text, scale and sound are checked before
    // any time passes.
    notify(kObjectivesCompleteNotification);
    EXPECT_EQ(cheer.label->text(), "COMPLETE!");
    EXPECT_EQ(cheer.shadow->text(), "COMPLETE!");
    EXPECT_TRUE(cheer.isVisible);
    EXPECT_DOUBLE_EQ(cheer.xScale, 0.2);
    EXPECT_EQ(countSounds(kLevelCompleteSound), 1u);
    advance(140);
    EXPECT_NEAR(cheer.alpha, 1, 1e-9);
    advance(300);
    notify(kObjectivesCompleteNotification);  // again, mid-run
    EXPECT_DOUBLE_EQ(cheer.alpha, 0);
    EXPECT_EQ(countSounds(kLevelCompleteSound), 2u);
    // This is 760 after the second start but 1200 after the first (140 + 300 + 760). The last
    // check shows that a run is over by 820, so a cheer still on the first run's schedule would be
    // hidden by now.
    advance(760);
    EXPECT_TRUE(cheer.isVisible) << "still running from the second start";
    advance(60);
    EXPECT_FALSE(cheer.isVisible);
}

TEST_F(HudTest, PauseButtonOpensThePauseOverlayAndPausesTheGame) {
    auto& scenes = engine::sceneManager();
    scenes.setRoot(stage);
    // A plain scene for the overlay to open over.
    scenes.registerScene("test.Base", scenes.newScene());
    int pauseOpened = 0;
    auto pause = scenes.newScene();
    pause->handlers.sceneCreated = [&](engine::Screen&, const engine::SceneEvent&) { ++pauseOpened; };
    scenes.registerScene(pauseScreenModule, pause);
    scenes.gotoScene("test.Base");
    // Gives the change to the base scene time to finish before the HUD is made and touched.
    advance(600);
    make(configure(kGameModeClassic, kGameDifficultyMedium));
    NotificationLog paused(kPauseNotification);

    // A point inside the pause button, measured from the screen's edges so that it holds for other
    // screen sizes.
    const engine::Point p{qv::screenRight() - 23, qv::screenTop() + 20};
    // A tap needs both phases at the same point.
    for (auto phase : {engine::input::TouchPhase::began, engine::input::TouchPhase::ended}) {
        engine::input::TouchEvent e;
        e.phase = phase;
        e.x = p.x;
        e.y = p.y;
        engine::input::router().dispatchTouch(e);
    }
    // No time has passed since the release, so the sound, the overlay's creation and the pause
    // notification all belong to the tap itself. The overlay's name is read only after a further
    // 450.
    EXPECT_EQ(countSounds(kButtonSound1), 1u);
    EXPECT_EQ(pauseOpened, 1);
    EXPECT_EQ(paused.calls.size(), 1u);
    advance(450);
    EXPECT_EQ(scenes.overlayName(), pauseScreenModule);
}

TEST_F(HudTest, PauseWithoutAnOverlayLeavesTheGameRunning) {
    make(configure(kGameModeClassic, kGameDifficultyMedium));
    NotificationLog paused(kPauseNotification);
    engine::log::Capture capture;
    // No pause scene is registered here, so the overlay cannot open. The call must then report
    // false and send no pause notification, or the game would stop with nothing on screen to
    // resume it.
    EXPECT_FALSE(hud->pauseGame());
    EXPECT_TRUE(paused.calls.empty());
    ASSERT_EQ(capture.warnings().size(), 1u);
}

TEST_F(HudTest, RemovedListenersHearNothing) {
    make(configure(kGameModeClassic, kGameDifficultyMedium));
    // One message is sent on each route afterwards, a notification and a runtime event, because
    // the HUD listens on both.
    hud->removeEventListeners();
    notify(kScoreChangedNotification, {900});
    clockEvent("tick", 61000);
    EXPECT_EQ(hud->scoreTextGroup->scoreText->text(), "0");
    EXPECT_EQ(hud->timeText->text->text(), "00:00");
}

}  // namespace
