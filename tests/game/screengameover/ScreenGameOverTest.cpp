// The game-over screen after classic and levels games: what it shows, what it unlocks and
// reports, where each control leads, the player's experience reaching the rank bar and the back
// key.

#include "game/Screens/ScreenGameOver/ScreenGameOver.h"

#include "engine/core/Log.h"
#include "engine/services/GameNetwork.h"
#include "engine/services/SocialSdk.h"
#include "game/QVConfig.h"
#include "qvlibrary/core/QVDB.h"
#include "qvlibrary/services/QVAchievementsManager.h"
#include "qvlibrary/services/QVAchievementsReporter.h"
#include "qvlibrary/services/QVFB.h"
#include "qvlibrary/services/QVGameNetwork.h"
#include "qvlibrary/services/QVRating.h"
#include "tests/game/screengameover/GameOverFixture.h"
#include "tests/support/RecordingNatives.h"

namespace {

using ScreenGameOver = screentest::GameOverFixture;

namespace SG = game::ScreenGameOver;
using engine::Table;
using engine::input::KeyPhase;

// The panel shows whole numbers while the events keep the fraction: a total of 257.8 reads "257"
// on screen but reaches the achievements as 257.8.
TEST_F(ScreenGameOver, ClassicGameShowsHighScoreAndPostsItsEvents) {
    // Level 2 has to start out locked, or the unlock check further down would pass without the
    // screen doing anything.
    ASSERT_TRUE(levels().isLevelLocked(2));
    show(classicGame());
    // The score of 57 falls in band 60. The total of 257, which includes the rank bonus, plays no
    // part in the event's name.
    EXPECT_EQ(analytics->names(),
              std::vector<std::string>{"gameOver-classic-60"});  // the band of the score alone
    EXPECT_FALSE(levels().isLevelLocked(2));                     // classic also unlocks the next level

    EXPECT_EQ(parts().nextLevel, nullptr);
    EXPECT_EQ(value("SCORE:"), "57");
    EXPECT_EQ(value("RANK BONUS:"), "200");
    EXPECT_EQ(value("TOTAL:"), "257");
    EXPECT_EQ(value("HIGH SCORE"), "5000");
    // A null text means the panel has no such row. TIME belongs to levels games and HIGH SCORE to
    // classic ones, and the next test checks the reverse.
    EXPECT_EQ(parts().overlay->valueText("TIME"), nullptr);
    EXPECT_EQ(percent(game::kBlockType1), "25%");
    EXPECT_EQ(percent(game::kCapsuleType), "3%");  // 2.5 rounds up
    EXPECT_EQ(percent(game::kBlockType2), "0%");
    // A type without a cell gives null, unlike type 2 above, which has a cell that reads 0%.
    EXPECT_EQ(parts().overlay->percentText(game::kBlockType6), nullptr);
    ASSERT_NE(parts().overlay->capsule(), nullptr);

    // The whole list is compared, so an additional event or another order fails too. The rank is
    // read after the screen was shown, so it already includes what this game earned.
    EXPECT_EQ(achievements, (std::vector<std::pair<std::string, double>>{
                                {game::kClassicScoreEvent, 257.8},
                                {game::kComboEvent, 6},
                                {game::kLevelUpEvent, double(game::LevelManager::getCurrentLevel())}}));
}

// The level just played, 12, names the analytics event and is the value of the first achievement
// event. The level it unlocks is the one after it, 13.
TEST_F(ScreenGameOver, LevelsGameShowsTimeAndNextLevel) {
    ASSERT_TRUE(levels().setLevel(12));
    show(levelsGame());
    EXPECT_EQ(analytics->names(), std::vector<std::string>{"gameOver-levels-12"});
    EXPECT_FALSE(levels().isLevelLocked(13));
    ASSERT_NE(parts().nextLevel, nullptr);
    EXPECT_EQ(parts().nextLevel->getLabel(), "NEXT LEVEL");
    EXPECT_EQ(value("TIME"), "01:05");
    EXPECT_EQ(parts().overlay->valueText("HIGH SCORE"), nullptr);
    ASSERT_GE(achievements.size(), 1u);
    EXPECT_EQ(achievements[0], (std::pair<std::string, double>{game::kLevelFinishedEvent, 12}));
}

// Without parameters the screen behaves as after a levels game: it has a NEXT LEVEL button and a
// time.
TEST_F(ScreenGameOver, MissingParametersTakeTheDefaults) {
    show(Table());
    EXPECT_NE(parts().nextLevel, nullptr);
    EXPECT_EQ(value("SCORE:"), "999999");
    EXPECT_EQ(value("RANK BONUS:"), "9999");
    EXPECT_EQ(value("TIME"), "00:02");
    EXPECT_EQ(percent(game::kJokerType), "0%");
    // The defaults also reach into the nested statistics table: the given count of 4 stays and the
    // absent types are filled in.
    const Table filled = SG::withDefaults(Table{{"blockTypeStatistics", Table{{game::kBlockType3, 4}}}});
    EXPECT_EQ(filled.table("blockTypeStatistics")->number(game::kBlockType3), 4);
    // The fallback of -1 tells a type that was filled with 0 from one that is still absent.
    EXPECT_EQ(filled.table("blockTypeStatistics")->number(game::kBrickType2, -1), 0);
}

TEST_F(ScreenGameOver, PanelPiecesDoNotOverlap) {
    show(classicGame());
    auto& panel = *parts().overlay;
    std::vector<engine::Bounds> cells;
    for (const char* type : {game::kBlockType1, game::kBlockType2, game::kBlockType3, game::kBlockType4,
                             game::kBlockType5, game::kDoubleBlockType1, game::kDoubleBlockType2,
                             game::kTripleBlockType1, game::kJokerType, game::kCapsuleType}) {
        // The parent of the percentage text is the whole cell, so the comparison covers everything
        // in it and not just the text.
        auto* cell = panel.percentText(type)->parent();
        ASSERT_NE(cell, nullptr);
        cells.push_back(cell->contentBounds());
    }
    // Starting j at i + 1 takes each pair once and never a cell with itself: 45 pairs for the 10
    // types.
    for (size_t i = 0; i < cells.size(); ++i)
        for (size_t j = i + 1; j < cells.size(); ++j) {
            const auto &a = cells[i], &b = cells[j];
            // Two cells are apart when one ends before the other begins on at least one axis.
            // Sharing an edge is allowed, since the comparison is <=.
            const bool apart = a.xMax <= b.xMin || b.xMax <= a.xMin || a.yMax <= b.yMin || b.yMax <= a.yMin;
            EXPECT_TRUE(apart) << "cells " << i << " and " << j;
        }
    // The rank bar sits above the results, the results start below the title.
    EXPECT_LT(parts().levelIndicator->contentBounds().yMax, panel.valueText("SCORE:")->contentBounds().yMin);
    EXPECT_LT(parts().title->contentBounds().yMax, parts().levelIndicator->contentBounds().yMin);
}

TEST_F(ScreenGameOver, ControlsLeadWhereTheySay) {
    struct Case {
        const char* name;
        std::string scene;  // "" when the screen stays
        std::string event;  // analytics, "" for none
        size_t clicks;
    };
    // Looks the button up in the parts of the screen as it is at the call, because every case
    // shows the screen anew.
    auto button = [](const std::string& name) {
        const auto& p = parts();
        if (name == "share") return p.share;
        if (name == "stats") return p.stats;
        if (name == "next") return p.nextLevel;
        if (name == "achiev") return p.achiev;
        if (name == "retry") return p.retry;
        return p.home;
    };
    for (const Case& c :
         {Case{"share", "", "facebook-score", 1}, Case{"stats", "", "", 0},
          Case{"next", game::gameScreenModule, "", 1}, Case{"achiev", "", "gameCenter", 1},
          Case{"retry", game::gameScreenModule, "retry", 1}, Case{"home", game::homeScreenModule, "", 1}}) {
        SCOPED_TRACE(c.name);
        // Set again for each case, because the "next" case moves the current level on.
        ASSERT_TRUE(levels().setLevel(5));
        show(levelsGame());
        // Showing the screen logs its own gameOver event, so the records are emptied here to leave
        // just what the tap causes.
        analytics->clear();
        visits.clear();
        tapCentre(*button(c.name));
        EXPECT_EQ(plays(game::kButtonSound1), c.clicks);
        // Checked before the clock moves: the event is logged by the tap itself, not at the end of
        // the scene change.
        EXPECT_EQ(analytics->names(),
                  c.event.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.event});
        // Gives a change of scene time to finish, so that a control meant to stay is also seen not
        // to leave late.
        advance(600);
        if (c.scene.empty()) {
            EXPECT_EQ(engine::sceneManager().currentSceneName(), game::gameOverScreenModule);
        } else {
            ASSERT_EQ(visits.size(), 1u);
            EXPECT_EQ(visits[0].path, c.scene);
            EXPECT_TRUE(visits[0].params.empty());
        }
    }
    // What the controls that stay did.
    EXPECT_EQ(achievementViews, 1);
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].text("description"), "I just scored 3100, beat me!");
    EXPECT_EQ(shares[0].text("name"), "Plimmets");
    // The configured text must keep its %d. If the score were written into the shared table, the
    // next share would repeat 3100 whatever the new score was.
    EXPECT_EQ(qv::qvConfig("configQVFB")->table("shareScore")->text("description"),
              "I just scored %d, beat me!");
}

