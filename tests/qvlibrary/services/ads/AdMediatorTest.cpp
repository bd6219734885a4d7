// The ad mediator on the virtual clock with a seeded draw, over real adapters and the loopback
// fakes of their networks (and, for counting draws, over networks that never answer).

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "engine/core/Random.h"
#include "engine/storage/Files.h"
#include "tests/qvlibrary/services/ads/AdsWorld.h"
#include "tests/support/Touch.h"

namespace {

using namespace adstest;

// A network that counts the requests it gets and never answers.
class SilentAdapter : public qv::AdAdapter {
  public:
    explicit SilentAdapter(qv::AdAdapterContext context) : AdAdapter(std::move(context)) {}
    void init(const engine::Value&) override {}
    // As no answer comes, no fallback to another network starts, and asked counts just the times
    // this network was chosen.
    void requestAd(const qv::AdRequest&) override { ++asked; }
    int asked = 0;
};

// enabled is left at its default, so a test that wants a network switched off writes its entry out
// in full.
qv::AdNetworkEntry entry(const char* name, double weight, double priority = 0,
                         engine::Value params = engine::Table()) {
    return {.name = name, .backfillpriority = priority, .weight = weight, .networkParams = std::move(params)};
}

class AdMediator : public AdsWorld {
  protected:
    void SetUp() override {
        AdsWorld::SetUp();
        // SetUp runs before each test, so this name is registered again each time. From then on
        // the mediator loads the silent network by name like any other.
        qv::registerAdAdapter("test_silent", [](qv::AdAdapterContext c) -> qv::AdAdapterRef {
            return std::make_shared<SilentAdapter>(std::move(c));
        });
    }

    // The mediator comes back hidden and without networks. A test adds its networks and then calls
    // show and start before it expects a banner.
    std::shared_ptr<qv::AdMediator> mediator(double adDelay = 30) {
        auto m = qv::AdMediator::create({.parent = stage});
        m->init(0, 430, adDelay);
        return m;
    }
    static SilentAdapter& silent(const qv::AdMediator& m, size_t i) {
        // The cast is unchecked, so network i must have been added as test_silent. at() at least
        // throws when i is out of range.
        return static_cast<SilentAdapter&>(*m.networks().at(i));
    }
    // A PNG banner of one colour, served by the fake at path.
    void serveImage(const std::string& path, Uint32 argb, int w = 320, int h = 50) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, argb);
        // All images pass through this one file. Its bytes are copied into the reply before the
        // function returns, so the next call may overwrite it. Its name does not begin like the
        // mediator's image files, which one test counts in this same folder.
        const std::string file = temporary / "made.png";
        IMG_SavePNG(s, file.c_str());
        SDL_FreeSurface(s);
        fake->on("GET", path, {.body = engine::files::read(file).value_or(""), .contentType = "image/png"});
    }
    // A name goes into the image's path as well as into the target, so it has to match a path
    // given to serveImage if the image is to load.
    engine::Table houseBanners(std::initializer_list<const char*> names) {
        engine::Table list;
        for (const char* n : names)
            list.append(engine::Table{{"image", base + "/img/" + n + ".png"},
                                      {"target", std::string("https://house.test/") + n},
                                      {"weight", 100}});
        return list;
    }
};

