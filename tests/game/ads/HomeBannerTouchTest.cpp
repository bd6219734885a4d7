// An image banner over a live control of the real home screen: the banner takes the whole touch,
// so CREDITS beneath it stays shut, and only the player's tap of the banner opens the ad. The ad
// comes as house ads from the loopback fake.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/Json.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Files.h"
#include "game/Constants.h"
#include "game/Screens/ScreenHome/ScreenHome.h"
#include "qvlibrary/services/QVAdmediator/admediator.h"
#include "qvlibrary/services/QVAds.h"
#include "tests/engine/display/TestImages.h"
#include "tests/support/FakeAdNetworks.h"
#include "tests/support/FakeServices.h"
#include "tests/support/RealGame.h"
#include "tests/support/RecordingNatives.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::sceneManager;

class HomeBanner : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        fake = testsupport::FakeServices::start();
        ASSERT_NE(fake, nullptr);
        const std::string base = "http://127.0.0.1:" + std::to_string(fake->port());
        const std::string png = folder / "ad.png";
        ASSERT_TRUE(testimages::writePng(png, 320, 50, 0xFFE0007A));
        fake->on("GET", "/img/house.png",
                 {.body = engine::files::read(png).value_or(""), .contentType = "image/png"});
        fake->on("GET", "/ads-ios.json",
                 {.body = R"({"adDelay": 60, "networks": [{"name": "admediator_houseads", "weight": 100,
                     "networkParams": [{"image": ")" +
                          base + R"(/img/house.png", "target": "https://house.test/offer", "weight": 1}]}]})",
                  .contentType = "application/json"});
        // The banner's 50 points at the bottom of home, over CREDITS.
        engine::Table ads{{"urliOS", base + "/ads-ios.json"},
                          {"urlAndroid", base + "/ads-and.json"},
                          {"homeBanner", engine::Table{{"x", 0}, {"y", 430}}}};
        engine::Table services{{"ads", ads}, {"adNetworks", testsupport::fakeAdNetworkSettings(base)}};
        std::ofstream(folder / "services.json") << engine::json::encode(services).text.value_or("{}");

        ASSERT_TRUE(game.open(
            {.documents = "plimmets-home-banner", .seed = 5, .servicesFile = folder / "services.json"}));
        natives.emplace();
        // Real HTTP answers in real time: run frames until the banner shows its image.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto mediator = [] { return qv::adMediator(); };
        while (!(mediator() && mediator()->bannerImage() && mediator()->bannerGroup()->isVisible)) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no banner came";
            ASSERT_TRUE(game.frames(1));
        }
        ASSERT_TRUE(game.runMs(1500));  // the loader has given way to home
        ASSERT_EQ(sceneManager().currentSceneName(), game::homeScreenModule);
        const auto* parts = game::ScreenHome::parts();
        ASSERT_TRUE(parts && parts->credits);
        credits = parts->credits->contentBounds().center();
        const engine::Bounds banner = mediator()->bannerGroup()->contentBounds();
        ASSERT_TRUE(banner.contains(credits)) << "the banner covers CREDITS";
    }
    void TearDown() override {
        natives.reset();
        game.close();
        qv::QVAds::reset();
    }

    testsupport::TempFolder folder{"plimmets-home-banner"};
    std::unique_ptr<testsupport::FakeServices> fake;
    testsupport::RealGame game;
    std::optional<testsupport::RecordingNatives> natives;
    engine::Point credits;
};

TEST_F(HomeBanner, ATapOnTheBannerOpensTheAdAndNotTheControlUnderIt) {
    ASSERT_TRUE(game.tap(credits.x, credits.y));
    ASSERT_TRUE(game.runMs(600));
    EXPECT_EQ(sceneManager().overlayName(), "") << "CREDITS opened under the banner";
    ASSERT_EQ(natives->opener->opened().size(), 1u);
    EXPECT_EQ(natives->opener->opened()[0], "https://house.test/offer");
}

TEST_F(HomeBanner, ADragThatBeganOnTheBannerReachesNothingElse) {
    // Off the banner and back, then released over CREDITS: no tap, and CREDITS never saw a press.
    testsupport::RealGame::press(credits.x, credits.y);
    ASSERT_TRUE(game.frames(1));
    testsupport::RealGame::move(credits.x, credits.y - 120);
    ASSERT_TRUE(game.frames(1));
    testsupport::RealGame::move(credits.x, credits.y);
    ASSERT_TRUE(game.frames(1));
    testsupport::RealGame::release(credits.x, credits.y);
    ASSERT_TRUE(game.runMs(600));
    EXPECT_EQ(sceneManager().overlayName(), "");
    EXPECT_TRUE(natives->opener->opened().empty()) << "a drag is not the player's tap";
}

}  // namespace
