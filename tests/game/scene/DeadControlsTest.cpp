// Controls that once did nothing a player could see, on the real screens of the whole game: MORE
// GAMES without a games page says so in an alert, and the joker button without jokers shakes
// with a refusing sound and changes nothing else.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/native/Alert.h"
#include "game/Constants.h"
#include "game/QVConfig.h"
#include "game/Screens/ScreenGame/GameShared.h"
#include "game/Screens/ScreenGame/ScreenGame.h"
#include "game/Screens/ScreenHome/ScreenHome.h"
#include "qvlibrary/core/QVCredits.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "tests/support/RealGame.h"
#include "tests/support/TempDir.h"

namespace {

using engine::sceneManager;

class DeadControls : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(run.open({.documents = "plimmets-dead-controls", .seed = 3})); }
    void TearDown() override {
        game::setGameSoundSink({});
        run.close();
    }
    // Keeps the screenshot when the test was asked to (PLIMMETS_KEEP_SHOTS names a folder).
    void shot(const std::string& name) {
        const char* keep = std::getenv("PLIMMETS_KEEP_SHOTS");
        const std::string path = keep ? std::string(keep) + "/" + name : shots.file(name);
        EXPECT_TRUE(run.app().backend().screenshot(path)) << path;
    }

    testsupport::RealGame run;
    testsupport::TempDir shots{"plimmets-dead-controls-shots"};
};

TEST_F(DeadControls, ScreenHomeMoreGamesWithoutAGamesPageShowsTheErrorAlert) {
    ASSERT_TRUE(run.runMs(1000));
    ASSERT_EQ(sceneManager().currentSceneName(), game::homeScreenModule);
    ASSERT_EQ(engine::native::alerts().current(), 0u);
    // The committed placeholder settings have no games page.
    ASSERT_TRUE(run.tapCentre(*game::ScreenHome::parts()->moreGames));
    ASSERT_TRUE(run.runMs(500));
    EXPECT_NE(engine::native::alerts().current(), 0u);
    shot("home-moregames-off.png");
    // Its one button closes it, and home is as it was.
    ASSERT_TRUE(run.tap(160, 240 + 45));
    ASSERT_TRUE(run.runMs(500));
    EXPECT_EQ(engine::native::alerts().current(), 0u);
    EXPECT_EQ(sceneManager().currentSceneName(), game::homeScreenModule);
}

TEST_F(DeadControls, GameJokerButtonWithoutJokersShakesWithASoundAndChangesNothing) {
    std::vector<std::string> sounds;
    game::setGameSoundSink({.play = [&](const std::string& key, double, double) { sounds.push_back(key); }});
    qv::QVCredits::shared().setCredits(game::kCreditJoker, 0);
    auto scene = run.startGame();
    ASSERT_TRUE(scene);
    auto& g = *scene->game();
    auto button = g.jokerButton;
    ASSERT_EQ(button->currentState(), engine::Value(game::kJokerStateDisabled));
    const double restX = button->x, restY = button->y;

    sounds.clear();
    ASSERT_TRUE(run.tapCentre(*button));
    ASSERT_TRUE(run.runMs(100));
    EXPECT_EQ(sounds, std::vector<std::string>{game::kBadJoinSound});
    EXPECT_NE(button->x, restX) << "it shakes";
    shot("game-joker-none.png");
    ASSERT_TRUE(run.tapCentre(*button));  // again while it shakes: the shake starts over
    ASSERT_TRUE(run.runMs(800));
    EXPECT_EQ(button->x, restX) << "and comes back to its place";
    EXPECT_EQ(button->y, restY);
    EXPECT_EQ(sounds.size(), 2u);
    EXPECT_EQ(button->currentState(), engine::Value(game::kJokerStateDisabled));
    EXPECT_FALSE(g.grid->shouldAddJoker);
    EXPECT_EQ(qv::QVCredits::shared().getCredits(game::kCreditJoker), engine::Value(0));
}

}  // namespace
