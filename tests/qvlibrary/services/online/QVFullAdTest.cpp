// The cross-promotion banner against a loopback fake of the maker's server: the banner info and
// its image downloaded into a real temporary folder, the hour-long image cache by modification
// time, the configured default on every failure, and the banner shown over a real stage.

#include "qvlibrary/services/QVFullAd.h"

#include <sys/time.h>

#include <filesystem>

#include "OnlineFixture.h"
#include "engine/core/Clock.h"
#include "engine/core/Json.h"
#include "engine/display/Shapes.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/widget/PushButton.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/services/QVFullAdInfo.h"
#include "tests/engine/display/TestImages.h"

namespace {

namespace FA = qv::QVFullAd;
using engine::Table;

// The tests drive one chain: init fetches the info file, picks a banner for this app id, then
// fetches that banner's image or reuses the cached copy, and showFullAd puts the choice on the
// stage. The choice and the parts on screen are module state shared by the whole process, so
// teardown resets them. SetUp serves a complete working setup, and each test then alters just the
// answer, file age or config it is about. Network steps finish only while frames are pumped, so
// choose must return before the choice is inspected.
constexpr const char* kApp = "com.test.plimmets";

class QVFullAd : public onlinetest::OnlineFixture {
  protected:
    void SetUp() override {
        // The base comes first: the info table below contains addresses on the server that it
        // starts.
        OnlineFixture::SetUp();
        qv::setQVConfig("configQV",
                        Table{{"androidBundle", kApp}, {"libAssetsFolder", "qvlibrary/QVAssets/"}});
        qv::setQVConfig(
            FA::kConfigName,
            Table{{"iosDefault", Table{{"img", "assets/Icon.png"}, {"url", "https://store.test/ios"}}},
                  {"androidDefault",
                   Table{{"img", "assets/Icon-ipad.png"}, {"url", "https://store.test/android"}}}});
        // These bytes are both the served promo image and the reference that cached files are
        // compared with.
        auto png = engine::files::read(onlinetest::resourceRoot() + "/assets/Icon-ipad.png");
        ASSERT_TRUE(png);
        picture = *png;
        serveInfo(info());
        server->on("GET", "/img/promo.png", {.body = picture, .contentType = "image/png"});
    }
    void TearDown() override {
        FA::reset();
        // A test may install a clock that is a local variable of its body, so the global pointer
        // must not carry over into the next test.
        engine::setWallClock(nullptr);
        OnlineFixture::TearDown();
    }

    // The info file: a banner for another game first, then ours.
    Table info(const std::string& key = "plimmetsPromo", const std::string& purge = "false") const {
        Table banners;
        banners.set("otherGame", Table{{"apps", Table::list({"com.test.other"})},
                                       {"img", server->url("/img/other.png")},
                                       {"url", "https://store.test/other"}});
        // Our id stands second in its list, so a match has to search the whole list and not just
        // its first entry. The purge flag travels as text, not as a JSON boolean.
        banners.set(key, Table{{"apps", Table::list({"com.test.x", kApp})},
                               {"img", server->url("/img/promo.png")},
                               {"url", "https://store.test/promo"},
                               {"purge", purge}});
        return banners;
    }
    // Tests call this again to change what the next init reads.
    void serveInfo(const Table& banners) {
        server->on("GET", "/info.json",
                   {.body = *engine::json::encode(banners).text, .contentType = "application/json"});
    }
    // The cached name is the banner key plus .jpg whatever the image format is: the PNG served
    // here ends up in plimmetsPromo.jpg.
    std::string cached(const std::string& key = "plimmetsPromo") const { return temporary / (key + ".jpg"); }
    size_t requestsFor(const std::string& path) const {
        size_t n = 0;
        // Each comparison adds 1 for a match and 0 otherwise.
        for (const auto& r : server->requests()) n += r.path == path;
        return n;
    }
    // Starts a choice and waits for it.
    void choose(const std::string& url) {
        // init returns before the downloads end, and the wait lasts until no request is pending,
        // which covers the info file and the image that follows it. A failed assertion leaves only
        // this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
        FA::init(url);
        ASSERT_TRUE(waitForNetwork());
    }

