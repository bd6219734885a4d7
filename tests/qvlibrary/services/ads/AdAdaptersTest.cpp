// Each ad network's adapter against its loopback fake: the exact request its network expects,
// and what it makes of a banner, no ad, garbage and an error status.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Random.h"
#include "qvlibrary/services/QVAdmediator/AdPage.h"
#include "qvlibrary/services/QVAdmediator/admediator_admob.h"
#include "qvlibrary/services/QVAdmediator/admediator_herewead.h"
#include "qvlibrary/services/QVAdmediator/admediator_houseads.h"
#include "qvlibrary/services/QVAdmediator/admediator_inmobi.h"
#include "qvlibrary/services/QVAdmediator/admediator_inneractive.h"
#include "qvlibrary/services/QVAdmediator/admediator_tapit.h"
#include "tests/qvlibrary/services/ads/AdsWorld.h"

namespace {

using namespace adstest;

// Both addresses stand in each banner reply and in the page expected for it, so an adapter that
// swapped image and link would fail the page comparison. The .test ending is reserved for testing
// and names no real host.
constexpr const char* kImage = "https://img.test/ad.png";
constexpr const char* kClick = "https://click.test/go";

class AdAdapters : public AdsWorld {
  protected:
    // Asks once and waits for the answer.
    engine::Table askOnce(qv::AdAdapter& adapter, uint64_t id = 1) {
        // The count is taken before the request because an adapter may answer before requestAd
        // returns, as the house ads do. Taken afterwards, such an answer would already be counted
        // and the wait would be for one more that does not come.
        size_t before = answers.size();
        adapter.requestAd({id});
        EXPECT_TRUE(waitForAnswers(before + 1));
        // When the wait failed there may be no new answer. The empty table then keeps the caller
        // from reading the answer of an earlier request, or back() of an empty list.
        return answers.size() > before ? answers.back() : engine::Table();
    }
    void expectNoProblems() {
        // ADD_FAILURE records a problem and goes on, so one run reports everything the fake
        // objected to.
        for (const auto& p : fake->problems()) ADD_FAILURE() << p;
    }
};

// Two platforms, five networks and four kinds of answer make 40 requests. The answers are checked
// one by one in the inner loop; what the fake objected to in the requests gathers meanwhile and is
// read once at the end.
TEST_F(AdAdapters, EachAsksWhatItsNetworkExpectsAndReadsItsAnswers) {
    const std::string imagePage = qv::ads::imageLinkPage(kViewport, kClick, kImage);
    // bannerPage is the whole page expected for a banner. Admob and Tapit have pages of their own
    // because these networks send html, in which the adapter renames the viewport and target
    // attributes; the other three send an image and a link and share imagePage.
    struct Network {
        AdNetwork network;
        const char* adapter;
        engine::Table params;
        std::string bannerPage;
    } networks[] = {
        {AdNetwork::Admob, "admediator_admob", engine::Table{{"publisherId", "a1496ced2842262"}},
         "<html><head>" + std::string(kViewport) +
             "<meta charset='utf-8'><meta name=\"viewport_disabled\" "
             "content=\"width=device-width\"></head><body "
             "style=\"margin:0\"><a href=\"" +
             kClick + "\"><img src=\"" + kImage + "\"/></a></body></html>"},
        {AdNetwork::Herewead, "admediator_herewead", engine::Table{{"channelId", 12}, {"zoneId", "z7"}},
         imagePage},
        {AdNetwork::Inmobi, "admediator_inmobi",
         engine::Table{{"clientKey", "4028cb8b2c3a0b45012c406824e800ba"}}, imagePage},
        {AdNetwork::Inneractive, "admediator_inneractive",
         engine::Table{{"clientKey", "Plim_Plimmets_iPhone"}}, imagePage},
        {AdNetwork::Tapit, "admediator_tapit", engine::Table{{"zoneId", 2811}},
         "<html><head>" + std::string(kViewport) +
             "</head><body style=\"margin:0; padding:0; text-align:center\"><a href=\"" + kClick +
             "\" target_disabled=\"_blank\"><img src=\"" + kImage + "\"/></a></body></html>"},
    };
    for (const char* platform : {"ios", "android"}) {
        usePlatform(platform);
        for (auto& n : networks) {
            // One adapter takes all four answers in turn, with the banner first, so nothing of
            // that banner may leak into the no ad, garbage and error answers that follow it.
            auto adapter = this->adapter<qv::AdAdapter>(n.adapter, n.params);
            ASSERT_NE(adapter, nullptr);
            for (AdAnswer kind :
                 {AdAnswer::Banner, AdAnswer::NoAd, AdAnswer::Garbage, AdAnswer::ErrorStatus}) {
                // Without the trace a failure in these nested loops would not tell which platform,
                // adapter and kind of answer it belongs to.
                SCOPED_TRACE(std::string(platform) + " " + n.adapter + " answer " +
                             std::to_string(int(kind)));
                // An ad that is not there is counted through its image: one the fake serves.
                const std::string image = kind == AdAnswer::NoAd ? base + "/beacon.gif" : kImage;
                serveAdNetwork(*fake, n.network, adReply(n.network, kind, image, kClick),
                               {.android = android});
                // The id is 40 plus the number of the kind, so the four requests to one adapter
                // carry different ids. An answer that came with the id of an earlier request would
                // fail the next check.
                engine::Table answer = askOnce(*adapter, 40 + static_cast<uint64_t>(kind));
                EXPECT_EQ(answer.number("request"), 40 + int(kind));
                EXPECT_EQ(answer.text("network"), n.adapter);
                EXPECT_EQ(answer.boolean("available"), kind == AdAnswer::Banner);
                EXPECT_EQ(answer.text("htmlContent"), kind == AdAnswer::Banner ? n.bannerPage : "");
            }
        }
    }
    expectNoProblems();
}

// With an empty network table tapit still gets an adapter. It answers no ad inside requestAd
// itself, so a caller waiting for an answer is not left hanging, and the fake sees no request.
TEST_F(AdAdapters, AServiceThatIsOffSendsNothingAndAnswersNoAd) {
    qv::setQVConfig("configQVAdNetworks", engine::Table());
    auto tapit = qv::loadAdAdapter("admediator_tapit", {});
    tapit->init(engine::Table{{"zoneId", "1"}});
    tapit->requestAd({9});
    ASSERT_EQ(answers.size(), 1u);  // at once
    EXPECT_FALSE(answers[0].boolean("available"));
    EXPECT_EQ(fake->requestCount(), 0u);
    // Null is a different result from a service that is off: tapit above gave an adapter that
    // answers, this name gives none, so a caller has to test the pointer before using it.
    EXPECT_EQ(qv::loadAdAdapter("admediator_madvertise", {}), nullptr);
}

TEST_F(AdAdapters, AdmobCountsSkipsAndTimesItsRequests) {
    serveAdNetwork(*fake, AdNetwork::Admob, adReply(AdNetwork::Admob, AdAnswer::NoAd));
    auto admob = adapter<qv::AdmobAdapter>("admediator_admob",
                                           engine::Table{{"publisherId", "slot&1"}, {"test", true}});
    // The space and the dot make the encoding visible: iPhone 4.1 has to arrive as iPhone+4%2E1,
    // the space as a plus sign and the dot as %2E.
    admob->setDevice("iPhone 4.1", "armv7");
    for (int i = 0; i < 6; ++i) {
        askOnce(*admob);
        // The clock goes forward by 7 after each request and the second request must report
        // ptime=7000, so the adapter sends thousandths of the clock's unit. The first request has
        // no earlier one to measure from and reports 1.
        clock.advance(7);
    }
    auto sent = requestsTo(AdNetwork::Admob);
    ASSERT_EQ(sent.size(), 6u);
    // The counter starts at 1 and wraps after 4, so the fifth request carries 0 and the sixth 1
    // again. The ampersand at the end of each text keeps askip=1 from matching a longer number
    // such as 10.
    const char* skips[] = {"askip=1&", "askip=2&", "askip=3&", "askip=4&", "askip=0&", "askip=1&"};
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_NE(sent[i].query.find(skips[i]), std::string::npos) << i;
    EXPECT_NE(sent[0].query.find("&ptime=1&"), std::string::npos);
    // prl is absent from the first request and present in the second, so like ptime it depends on
    // an earlier request.
    EXPECT_EQ(sent[0].query.find("prl="), std::string::npos);
    EXPECT_NE(sent[1].query.find("&ptime=7000&"), std::string::npos);
    EXPECT_NE(sent[1].query.find("&jsv=3&prl="), std::string::npos);
    EXPECT_NE(sent[1].query.find("&net=wi&adtest=on"), std::string::npos);
    // Test mode sends the test publisher id; the device facts are form-encoded.
    EXPECT_NE(sent[0].query.find("&slotname=a14e5e1b2c3d4f5&platform=iPhone+4%2E1&submodel=armv7&"),
              std::string::npos);
    EXPECT_NE(sent[0].query.find("&app_name=com.plimmets.test&"), std::string::npos);
    expectNoProblems();
}

// The listener's result says whether the address may load inside the banner. Opening it outside is
// a separate effect, seen in the opener, so a false result alone does not tell whether anything
// opened.
TEST_F(AdAdapters, AdmobLinksOpenOnlyOnTheirTouchAndOnlyOnce) {
    auto admob = adapter<qv::AdmobAdapter>("admediator_admob", engine::Table{{"publisherId", "p"}});
    // The fake serves /ping for the click link at the end. No ad is requested in this test, so
    // that fetch must be the single request counted.
    fake->on("GET", "/ping", {.body = "ok"});
    auto listener = admob->customWebPopupListener();
    ASSERT_TRUE(listener);
    auto touched = [&](const std::string& url) { return listener({.url = url, .touched = true}); };
    // An opening follows the touch with a short delay, so the clock moves 20 ms before the opener
    // is read.
    auto opened = [&] {
        advance(20);
        return opener->opened();
    };
    // The adapter's own page passes even with a query behind its name, while another file address
    // is refused: the file scheme alone is not enough.
    const std::string page = "file://" + temporary.path() + "/webview.html?1";

    EXPECT_TRUE(listener({.url = page}));
    EXPECT_FALSE(listener({.url = "file:///etc/passwd"}));
    // Its own host loads inside the banner; another opens outside, once per touch.
    EXPECT_TRUE(touched(base + "/admob/landing"));
    EXPECT_FALSE(listener({.url = "https://shop.test/", .errorCode = -1009}));
    EXPECT_FALSE(listener({.url = "https://shop.test/"}));  // no touch: a page cannot open anything
    EXPECT_TRUE(opened().empty());
    EXPECT_FALSE(touched("https://shop.test/"));
    EXPECT_EQ(opened(), std::vector<std::string>{"https://shop.test/"});

    opener->clear();
    // The value of u is encoded and has no host. %2Faclk%3Fad%3D7 decodes to /aclk?ad=7, which the
    // adapter completes with its network's own address to base + /admob/aclk?ad=7.
    const std::string open = "gmsg://mobileads.test/open?u=%2Faclk%3Fad%3D7";
    EXPECT_FALSE(touched(open));
    EXPECT_FALSE(touched(open));  // the same link seen twice opens once
    EXPECT_EQ(opened(), std::vector<std::string>{base + "/admob/aclk?ad=7"});
    EXPECT_FALSE(touched(open));  // a third time it opens again
    EXPECT_EQ(opened().size(), 2u);

    // A click link is fetched in the background, where an open link goes to the opener. Two
    // touches on the same link must end in one request.
    const std::string click = "gmsg://mobileads.test/click?u=" + engine::net::urlEncode(base + "/ping");
    touched(click);
    touched(click);
    ASSERT_TRUE(settle());
    EXPECT_EQ(fake->requestCount(), 1u);
}

TEST_F(AdAdapters, HereweadKnowsItsPlayerAndCountsAnAdThatIsNotThere) {
    // The name is read while the adapter is created. It can therefore be cleared right after
    // create, and the user id checked below still belongs to Jefe; clearing it also keeps it from
    // staying set for later tests.
    qv::setOurPlayerName("Jefe");
    auto settings = testsupport::fakeAdNetworkSettings(base).table("herewead").value();
    // The player name is the key of the hash and userIdText its message, so both must match the
    // published example to the letter.
    settings.set("userIdText", "what do ya want for nothing?");
    auto herewead = qv::HereweadAdapter::create(
        {.userAgent = testsupport::expectedUserAgent(false), .viewportTag = kViewport, .settings = settings});
    qv::setOurPlayerName(std::nullopt);
    herewead->init(engine::Table{{"channelId", "c"}, {"zoneId", "z"}, {"test", true}});
    // The HMAC-MD5 of RFC 2104's second example.
    EXPECT_EQ(herewead->userId(), "750c783e6ab0b503eaa86e310a5db738");
    // The session id is the user id, an underscore and a rest that is left open here. rfind with
    // position 0 tests for a prefix without searching further.
    EXPECT_EQ(herewead->sessionId().rfind("750c783e6ab0b503eaa86e310a5db738_", 0), 0u);

    fake->on("GET", "/beacon.gif", {.body = "GIF89a"});
    serveAdNetwork(*fake, AdNetwork::Herewead,
                   adReply(AdNetwork::Herewead, AdAnswer::NoAd, base + "/beacon.gif"));
    EXPECT_FALSE(askOnce(*herewead).boolean("available"));
    // The image of the missing ad is fetched as a request of its own. The answer may arrive before
    // that fetch is done, so everything has to come to rest before the requests are counted.
    ASSERT_TRUE(settle());
    auto requests = fake->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].body.find("<RequestType>TEST</RequestType>"), std::string::npos);
    EXPECT_EQ(requests[1].path, "/beacon.gif");
    // An answer that does not say whether the ad exists has none.
    serveAdNetwork(
        *fake, AdNetwork::Herewead,
        {.body =
             "<ad><imageSource>https://i.test/a.png</imageSource><clickUrl>https://c.test/</clickUrl></ad>"});
    EXPECT_FALSE(askOnce(*herewead).boolean("available"));
    expectNoProblems();
}

