// The home screen over the real scene manager, with stand-ins for the screens it opens.

#include "game/Screens/ScreenHome/ScreenHome.h"

#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "engine/net/Services.h"
#include "engine/services/GameNetwork.h"
#include "engine/services/SocialSdk.h"
#include "engine/widget/PushButton.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVDB.h"
#include "qvlibrary/services/QVFB.h"
#include "qvlibrary/services/QVGameNetwork.h"
#include "tests/support/InstalledFake.h"

namespace {

using engine::Table;
using engine::input::KeyPhase;
using menutest::MenuFixture;

// Each test begins on the home screen, built from scratch by SetUp. Inside this unnamed namespace
// the plain name ScreenHome is the fixture, so the screen under test has to be written
// game::ScreenHome.
class ScreenHome : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        standIn(game::lobbyScreenModule);
        standIn(game::creditsScreenModule);
        qv::setQVConfig("configQVMoreGames", engine::Table{{"url", kGamesPage}});
        game::registerScreenHome();
        go(game::homeScreenModule);
        ASSERT_NE(parts(), nullptr);
    }
    void TearDown() override {
        engine::net::resetServiceReports();
        MenuFixture::TearDown();
    }
    static const game::ScreenHome::ViewParts* parts() { return game::ScreenHome::parts(); }

    static constexpr const char* kGamesPage = "http://127.0.0.1/games";
    // As members, these exist before SetUp enters the screen and are destroyed only after TearDown
    // has finished.
    testsupport::InstalledAnalytics analytics;
    testsupport::InstalledUrlOpener browser;
};

TEST_F(ScreenHome, BuildsLogoAndButtonsAtTheirPlaces) {
    // The expected places are worked out from the screen's edges and centre, so they hold for any
    // stage size. With a centre of (160, 240), for instance, play belongs at (150, 211) and
    // settings at (219, 282).
    const double cx = qv::centerX(), cy = qv::centerY(), bottom = qv::screenBottom();
    const auto* p = parts();
    EXPECT_DOUBLE_EQ(p->logo->x, cx);
    EXPECT_DOUBLE_EQ(p->logo->y, qv::screenTop() + 80);
    ASSERT_EQ(p->logo->numChildren(), 8u);         // the back frame and seven letters
    EXPECT_DOUBLE_EQ(p->logo->child(2)->x, -120);  // "logo_letter1", third in drawing order
    EXPECT_DOUBLE_EQ(p->logo->child(2)->y, 17);
    EXPECT_DOUBLE_EQ(p->border->alpha, 0.5);

    struct Place {
        std::shared_ptr<engine::widget::PushButton> button;
        double x, y;
    };
    const Place places[] = {{p->credits, cx, bottom - 17},
                            {p->moreGames, cx, cy + 142},
                            {p->settings, cx + 59, cy + 42},
                            {p->play, cx - 10, cy - 29},
                            {p->gameCenter, qv::screenLeft() + 36, bottom - 78},
                            {p->facebook, qv::screenRight() - 36, bottom - 78}};
    for (const auto& place : places) {
        ASSERT_NE(place.button, nullptr);
        EXPECT_DOUBLE_EQ(place.button->x, place.x);
        EXPECT_DOUBLE_EQ(place.button->y, place.y);
    }
    // Drawing order: background, border, logo, then the buttons in their table's order.
    auto& view = *engine::sceneManager().currentScene()->view();
    // Children count from the back. With the three pictures at 0 to 2, the six buttons take 3 to
    // 8, so checking credits and facebook pins both ends of their range.
    EXPECT_EQ(view.child(0), p->background);
    EXPECT_EQ(view.child(2), p->logo);
    EXPECT_EQ(view.child(3), p->credits);
    EXPECT_EQ(view.child(8), p->facebook);
}

TEST_F(ScreenHome, EnteringPlaysTheMusicAndTakesTheBackKey) {
    EXPECT_EQ(plays("bgm_game"), 1u);
    // Calls are recorded as text, and rfind with position 0 is a "starts with" test, so other
    // calls that mention the track are passed over. The count above makes sure that the loop has a
    // play call to look at.
    for (const auto& call : audio.calls()) {
        if (call.rfind("play ", 0) == 0 && call.find("bgm_game") != std::string::npos) {
            EXPECT_NE(call.find("volume=0.3"), std::string::npos) << call;
        }
    }
    // The shared capture is off while the home screen itself is in front. Later tests see it on
    // under an overlay and after leaving for the lobby.
    EXPECT_FALSE(game::captureBackKeyInstalled());
}

