// The back key on the home screen leaves the game, unless something covers home: the game
// network's page (SCORES) or an alert takes the key, and its release closes what covers, on the
// whole game as the binary runs it. Only the next back key leaves.

#include <gtest/gtest.h>

#include <optional>

#include "engine/native/Alert.h"
#include "engine/native/WebPopup.h"
#include "game/Constants.h"
#include "game/Screens/ScreenHome/ScreenHome.h"
#include "tests/support/RealGame.h"

namespace {

using engine::runtime;
using engine::sceneManager;

struct Cover {
    const char* name;
    bool alert;  // an alert; otherwise the page SCORES opens
};
void PrintTo(const Cover& cover, std::ostream* os) {
    *os << cover.name;
}

class HomeCoveredBackKey : public ::testing::TestWithParam<Cover> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(game.open({.documents = "plimmets-home-back", .seed = 5}));
        ASSERT_TRUE(game.runMs(1500));  // the loader has given way to home
        ASSERT_EQ(sceneManager().currentSceneName(), game::homeScreenModule);
    }
    void TearDown() override { game.close(); }

    testsupport::RealGame game;
};

TEST_P(HomeCoveredBackKey, ClosesWhatCoversHomeAndOnlyTheNextOneLeaves) {
    std::optional<engine::native::AlertAnswer> answer;
    if (GetParam().alert) {
        engine::native::showAlert({.title = "Rate",
                                   .message = "Do you like it?",
                                   .buttons = {"Later", "Rate"},
                                   .listener = [&](const auto& a) { answer = a; }});
    } else {
        const auto* parts = game::ScreenHome::parts();
        ASSERT_TRUE(parts && parts->gameCenter);
        ASSERT_TRUE(game.tapCentre(*parts->gameCenter));
    }
    ASSERT_TRUE(game.runMs(300));
    auto covered = [&] {
        return GetParam().alert ? engine::native::alerts().current() != 0 : engine::native::webPopup().isShowing();
    };
    ASSERT_TRUE(covered());

    ASSERT_TRUE(game.pressBack());
    ASSERT_TRUE(game.runMs(100));
    EXPECT_FALSE(covered());
    EXPECT_FALSE(runtime().hasExited());
    EXPECT_EQ(sceneManager().currentSceneName(), game::homeScreenModule);
    if (GetParam().alert) {
        ASSERT_TRUE(answer.has_value());
        EXPECT_FALSE(answer->button.has_value()) << "dismissed, no button chosen";
    }

    game.pressBack();  // home's own: the game ends
    game.frames(3);
    EXPECT_TRUE(runtime().hasExited());
}

INSTANTIATE_TEST_SUITE_P(Covers, HomeCoveredBackKey,
                         ::testing::Values(Cover{"ScoresPage", false}, Cover{"Alert", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