TEST_F(AdAdapters, HouseAdsStartAtTheWeightedDrawThenTakeTurns) {
    // A seed whose first draw from 0 to 100 is 25.
    uint64_t seed = 0;
    while (engine::Random(seed).integer(0, 100) != 25) ++seed;
    // The adapter draws from the shared generator, so the seed has to be set before the adapter is
    // made and asked.
    engine::random().seed(seed);
    engine::Table banners = engine::Table::list(
        {engine::Table{{"image", "https://h.test/1.png"}, {"target", "https://h.test/1"}, {"weight", 20}},
         engine::Table{{"image", "https://h.test/2.png"}, {"target", "https://h.test/2"}, {"weight", 30}},
         engine::Table{{"image", "javascript:alert(1)"}, {"target", "https://h.test/x"}, {"weight", 0}},
         engine::Table{{"image", "https://h.test/3.png"}, {"target", "https://h.test/3"}, {"weight", 50}}});
    auto house = adapter<qv::HouseAdsAdapter>("admediator_houseads", banners);
    // A javascript address is no web address, so that banner is dropped and three of four remain.
    // Its weight is 0, which leaves the total of the others at 100.
    EXPECT_EQ(house->banners().size(), 3u);
    std::vector<std::string> served;
    for (int i = 0; i < 4; ++i) {
        house->requestAd({static_cast<uint64_t>(i + 1)});
        ASSERT_EQ(answers.size(), static_cast<size_t>(i + 1));  // before requestAd returned
        EXPECT_TRUE(answers.back().boolean("available"));
        served.push_back(answers.back().text("adUrl"));
    }
    // The weights 20, 30 and 50 end their ranges at 20, 50 and 100. The draw of 25 lies above 20
    // and within 50, so banner 2 comes first; after that the order of the list counts and not the
    // weights: 3, 1 and 2 again.
    EXPECT_EQ(served, (std::vector<std::string>{"https://h.test/2", "https://h.test/3", "https://h.test/1",
                                                "https://h.test/2"}));
    EXPECT_EQ(answers[0].text("imageUrl"), "https://h.test/2.png");
    EXPECT_EQ(fake->requestCount(), 0u);
}

