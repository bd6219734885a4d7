// The banner seen from outside: the real binary, headless, with services settings that show the
// banner on the home screen, against the loopback fake of the mediation configuration and the ad
// networks. One run gets an image ad, one an HTML ad; the screenshots show each at the bottom.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/Json.h"
#include "engine/storage/Files.h"
#include "tests/engine/display/TestImages.h"
#include "tests/support/FakeAdNetworks.h"
#include "tests/support/FakeServices.h"
#include "tests/support/RunBinary.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::AdNetwork;

class AdsBinary : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        fake = testsupport::FakeServices::start();
        ASSERT_NE(fake, nullptr);
        base = "http://127.0.0.1:" + std::to_string(fake->port());
    }

    void serveImage(const std::string& path, uint32_t argb) {
        const std::string file = folder / "made.png";
        ASSERT_TRUE(testimages::writePng(file, 320, 50, argb));
        fake->on("GET", path, {.body = engine::files::read(file).value_or(""), .contentType = "image/png"});
    }
    void serveConfiguration(const std::string& network) {
        fake->on(
            "GET", "/ads-ios.json",
            {.body = R"({"adDelay": 60, "networks": [)" + network + "]}", .contentType = "application/json"});
    }

    // A configuration of house ads whose one banner is an image of that colour.
    void serveHouseAd(uint32_t argb) {
        serveImage("/img/house.png", argb);
        serveConfiguration(R"({"name": "admediator_houseads", "weight": 100, "networkParams": [{"image": ")" +
                           base + R"(/img/house.png", "target": "https://house.test/", "weight": 1}]})");
    }

    // Runs the game until the network is quiet, then takes the screenshot; the requests it made.
    testsupport::GameRun run(const std::string& screenshot, bool showBanner = true) {
        engine::Table ads{{"urliOS", base + "/ads-ios.json"}, {"urlAndroid", base + "/ads-and.json"}};
        if (showBanner) ads.set("homeBanner", engine::Table{{"x", 0}, {"y", 430}});
        engine::Table services{{"ads", ads}, {"adNetworks", testsupport::fakeAdNetworkSettings(base)}};
        std::ofstream(folder / "services.json") << engine::json::encode(services).text.value_or("{}");
        std::ofstream(folder / "script.txt")
            << "wait 500\nwaitnet 8000\nwait 200\nwaitnet 8000\nscreenshot " << screenshot << "\nquit\n";
        return testsupport::runCommand(
            std::string(PLIMMETS_BINARY_DIR) + "/plimmets --headless --window 1 --seed 5 --documents '" +
            folder.path() + "/docs' --temporary '" + folder.path() + "/tmp' --services '" + folder.path() +
            "/services.json' --script '" + folder.path() + "/script.txt'");
    }

    static uint32_t pixelAt(const std::string& png, int x, int y) {
        SDL_Surface* loaded = IMG_Load(png.c_str());
        if (!loaded) return 0;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        uint32_t p = testimages::pixel(s, x, y);
        SDL_FreeSurface(s);
        return p & 0xFFFFFF;
    }

    testsupport::TempFolder folder{"plimmets-ads-binary"};
    std::unique_ptr<testsupport::FakeServices> fake;
    std::string base;
};

TEST_F(AdsBinary, AnImageAdShowsOnTheHomeScreen) {
    serveHouseAd(0xFFE0007A);
    const std::string shot = folder / "image-ad.png";
    auto game = run(shot);
    ASSERT_EQ(game.status, 0) << game.output;
    // The banner's 50 points at the bottom are the ad's colour, the screen above is the home screen.
    EXPECT_EQ(pixelAt(shot, 10, 432), 0xE0007Au) << game.output;
    EXPECT_EQ(pixelAt(shot, 310, 478), 0xE0007Au);
    EXPECT_NE(pixelAt(shot, 160, 420), 0xE0007Au);
    EXPECT_EQ(fake->requests().size(), 2u);  // the configuration and the image
}

TEST_F(AdsBinary, AnHtmlAdShowsOnTheHomeScreen) {
    serveImage("/img/html.png", 0xFF10A040);
    testsupport::serveAdNetwork(*fake, AdNetwork::Tapit,
                                testsupport::adReply(AdNetwork::Tapit, testsupport::AdAnswer::Banner,
                                                     base + "/img/html.png", "https://click.test/"));
    serveConfiguration(R"({"name": "admediator_tapit", "weight": 100, "networkParams": {"zoneId": 2811}})");
    const std::string shot = folder / "html-ad.png";
    auto game = run(shot);
    ASSERT_EQ(game.status, 0) << game.output;
    EXPECT_EQ(pixelAt(shot, 160, 455), 0x10A040u) << game.output;
    EXPECT_NE(pixelAt(shot, 160, 420), 0x10A040u);
    for (const auto& p : fake->problems()) ADD_FAILURE() << p;
    EXPECT_EQ(fake->requests().size(), 3u);  // the configuration, the ad, and its image for the page
}

TEST_F(AdsBinary, TheGameAsItShipsShowsNoBannerAndAsksForNone) {
    serveHouseAd(0xFFE0007A);
    const std::string shot = folder / "no-ad.png";
    auto game = run(shot, false);
    ASSERT_EQ(game.status, 0) << game.output;
    EXPECT_NE(pixelAt(shot, 10, 432), 0xE0007Au);
    ASSERT_EQ(fake->requests().size(), 1u);  // the configuration only: a hidden banner asks for nothing
    EXPECT_EQ(fake->requests()[0].path, "/ads-ios.json");
}

}  // namespace