TEST_F(ScreenHome, EachControlRequestsItsSceneOrItsServiceWithAClick) {
    struct Case {
        const char* name;
        // A pointer to member names the button without tying the row to one view. Returning home
        // builds new parts, so the button has to be looked up in parts() at the moment of the tap.
        std::shared_ptr<engine::widget::PushButton> game::ScreenHome::ViewParts::*button;
        // An overlay leaves the home scene current, so the overlay rows expect the home module as
        // scene and their own module as overlay. An empty string means that nothing of that kind
        // is expected.
        std::string scene, overlay, analytics, service;
    };
    const Case cases[] = {
        {"play", &game::ScreenHome::ViewParts::play, game::lobbyScreenModule, "", "", ""},
        {"options", &game::ScreenHome::ViewParts::settings, game::homeScreenModule,
         game::settingsScreenModule, "ScreenSettings", ""},
        {"credits", &game::ScreenHome::ViewParts::credits, game::homeScreenModule, game::creditsScreenModule,
         "ScreenShop", ""},
        {"games page", &game::ScreenHome::ViewParts::moreGames, game::homeScreenModule, "", "moreGames", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has to start from a bare home screen, whatever the row before it left. The
        // options row finds the lobby in front and goes home; the credits and games page rows each
        // find an overlay to close, and settle() lets the closing finish before the next tap.
        if (engine::sceneManager().currentSceneName() != game::homeScreenModule) go(game::homeScreenModule);
        if (engine::sceneManager().overlay()) {
            engine::sceneManager().hideOverlay();
            settle();
        }
        // The click count runs on through all rows, so only the difference is compared. It is
        // read, and the recorders are cleared, after the way back home, so nothing from that trip
        // is counted for this row.
        const size_t before = clicks();
        engine::log::Capture log;
        analytics->clear();
        browser->clear();
        tapAt(parts()->*c.button);
        // Checked before settle(): the click has to sound with the tap itself, not once the scene
        // change is over.
        EXPECT_EQ(clicks(), before + 1);
        settle();
        EXPECT_EQ(engine::sceneManager().currentSceneName(), c.scene);
        EXPECT_EQ(engine::sceneManager().overlayName(), c.overlay);
        if (!c.overlay.empty()) {
            ASSERT_FALSE(visits.empty());
            EXPECT_EQ(visits.back().path, c.overlay);
        }
        EXPECT_EQ(analytics->names(),
                  c.analytics.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.analytics});
        const bool gamesPage = c.button == &game::ScreenHome::ViewParts::moreGames;
        EXPECT_EQ(browser->opened(),
                  gamesPage ? std::vector<std::string>{std::string(kGamesPage) + "?from=plimmets"}
                            : std::vector<std::string>{});
        if (!c.service.empty()) {
            EXPECT_TRUE(log.contains(c.service));
        }
    }
}

TEST_F(ScreenHome, TheGamesPageSaysWhoSentThePlayerAndAPlaceholderPageOpensNothing) {
    struct Case {
        const char* configured;
        const char* opened;
    };
    // The four rows are no query, where "?" starts one; a query and a fragment, where
    // "&from=plimmets" goes between them; and two addresses that already have a "from", which stay
    // as they are, even when its value is "app".
    for (const Case& c :
         {Case{"https://games.test/", "https://games.test/?from=plimmets"},
          Case{"https://games.test/list?lang=en#top", "https://games.test/list?lang=en&from=plimmets#top"},
          Case{"https://games.test/?from=plimmets", "https://games.test/?from=plimmets"},
          Case{"https://games.test/?platform=ios&from=app", "https://games.test/?platform=ios&from=app"}}) {
        // The address follows the config set just before the call, without the screen being
        // entered again.
        qv::setQVConfig("configQVMoreGames", engine::Table{{"url", c.configured}});
        EXPECT_EQ(game::ScreenHome::gamesPageAddress(), c.opened) << c.configured;
    }

    qv::setQVConfig("configQVMoreGames",
                    engine::Table{{"url", "https://games.example.invalid/?from=plimmets"}});
    engine::log::Capture log;
    // Two taps separate what happens per tap from what happens once: analytics gets an event for
    // each, while the log gets a single line and the browser nothing.
    tapAt(parts()->moreGames);
    tapAt(parts()->moreGames);
    EXPECT_TRUE(browser->opened().empty());
    EXPECT_EQ(log.count("WARNING : QVMoreGames : service - off"), 1u) << "said once a run";
    EXPECT_EQ(analytics->names(), (std::vector<std::string>{"moreGames", "moreGames"}));
}

TEST_F(ScreenHome, ShareAndScoresReachTheSocialAndGameNetworks) {
    qv::setQVConfig("configQVFB", Table{{"shareInfo", Table{{"name", "Plimmets Plus - Puzzle Game"}}}});
    Table boards;
    boards.set("kLeaderboardClassicNormalHighScores", Table{{"name", "CLASSIC NORMAL"}});
    qv::setQVConfig("configQVGameNetwork", Table{{"leaderboards", boards}});
    auto network = std::make_unique<engine::services::RecordingGameNetwork>();
    // The raw pointers are taken before ownership moves to the engine. They stay good until the
    // setters at the end of the test replace the recorders with null, so nothing may read them
    // after that.
    auto* views = network.get();
    engine::services::setGameNetwork(std::move(network));
    auto sdk = std::make_unique<engine::services::RecordingSocialSdk>();
    auto* social = sdk.get();
    engine::services::setSocialSdk(std::move(sdk));
    qv::QVGameNetwork::loadAchievements();

    tapAt(parts()->facebook);
    ASSERT_EQ(social->calls().size(), 1u);  // logged out: the login comes first
    // The share is held back until the login is answered; the answer alone, without a second tap,
    // makes the feed post go out as call number two.
    social->answerLogin();
    ASSERT_EQ(social->calls().size(), 2u);
    EXPECT_EQ(social->calls()[1].request.path, "me/feed");
    EXPECT_EQ(social->calls()[1].request.params.text("name"), "Plimmets Plus - Puzzle Game");

    tapAt(parts()->gameCenter);
    ASSERT_EQ(views->leaderboardViews().size(), 1u);
    ASSERT_EQ(views->leaderboardViews()[0].boards.size(), 1u);
    EXPECT_EQ(views->leaderboardViews()[0].boards[0].name, "CLASSIC NORMAL");
    EXPECT_EQ(clicks(), 2u);

    qv::QVFB::reset();
    qv::QVGameNetwork::reset();
    qv::QVDB::reset();
    engine::services::setGameNetwork(nullptr);
    engine::services::setSocialSdk(nullptr);
}

