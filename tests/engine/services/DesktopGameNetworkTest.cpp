// The desktop's game network against a loopback fake: its requests as the fake sees them, which
// answers count as taken, the scores it keeps on the device and the pages of its two views.

#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/native/RecordingWebPopup.h"
#include "engine/services/DesktopGameNetwork.h"
#include "engine/services/GameNetworkPages.h"
#include "engine/storage/Files.h"
#include "tests/support/OnlineWorld.h"

using namespace engine;
using services::GameNetworkAnswer;
using testsupport::FakeReply;

namespace {

// Runs a desktop game network against a loopback HTTP fake and checks what goes out, what comes
// back and what the player would see. The fixture opens a fresh world around every test, and the
// tests build their networks from it, switched on against the fake or switched off. Replies are
// registered before the call that needs them. Callbacks and page changes arrive while the world is
// pumped, so most checks wait on a condition first and then look at the recorded requests, the
// captured log or the page file on disk.
constexpr const char* kToken = "player-token-5ecret";

// The fixture shares its name with the class under test, so that class has to be written with its
// services:: prefix in here.
class DesktopGameNetwork : public ::testing::Test {
  protected:
    // A fatal failure inside open() returns from open() alone. The macro makes it end SetUp too,
    // and gtest then skips the test body, so no test runs on a half-opened world.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(world.open()); }
    void TearDown() override { world.close(); }

    // Passing false leaves the network off. Three kept scores is a small enough limit for a test
    // to overflow with a fourth.
    std::unique_ptr<services::DesktopGameNetwork> network(bool on = true) {
        return services::DesktopGameNetwork::create(
            {.address = on ? world.fake->url("/v1") : "", .playerToken = on ? kToken : "", .keptScores = 3});
    }
    // The answer to one report, once it came.
    std::optional<GameNetworkAnswer> report(services::DesktopGameNetwork& n, const std::string& id) {
        std::optional<GameNetworkAnswer> answer;
        n.reportAchievement({.identifier = id}, [&](const GameNetworkAnswer& a) { answer = a; });
        // The result of pump is dropped because the optional says the same: it stays empty if no
        // answer came, which callers must assert before they read it.
        world.pump([&] { return answer.has_value(); });
        return answer;
    }
    // Reads the file afresh on every call, so a pump condition can poll it. A file that cannot be
    // read counts as an empty page.
    std::string page(const services::DesktopGameNetwork& n) { return files::read(n.pagePath()).value_or(""); }

    testsupport::OnlineWorld world;
};

}  // namespace

TEST_F(DesktopGameNetwork, SpeaksItsProtocolWithTheSecretsOnlyInHeadersAndBodies) {
    world.fake->on("POST", "/v1/session", {.body = R"({"player":{"id":"p7","alias":"Ann"}})"});
    // The reply is registered under the plain identifier, while the address that was really sent
    // is checked further down in its escaped form.
    world.fake->on("POST", "/v1/achievements/gold medal/1", {.body = "{}"});
    world.fake->on("POST", "/v1/leaderboards/classic.normal/scores", {.body = "{}"});
    // Capturing starts before the network is created, so the secrets check at the end also covers
    // what creation and sign-in log.
    log::Capture log;
    auto n = network();
    std::optional<services::GameNetworkPlayer> signedIn;
    n->start({.network = services::GameNetworkKind::openFeint,
              .productKey = "pk",
              .secret = "of-secret-123",
              .displayName = "Plimmets",
              .appId = "42",
              .onSignIn = [&](const services::GameNetworkPlayer& p) { signedIn = p; }});
    // Waiting here, and again after each report, fixes the order of the recorded requests:
    // session, achievement, score. The indexes below rely on it.
    ASSERT_TRUE(world.pump([&] { return signedIn.has_value(); }));
    EXPECT_EQ(signedIn->alias, "Ann");

    auto answer = report(*n, "gold medal/1");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->ok) << answer->error;
    bool scored = false;
    n->reportScore({.leaderboard = "classic.normal", .score = 880, .displayText = "880 pts"},
                   [&](const GameNetworkAnswer& a) { scored = a.ok; });
    ASSERT_TRUE(world.pump([&] { return scored; }));

    auto requests = world.fake->requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, "/v1/session");
    // Decoding the body and encoding it again compares its content without depending on the
    // spacing that was sent.
    EXPECT_EQ(json::encode(*json::decode(requests[0].body).value).text,
              R"({"network":"openfeint","productKey":"pk","secret":"of-secret-123","displayName":"Plimmets",)"
              R"("appId":"42"})");
    // The space becomes %20 and the slash %2F, so the identifier stays a single path segment. A
    // bare slash would address one level deeper.
    EXPECT_EQ(requests[1].target, "/v1/achievements/gold%20medal%2F1");
    // The report named just an identifier; the 100 percent and the banner are defaults.
    EXPECT_EQ(json::encode(*json::decode(requests[1].body).value).text,
              R"({"percentComplete":100,"showsCompletionBanner":true})");
    EXPECT_EQ(json::encode(*json::decode(requests[2].body).value).text,
              R"({"score":880,"displayText":"880 pts"})");
    for (const auto& r : requests) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.header("Authorization").value_or(""), std::string("Bearer ") + kToken);
        EXPECT_EQ(r.header("Content-Type").value_or(""), "application/json");
        // Searching for a fragment of the token and of the secret also catches a value that was
        // shortened or joined to other text.
        EXPECT_EQ((r.target + r.query).find("5ecret"), std::string::npos) << r.target;
        EXPECT_EQ((r.target + r.query).find("of-secret"), std::string::npos) << r.target;
    }
    EXPECT_EQ(log.count("5ecret") + log.count("of-secret"), 0u);
}