TEST_F(ScreenGameOver, NextLevelMovesOnOrGoesToTheModesAfterTheLast) {
    ASSERT_TRUE(levels().setLevel(7));
    // Showing the screen for level 7 unlocks level 8, which is why the lock is set once more after
    // show(), before the tap.
    levels().setLevelLockedByIndex(8, true);
    show(levelsGame());
    levels().setLevelLockedByIndex(8, true);  // locked again: NEXT LEVEL unlocks it itself
    tapCentre(*parts().nextLevel);
    advance(600);
    EXPECT_EQ(levels().currentLevel(), 8);
    EXPECT_FALSE(levels().isLevelLocked(8));
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].path, game::gameScreenModule);

    // There is no level after the last one, so the button leads to the lobby and the current level
    // stays as it was.
    const int64_t last = levels().count();
    ASSERT_TRUE(levels().setLevel(last));
    show(levelsGame());
    tapCentre(*parts().nextLevel);
    advance(600);
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].path, game::lobbyScreenModule);
    EXPECT_EQ(levels().currentLevel(), last);
}

TEST_F(ScreenGameOver, StatisticsButtonScrollsSilently) {
    show(classicGame());
    tapCentre(*parts().stats);
    advance(300);
    // The content moves up by 250 to bring the statistics into view, hence the negative y.
    EXPECT_DOUBLE_EQ(parts().scrollView->getContentPosition().y, -250);
    EXPECT_EQ(plays(game::kButtonSound1), 0u);
}