    std::string picture;
};

TEST_F(QVFullAd, TakesTheFirstBannerForThisAppAndShowsItOverAVeil) {
    ASSERT_NO_FATAL_FAILURE(choose(server->url("/info.json")));
    ASSERT_TRUE(FA::isReady());
    EXPECT_EQ(FA::chosen()->img, cached());
    EXPECT_EQ(FA::chosen()->url, "https://store.test/promo");
    EXPECT_FALSE(FA::chosen()->isDefault);
    EXPECT_EQ(engine::files::read(cached()), picture);
    EXPECT_TRUE(std::filesystem::exists(temporary / FA::kInfoFileName));
    // Exactly two requests, in this order: the image address is known only once the info file has
    // been read.
    ASSERT_EQ(server->requestCount(), 2u);
    EXPECT_EQ(server->requests()[0].path, "/info.json");
    EXPECT_EQ(server->requests()[1].path, "/img/promo.png");

    int belowReleases = 0;
    // This button lies under the veil at the point tapped below, so its counter shows whether a
    // touch gets through.
    auto below = engine::widget::PushButton::create(
        {.x = 40, .y = 450, .width = 60, .height = 40, .onRelease = [&](const auto&) { ++belowReleases; }});
    stage->insert(below);

    FA::showFullAd();
    const FA::Parts* p = FA::parts();
    ASSERT_TRUE(p && p->veil && p->closeImage && p->banner);
    // The last child is drawn on top, so the banner's group covers everything already on the
    // stage.
    EXPECT_EQ(stage->children().back(), p->group);
    EXPECT_DOUBLE_EQ(p->veil->alpha, 0.5);
    EXPECT_DOUBLE_EQ(p->veil->contentBounds().width(), qv::screenWidth());
    EXPECT_DOUBLE_EQ(p->veil->contentBounds().height(), qv::screenHeight());
    // The image is placed by its centre: 22 is half of its 44 points, which puts it flush in the
    // top right corner.
    EXPECT_DOUBLE_EQ(p->closeImage->x, qv::screenRight() - 22);
    EXPECT_DOUBLE_EQ(p->closeImage->y, qv::screenTop() + 22);
    EXPECT_DOUBLE_EQ(p->closeImage->width(), 44);
    EXPECT_DOUBLE_EQ(p->banner->width(), 320);
    // The banner's y is its centre, so with 160 points above it the top edge starts exactly at the
    // bottom of the screen.
    EXPECT_DOUBLE_EQ(p->banner->y, qv::screenBottom() + 160) << "it starts just below the screen";
    // The slide is over within 260 ms. The second showing below advances only 125 ms to catch it
    // halfway.
    engine::runtime().advanceMs(260);
    EXPECT_DOUBLE_EQ(p->banner->y, qv::centerY());
    EXPECT_EQ(analytics->names(), std::vector<std::string>{"fullbanner-impression"});

    tap(40, 450);  // the veil: nothing reacts
    EXPECT_EQ(belowReleases, 0);
    EXPECT_NE(FA::parts(), nullptr);
    tap(qv::screenRight() - 22, qv::screenTop() + 22);
    EXPECT_EQ(FA::parts(), nullptr);
    EXPECT_TRUE(browser->opened().empty());
    EXPECT_EQ(stage->children().back(), below) << "nothing of the banner is left";

    // No new init is needed, because the choice survives closing the banner.
    FA::showFullAd();
    engine::runtime().advanceMs(125);
    // The banner reaches 160 above its centre, so a tap 100 below the screen's centre hits it once
    // its own centre is at most 260 below that of the screen.
    tap(qv::centerX(), qv::centerY() + 100);  // on the banner while it slides up
    EXPECT_EQ(browser->opened(), std::vector<std::string>{"https://store.test/promo"});
    EXPECT_EQ(FA::parts(), nullptr);
    // The same tap that the veil swallowed earlier now reaches the button, taking the count from 0
    // to 1.
    tap(40, 450);
    EXPECT_EQ(belowReleases, 1);

    // The back key closes it as the close button does, and is not the game's meanwhile.
    FA::showFullAd();
    // The release is the event that counts: it is reported as handled while the banner is up, and
    // as unhandled once the banner has gone, so the game can act on it again.
    engine::input::router().dispatchKey({"back", engine::input::KeyPhase::down});
    EXPECT_TRUE(engine::input::router().dispatchKey({"back", engine::input::KeyPhase::up}));
    EXPECT_EQ(FA::parts(), nullptr);
    EXPECT_FALSE(engine::input::router().dispatchKey({"back", engine::input::KeyPhase::up}));
}

TEST_F(QVFullAd, TheBannerDrawsCentredOverTheWhiteVeil) {
    auto backend = openWindow();
    ASSERT_NE(backend, nullptr);
    // The rectangle fills the 320 by 480 stage with black. A white veil at alpha 0.5 then gives
    // 0.5 * 255 + 0.5 * 0 = 127.5, hence the 128 expected below.
    auto below =
        engine::Rect::create({.x = 160, .y = 240, .width = 320, .height = 480, .fill = {0, 0, 0, 255}});
    backend->stage().insert(below);
    ASSERT_NO_FATAL_FAILURE(choose(server->url("/info.json")));
    FA::showFullAd();
    engine::runtime().advanceMs(300);
    auto frame = capture(*backend, "qv_fullad");
    ASSERT_TRUE(frame);
    // Black below the veil shows as mid grey; the banner covers the centre.
    const uint32_t veil = testimages::pixel(frame.get(), 20, 100);
    EXPECT_NEAR(testimages::red(veil), 128, 8);
    EXPECT_NEAR(testimages::blue(veil), 128, 8);
    const uint32_t centre = testimages::pixel(frame.get(), 320, 480);
    // The picture's own colour is left open; the check fails only when red and blue are both
    // within 8 of the veil's grey.
    EXPECT_FALSE(std::abs(testimages::red(centre) - 128) < 8 && std::abs(testimages::blue(centre) - 128) < 8);
    // The banner sits on the window's stage, so it is closed and the fixture's stage made root
    // again before the local window is destroyed.
    FA::close();
    world.root(stage);
}

TEST_F(QVFullAd, TheImageIsKeptForAnHourByItsModificationTime) {
    // A frozen clock keeps the ages exact, however long the downloads take.
    engine::FixedWallClock clock;
    engine::setWallClock(&clock);
    struct Case {
        const char* name;
        std::optional<int64_t> age;  // of the cached file; none: no file
        const char* purge;
        std::string cachedBytes;
        bool downloads;
    };
    // The limit is 3600 seconds, tested one second to either side. The purged and garbage files
    // are only 10 seconds old, so age cannot be why they are downloaded again.
    const Case cases[] = {
        {"fresh", 3599, "false", picture, false},       {"stale", 3601, "false", picture, true},
        {"purged", 10, "true", picture, true},          {"missing", std::nullopt, "false", "", true},
        {"not an image", 10, "false", "garbage", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case leaves a good picture behind, which would otherwise serve as the cache
        // in the case that needs no file.
        std::filesystem::remove(cached());
        if (c.age) {
            ASSERT_TRUE(engine::files::writeAtomic(cached(), c.cachedBytes));
            // Writing stamps the file with the real time, so it is backdated afterwards, relative
            // to the frozen clock. The second entry is the modification time; the first is the
            // access time.
            const struct timeval times[2] = {{clock.nowSeconds() - *c.age, 0},
                                             {clock.nowSeconds() - *c.age, 0}};
            ASSERT_EQ(::utimes(cached().c_str(), times), 0);
        }
        serveInfo(info("plimmetsPromo", c.purge));
        server->clearRequests();
        ASSERT_NO_FATAL_FAILURE(choose(server->url("/info.json")));
        EXPECT_EQ(requestsFor("/img/promo.png"), c.downloads ? 1u : 0u);
        ASSERT_TRUE(FA::isReady());
        EXPECT_EQ(FA::chosen()->img, cached());
        // Reused or downloaded, the file ends up holding the good picture, so garbage has been
        // overwritten.
        EXPECT_EQ(engine::files::read(cached()), picture);
    }
}

TEST_F(QVFullAd, EveryFailureFallsBackToTheConfiguredBanner) {
    struct Case {
        const char* name;
        // Breaks one thing in the working setup that the loop restores before each case.
        std::function<void()> serve;
        std::string url;
        const char* warning;
    };
    const std::string infoUrl = server->url("/info.json");
    const Case cases[] = {
        {"no address", [] {}, "", "WARNING: No json url specified, using default"},
        {"placeholder address", [] {}, "https://files.example.invalid/info.json",
         "WARNING : QVFullAd : service - off (placeholder address on files.example.invalid)"},
        {"info missing", [this] { server->on("GET", "/info.json", {.status = 404}); }, infoUrl,
         "WARNING: Fullbanner Info Download failed, using default"},
        {"info not JSON", [this] { server->on("GET", "/info.json", {.body = "{\"plimmetsPromo\": ["}); },
         infoUrl, "WARNING: Fullbanner Info unreadable, using default"},
        {"no banner for this app",
         [this] {
             Table banners = info();
             // Setting a key to nil removes it, which leaves only the other game's banner in the
             // file.
             banners.set("plimmetsPromo", engine::nil);
             serveInfo(banners);
         },
         infoUrl, "WARNING: No fullbanner for this app, using default"},
        {"image fails", [this] { server->on("GET", "/img/promo.png", {.status = 500}); }, infoUrl,
         "WARNING: Fullbanner Img Download failed, using default"},
        {"image is no picture",
         [this] { server->on("GET", "/img/promo.png", {.body = "<html>sorry</html>"}); }, infoUrl,
         "WARNING: Fullbanner Img Download failed, using default"},
        {"key leads out of the folder", [this] { serveInfo(info("../../escape")); }, infoUrl,
         "WARNING : QVFullAd : init - a banner key that is not a plain name (letters, digits, '-' and '_') "
         "was "
         "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both answers are put back first, so a failure served for an earlier case cannot cause
        // the fallback in this one.
        serveInfo(info());
        server->on("GET", "/img/promo.png", {.body = picture});
        c.serve();
        server->clearRequests();
        // A new capture for each case keeps an earlier warning from satisfying the check; several
        // cases share the same text.
        engine::log::Capture log;
        ASSERT_NO_FATAL_FAILURE(choose(c.url));
        EXPECT_TRUE(log.contains(c.warning)) << testing::PrintToString(log.lines());
        ASSERT_TRUE(FA::isReady());
        EXPECT_TRUE(FA::chosen()->isDefault);
        // No platform is pretended here, and the iOS entry is the one used.
        EXPECT_EQ(FA::chosen()->img, "assets/Icon.png");
        EXPECT_EQ(FA::chosen()->url, "https://store.test/ios");
    }
    // From a folder /a/b/c the key ../../escape would lead to /a/escape.jpg, two levels up, which
    // is the place looked at here.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(temporary.path()).parent_path().parent_path() /
                                         "escape.jpg"));
    // This counts only the last case, as requests are cleared before each one, so the refused key
    // has to stay last in the table.
    EXPECT_EQ(requestsFor("/img/promo.png"), 0u) << "a refused banner's image is not fetched";

    FA::showFullAd();  // the default shows from the resources
    ASSERT_NE(FA::parts(), nullptr);
    EXPECT_DOUBLE_EQ(FA::parts()->banner->width(), 320);

    pretend("android");
    // Without an address init goes straight to the default, now taken from the android entry.
    ASSERT_NO_FATAL_FAILURE(choose(""));
    EXPECT_EQ(FA::chosen()->url, "https://store.test/android");
}

TEST_F(QVFullAd, WithoutADefaultABannerIsNeverReady) {
    // With the default gone and the info file answering 404, there is nothing left to choose.
    qv::removeQVConfig(FA::kConfigName);
    server->on("GET", "/info.json", {.status = 404});
    engine::log::Capture log;
    ASSERT_NO_FATAL_FAILURE(choose(server->url("/info.json")));
    EXPECT_FALSE(FA::isReady());
    FA::showFullAd();
    EXPECT_EQ(FA::parts(), nullptr);
    EXPECT_TRUE(log.contains("WARNING: QVFullAd not initiated yet, call init first"));
    // An impression is logged only for a banner really shown.
    EXPECT_TRUE(analytics->names().empty());
}

TEST_F(QVFullAd, ANewInitDropsTheChoiceOnItsWay) {
    Table slow;
    slow.set("slowPromo", Table{{"apps", Table::list({kApp})},
                                {"img", server->url("/img/promo.png")},
                                {"url", "https://store.test/slow"}});
    server->on("GET", "/slow.json",
               {.body = *engine::json::encode(slow).text, .contentType = "application/json", .delayMs = 300});
    // This choice is still waiting for its delayed answer when the next init replaces it.
    FA::init(server->url("/slow.json"));
    ASSERT_NO_FATAL_FAILURE(choose(server->url("/info.json")));
    // The condition never holds, so frames run for the full 500 ms, well past the 300 ms delay.
    testsupport::pumpFramesUntil([] { return false; }, 500);  // long enough for the slow answer
    EXPECT_EQ(FA::chosen()->url, "https://store.test/promo");
    // A file here would mean the dropped choice had gone on to fetch its image.
    EXPECT_FALSE(std::filesystem::exists(cached("slowPromo")));
}

TEST(QVFullAdInfo, ABannerKeyIsAFileNameOnlyWhenItIsAPlainName) {
    for (const char* plain : {"promo", "promo_2-b", "A9", "7"})
        EXPECT_TRUE(qv::QVFullAdInfo::isPlainKey(plain)) << plain;
    // Dots and both kinds of slash are refused, since the key becomes part of a path. So are
    // non-ASCII bytes and a trailing newline.
    for (const char* refused : {"", ".", "..", "a/b", "../x", "a.b", "a b", "a\\b", "caf\xc3\xa9", "x\n"})
        EXPECT_FALSE(qv::QVFullAdInfo::isPlainKey(refused)) << refused;
    // The longest key accepted is 100 characters.
    EXPECT_TRUE(qv::QVFullAdInfo::isPlainKey(std::string(100, 'k')));
    EXPECT_FALSE(qv::QVFullAdInfo::isPlainKey(std::string(101, 'k')));

    // Whole-number keys come back from JSON as numbers; malformed entries are passed over.
    auto reading = qv::QVFullAdInfo::read(
        R"({"a": {"apps": "com.app", "img": "i", "url": "u"}, "b": {"apps": ["com.app"], "url": "u"},)"
        R"( "7": {"apps": ["com.app"], "img": "https://i.test/7.png", "url": "https://u.test/7", "purge": "true"}})",
        "com.app");
    // Entry a gives its apps as a string and b has no image, so the match is the last entry. Its
    // numeric-looking key is text again, and the text "true" has become a boolean.
    ASSERT_TRUE(reading.readable);
    ASSERT_TRUE(reading.banner);
    EXPECT_EQ(reading.banner->key, "7");
    EXPECT_TRUE(reading.banner->purge);
    EXPECT_EQ(reading.malformed, 1u);
    EXPECT_FALSE(qv::QVFullAdInfo::read("[1, 2", "com.app").readable);
}

}  // namespace
