// The desktop's social-network SDK against a loopback graph server: logins from the settings'
// token, graph reads and posts as the fake sees them, and the player's say before a wall post.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/services/DesktopSocialSdk.h"
#include "tests/support/OnlineWorld.h"

using namespace engine;
using services::SocialEvent;

namespace {

// Runs DesktopSocialSdk against a fake graph server and checks the events it reports and the
// requests the server saw. The helper sdk() logs in at once with a listener that appends to
// events, so the login result is at index 0 and later answers follow in order of arrival. Events
// come only while the world is pumped, and pumpEvents waits for a total count, not for a number of
// new ones. Wall posts first raise an alert, which a test answers by button index before anything
// is sent.
class DesktopSocialSdk : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(world.open()); }
    void TearDown() override { world.close(); }

    std::unique_ptr<services::DesktopSocialSdk> sdk(const std::string& token = "user-tok3n") {
        auto s =
            services::DesktopSocialSdk::create({.graphURL = world.fake->url("/graph"), .userToken = token});
        // The listener holds this fixture, which outlives the SDK because each test keeps the SDK
        // in a local variable.
        s->login({.appId = "1", .listener = [this](const SocialEvent& e) { events.push_back(e); }});
        return s;
    }
    bool pumpEvents(size_t n) {
        return world.pump([&] { return events.size() >= n; });
    }

    testsupport::OnlineWorld world;
    std::vector<SocialEvent> events;
};

}  // namespace

TEST_F(DesktopSocialSdk, WithoutATokenEveryLoginFailsCleanlyAndLater) {
    log::Capture log;
    auto s = sdk("");
    EXPECT_TRUE(events.empty());  // never inside the call
    ASSERT_TRUE(pumpEvents(1));
    EXPECT_EQ(events[0].type, SocialEvent::Type::loginState);
    EXPECT_EQ(events[0].phase, "loginFailed");
    EXPECT_EQ(log.count("WARNING : SocialNetwork : service - off (no user token configured)"), 1u);
    // Without a token a request is still answered by an event, a failed one, and the server never
    // sees it.
    s->request({.path = "me"});
    ASSERT_TRUE(pumpEvents(2));
    EXPECT_FALSE(events[1].ok);
    EXPECT_EQ(world.fake->requestCount(), 0u);
}

TEST_F(DesktopSocialSdk, ReadsAndPostsCarryTheTokenInTheHeaderOnly) {
    world.fake->on("GET", "/graph/me", {.body = R"({"id":"77"})"});
    // An error reply, whose status must reach the event together with ok set to false.
    world.fake->on("POST", "/graph/42/likes", {.status = 400, .body = R"({"error":{"message":"no"}})"});
    auto s = sdk();
    ASSERT_TRUE(pumpEvents(1));
    EXPECT_EQ(events[0].phase, "login");
    s->request({.path = "me"});
    ASSERT_TRUE(pumpEvents(2));
    EXPECT_TRUE(events[1].ok);
    EXPECT_EQ(events[1].body, R"({"id":"77"})");
    // Parameters of a POST travel as a form: the space becomes + and the ampersand %26, so the
    // value cannot be split into a second field.
    s->request({.path = "42/likes", .httpMethod = "POST", .params = Table{{"note", "a b&c"}}});
    ASSERT_TRUE(pumpEvents(3));
    EXPECT_FALSE(events[2].ok);
    EXPECT_EQ(events[2].status, 400);

    auto requests = world.fake->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].body, "note=a+b%26c");
    for (const auto& r : requests) {
        EXPECT_EQ(r.header("Authorization").value_or(""), "Bearer user-tok3n");
        EXPECT_EQ(r.query.find("tok3n"), std::string::npos);
    }
}

TEST_F(DesktopSocialSdk, NothingReachesTheWallUntilThePlayerSaysPost) {
    world.fake->on("POST", "/graph/me/feed", {.body = R"({"id":"post-1"})"});
    auto s = sdk();
    ASSERT_TRUE(pumpEvents(1));
    const Table share{{"name", "Plimmets"}, {"description", "I just scored 880"}};

    // A POST to me/feed is held back by the alert, unlike the POST to 42/likes in the test above,
    // which went out directly.
    s->request({.path = "me/feed", .httpMethod = "POST", .params = share});
    ASSERT_EQ(world.alerts->waiting(), 1u);
    EXPECT_NE(world.alerts->front()->message.find("I just scored 880"), std::string::npos);
    ASSERT_TRUE(world.alerts->answer(0));  // Cancel
    ASSERT_TRUE(pumpEvents(2));
    // A refusal by the player still produces an event, marked as cancelled and not ok, so the
    // caller is not left waiting.
    EXPECT_TRUE(events[1].cancelled);
    EXPECT_FALSE(events[1].ok);
    EXPECT_EQ(world.fake->requestCount(), 0u);

    // The dialog asks the same question and ends in the same POST to me/feed, but its event has
    // the dialog type.
    s->showDialog("stream.publish", share);
    ASSERT_TRUE(world.alerts->answer(1));  // Post
    ASSERT_TRUE(pumpEvents(3));
    EXPECT_EQ(events[2].type, SocialEvent::Type::dialog);
    EXPECT_TRUE(events[2].ok);
    auto requests = world.fake->requests();
    // One request in the whole test: the cancelled post left none behind.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/graph/me/feed");
    EXPECT_EQ(requests[0].body, "name=Plimmets&description=I+just+scored+880");
}
