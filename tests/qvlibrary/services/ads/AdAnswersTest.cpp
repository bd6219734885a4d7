// What the ad components read from outside (answers, the mediation configuration) and the pages
// they build from it: the parts a server controls never leave their place in a page.

#include <gtest/gtest.h>

#include <string>

#include "qvlibrary/services/QVAdmediator/AdAnswers.h"
#include "qvlibrary/services/QVAdmediator/AdMediationConfig.h"
#include "qvlibrary/services/QVAdmediator/AdPage.h"

namespace {

using namespace qv::ads;

// A page that offers no place for the style comes back unchanged, so a caller can pass in whatever
// the server sent without looking at it first.
TEST(AdPage, StyleGoesIntoTheLastStyleOrHeadAndNowhereElse) {
    const std::string style =
        "#adContainer { width:320; height:50; display: table-cell; vertical-align: middle; } "
        "#adContainer img { display: block; margin: 0px auto; }";
    // The cases follow the order of choice. The text goes to the end of the last style element;
    // without one, a new style element is put before the closing head tag; where no head is opened
    // and then closed, nothing is inserted.
    struct Case {
        std::string page, expected;
    } cases[] = {
        {"<html><head><style type=\"text/css\">a{}</style><style type=\"text/css\">b{}</style></head></html>",
         "<html><head><style type=\"text/css\">a{}</style><style type=\"text/css\">b{}" + style +
             "</style></head></html>"},
        {"<html><head><title>x</title></head><body></body></html>",
         "<html><head><title>x</title><style type=\"text/css\">" + style +
             "</style></head><body></body></html>"},
        {"<html><body>no head at all</body></html>", "<html><body>no head at all</body></html>"},
        {"<html><head><title>never closed", "<html><head><title>never closed"},
        // A closing tag before any opening one is not the opening's.
        {"</head><head>", "</head><head>"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(insertAdStyle(c.page, 320, 50), c.expected) << c.page;
    // Sizes are written in their shortest form: 50 has no decimals, 320.5 keeps its one.
    EXPECT_NE(insertAdStyle("<head></head>", 320, 320.5).find("height:320.5;"), std::string::npos);
}

TEST(AdPage, ImageLinkPagesEscapeWhatTheServerSent) {
    EXPECT_EQ(
        imageLinkPage("<meta/>", "https://c.test/?a=1&b=2", "https://i.test/x.png"),
        "<html><head><meta/></head><body style=\"margin:0; padding:0;\"><div id=\"adContainer\"><a "
        "href=\"https://c.test/?a=1&amp;b=2\"><img src=\"https://i.test/x.png\"/></a></div></body></html>");
    // An address that tries to close its attribute stays inside it, in either quotes.
    std::string page =
        imageLinkPage("", "https://c.test/\"><script>x</script>", "https://i.test/'onload='x", '\'');
    // Both kinds of quote are escaped whichever one surrounds the attribute. This page uses single
    // quotes, yet the double quote in the link becomes &quot; too.
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("href='https://c.test/&quot;&gt;&lt;script&gt;x&lt;/script&gt;'"), std::string::npos);
    EXPECT_NE(page.find("src='https://i.test/&#39;onload=&#39;x'"), std::string::npos);
}

TEST(AdPage, OnlyWebAddressesAreAds) {
    // The scheme is matched without regard to case, so the second address passes although it is
    // written in capitals.
    for (const char* good : {"http://a.test/x", "HTTPS://a.test/?q=1"})
        EXPECT_TRUE(isWebAddress(good)) << good;
    // Naming http or https is not enough: a host must follow, and a space spoils the whole
    // address. //a.test/x fails because it leaves the scheme to the page it stands in.
    for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "//a.test/x", "https://",
                            "https://a.test/with space", "data:image/png;base64,AA", "ftp://a.test/"})
        EXPECT_FALSE(isWebAddress(bad)) << bad;
}

