// The More Games page: its title bar and close button over a real stage, the web pop-up it opens,
// what its address listener does with each kind of address, and the page drawn by the game's own
// web view from a loopback server.

#include "qvlibrary/services/QVMoreGames.h"

#include "OnlineFixture.h"
#include "engine/app/HttpBridges.h"
#include "engine/input/Input.h"
#include "engine/native/InGameWebPopup.h"
#include "engine/native/NativeLayer.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/Files.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "tests/engine/display/TestImages.h"

namespace {

namespace MG = qv::QVMoreGames;
using engine::Table;

// The tests open the page through the module and watch where each address goes: into the web
// pop-up, to the browser, or nowhere. Most use the recording pop-up, whose request and fail calls
// play the part of a page being followed or breaking. The last two install the in-game web view
// instead, so that real responses pass through the same listener. The open page is process-wide
// state, so teardown closes it before the fixture takes the stage away.
constexpr const char* kPage = "https://games.test/?from=plimmets";
constexpr const char* kCloseLink = "plimmets-moregames://close";
constexpr const char* kStore = "https://apps.test/app/";

class QVMoreGames : public onlinetest::OnlineFixture {
  protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        qv::setQVConfig("configQV", Table{{"libAssetsFolder", "qvlibrary/QVAssets/"}});
        qv::setQVConfig(MG::kConfigName,
                        Table{{"url", kPage}, {"closeLink", kCloseLink}, {"appStoreURL", kStore}});
    }
    void TearDown() override {
        // Several tests end with the page already closed, so close has to accept that nothing is
        // open.
        MG::close();
        OnlineFixture::TearDown();
    }
};

TEST_F(QVMoreGames, OpensTheConfiguredPageBelowATitleBarWithAClose) {
    MG::open();
    const MG::Parts* p = MG::parts();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(stage->children().back(), p->group);
    EXPECT_EQ(p->background->fill, (engine::Color{45, 45, 45, 255}));
    EXPECT_DOUBLE_EQ(p->background->contentBounds().height(), qv::screenHeight());
    EXPECT_EQ(p->title->text()->text(), "More Games");
    EXPECT_DOUBLE_EQ(p->title->x, qv::centerX());
    EXPECT_DOUBLE_EQ(p->title->y, qv::screenTop() + 23);
    ASSERT_TRUE(p->title->shadowText());
    // The shadow lies one point above the text.
    EXPECT_DOUBLE_EQ(p->title->shadowText()->y - p->title->text()->y, -1);
    EXPECT_EQ(p->closeButton->id(), engine::Value("closeBtn"));
    // The button is placed by its centre, 22 in from both edges, which is half the height of the
    // 44 point bar.
    EXPECT_DOUBLE_EQ(p->closeButton->x, qv::screenRight() - 22);
    EXPECT_DOUBLE_EQ(p->closeButton->y, qv::screenTop() + 22);

    ASSERT_EQ(popup->shown().size(), 1u);
    const auto& shown = popup->shown()[0];
    EXPECT_EQ(shown.url, kPage);
    EXPECT_DOUBLE_EQ(shown.x, qv::screenLeft());
    // The page starts under the 44 point bar and is shorter by the same amount, so it ends at the
    // bottom of the screen.
    EXPECT_DOUBLE_EQ(shown.y, qv::screenTop() + 44);
    EXPECT_DOUBLE_EQ(shown.width, qv::screenWidth());
    EXPECT_DOUBLE_EQ(shown.height, qv::screenHeight() - 44);
    EXPECT_TRUE(shown.hasBackground);

    // The second open first cancels the page that is showing, so the stage still holds one group,
    // not two.
    MG::open("https://games.test/other");  // one page at a time
    EXPECT_EQ(popup->cancelCount(), 1u);
    EXPECT_EQ(stage->numChildren(), 1u);

    tap(qv::screenRight() - 22, qv::screenTop() + 22);
    EXPECT_FALSE(MG::isOpen());
    EXPECT_FALSE(popup->isShowing());
    EXPECT_EQ(stage->numChildren(), 0u);
}