TEST_F(DesktopGameNetwork, TakesAReportOnlyFromATwoHundredWithoutAnErrorMember) {
    struct Case {
        const char* id;
        FakeReply reply;
        bool taken;
    };
    // "refused" differs from "plain" in its body alone and "broken" in its status alone, so status
    // and error member are each shown to decide by themselves. "empty" shows that a success needs
    // no body.
    const Case cases[] = {
        {"plain", {.body = "{}"}, true},
        {"empty", {.status = 204}, true},
        {"refused", {.body = R"({"error":{"message":"unknown achievement"}})"}, false},
        {"broken", {.status = 500, .body = "{}"}, false},
        {"missing", {.status = 404}, false},
    };
    auto n = network();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        world.fake->on("POST", std::string("/v1/achievements/") + c.id, c.reply);
        auto answer = report(*n, c.id);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->ok, c.taken) << answer->error;
        // The error text is empty exactly when the report was taken, so a refusal always brings a
        // reason along.
        EXPECT_EQ(answer->error.empty(), c.taken);
    }
}

TEST_F(DesktopGameNetwork, OffItSendsNothingKeepsTheBestScoresAndShowsThem) {
    log::Capture log;
    auto n = network(false);
    n->start({.onSignIn = [](const services::GameNetworkPlayer&) { FAIL() << "signed in while off"; }});
    EXPECT_EQ(log.count("WARNING : GameNetwork : service - off (no address configured)"), 1u);

    // An unlock is answered as not taken, and not before the call returned.
    bool answered = false;
    std::optional<GameNetworkAnswer> answer;
    n->reportAchievement({.identifier = "a"},
                         [&](const GameNetworkAnswer& a) { answered = true, answer = a; });
    EXPECT_FALSE(answered);
    // The answer is delivered from the pumped loop, so callers can finish their own work before
    // their callback runs.
    world.pump([&] { return answered; });
    EXPECT_FALSE(answer->ok);

    // Four scores, out of order, meet a limit of three: 2500, 1200 and 500 stay, best first, and
    // 100 drops out. That is why kept[2] is 500. A null callback is accepted.
    for (double score : {500.0, 2500.0, 100.0, 1200.0})
        n->reportScore({.leaderboard = "normal", .score = score}, nullptr);
    // Settling first gives a stray request time to reach the fake before the count is read.
    world.settle();
    EXPECT_EQ(world.fake->requestCount(), 0u);
    auto kept = n->deviceScores("normal");
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].score, 2500);
    EXPECT_EQ(kept[2].score, 500);
    // Kept in the documents folder for the next run.
    EXPECT_EQ(network(false)->deviceScores("normal").size(), 3u);

    n->showLeaderboards({.boards = {{"normal", "CLASSIC NORMAL"}, {"", "CLASSIC HARD"}}});
    std::string html = page(*n);
    EXPECT_NE(html.find("CLASSIC NORMAL"), std::string::npos);
    EXPECT_LT(html.find("2500"), html.find("1200"));
    // The brackets limit the search to a text that is exactly 100; the same digits inside a longer
    // number or a style do not count.
    EXPECT_EQ(html.find(">100<"), std::string::npos);
    EXPECT_NE(html.find("Not on this game network."), std::string::npos);
    ASSERT_TRUE(world.popup->current());
    EXPECT_EQ(world.popup->current()->url, "gamenetwork-leaderboards.html");
}