TEST(AdPage, ViewportTagOfEachPlatform) {
    // On the iPad the scale follows pixelsPerPoint: 2.1333 is used as it is, while 6.4 gives 3.2.
    // With noScalingOnIPad the scale stays 1 and the width shrinks instead, 320 / 2 = 160. Long
    // fractions are cut to 14 significant digits.
    struct Case {
        ViewportFacts facts;
        std::string expected;
    } cases[] = {
        {{.android = true, .pixelsPerPoint = 3},
         "<meta name=\"viewport\" content=\"width=320; initial-scale=1; minimum-scale=1; maximum-scale=2; "
         "user-scalable=0;\"/>"},
        {{.pixelsPerPoint = 2}, "<meta name=\"viewport\" content=\"width=320; user-scalable=0;\"/>"},
        {{.iPad = true, .pixelsPerPoint = 2.1333333333333333},
         "<meta name=\"viewport\" content=\"width=320; initial-scale=2.1333333333333; "
         "minimum-scale=2.1333333333333; maximum-scale=2.1333333333333; user-scalable=0;\"/>"},
        {{.iPad = true, .pixelsPerPoint = 6.4},
         "<meta name=\"viewport\" content=\"width=320; initial-scale=3.2; minimum-scale=3.2; "
         "maximum-scale=3.2; "
         "user-scalable=0;\"/>"},
        {{.iPad = true, .noScalingOnIPad = true, .pixelsPerPoint = 2},
         "<meta name=\"viewport\" content=\"width=160; initial-scale=1; minimum-scale=1; maximum-scale=1; "
         "user-scalable=0;\"/>"},
    };
    for (const auto& c : cases) EXPECT_EQ(viewportMetaTag(c.facts), c.expected);
}

TEST(AdAnswers, XmlAnswersAreReadWithOrWithoutCdata) {
    // In plain text the entity &amp; is decoded and the blanks around the link are trimmed. Inside
    // CDATA an ampersand is ordinary text and stays as it stands, as the second answer shows.
    auto plain = readHereweadAnswer(
        "<ad>\n  <imageSource>https://i.test/a.png?x=1&amp;y=2</imageSource>\n  <clickUrl> https://c.test/ "
        "</clickUrl></ad>");
    EXPECT_EQ(plain.image, "https://i.test/a.png?x=1&y=2");
    EXPECT_EQ(plain.click, "https://c.test/");
    // A missing exists element is kept apart from one that says 0. The Herewead adapter treats
    // both as no ad.
    EXPECT_FALSE(plain.exists.has_value());
    auto cdata = readHereweadAnswer(
        "<?xml version=\"1.0\"?><ad><imageSource><![CDATA[https://i.test/b.png]]></imageSource>"
        "<clickUrl><![CDATA[https://c.test/&x]]></clickUrl><exists><![CDATA[0]]></exists></ad>");
    EXPECT_EQ(cdata.image, "https://i.test/b.png");
    EXPECT_EQ(cdata.click, "https://c.test/&x");
    EXPECT_EQ(cdata.exists, "0");
    // A document that breaks off or does not nest gives no fields at all, so no half-read address
    // gets into a page.
    for (const char* broken : {"", "not xml", "<ad><imageSource>x</ad>", "<imageSource>"}) {
        auto a = readHereweadAnswer(broken);
        EXPECT_FALSE(a.image || a.click || a.exists) << broken;
    }

    auto inmobi = readInmobiAnswer(
        "<AdResponse><Ad><ImageURL>https://i.test/i.png</ImageURL>"
        "<AdURL>https://c.test/</AdURL></Ad></AdResponse>");
    ASSERT_TRUE(inmobi);
    EXPECT_EQ(inmobi->image, "https://i.test/i.png");
    // An image without its Ad element and without a link is no ad, so the whole result is empty
    // and not a record with one field filled.
    EXPECT_FALSE(readInmobiAnswer("<AdResponse><ImageURL>https://i.test/i.png</ImageURL></AdResponse>"));

    auto inner = readInneractiveAnswer(
        "<tns:Response Error=\"OK\" xmlns:tns=\"urn:x\"><tns:Client "
        "Id=\"77\"/><tns:Ad><tns:URL>https://c.test/"
        "</tns:URL><tns:Image>https://i.test/n.png</tns:Image></tns:Ad></tns:Response>");
    EXPECT_TRUE(inner.ok);
    EXPECT_EQ(inner.clientId, "77");
    ASSERT_TRUE(inner.ad);
    EXPECT_EQ(inner.ad->click, "https://c.test/");
    auto refused = readInneractiveAnswer("<tns:Response Error=\"NoAd\"/>");
    EXPECT_FALSE(refused.ok);
    // The text 0 stands for an answer without a client. The Inneractive adapter sends it as cid
    // when the last answer it read gave no id.
    EXPECT_EQ(refused.clientId, "0");
    EXPECT_FALSE(refused.ad);
}

