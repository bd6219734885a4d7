// QVPush: the link a push text leads to, the alert a push shows, and the device token sent over
// real HTTP to the loopback fake.

#include "qvlibrary/services/QVPush.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/native/NotificationEvents.h"
#include "engine/net/Encoding.h"
#include "engine/net/Http.h"
#include "engine/net/Services.h"
#include "qvlibrary/services/QVPushLink.h"
#include "tests/support/FakeServices.h"
#include "tests/support/RecordingNatives.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::Table;
using testsupport::FakeReply;
using testsupport::pumpFramesUntil;

constexpr const char* kBase = "https://short.test.net/";
constexpr const char* kKey = "release-key-1234567890";
constexpr const char* kSecret = "release-secret-1234567";

class QVPushTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(world.open({.documents = "plimmets-push", .settings = true}, stage));
        natives = std::make_unique<testsupport::RecordingNatives>();
        alerts = natives->alerts;
        opener = natives->opener;
        engine::net::resetServiceReports();
    }
    void TearDown() override {
        qv::QVPush::reset();
        engine::net::http().cancelAll();
        natives.reset();
        world.close();
    }
    void configure(Table extra = {}, std::string apiBaseURL = "https://push.example.invalid") {
        Table config{{"appKey", kKey}, {"appSecret", kSecret}, {"apiBaseURL", apiBaseURL}};
        extra.forEach([&](const engine::Value& k, const engine::Value& v) { config.set(k, v); });
        qv::setQVConfig(qv::QVPush::kConfigName, config);
        qv::setQVConfig("configQV", Table{{"shortLinkBaseURL", kBase}});
        qv::QVPush::reset();
        qv::QVPush::init();
    }

    // Frames run until every request sent has had its answer.
    static bool answered() {
        return pumpFramesUntil([] { return engine::net::http().pendingCount() == 0; });
    }

    testsupport::TestWorld world;
    std::shared_ptr<engine::Stage> stage;
    std::unique_ptr<testsupport::RecordingNatives> natives;
    engine::native::RecordingAlerts* alerts = nullptr;
    engine::native::RecordingUrlOpener* opener = nullptr;
};

}  // namespace