// Counts below 62 pass unchanged; from there on they repeat 42 to 61 in steps of 20. So 63 is
// reported as 43, and 82 as 42 again.
TEST_F(ScreenGameOver, ReportsThePlayCountToTheRatingPrompt) {
    for (auto [count, reported] : std::vector<std::pair<int64_t, int64_t>>{
             {0, 0}, {41, 41}, {42, 42}, {43, 43}, {61, 61}, {62, 42}, {63, 43}, {82, 42}})
        EXPECT_EQ(SG::ratingPlayCount(count), reported) << count;
    qv::QVSettings().write("playCount", 62);
    show(classicGame());
    EXPECT_EQ(ratings, (std::vector<std::pair<std::string, int64_t>>{{"playCount", 42}}));
}

TEST_F(ScreenGameOver, TheRatingPromptComesAtTheConfiguredPlayCounts) {
    // Declared first so that it is destroyed last: the pointer to its alerts is used throughout
    // the test.
    testsupport::RecordingNatives natives;
    auto* shown = natives.alerts;
    game::loadQVConfig(Table());  // the game's own rating configuration
    qv::QVRating::init();
    auto services = SG::Services{};
    SG::setServices(services);  // the library's rating prompt, not a stand-in

    // 62 and 82 are both reported as 42, so the prompt returns every 20 games, while 63 is
    // reported as 43 and stays quiet.
    for (auto [count, prompts] : std::vector<std::pair<int, bool>>{
             {3, false}, {4, true}, {5, false}, {62, true}, {63, false}, {82, true}}) {
        qv::QVSettings().write("playCount", count);
        show(classicGame());
        // The front alert is null when none is waiting, so this also shows that the alert of an
        // earlier count is gone.
        ASSERT_EQ(shown->front() != nullptr, prompts) << count;
        if (!prompts) continue;
        EXPECT_EQ(shown->front()->title, "Rate Plimmets");
        ASSERT_TRUE(shown->answer(0));  // "Not now"
        // Answering clears the stored count.
        EXPECT_TRUE(qv::QVRating::state().get("playCount").isNil());
    }
    // The rating state is shared and outlives the test, so it has to be released here by hand.
    qv::QVRating::unload();
}