TEST(AdAnswers, TapitAnswersByKind) {
    // The width comes as text and the height as a number; both have to be read as numbers.
    auto banner = readTapitAnswer(
        R"({"type":"html","html":"<a target=\"_blank\">x</a>","adWidth":"320","adHeight":50})");
    EXPECT_FALSE(banner.error);
    EXPECT_EQ(banner.type, "html");
    EXPECT_EQ(banner.adWidth, 320);
    EXPECT_EQ(banner.adHeight, 50);
    // The server's html goes into the body as it is, except that target becomes target_disabled, a
    // name that browsers give no meaning to.
    EXPECT_EQ(tapitPage("<v/>", banner.html),
              "<html><head><v/></head><body style=\"margin:0; padding:0; text-align:center\"><a "
              "target_disabled=\"_blank\">x</a></body></html>");
    // Valid JSON that is not an object, such as a list or a bare text, is an error just like a
    // truncated or an empty answer.
    for (const char* error : {R"({"error":"none"})", "[1,2]", "\"text\"", "{", ""})
        EXPECT_TRUE(readTapitAnswer(error).error) << error;
    auto alert = readTapitAnswer(
        R"({"type":"alert","adtitle":"Play more?","declinestring":"No","calltoaction":"Yes","clickurl":"https://c.test/"})");
    EXPECT_EQ(alert.type, "alert");
    EXPECT_EQ(alert.calltoaction, "Yes");
}

TEST(AdAnswers, AdmobPagesGetOurViewport) {
    EXPECT_FALSE(admobPage("<body>no page</body>", "<v/>"));
    // Both head elements get the viewport and charset tags right after they open. The page's own
    // viewport tag is renamed and not cut out, which leaves it in place without effect.
    EXPECT_EQ(
        admobPage("<html><head><meta name=\"viewport\" content=\"w\"></head><head></head></html>", "<v/>"),
        "<html><head><v/><meta charset='utf-8'><meta name=\"viewport_disabled\" content=\"w\"></head>"
        "<head><v/><meta charset='utf-8'></head></html>");
}

TEST(AdAnswers, GmsgLinks) {
    auto open =
        readGmsgLink("gmsg://mobileads.test/open?a=1&amp;u=%2Faclk%3Fx%3D1&u=https%3A%2F%2Fc.test%2F");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->path, "/open");
    EXPECT_EQ(open->u, "https://c.test/");  // a later key wins
    // A piece of the query without an equals sign is passed over and does not spoil the keys after
    // it.
    auto click = readGmsgLink("gmsg://mobileads.test/click?noequals&u=https%3A%2F%2Fp.test%2Fping");
    ASSERT_TRUE(click);
    EXPECT_EQ(click->path, "/click");
    EXPECT_EQ(click->u, "https://p.test/ping");
    // A link that ends with its host has the path /, so callers can compare path without testing
    // for an empty one.
    EXPECT_EQ(readGmsgLink("gmsg://host")->path, "/");
    EXPECT_FALSE(readGmsgLink("https://a.test/"));
}

// Single fields are read leniently and the whole strictly. A yscale that is text stays unset, a
// weight of -5 becomes 0, and two of four network entries are dropped; but without a numeric
// adDelay above 0 there is no configuration.
TEST(AdMediationConfig, ReadsWhatItCanAndRefusesWhatIsNoConfiguration) {
    auto c = qv::parseAdMediationConfig(R"({
        "x": 0, "y": 430, "adDelay": 30, "useWebView": true, "xscale": 2, "yscale": "no",
        "animation": {"enabled": true, "targetx": -320, "targety": 430, "duration": 600},
        "networks": [
            {"name": "admediator_houseads", "backfillpriority": 2, "weight": 40, "networkParams": [{"image": "i"}]},
            {"name": "admediator_admob", "enabled": false, "weight": -5},
            {"weight": 10},
            "admediator_tapit"
        ]})");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->y, 430);
    EXPECT_EQ(c->adDelay, 30);
    EXPECT_TRUE(c->useWebView);
    EXPECT_EQ(c->xscale, 2);
    EXPECT_FALSE(c->yscale);
    EXPECT_TRUE(c->animation.enabled);
    EXPECT_EQ(c->animation.targetx, -320);
    ASSERT_EQ(c->networks.size(), 2u);  // entries without a name are left out
    EXPECT_EQ(c->networks[0].backfillpriority, 2);
    // The JSON list under networkParams arrives as a table too, which is the form the house ads
    // take their banners in.
    EXPECT_TRUE(c->networks[0].networkParams.isTable());
    EXPECT_EQ(c->networks[1].enabled, false);
    EXPECT_EQ(c->networks[1].weight, 0);

    for (const char* bad : {"", "[]", "[{\"adDelay\": 5}]", "{\"networks\": []}", "{\"adDelay\": 0}",
                            "{\"adDelay\": \"30\"}", "{\"adDelay\": 5", "null"}) {
        // The text is new in each round, so a reason left by an earlier refusal cannot satisfy the
        // check for this one.
        std::string why;
        EXPECT_FALSE(qv::parseAdMediationConfig(bad, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

}  // namespace