// With test set, the configured key live gives way to the test site id, which must appear both in
// the header and as the first field of the body, and the request goes to the sandbox.
TEST_F(AdAdapters, InmobiTestModeUsesTheSandboxAndTheTestSite) {
    serveAdNetwork(*fake, AdNetwork::InmobiSandbox, adReply(AdNetwork::InmobiSandbox, AdAnswer::Banner));
    auto inmobi =
        adapter<qv::InmobiAdapter>("admediator_inmobi", engine::Table{{"clientKey", "live"}, {"test", true}});
    EXPECT_TRUE(askOnce(*inmobi).boolean("available"));
    auto sent = requestsTo(AdNetwork::InmobiSandbox);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("X-Mkhoj-SiteID"), "4028cb962895efc50128fc99d4b7025b");
    EXPECT_EQ(sent[0].body.rfind("mk-siteid=4028cb962895efc50128fc99d4b7025b&", 0), 0u);
    expectNoProblems();
}

TEST_F(AdAdapters, InneractiveCarriesItsClientIdAndServesFullAds) {
    auto inner =
        adapter<qv::InneractiveAdapter>("admediator_inneractive", engine::Table{{"clientKey", "app id"}});
    // The requests are collected anew at each call, so the latest is included. at() throws when
    // request i was not made, where an index would read past the end.
    auto query = [&](size_t i) { return requestsTo(AdNetwork::Inneractive).at(i).query; };
    serveAdNetwork(*fake, AdNetwork::Inneractive, adReply(AdNetwork::Inneractive, AdAnswer::NoAd));
    askOnce(*inner);
    // The space becomes %20 here, while Admob's query writes it as a plus sign, so the two
    // encodings cannot stand in for each other.
    EXPECT_NE(query(0).find("aid=app%20id&"), std::string::npos);
    EXPECT_NE(query(0).find("&cid=0&t="), std::string::npos);
    // The id of a refusal goes with the next request; an error keeps it.
    serveAdNetwork(*fake, AdNetwork::Inneractive, adReply(AdNetwork::Inneractive, AdAnswer::ErrorStatus));
    askOnce(*inner);
    EXPECT_NE(query(1).find("&cid=CID42&t="), std::string::npos);
    // This answer is read without an error but names no client, so the id goes back to 0 and the
    // full ad request sends cid=0. The error status before it left CID42 in place.
    serveAdNetwork(*fake, AdNetwork::Inneractive, {.body = "<tns:Response Error=\"OK\"/>"});
    askOnce(*inner);
    EXPECT_NE(query(2).find("&cid=CID42&t="), std::string::npos);

    serveAdNetwork(*fake, AdNetwork::Inneractive, adReply(AdNetwork::Inneractive, AdAnswer::Banner));
    // A full ad uses the same client id as the banners but adds fs=true to its request and answers
    // into a list of its own.
    inner->requestFullAd({77});
    ASSERT_TRUE(waitForFullAnswers(1));
    EXPECT_NE(query(3).find("&cid=0&fs=true&t="), std::string::npos);  // no id in the last answer
    EXPECT_EQ(fullAnswers[0].number("request"), 77);
    EXPECT_TRUE(fullAnswers[0].boolean("available"));
    EXPECT_EQ(answers.size(), 3u);  // a full answer is no banner answer
    expectNoProblems();
}