TEST_F(AdMediator, DrawsHonourTheWeightsTopUpAndRanges) {
    // Weights that sum to less than 100 are scaled up in proportion: 30 and 20 become 60 and 40.
    // Three times 10 gives 33 each, rounded down, and the missing 1 goes to the first. A sum above
    // 100 stays as it is, and a weight of 0 has an empty range.
    struct Case {
        std::vector<double> weights;
        std::vector<double> toppedUp;
        std::vector<double> maxima;
        std::vector<double> shares;  // of the draws, in percent
    } cases[] = {
        {{50, 30, 20}, {50, 30, 20}, {50, 80, 100}, {50, 30, 20}},
        {{10, 10, 10}, {34, 33, 33}, {34, 67, 100}, {34, 33, 33}},
        {{30, 20}, {60, 40}, {60, 100}, {60, 40}},
        {{70, 50}, {70, 50}, {70, 120}, {70, 30}},  // the second only for draws from 71 to 100
        {{25, 0, 75}, {25, 0, 75}, {25, 25, 100}, {25, 0, 75}},
    };
    // The fixed seed makes the shares the same in each run. For a share of 50 percent over 10000
    // draws the standard deviation is half a point, so the tolerance of 2 points below is wide.
    engine::random().seed(2024);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.weights));
        auto m = mediator();
        m->addNetwork({.name = "test_silent", .enabled = false, .weight = 100});
        for (double w : c.weights) m->addNetwork(entry("test_silent", w));
        ASSERT_EQ(m->networks().size(), c.weights.size());  // the disabled one takes no part
        m->show();
        m->start();
        constexpr int kDraws = 10000;
        // The loop begins at 1 because start makes the first draw itself, which brings the total
        // to 10000.
        for (int i = 1; i < kDraws; ++i) m->tick();
        for (size_t i = 0; i < c.weights.size(); ++i) {
            EXPECT_EQ(m->networks()[i]->weight, c.toppedUp[i]);
            EXPECT_EQ(m->networks()[i]->idx, static_cast<int>(i + 1));
            EXPECT_EQ(m->ranges()[i].max, c.maxima[i]);
            EXPECT_NEAR(100.0 * silent(*m, i).asked / kDraws, c.shares[i], 2) << "network " << i + 1;
        }
    }
}

TEST_F(AdMediator, TicksComeEveryAdDelayButNeverWhileHidden) {
    auto m = mediator(30);
    m->addNetwork(entry("test_silent", 100));
    m->start();
    // By 95 s the ticks of 30, 60 and 90 s have gone by without a request. The beat ran on all the
    // same, so the next tick is due at 120 s.
    advance(95 * 1000);
    EXPECT_EQ(silent(*m, 0).asked, 0);  // hidden from the start: nobody would see a banner
    m->show();                          // nothing to show yet: asked at once
    EXPECT_EQ(silent(*m, 0).asked, 1);
    advance(25 * 1000);  // the tick after 95 s fell at 120 s
    EXPECT_EQ(silent(*m, 0).asked, 2);
    m->hide();
    EXPECT_TRUE(m->isPaused());
    advance(120 * 1000);
    EXPECT_EQ(silent(*m, 0).asked, 2);
    m->show();  // a request is still on its way: none more, and the beat goes on from where it stood
    EXPECT_EQ(silent(*m, 0).asked, 2);
    EXPECT_FALSE(m->isPaused());
    // hide came right at the tick of 120 s, so the beat stood at its beginning and a full 30 s
    // have to pass before the third request.
    advance(30 * 1000);
    EXPECT_EQ(silent(*m, 0).asked, 3);
}

