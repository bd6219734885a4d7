/*
 * Catches what the game-over screen sends out in vectors and a counter, so that tests can read it
 * after show(). On return from show() the sounds and visits are empty and gather only what the
 * test does next, while achievements, ratings, shares and analytics still hold what the screen
 * reported as it opened. The screen's parts can be read only while it is up.
 */
#pragma once
// The game-over screen with recording services and stand-ins for the screens it leads to; show()
// changes to it as the game scene does.

#include <string>
#include <utility>
#include <vector>

#include "game/Screens/ScreenGameOver/ScreenGameOver.h"
#include "tests/game/screengameover/ScreenFixture.h"
#include "tests/support/InstalledFake.h"

namespace screentest {

namespace SG = game::ScreenGameOver;
using engine::Table;

class GameOverFixture : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        game::registerScreenGameOver();
        for (const char* path : {game::gameScreenModule, game::homeScreenModule, game::lobbyScreenModule})
            standIn(path);
        SG::setServices({.postAchievement = [this](const std::string& e,
                                                   double value) { achievements.emplace_back(e, value); },
                         .logRatingEvent = [this](const std::string& e,
                                                  int64_t count) { ratings.emplace_back(e, count); },
                         .postToWall = [this](const Table& share) { shares.push_back(share); },
                         .showAchievements = [this] { ++achievementViews; }});
        qv::setQVConfig("configQVFB",
                        Table{{"shareScore",
                               Table{{"name", "Plimmets"}, {"description", "I just scored %d, beat me!"}}}});
    }
    void TearDown() override {
        // The services hold this fixture's address, so they are replaced before its members go.
        SG::setServices({});
        ScreenFixture::TearDown();
    }

    // Changes to the screen as the game scene does, and lets the cross-fade finish.
    void show(const Table& params) {
        // A second show() leaves for the game scene first, so that the screen is created anew with
        // the new parameters. The visit that this detour records is wiped below.
        if (engine::sceneManager().currentSceneName() == game::gameOverScreenModule) {
            ASSERT_TRUE(engine::sceneManager().gotoScene(game::gameScreenModule));
            advance(100);
        }
        ASSERT_TRUE(engine::sceneManager().gotoScene(game::gameOverScreenModule,
                                                     {.effect = "crossFade", .time = 500, .params = params}));
        advance(600);
        ASSERT_EQ(engine::sceneManager().currentSceneName(), game::gameOverScreenModule);
        audio.clearCalls();
        visits.clear();
    }
    static const SG::ViewParts& parts() { return *SG::parts(); }
    // Works only for captions that this kind of game shows: valueText() gives null for the others,
    // such as TIME after a classic game.
    static std::string value(const char* caption) { return parts().overlay->valueText(caption)->text(); }
    static std::string percent(const char* type) { return parts().overlay->percentText(type)->text(); }
    static qv::QVGameLevelsManager& levels() { return *game::gameLevelsManager(); }

    // The total is score plus bonus and a fraction, 57 + 200 + 0.8, which shows whether a reader
    // of it cuts or keeps the fraction.
    static Table classicGame() {
        return Table{{"gameMode", game::kGameModeClassic},
                     {"score", 57},
                     {"levelBonus", 200},
                     {"totalScore", 257.8},
                     {"highScore", 5000},
                     {"maxCombo", 6},
                     {"totalBlocks", 40},
                     {"blockTypeStatistics", Table{{game::kBlockType1, 10}, {game::kCapsuleType, 1}}}};
    }
    // Has no high score and no block statistics, so the screen's defaults fill them in.
    static Table levelsGame() {
        return Table{{"gameMode", game::kGameModeLevels},
                     {"score", 3000},
                     {"levelBonus", 100},
                     {"totalScore", 3100},
                     {"time", 65500},
                     {"maxCombo", 3}};
    }

    testsupport::InstalledAnalytics analytics;
    std::vector<std::pair<std::string, double>> achievements;
    std::vector<std::pair<std::string, int64_t>> ratings;
    std::vector<Table> shares;
    int achievementViews = 0;
};

}  // namespace screentest