TEST_F(AdAdapters, TapitAnswersByKind) {
    auto tapit = [&](bool alerts, bool swap) {
        return adapter<qv::TapitAdapter>(
            "admediator_tapit",
            engine::Table{{"zoneId", "7"}, {"enableAlertAds", alerts}, {"swapButtons", swap}});
    };
    auto serve = [&](const std::string& body) { serveAdNetwork(*fake, AdNetwork::Tapit, {.body = body}); };
    const std::string alert =
        R"({"type":"alert","adtitle":"More games?","declinestring":"No","calltoaction":"Yes","clickurl":"https://c.test/"})";

    auto plain = tapit(false, false);
    serve(R"({"type":"video","html":"x"})");
    EXPECT_FALSE(askOnce(*plain).boolean("available"));
    serve(alert);
    // Without enableAlertAds an alert counts as no ad, just like the video type above, and no
    // dialog appears.
    EXPECT_FALSE(askOnce(*plain).boolean("available"));
    EXPECT_TRUE(alerts->shown().empty());
    // A tall ad is no banner: no ad for the mediator, nothing shown.
    serve(R"({"type":"html","html":"<b>big</b>","adWidth":300,"adHeight":53})");
    EXPECT_FALSE(askOnce(*plain).boolean("available"));
    EXPECT_TRUE(popup->shown().empty());

    // With alerts enabled the same body counts as an available ad. Its htmlContent stays empty
    // because the adapter shows the dialog itself and there is no page for a mediator to display.
    auto swapped = tapit(true, true);
    serve(alert);
    engine::Table answer = askOnce(*swapped);
    EXPECT_TRUE(answer.boolean("available"));
    EXPECT_EQ(answer.text("htmlContent"), "");
    ASSERT_NE(alerts->front(), nullptr);
    EXPECT_EQ(alerts->front()->message, "More games?");
    EXPECT_EQ(alerts->front()->buttons, (std::vector<std::string>{"Yes", "No"}));
    // swapButtons puts the text of calltoaction first, so index 0 is Yes, and answering with it
    // opens clickurl.
    ASSERT_TRUE(alerts->answer(0));
    EXPECT_EQ(opener->opened(), std::vector<std::string>{"https://c.test/"});

    // An interstitial the application asked for shows the tall ad at its place.
    serve(R"({"type":"html","html":"<b>big</b>","adWidth":300,"adHeight":53})");
    // Both interstitial requests below write their phases into this list by reference, so it has
    // to outlive them.
    std::vector<std::string> news;
    swapped->requestInterstitialAds(0, 60, [&](const std::string& phase) { news.push_back(phase); });
    ASSERT_TRUE(settle());
    EXPECT_EQ(swapped->interstitialState(), qv::TapitAdapter::Interstitial::Displaying);
    ASSERT_NE(popup->current(), nullptr);
    EXPECT_EQ(popup->current()->y, 60);
    EXPECT_EQ(popup->current()->height, 53);
    // The interstitial has a page file of its own, apart from the webview.html of the mediator's
    // banner, so neither overwrites the other.
    EXPECT_EQ(popup->current()->url.rfind("webview_tapit.html?", 0), 0u);
    EXPECT_FALSE(popup->request("https://shop.test/"));
    advance(20);
    EXPECT_EQ(news, (std::vector<std::string>{"displaying", "adclicked"}));
    EXPECT_EQ(opener->opened().back(), "https://shop.test/");
    auto last = requestsTo(AdNetwork::Tapit).back();
    EXPECT_NE(last.query.find("adtype=2&"), std::string::npos);

    serve(R"({"error":"none"})");
    // An error answer has to end in Idle as well as in the notavailable phase; the application
    // hears of it through the same callback.
    swapped->requestInterstitialAds(0, 0, [&](const std::string& phase) { news.push_back(phase); });
    ASSERT_TRUE(settle());
    EXPECT_EQ(news.back(), "notavailable");
    EXPECT_EQ(swapped->interstitialState(), qv::TapitAdapter::Interstitial::Idle);
    expectNoProblems();
}

}  // namespace