TEST_F(AdMediator, NoAdFallsBackByPriorityUntilEveryNetworkFailed) {
    for (AdNetwork n : {AdNetwork::Admob, AdNetwork::Inmobi, AdNetwork::Tapit})
        serveAdNetwork(*fake, n, adReply(n, AdAnswer::NoAd));
    auto m = mediator();
    // The weight of 100 makes Admob the certain draw, and the two networks with weight 0 come in
    // as fallbacks. Tapit is added before Inmobi but asked after it: the lower backfillpriority,
    // 1, goes before 2.
    m->addNetwork(entry("admediator_admob", 100, 3, engine::Table{{"publisherId", "p"}}));
    m->addNetwork(entry("admediator_tapit", 0, 2, engine::Table{{"zoneId", "1"}}));
    m->addNetwork(entry("admediator_inmobi", 0, 1, engine::Table{{"clientKey", "k"}}));
    m->show();
    m->start();
    ASSERT_TRUE(waitForAnswers(3));
    // After the third answer things are given time to settle, so that a fourth request, if one
    // were made, would show up in the count.
    ASSERT_TRUE(settle());
    auto requests = fake->requests();
    ASSERT_EQ(requests.size(), 3u);  // and then nothing until the next tick
    EXPECT_EQ(requests[0].path, testsupport::adNetworkPath(AdNetwork::Admob));
    EXPECT_EQ(requests[1].path, testsupport::adNetworkPath(AdNetwork::Inmobi));
    EXPECT_EQ(requests[2].path, testsupport::adNetworkPath(AdNetwork::Tapit));
    for (const auto& n : m->networks()) EXPECT_TRUE(n->failedToLoad) << n->name;

    // Hidden while an answer is on its way: its "no ad" asks nobody else.
    fake->clearRequests();
    auto slowNoAd = adReply(AdNetwork::Admob, AdAnswer::NoAd);
    // The delay keeps the answer on its way long enough for hide to come between the request and
    // the answer.
    slowNoAd.delayMs = 300;
    serveAdNetwork(*fake, AdNetwork::Admob, slowNoAd);
    m->tick();
    m->hide();
    ASSERT_TRUE(waitForAnswers(4));
    ASSERT_TRUE(settle());
    // The same refusal by Admob led to three requests above. Now that the mediator is hidden, it
    // stays at one.
    EXPECT_EQ(fake->requestCount(), 1u);
    for (const auto& p : fake->problems()) ADD_FAILURE() << p;
}

TEST_F(AdMediator, ALateAnswerIsDroppedNotGivenToTheNetworkAskedNow) {
    serveAdNetwork(*fake, AdNetwork::Tapit,
                   adReply(AdNetwork::Tapit, AdAnswer::TooLate, "https://img.test/late.png"));
    serveAdNetwork(*fake, AdNetwork::Inmobi,
                   adReply(AdNetwork::Inmobi, AdAnswer::Banner, "https://img.test/now.png"));
    auto m = mediator(30);
    m->addNetwork(entry("admediator_tapit", 50, 2, engine::Table{{"zoneId", "1"}}));
    m->addNetwork(entry("admediator_inmobi", 50, 1, engine::Table{{"clientKey", "k"}}));
    // A seed that draws TapIt at the first tick and InMobi at the second.
    uint64_t seed = 0;
    // The loop repeats the mediator's own draw: real() times 100, rounded down, plus 1, gives 1 to
    // 100. Up to 50 belongs to TapIt, above that to InMobi. Should the mediator's formula or its
    // number of draws for a tick change, this has to change with it.
    for (;; ++seed) {
        engine::Random r(seed);
        double first = std::floor(r.real() * 100) + 1, second = std::floor(r.real() * 100) + 1;
        if (first <= 50 && second > 50) break;
    }
    engine::random().seed(seed);
    m->show();
    m->start();
    EXPECT_EQ(m->currentNetwork()->name, "admediator_tapit");
    // The second tick comes while TapIt's answer is still out, so InMobi is the current network
    // when that answer arrives.
    advance(30 * 1000);
    EXPECT_EQ(m->currentNetwork()->name, "admediator_inmobi");
    ASSERT_TRUE(waitForAnswers(2, 3000));  // InMobi's at once, TapIt's too late
    ASSERT_TRUE(settle());
    EXPECT_EQ(answers[0].text("network"), "admediator_inmobi");
    EXPECT_EQ(answers[1].text("network"), "admediator_tapit");
    ASSERT_NE(popup->current(), nullptr);
    ASSERT_TRUE(m->bannerPage());
    EXPECT_NE(m->bannerPage()->find("now.png"), std::string::npos);
    EXPECT_EQ(m->bannerPage()->find("late.png"), std::string::npos);
    // One popup in all means that the late banner neither replaced the page nor opened another
    // popup, and the flag below shows that it did not mark TapIt as the network on display.
    EXPECT_EQ(popup->shown().size(), 1u);
    EXPECT_FALSE(m->networks()[0]->usesWebPopup);
}