TEST_F(QVPushTest, APushLeadsToTheAddressItHoldsOrToItsLinkWord) {
    configure();
    struct Case {
        const char* text;
        std::optional<std::string> link;
    };
    const Case cases[] = {
        {"Try Super Game now!", "https://short.test.net/try-super-game-now"},
        {"New levels! TRY\tThese\nnow, please", std::nullopt},  // "TRY" needs one space after it
        {"New levels! TRY These\tnow, please", "https://short.test.net/try-these-now"},
        {"try  it", "https://short.test.net/try--it"},
        // An address standing as a word is the link, before any link word, up to the next blank.
        {"Try Super Game at http://games.test.net/super?x=1 today", "http://games.test.net/super?x=1"},
        {"See HTTPS://games.test.net/a", "HTTPS://games.test.net/a"},
        // Whole words only: nothing found inside a word.
        {"Country music: entry fees", std::nullopt},
        {"see xhttp://games.test.net/a or ftp://files.test.net", std::nullopt},
        {"retry again", std::nullopt},
        // Only http and https: other schemes are no links, and the text is encoded into one segment.
        {"javascript:alert(1)", std::nullopt},
        {"Try über/../../etc now", "https://short.test.net/try-%C3%BCber"},
        {"Nothing to see", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(qv::QVPush::linkOf(c.text), c.link) << c.text;
}

TEST_F(QVPushTest, AConfiguredPatternAndLinkBaseReplaceTheDefaults) {
    configure(Table{{"linkRegex", "play (\\w+)"}, {"linkBaseURL", "https://links.test.net/g/"}});
    EXPECT_EQ(qv::QVPush::linkOf("Now play Blocks!"), "https://links.test.net/g/blocks");
    EXPECT_EQ(qv::QVPush::linkOf("replay Blocks"), std::nullopt);  // not a word of its own
    EXPECT_EQ(qv::QVPush::linkOf("Try Super Game now!"), std::nullopt);

    engine::log::Capture log;
    configure(Table{{"linkRegex", "(unclosed"}});
    EXPECT_EQ(qv::QVPush::linkOf("Try Super Game now!"), "https://short.test.net/try-super-game-now");
    EXPECT_TRUE(log.contains("WARNING : QVPush : linkRegex - not a valid pattern; the default applies"));

    // A placeholder link base is off: no link is made on it.
    qv::setQVConfig("configQV", Table{{"shortLinkBaseURL", "https://short.example.invalid/"}});
    EXPECT_EQ(qv::QVPushLink::linkWord("Try it"), "Try it");
    EXPECT_EQ(qv::QVPush::linkOf("Try it"), std::nullopt);
}

TEST_F(QVPushTest, APushAsksFirstAndOnlyViewOpensItsLink) {
    configure();
    for (const char* state : {"active", "background", "inactive"}) {
        SCOPED_TRACE(state);
        opener->clear();
        qv::QVPush::receivedNotification({.alert = "Try Super Game now!", .applicationState = state});
        ASSERT_NE(alerts->front(), nullptr);
        EXPECT_EQ(alerts->front()->title, "Push Alert");
        EXPECT_EQ(alerts->front()->message, "Try Super Game now!");
        EXPECT_EQ(alerts->front()->buttons, (std::vector<std::string>{"Close", "View"}));
        EXPECT_TRUE(opener->opened().empty());  // in front or not, nothing opens by itself
        ASSERT_TRUE(alerts->answer(1));
        EXPECT_EQ(opener->opened(), std::vector<std::string>{"https://short.test.net/try-super-game-now"});
    }
    opener->clear();
    engine::native::raiseRemotePush("Try it");  // the platform's event reaches it too
    ASSERT_TRUE(alerts->answer(0));             // Close
    engine::native::raiseRemotePush("Nothing here");
    ASSERT_TRUE(alerts->answer(1));  // View with no link: the alert still showed
    EXPECT_TRUE(opener->opened().empty());
}

TEST_F(QVPushTest, TheDeviceTokenGoesToThePushServiceWithBasicAuthentication) {
    auto fake = testsupport::FakeServices::start();
    ASSERT_TRUE(fake);
    fake->on("PUT", "/api/device_tokens/0a1b2c3d", {.status = 200});
    configure({}, fake->url("/"));

    engine::native::raiseDeviceToken("0a1b2c3d");
    ASSERT_TRUE(answered());
    const auto sent = fake->requests()[0];
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(sent.path, "/api/device_tokens/0a1b2c3d");
    EXPECT_EQ(sent.header("Authorization"),
              "Basic " + engine::net::base64Encode(std::string(kKey) + ":" + kSecret));
    EXPECT_EQ(sent.body, "");
    EXPECT_TRUE(qv::QVSettings().read(qv::QVPush::kUnsentTokenKey).isNil());  // taken: nothing to resend

    // A token with characters of its own stays one path segment: sent encoded, it arrives whole
    // (the fake decodes the path), with no "..", "/" or blank taken as the address's own.
    engine::native::raiseDeviceToken("a/../b c");
    ASSERT_TRUE(answered());
    EXPECT_EQ(fake->requests()[1].path, "/api/device_tokens/a/../b c");
}

TEST_F(QVPushTest, ATokenTheServiceRefusedIsSentAgainAtTheNextStart) {
    auto fake = testsupport::FakeServices::start();
    ASSERT_TRUE(fake);
    fake->on("PUT", "/api/device_tokens/feed", {.status = 500, .body = "down"});
    configure({}, fake->url("/"));

    engine::log::Capture log;
    engine::native::raiseDeviceToken("feed");
    ASSERT_TRUE(answered());
    EXPECT_TRUE(
        log.contains("WARNING : QVPush : deviceTokenListener - the push service did not take the device "
                     "token (status 500); it is sent again at the next start"));
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find(kKey), std::string::npos) << line;
        EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
        EXPECT_EQ(line.find(engine::net::base64Encode(std::string(kKey) + ":" + kSecret)), std::string::npos);
    }
    EXPECT_EQ(fake->requestCount(), 1u);  // not retried within the run

    // The next start (a new store from the same file) sends it again; taken, it is forgotten.
    qv::QVSettingsFile::resetShared();
    EXPECT_EQ(qv::QVSettings().read(qv::QVPush::kUnsentTokenKey), engine::Value("feed"));
    fake->on("PUT", "/api/device_tokens/feed", {.status = 201});
    configure({}, fake->url("/"));
    ASSERT_TRUE(answered());
    EXPECT_TRUE(qv::QVSettings().read(qv::QVPush::kUnsentTokenKey).isNil());
}