TEST_F(DesktopGameNetwork, TheAchievementsViewShowsEachEntryEscapedAndClosesOnItsLink) {
    auto n = network(false);
    n->showAchievements({.entries = {{"a", "Plim's <Best>", 10, true}, {"b", "Rank Ten", 30, false}}});
    std::string html = page(*n);
    EXPECT_NE(html.find("Plim&#39;s &lt;Best&gt;"), std::string::npos);
    // One of the two entries is unlocked and worth 10; the total is 10 + 30 = 40.
    EXPECT_NE(html.find("1 of 2 unlocked, 10 of 40 points"), std::string::npos);
    EXPECT_NE(html.find("row locked"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);

    const std::string pageAddress = "file://" + n->pagePath();
    ASSERT_TRUE(world.popup->current());
    // The view's own page may load. A foreign address and the close link both give false, so
    // isShowing is what tells that the view has closed.
    EXPECT_TRUE(world.popup->request(pageAddress));
    EXPECT_FALSE(world.popup->request("https://elsewhere.test/"));
    EXPECT_FALSE(world.popup->request(pageAddress + "#close"));
    EXPECT_FALSE(world.popup->isShowing());
}

TEST_F(DesktopGameNetwork, TheLeaderboardsViewReadsEachBoardAndFallsBackToTheDevice) {
    // Bob's score is a string and the 7 is no object. Both entries are skipped, and Cy, who comes
    // after them and has no displayText, must still be listed.
    world.fake->on("GET", "/v1/leaderboards/normal",
                   {.body = R"({"scores":[{"player":"Ann","score":9000,"displayText":"9000 pts"},)"
                            R"({"player":"Bob","score":"bad"},7,{"player":"Cy","score":800}]})"});
    world.fake->on("GET", "/v1/leaderboards/hard", {.status = 503});
    auto n = network();
    // The score is kept on the device even with the network on, which is what the hard board falls
    // back to when its request gets a 503.
    n->reportScore({.leaderboard = "hard", .score = 4321}, nullptr);
    world.settle();
    // The report has to be finished and forgotten by now, or its POST would fail the scope check
    // that runs over all requests at the end.
    world.fake->clearRequests();

    n->showLeaderboards({.boards = {{"normal", "CLASSIC NORMAL"}, {"hard", "CLASSIC HARD"}},
                         .timeScope = services::LeaderboardsView::TimeScope::week});
    EXPECT_NE(page(*n).find("Loading the scores"), std::string::npos);
    // A missing "Loading" is not enough, since an unreadable page reads as empty text; the board's
    // name must be there as well.
    ASSERT_TRUE(world.pump([&] {
        return page(*n).find("CLASSIC HARD") != std::string::npos &&
               page(*n).find("Loading") == std::string::npos;
    }));
    const std::string html = page(*n);
    EXPECT_NE(html.find("Ann"), std::string::npos);
    EXPECT_NE(html.find("9000 pts"), std::string::npos);
    EXPECT_NE(html.find("Cy"), std::string::npos);
    EXPECT_EQ(html.find("Bob"), std::string::npos);
    EXPECT_NE(html.find("4321"), std::string::npos);
    EXPECT_NE(html.find("did not answer"), std::string::npos);
    for (const auto& r : world.fake->requests()) EXPECT_EQ(r.query, "scope=week");
}

TEST_F(DesktopGameNetwork, AnOpenViewTellsHowTheSignInEndedOnceItHasEnded) {
    world.fake->on("GET", "/v1/leaderboards/normal",
                   {.body = R"({"scores":[{"player":"Ann","score":9000}]})"});
    struct Case {
        FakeReply session;
        const char* status;
    };
    // Both sign-ins take 700 ms while the boards answer without a delay, so the page shows its
    // scores before the sign-in has ended.
    for (const Case& c :
         {Case{{.body = R"({"player":{"id":"p7","alias":"Ann"}})", .delayMs = 700}, "Signed in as Ann"},
          Case{{.status = 500, .delayMs = 700}, "Not signed in"}}) {
        world.fake->on("POST", "/v1/session", c.session);
        auto n = network();
        n->start({.network = services::GameNetworkKind::gameCenter});
        n->showLeaderboards({.boards = {{"normal", "CLASSIC NORMAL"}}});
        ASSERT_TRUE(world.pump([&] {
            return page(*n).find("CLASSIC NORMAL") != std::string::npos &&
                   page(*n).find("Loading") == std::string::npos;
        }));
        EXPECT_NE(page(*n).find("Signing in"), std::string::npos) << "the boards came first";
        EXPECT_TRUE(world.pump([&] { return page(*n).find(c.status) != std::string::npos; })) << page(*n);
        // When the sign-in fails, Ann can come from the score list alone, so this shows that the
        // status changed without losing the boards.
        EXPECT_NE(page(*n).find("Ann"), std::string::npos) << "the boards are still shown";
        // A view closed before the sign-in ends is not shown again.
        auto closed = network();
        closed->start({.network = services::GameNetworkKind::gameCenter});
        closed->showAchievements({.entries = {{.id = "a", .name = "First", .points = 5}}});
        // The pointer form of the cast gives null for another kind of pop-up, which the next line
        // turns into a plain test failure.
        auto* popup = dynamic_cast<native::RecordingWebPopup*>(&native::webPopup());
        ASSERT_NE(popup, nullptr);
        popup->request("file://" + closed->pagePath() + "#" + services::kGameNetworkCloseFragment);  // CLOSE
        ASSERT_FALSE(popup->isShowing());
        // Taken after the close and compared once the world has settled: a late sign-in that
        // redrew the view would change this text.
        const std::string before = page(*closed);
        world.settle();
        EXPECT_EQ(page(*closed), before);
    }
}