TEST_F(AdMediator, APageThatCameWhileHiddenShowsWithoutANewRequest) {
    serveAdNetwork(*fake, AdNetwork::Tapit, adReply(AdNetwork::Tapit, AdAnswer::TooLate));
    auto m = mediator();
    m->addNetwork(entry("admediator_tapit", 100, 1, engine::Table{{"zoneId", "1"}}));
    m->show();
    m->start();
    m->hide();
    ASSERT_TRUE(waitForAnswers(1));
    // The answer that came while hidden is kept as a page, but no popup is made for it; the next
    // show turns it into one.
    EXPECT_EQ(popup->current(), nullptr);
    ASSERT_TRUE(m->bannerPage());
    m->show();
    ASSERT_NE(popup->current(), nullptr);
    EXPECT_EQ(popup->current()->y, 430);
    EXPECT_EQ(popup->current()->width, 320);
    EXPECT_EQ(popup->current()->height, 50);
    EXPECT_FALSE(popup->current()->hasBackground);
    // The address is relative to baseFolder, and what follows the question mark is no part of the
    // file's name: on disk the page is plain webview.html, as read below.
    EXPECT_EQ(popup->current()->url, "webview.html?1800000000");
    EXPECT_EQ(popup->current()->baseFolder, temporary.path());
    // The page on disk carries the banner's style.
    auto page = engine::files::read(temporary / "webview.html");
    ASSERT_TRUE(page);
    EXPECT_NE(page->find("#adContainer { width:320; height:50;"), std::string::npos);
    // The request made at start is still the only one, so the second show used the page it had.
    EXPECT_EQ(requestsTo(AdNetwork::Tapit).size(), 1u);
}

TEST_F(AdMediator, ItsPagesLoadOnlyThemselvesAndOpenLinksOnlyOnATouch) {
    serveAdNetwork(*fake, AdNetwork::Inmobi, adReply(AdNetwork::Inmobi, AdAnswer::Banner));
    auto m = mediator();
    m->addNetwork(entry("admediator_inmobi", 100, 1, engine::Table{{"clientKey", "k"}}));
    m->show();
    m->start();
    ASSERT_TRUE(waitForAnswers(1));
    ASSERT_NE(popup->current(), nullptr);
    // Called directly, the listener shows its bare decision on each combination of address, touch
    // and error, without the popup in between.
    auto listener = popup->current()->listener;
    EXPECT_TRUE(listener({.url = "file://" + temporary.path() + "/webview.html?1800000000"}));
    // A touch and the right folder are not enough: the mediator's own image file is refused too,
    // and the page itself is the one file accepted here.
    EXPECT_FALSE(
        listener({.url = "file://" + temporary.path() + "/admediator_tmp_adimage_1", .touched = true}));
    EXPECT_FALSE(listener({.url = "file:///etc/passwd", .touched = true}));
    EXPECT_FALSE(listener({.url = "https://click.test/go"}));
    EXPECT_FALSE(listener({.url = "https://click.test/go", .errorCode = -1009, .touched = true}));
    advance(20);
    EXPECT_TRUE(opener->opened().empty());
    // This goes through the popup and, unlike the direct calls above, leads to an opening. The
    // page is refused the load at once, while the opener gets the address after a delay.
    EXPECT_FALSE(popup->request("https://click.test/go"));
    EXPECT_TRUE(opener->opened().empty());  // 10 ms later
    advance(20);
    EXPECT_EQ(opener->opened(), std::vector<std::string>{"https://click.test/go"});
}