// Part seconds are dropped, not rounded: 65500 ms is 65.5 s and reads 01:05. A negative time reads
// as zero.
TEST_F(ScreenGameOver, FormatsTimes) {
    for (auto [ms, text] : std::vector<std::pair<double, const char*>>{
             {65500, "01:05"}, {600000, "10:00"}, {2000, "00:02"}, {0, "00:00"}, {-5, "00:00"}})
        EXPECT_EQ(SG::formatTime(ms), text) << ms;
}

TEST_F(ScreenGameOver, ExperienceRaisesTheRankBar) {
    // Enough for two ranks from rank 0 (thresholds 9000, then 11250 more).
    auto total = levelsGame();
    // The two thresholds add up to 20250, so 22000 passes both and leaves a remainder towards the
    // third rank.
    total.set("totalScore", 22000);
    show(total);
    auto& bar = *parts().levelIndicator;
    // The stored record jumps to rank 2 at once, while the bar still shows rank 0 and plays the
    // rank-ups one by one.
    EXPECT_EQ(game::LevelManager::getCurrentLevel(), 2);
    EXPECT_TRUE(bar.isBusy());
    EXPECT_EQ(bar.levelTextLabel()->text(), "RANK 00");
    // Each full fill takes about 1200 ms at 12 ms a point. Two of them and a partial one stay
    // under 3600 ms, so the queue is done well within this time.
    advance(6000);
    EXPECT_FALSE(bar.isBusy());
    EXPECT_EQ(bar.levelTextLabel()->text(), "RANK 02");
    EXPECT_EQ(plays(game::kLevelUpSound), 2u);
    const Table record = game::LevelManager::get();
    // Once it is idle, the bar must agree with the record it was driven from.
    EXPECT_NEAR(bar.currentPercent(),
                100 * record.number("currentExperienceDelta") / record.number("experienceDeltaToLevelUp"),
                1e-9);
    EXPECT_EQ(achievements.back(), (std::pair<std::string, double>{game::kLevelUpEvent, 2}));
}

TEST_F(ScreenGameOver, NoScoreLeavesTheRankAsStored) {
    // The table refers to the stored record itself, so these writes are what the screen reads. 900
    // of 9000 is the 10 percent expected below.
    auto record = game::LevelManager::get();
    record.set("currentLevel", 4);
    record.set("currentExperienceDelta", 900);
    record.set("experienceDeltaToLevelUp", 9000);
    size_t levelEvents = 0;
    // Registered before the screen is shown, since the experience is handed out while it is being
    // shown.
    auto listener =
        engine::runtime().events().addEventListener(game::kLevelEvent, [&](const Table&) { ++levelEvents; });
    auto zero = classicGame();
    zero.set("totalScore", 0);
    show(zero);
    advance(500);
    EXPECT_EQ(levelEvents, 0u);
    EXPECT_EQ(parts().levelIndicator->levelTextLabel()->text(), "RANK 04");
    EXPECT_NEAR(parts().levelIndicator->currentPercent(), 10, 1e-9);
}

TEST_F(ScreenGameOver, BackKeyActsAsHomeOnRelease) {
    show(classicGame());
    // The press is not consumed and starts nothing, which the wait below confirms. The release is
    // consumed and does what the home button does, click included.
    EXPECT_FALSE(key(KeyPhase::down));
    advance(600);
    EXPECT_TRUE(visits.empty());
    EXPECT_TRUE(key(KeyPhase::up));
    EXPECT_EQ(plays(game::kButtonSound1), 1u);
    advance(600);
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].path, game::homeScreenModule);
    // Left: its listeners are gone and nothing of it runs on.
    EXPECT_EQ(SG::parts(), nullptr);
    // With the screen gone, nobody consumes the key any more.
    EXPECT_FALSE(key(KeyPhase::up));
    EXPECT_EQ(engine::runtime().events().listenerCount(game::kLevelEvent), 0u);
    EXPECT_EQ(qv::QVTransitionImproved::runningCount(), 0u);
}