TEST_F(ScreenHome, BackKeyReleaseSendsTheExitEventThenEndsTheRun) {
    int exits = 0;
    auto listener = engine::runtime().addEventListener("system", [&](const engine::Table& e) {
        if (e.get("type").asText() == "applicationExit") ++exits;
    });
    // Pressing the key is taken but does nothing yet, and the release of another key is not taken
    // at all. Only the back key's release sends the event and asks to quit.
    EXPECT_TRUE(key(KeyPhase::down));
    EXPECT_FALSE(engine::runtime().hasExited());
    EXPECT_FALSE(key(KeyPhase::up, "Space"));
    EXPECT_TRUE(key(KeyPhase::up));
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(engine::runtime().quitRequested());
}

TEST_F(ScreenHome, AnOverlayGetsTheBackKeyAndGivesItBackWhenItCloses) {
    tapAt(parts()->settings);
    settle();
    ASSERT_EQ(engine::sceneManager().overlayName(), game::settingsScreenModule);
    EXPECT_TRUE(game::captureBackKeyInstalled());
    EXPECT_TRUE(key(KeyPhase::up));  // swallowed: the application stays
    EXPECT_FALSE(engine::runtime().hasExited());

    engine::sceneManager().hideOverlay();
    settle();
    EXPECT_FALSE(game::captureBackKeyInstalled());
    // The same release that was swallowed under the overlay now ends the run, which shows that the
    // home screen has its key handling back.
    key(KeyPhase::up);
    EXPECT_TRUE(engine::runtime().hasExited());
}

TEST_F(ScreenHome, LeavingHandsTheBackKeyOverAndAReturnBuildsItAgain) {
    // Holding on to the old logo lets the test ask it whether it is alive after the screen has
    // gone. It also keeps its address from being used again, so the later comparison with the new
    // logo means something.
    auto firstLogo = parts()->logo;
    go(game::lobbyScreenModule);
    EXPECT_EQ(parts(), nullptr);
    EXPECT_TRUE(game::captureBackKeyInstalled());
    EXPECT_FALSE(firstLogo->isAlive());
    EXPECT_TRUE(key(KeyPhase::up));
    EXPECT_FALSE(engine::runtime().hasExited());

    go(game::homeScreenModule);
    ASSERT_NE(parts(), nullptr);
    EXPECT_NE(parts()->logo, firstLogo);
    EXPECT_EQ(plays("bgm_game"), 1u);  // still playing: not asked again

    // With the track stopped, coming home asks for it again and the count goes from 1 to 2. So the
    // request depends on whether the music is playing, not on whether this is the first visit.
    go(game::lobbyScreenModule);
    qv::QVAudio::shared().stopBgm();
    go(game::homeScreenModule);
    EXPECT_EQ(plays("bgm_game"), 2u);
    EXPECT_FALSE(game::captureBackKeyInstalled());
}

TEST_F(ScreenHome, LogoLettersBreatheBetweenTheirBoundsOnEachAxis) {
    // A logo that stood still would pass all the bounds below, so these two flags ask for real
    // movement. They gather over the whole run because the axes may well agree at a single moment.
    bool axesDiffer = false, moved = false;
    // 120 steps of 50 ms watch six seconds of the animation. The 1e-9 in the bounds leaves room
    // for rounding at the ends of the range.
    for (int step = 0; step < 120; ++step) {
        advance(50);
        for (size_t i = 0; i < parts()->logo->numChildren(); ++i) {
            const auto& letter = parts()->logo->child(i);
            EXPECT_GE(letter->xScale, 1 - 1e-9);
            EXPECT_LE(letter->xScale, 1.05 + 1e-9);
            EXPECT_GE(letter->yScale, 1 - 1e-9);
            EXPECT_LE(letter->yScale, 1.05 + 1e-9);
            axesDiffer |= std::abs(letter->xScale - letter->yScale) > 1e-4;
            moved |= letter->xScale > 1.001;
        }
    }
    EXPECT_TRUE(axesDiffer);
    EXPECT_TRUE(moved);
}

}  // namespace