TEST_F(AdMediator, ImageBannersSlideAwayAndBack) {
    serveImage("/img/red.png", 0xFFFF0000);
    serveImage("/img/blue.png", 0xFF0000FF);
    auto m = mediator();
    // The 600 ms are split in two: 300 ms out to the target at x = -320, where the banner is
    // swapped, and 300 ms back to its place.
    m->useAnimation(-320, 430, 600);
    m->addNetwork(entry("admediator_houseads", 100, 1, houseBanners({"red", "blue"})));
    auto red = m->networks()[0]->name;
    m->show();
    m->start();
    ASSERT_TRUE(testsupport::pumpFramesUntil([&] { return m->bannerImage() != nullptr; }));
    auto first = m->bannerImage();
    // The reference stays good across the swap because the group is kept and just the image in it
    // changes.
    auto& group = *m->bannerGroup();
    // Nothing showed before: the banner comes in from the target.
    EXPECT_NEAR(group.x, -320, 20);
    // This is half of the way in, and half of 320 is 160. The margin of 20 allows for frames that
    // passed before the first check.
    advance(150);
    EXPECT_NEAR(group.x, -160, 20);
    advance(200);
    EXPECT_EQ(group.x, 0);
    EXPECT_EQ(group.y, 430);
    EXPECT_TRUE(first->isVisible);

    // The tick asks for the second banner. Once its image has loaded the slide begins, and settle
    // may already have let a few frames of it pass, which is why the position is taken as start.
    m->tick();
    ASSERT_TRUE(settle());
    const double start = group.x;
    advance(150);
    EXPECT_LT(group.x, start - 100);  // on its way out with the old banner
    EXPECT_EQ(m->bannerImage(), first);
    // Now 350 ms have gone by, more than the 300 ms of the way out, so the second image is in
    // place and on its way back.
    advance(200);
    auto second = m->bannerImage();
    EXPECT_NE(second, first);  // swapped at the target
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_TRUE(second->isVisible);
    advance(350);
    EXPECT_EQ(group.x, 0);
    // The first image's file went with it.
    size_t files = 0;
    // The second download wrote its own file, and the first was deleted with its image. A count of
    // 2 would mean that each new banner leaves a file behind.
    for (auto& f : std::filesystem::directory_iterator(temporary.path()))
        files += f.path().filename().string().rfind("admediator_tmp_adimage_", 0) == 0;
    EXPECT_EQ(files, 1u);

    // The banner's tap opens the house ad's target.
    testsupport::touch(engine::input::TouchPhase::began, 160, 455);
    testsupport::touch(engine::input::TouchPhase::ended, 160, 455);
    EXPECT_EQ(opener->opened().size(), 1u);
    // The check is on the beginning of the address and so leaves open which of the two banners is
    // showing.
    EXPECT_EQ(opener->opened().back().rfind("https://house.test/", 0), 0u);
}

TEST_F(AdMediator, WithWebViewAnImageAdIsAPageAndNothingIsDownloaded) {
    auto m = mediator();
    m->useWebView(true);
    m->addNetwork(entry(
        "admediator_houseads", 100, 1,
        engine::Table::list({engine::Table{
            {"image", "https://h.test/a.png"}, {"target", "https://h.test/a?x=1&y=2"}, {"weight", 100}}})));
    m->show();
    m->start();
    // There is nothing to wait for: house ads answer inside the request and the page needs no
    // download, so the popup is up when start returns.
    ASSERT_NE(popup->current(), nullptr);
    ASSERT_TRUE(m->bannerPage());
    EXPECT_NE(
        m->bannerPage()->find("<a href='https://h.test/a?x=1&amp;y=2'><img src='https://h.test/a.png'/></a>"),
        std::string::npos);
    EXPECT_TRUE(m->networks()[0]->usesWebPopup);
    ASSERT_TRUE(settle());
    EXPECT_EQ(fake->requestCount(), 0u);
}