TEST_F(ScreenGameOver, AbsentServicesWarnAndGoOn) {
    // Unlike in the rating prompt test, QVRating has not been initialised here, so the report of
    // the play count ends in a warning and the screen still appears.
    SG::setServices({});
    engine::log::Capture log;
    show(classicGame());
    for (const char* line : {"WARNING : ScreenGameOver : logEvent - rating is not available"})
        EXPECT_TRUE(log.contains(line)) << line;
}

// The library's own achievements, social network and game network, with the game's configuration.
TEST_F(ScreenGameOver, AClassicTotalOf60000EarnsBronzeSilverAndGoldOnceAndTheButtonsReachTheNetworks) {
    // Replaces the rating call alone with one that does nothing; the other services stay the
    // library's own.
    SG::setServices({.logRatingEvent = [](const std::string&, int64_t) {}});
    game::loadQVConfig(
        game::loadServices(std::string(PLIMMETS_SOURCE_DIR) + "/settings/services.example.json"));
    auto network = std::make_unique<engine::services::RecordingGameNetwork>();
    // The recorder is handed over below, so this plain pointer is valid until
    // setGameNetwork(nullptr) at the end. The same holds for the social one.
    auto* reports = network.get();
    engine::services::setGameNetwork(std::move(network));
    auto sdk = std::make_unique<engine::services::RecordingSocialSdk>();
    auto* social = sdk.get();
    engine::services::setSocialSdk(std::move(sdk));
    qv::QVGameNetwork::loadAchievements();
    qv::QVAchievementsManager::init();
    qv::QVAchievementsReporter::init();
    std::vector<engine::Table> announced;
    auto listener =
        engine::runtime().addEventListener("achievements", [&](const Table& e) { announced.push_back(e); });

    auto game = classicGame();
    game.set("totalScore", 60000);
    show(game);
    // The three medals arrive together in one announcement, in a table that counts from 1.
    ASSERT_EQ(announced.size(), 1u);
    Table earned = announced[0].get("achievements").asTable();
    ASSERT_EQ(earned.length(), 3);
    EXPECT_EQ(earned.get(1).asTable().text("achievementID"), "ClassicBronzeMedal");
    EXPECT_EQ(earned.get(2).asTable().text("achievementID"), "ClassicSilverMedal");
    EXPECT_EQ(earned.get(3).asTable().text("achievementID"), "ClassicGoldMedal");
    EXPECT_EQ(reports->achievements().size(), 3u);  // the desktop picks its openfeint form here
    EXPECT_EQ(qv::QVGameNetwork::isAchievUnlocked("ClassicPlatinumMedal"), false);
    // The same total a second time must not announce the medals again.
    show(game);
    EXPECT_EQ(announced.size(), 1u);

    tapCentre(*parts().achiev);
    ASSERT_EQ(reports->achievementViews().size(), 1u);
    size_t unlocked = 0;
    // Adds the flags as 0 or 1, which counts the unlocked entries in the list handed to the
    // network.
    for (const auto& e : reports->achievementViews()[0].entries) unlocked += e.unlocked;
    EXPECT_EQ(unlocked, 3u);
    tapCentre(*parts().share);
    // The post waits for the login: only after the answer does the second call, to the feed,
    // exist.
    social->answerLogin();
    ASSERT_EQ(social->calls().size(), 2u);
    EXPECT_EQ(social->calls()[1].request.path, "me/feed");
    EXPECT_NE(social->calls()[1].request.params.text("description").find("I just scored 60000 on Plimmets"),
              std::string::npos);

    // These managers and networks are shared by the whole process, so they are reset here to keep
    // this test's medals and recorders out of the next one.
    qv::QVAchievementsReporter::shutdown();
    qv::QVAchievementsManager::reset();
    qv::QVGameNetwork::reset();
    qv::QVFB::reset();
    qv::QVDB::reset();
    engine::services::setGameNetwork(nullptr);
    engine::services::setSocialSdk(nullptr);
}

}  // namespace