TEST_F(QVMoreGames, EachAddressThePageLeadsToIsLoadedOpenedOrClosesThePage) {
    struct Case {
        const char* name;
        std::function<bool()> act;  // the listener's answer
        // Two separate outcomes: whether the pop-up may load the address, and whether the page is
        // still open afterwards.
        bool loads, staysOpen;
        std::vector<std::string> opened;
        size_t alerts;
    };
    // The close link and the store address are matched as prefixes, since both arrive here with
    // something appended. Script and file addresses are refused, but the page stays open.
    const Case cases[] = {
        {"a web link", [this] { return popup->request("https://games.test/puzzle"); }, true, true, {}, 0},
        {"the close link",
         [this] { return popup->request(std::string(kCloseLink) + "?now=1"); },
         false,
         false,
         {},
         0},
        {"the store",
         [this] { return popup->request(std::string(kStore) + "id123"); },
         false,
         false,
         {std::string(kStore) + "id123"},
         0},
        {"the back key",
         [] {
             engine::input::router().dispatchKey({"back", engine::input::KeyPhase::down});
             // No address is involved here, so the result is turned round: a handled key gives
             // false, which fits the column for not loading.
             return !engine::input::router().dispatchKey({"back", engine::input::KeyPhase::up});
         },
         false,
         false,
         {},
         0},
        {"a script address", [this] { return popup->request("javascript:alert(1)"); }, false, true, {}, 0},
        {"a file address", [this] { return popup->request("file:///etc/passwd"); }, false, true, {}, 0},
        {"no connection",
         [this] {
             // Only the missing connection is reported to the player. The timeout further down
             // closes the page without an alert.
             popup->fail(engine::native::kWebErrorNotConnected,
                         "The Internet connection appears to be offline.");
             return false;
         },
         false,
         false,
         {},
         1},
        {"another load error",
         [this] {
             popup->fail(engine::native::kWebErrorTimedOut, "The request timed out.");
             return false;
         },
         false,
         false,
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The browser's record is cleared for each case, while the alerts keep adding up and are
        // therefore compared with the count taken just before.
        browser->clear();
        const size_t alertsBefore = alerts->shown().size();
        MG::open();
        EXPECT_EQ(c.act(), c.loads);
        EXPECT_EQ(MG::isOpen(), c.staysOpen);
        EXPECT_EQ(popup->isShowing(), c.staysOpen);
        EXPECT_EQ(browser->opened(), c.opened);
        // This must stop the case on a mismatch, because the last alert is read straight after it.
        ASSERT_EQ(alerts->shown().size(), alertsBefore + c.alerts);
        if (c.alerts) {
            const auto& alert = alerts->shown().back().params;
            EXPECT_EQ(alert.title, "Error");
            EXPECT_EQ(alert.message, "The Internet connection appears to be offline.");
            EXPECT_EQ(alert.buttons, std::vector<std::string>{"Ok"});
        }
        // Cases that leave the page open would otherwise have it cancelled by the next open.
        MG::close();
    }
}

TEST_F(QVMoreGames, OnlyWebAddressesOfARealServiceOpen) {
    engine::log::Capture log;
    // Each refused address logs one warning. These three and the open without a configured address
    // below make the four counted at the end.
    for (const char* url :
         {"javascript:void(0)", "file:///tmp/page.html", "https://games.example.invalid/"}) {
        MG::open(url);
        EXPECT_FALSE(MG::isOpen()) << url;
    }
    // With an empty config, open has no address to fall back on.
    qv::setQVConfig(MG::kConfigName, Table());
    MG::open();
    EXPECT_FALSE(MG::isOpen());
    EXPECT_TRUE(popup->shown().empty());
    EXPECT_EQ(log.warnings().size(), 4u) << testing::PrintToString(log.lines());
    EXPECT_TRUE(log.contains("QVMoreGames : service - off (placeholder address on games.example.invalid)"));
}

// The game's own web view draws the page from a loopback server under the title bar.
TEST_F(QVMoreGames, ThePageDrawsUnderTheTitleBar) {
    server->on("GET", "/games",
               {.body = "<html><body style='margin:0;background:#3080f0'><p>Our games</p></body></html>",
                .contentType = "text/html"});
    // The window's stage has to be the root before the page opens, as the title bar and the web
    // view are both drawn on it.
    auto backend = openWindow();
    ASSERT_NE(backend, nullptr);
    auto layer = engine::native::NativeLayer::create(backend->stageRef());
    // The in-game view takes the place of the recording pop-up, and fetches through the same HTTP
    // client that waitForNetwork watches.
    engine::native::setWebPopup(
        engine::native::InGameWebPopup::create({.layer = layer, .fetch = engine::httpFetch()}));

    MG::open(server->url("/games"));
    ASSERT_TRUE(waitForNetwork());
    engine::runtime().advanceFrames(1);
    auto frame = capture(*backend, "qv_moregames");
    ASSERT_TRUE(frame);

    // At scale 2 the bar ends at pixel 88, so row 20 lies in the bar and row 600 in the page. Blue
    // tells them apart, 45 against 240; red is nearly equal, 45 against 48.
    const uint32_t bar = testimages::pixel(frame.get(), 20, 20),
                   page = testimages::pixel(frame.get(), 20, 600);
    EXPECT_NEAR(testimages::red(bar), 45, 6);
    EXPECT_NEAR(testimages::blue(bar), 45, 6);
    EXPECT_NEAR(testimages::red(page), 0x30, 6);
    EXPECT_NEAR(testimages::blue(page), 0xf0, 6);

    // The page goes first, while its layer and window still exist. Then the layer is released and
    // the fixture's stage made root again, before the window is destroyed at the end of the test.
    MG::close();
    layer.reset();
    world.root(stage);
    engine::native::setWebPopup(nullptr);
}

// Over real HTTP: the page after its redirects, and its images, pass the page's listener; a
// redirect to the store opens the store and closes the page before anything is asked of it.
TEST_F(QVMoreGames, RedirectsAndImagesOfThePagePassItsListener) {
    testimages::TempDir dir;
    ASSERT_TRUE(testimages::writePng(dir.file("icon.png"), 8, 8, 0xff20c040));
    server->on("GET", "/games", {.redirectTo = server->url("/landed")});
    server->on("GET", "/landed",
               {.body = "<html><body style='margin:0'><img style='display:block' src='icon.png'>"
                        "<a href='next.html'>next</a></body></html>",
                .contentType = "text/html"});
    server->on("GET", "/icon.png",
               {.body = *engine::files::read(dir.file("icon.png")), .contentType = "image/png"});
    server->on("GET", "/away", {.redirectTo = std::string(kStore) + "id9"});
    auto backend = openWindow();
    ASSERT_NE(backend, nullptr);
    auto layer = engine::native::NativeLayer::create(backend->stageRef());
    auto owned = engine::native::InGameWebPopup::create({.layer = layer, .fetch = engine::httpFetch()});
    // Ownership moves into the global slot on the next line, so this plain pointer is kept for
    // looking inside and must not be used once the slot is cleared.
    auto* inGame = owned.get();
    engine::native::setWebPopup(std::move(owned));

    MG::open(server->url("/games"));
    ASSERT_TRUE(waitForNetwork());
    ASSERT_NE(inGame->view(), nullptr);
    ASSERT_NE(inGame->view()->page(), nullptr);
    // The page reports the address it landed on, not the one it was opened with.
    EXPECT_EQ(inGame->view()->page()->address(), server->url("/landed"));
    std::vector<std::string> paths;
    for (const auto& r : server->requests()) paths.push_back(r.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/games", "/landed", "/icon.png"}));

    server->clearRequests();
    // The first page is still open here, and this call replaces it.
    MG::open(server->url("/away"));
    ASSERT_TRUE(waitForNetwork());
    EXPECT_EQ(browser->opened(), std::vector<std::string>{std::string(kStore) + "id9"});
    EXPECT_FALSE(MG::isOpen());
    // The single request is the one for /away: its redirect went to the browser and brought
    // nothing more from this server.
    EXPECT_EQ(server->requestCount(), 1u);

    MG::close();
    layer.reset();
    world.root(stage);
    engine::native::setWebPopup(nullptr);
}

}  // namespace