TEST_F(AdMediator, AFullScreenAdGivesTheBannerItsStateBack) {
    serveAdNetwork(*fake, AdNetwork::Inneractive, adReply(AdNetwork::Inneractive, AdAnswer::Banner));
    auto m = mediator(30);
    m->addNetwork(entry("admediator_inneractive", 100, 1, engine::Table{{"clientKey", "k"}}));
    m->show();
    m->start();
    ASSERT_TRUE(waitForAnswers(1));
    const auto bannerPage = popup->current()->url;
    EXPECT_EQ(popup->current()->height, 50);

    // The full ad hides and pauses the banner. The state before it has to be remembered, because
    // hideFull returns to that state and does not simply show the banner.
    m->showFull({.frame = qv::AdFrame{0, 0, 320, 320}});
    EXPECT_TRUE(m->isHidden());
    EXPECT_TRUE(m->isPaused());
    EXPECT_FALSE(m->bannerGroup()->isVisible);
    ASSERT_TRUE(waitForFullAnswers(1));
    ASSERT_NE(popup->current(), nullptr);
    EXPECT_EQ(popup->current()->height, 320);
    EXPECT_NE(m->fullAdPage()->find("#adContainer { width:320; height:320;"), std::string::npos);
    m->showFull();  // one at a time
    EXPECT_EQ(fullAnswers.size(), 1u);

    m->hideFull();
    EXPECT_FALSE(m->isHidden());
    EXPECT_FALSE(m->isPaused());
    ASSERT_NE(popup->current(), nullptr);
    EXPECT_EQ(popup->current()->height, 50);  // the banner's page is back
    advance(30 * 1000);
    ASSERT_TRUE(settle());
    // The three are the first banner, the full ad and the banner of the tick 30 s after hideFull.
    EXPECT_EQ(requestsTo(AdNetwork::Inneractive).size(), 3u);  // and the beat goes on

    // This time the banner was hidden before the full ad came, so after hideFull it has to stay
    // hidden, without a popup.
    m->hide();
    m->showFull();  // the remembered full page shows at once in the default frame
    EXPECT_EQ(popup->current()->height, 480);
    m->hideFull();
    EXPECT_TRUE(m->isHidden());
    EXPECT_EQ(popup->current(), nullptr);
    ASSERT_TRUE(settle());
}

TEST_F(AdMediator, ConfigurationFromItsAddress) {
    fake->on("GET", "/ads.json",
             {.body = R"({"y": 430, "adDelay": 45, "useWebView": true, "xscale": 2, "yscale": 0.5,
                          "animation": {"enabled": true, "targetx": 0, "targety": 480, "duration": 400},
                          "networks": [
                            {"name": "admediator_houseads", "backfillpriority": 1, "weight": 60,
                             "networkParams": [{"image": "https://h.test/a.png", "target": "https://h.test/", "weight": 1}]},
                            {"name": "admediator_customHtml", "weight": 20},
                            {"name": "admediator_tapit", "enabled": false, "weight": 20}]})",
              .contentType = "application/json"});
    fake->on("GET", "/broken.json", {.body = "{\"adDelay\": "});
    // No init is called here: position, delay and networks are to come from the address alone.
    auto m = qv::AdMediator::create({.parent = stage});
    std::vector<bool> results;
    for (const char* path : {"/broken.json", "/missing.json", "/ads.json"}) {
        // One mediator takes all three in turn, so a truncated file and a missing one must report
        // false and still leave it able to accept the good one.
        m->initFromUrl(base + path, [&](bool ok) { results.push_back(ok); });
        ASSERT_TRUE(testsupport::pumpFramesUntil(
            [&] { return results.size() == 3 || !engine::net::http().pendingCount(); }));
    }
    ASSERT_TRUE(testsupport::pumpFramesUntil([&] { return results.size() == 3; }));
    EXPECT_EQ(results, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(m->adDelay(), 45);
    // The file gives no x, which therefore becomes 0.
    EXPECT_EQ(m->x(), 0);
    EXPECT_EQ(m->y(), 430);
    EXPECT_EQ(m->bannerGroup()->xScale, 2);
    ASSERT_EQ(m->networks().size(), 1u);  // one unknown to the library, one disabled
    EXPECT_EQ(m->networks()[0]->name, "admediator_houseads");
    m->show();
    m->start();
    // useWebView comes from the file as well, which is why the house ad ends up as a page and not
    // as a downloaded image.
    EXPECT_NE(m->bannerPage().value_or("").find("<img src='https://h.test/a.png'/>"), std::string::npos);
}

}  // namespace
