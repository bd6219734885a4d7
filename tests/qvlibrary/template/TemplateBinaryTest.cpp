// The library's project template, built as a program of its own, started headless as a new
// project would be: its first screen, its configuration at work, and a launch from a push.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Json.h"
#include "tests/support/RunBinary.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::Table;
using engine::Value;

// The colour at a point of a 320 x 480 screenshot, as 0xRRGGBB.
uint32_t colourAt(const std::string& png, int x, int y) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return 0xFFFFFFFF;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    const uint32_t pixel = static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] & 0xFFFFFF;
    SDL_FreeSurface(s);
    return pixel;
}

class Template : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(documents.ok()); }
    testsupport::GameRun run(const std::string& extra) {
        return testsupport::runCommand(std::string(PLIMMETS_BINARY_DIR) +
                                       "/qvtemplate --headless --window 1 " + "--documents '" +
                                       documents.path() + "' " + extra);
    }
    testsupport::TempFolder documents{"plimmets-template"};
};

}  // namespace

TEST_F(Template, StartsHeadlessAndShowsItsFirstScreen) {
    // The player's switch is off: the template's reminder does not ask it.
    std::ofstream(documents / "QVSettingsFile.json") << R"({"kQVLocalNotificationsEnabled": false})";
    const std::string shot = documents / "home.png";
    auto started = run("--frames 30 --screenshot '" + shot + "'");
    ASSERT_EQ(started.status, 0) << started.output;

    EXPECT_EQ(colourAt(shot, 10, 10), 0x262C4Eu);    // the placeholder's background
    EXPECT_EQ(colourAt(shot, 160, 150), 0xFCFAF5u);  // its card
    EXPECT_EQ(colourAt(shot, 160, 285), 0xFCFAF5u);

    const Table settings = testsupport::readJsonFile(documents / "QVSettingsFile.json");
    EXPECT_EQ(settings.get("totalPlay"), Value(0));  // the template's own defaults
    EXPECT_EQ(settings.get("firstPlay"), Value(true));
    EXPECT_EQ(settings.get("kQVRatingStatus").asTable().get("kEventUses"), Value(1));
    const Table scheduled =
        testsupport::readJsonFile(documents / "localNotifications.json").get("scheduled").asTable();
    ASSERT_EQ(scheduled.length(), 1);
    EXPECT_EQ(scheduled.get(1).asTable().text("alert"), "Super Game misses you! Come back and play!");
}

TEST_F(Template, APushThatOpenedTheApplicationAsksBeforeItsLinkOpens) {
    const std::string script = documents / "view.txt";
    std::ofstream(script) << "wait 500\nscreenshot " << (documents / "asked.png")
                          << "\ntap 221 275\nwait 300\nquit\n";
    auto opened = run("--launch-push 'See http://127.0.0.1:9/offer now' --script '" + script + "'");
    ASSERT_EQ(opened.status, 0) << opened.output;
    EXPECT_NE(opened.output.find("openURL : http://127.0.0.1:9/offer (recorded, not opened)"),
              std::string::npos)
        << opened.output;
    EXPECT_NE(colourAt(documents / "asked.png", 160, 150), 0xFCFAF5u);  // the alert's veil over the screen

    auto closed = run("--launch-push 'See http://127.0.0.1:9/offer now' --frames 30");
    ASSERT_EQ(closed.status, 0);
    EXPECT_EQ(closed.output.find("openURL"), std::string::npos) << "nothing opens by itself";
}
