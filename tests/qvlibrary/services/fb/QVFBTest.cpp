// The social-network client: its queue against a recording SDK (the test answers for the
// network), and its graph traffic through the desktop's SDK against a loopback graph server.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/services/DesktopSocialSdk.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "qvlibrary/services/QVFB.h"
#include "tests/support/OnlineWorld.h"

using engine::Table;
using engine::Value;
using engine::services::RecordingSocialSdk;
using engine::services::SocialEvent;
namespace FB = qv::QVFB;
using Call = RecordingSocialSdk::Call;

namespace {

constexpr const char* kSecret = "abcdefghijklmnopqrstuvwxyz0";

class QVFB : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(world.open());
        qv::clearQVConfigs();
        qv::setQVConfig(qv::QVSettingsFile::kConfigName, Table());
        qv::QVSettingsFile::resetShared();
        qv::setQVConfig(FB::kConfigName, Table{{"appId", "123"},
                                               {"appToken", std::string("123%7C") + kSecret},
                                               {"graphURL", world.fake->url("/graph/")}});
        FB::reset();
    }
    void TearDown() override {
        FB::reset();
        engine::services::setSocialSdk(nullptr);
        qv::QVSettingsFile::resetShared();
        qv::clearQVConfigs();
        world.close();
    }
    RecordingSocialSdk& recording() {
        auto r = std::make_unique<RecordingSocialSdk>();
        sdk = r.get();
        engine::services::setSocialSdk(std::move(r));
        return *sdk;
    }
    void desktop() {
        engine::services::setSocialSdk(engine::services::DesktopSocialSdk::create(
            {.graphURL = world.fake->url("/graph/"), .userToken = "user-token"}));
    }
    // A callback that keeps what it heard.
    FB::Callback keep(std::vector<FB::Result>& into) {
        return [&into](const FB::Result& r) { into.push_back(r); };
    }

    testsupport::OnlineWorld world;
    RecordingSocialSdk* sdk = nullptr;
};

}  // namespace

TEST_F(QVFB, PostsMadeWhileLoggedOutWaitForOneLoginThenRunOneAfterTheOther) {
    auto& s = recording();
    std::vector<FB::Result> first, second;
    FB::postToWall(Table{{"name", "one"}}, keep(first));
    FB::postToWall(Table{{"name", "two"}}, keep(second));
    ASSERT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(s.calls()[0].kind, Call::Kind::login);
    EXPECT_EQ(s.calls()[0].appId, "123");
    EXPECT_EQ(s.calls()[0].permissions,
              (std::vector<std::string>{"publish_stream", "user_likes", "friends_likes", "publish_actions"}));

    s.answerLogin();
    EXPECT_TRUE(FB::didLogin());
    ASSERT_EQ(s.calls().size(), 2u);
    EXPECT_EQ(s.calls()[1].request.path, "me/feed");
    EXPECT_EQ(s.calls()[1].request.httpMethod, "POST");
    EXPECT_EQ(s.calls()[1].request.params.text("name"), "one");
    s.answerRequest(R"({"id":"1"})");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0].ok);
    ASSERT_EQ(s.calls().size(), 3u);
    EXPECT_EQ(s.calls()[2].request.params.text("name"), "two");
    EXPECT_TRUE(second.empty());
    s.answerRequest("{}");
    EXPECT_EQ(second.size(), 1u);
    EXPECT_FALSE(FB::hasRequestInFlight());
    EXPECT_EQ(s.calls().size(), 3u);  // logged in now: no second login
}

TEST_F(QVFB, AFailedOrCancelledLoginAnswersEveryWaitingRequestWithItsFailure) {
    for (const char* phase : {"loginFailed", "loginCancelled"}) {
        SCOPED_TRACE(phase);
        FB::reset();
        qv::QVSettings().write(FB::kQVFBDidLogin, true);
        auto& s = recording();
        std::vector<FB::Result> login, friends, like;
        FB::login(keep(login));
        FB::getUserFriends(keep(friends));
        FB::likeObject("42", keep(like));
        s.answerLogin(phase);
        for (auto* heard : {&login, &friends, &like}) {
            ASSERT_EQ(heard->size(), 1u);
            EXPECT_FALSE(heard->front().ok);
            EXPECT_EQ(heard->front().cancelled, std::string(phase) == "loginCancelled");
        }
        EXPECT_FALSE(FB::didLogin());
        EXPECT_EQ(FB::queuedCount(), 0u);
        EXPECT_FALSE(FB::hasRequestInFlight());
        EXPECT_EQ(s.calls().size(), 1u);
    }
}

TEST_F(QVFB, AnErrorNoticeEndsTheRequestInFlightAndTheQueueGoesOn) {
    auto& s = recording();
    std::vector<FB::Result> info, friends;
    FB::login();
    s.answerLogin();
    FB::getUserInfo(keep(info));
    FB::getUserFriends(keep(friends));
    s.answer({.type = SocialEvent::Type::error, .text = "The session expired"});
    ASSERT_EQ(world.alerts->waiting(), 1u);
    EXPECT_EQ(world.alerts->front()->title, "FB-Error");
    EXPECT_EQ(world.alerts->front()->message, "The session expired");
    EXPECT_EQ(world.alerts->front()->buttons, std::vector<std::string>{"OK"});
    ASSERT_EQ(info.size(), 1u);
    EXPECT_FALSE(info[0].ok);
    ASSERT_EQ(s.calls().size(), 3u);
    EXPECT_EQ(s.calls()[2].request.path, "me/friends");
    s.answerRequest(R"({"data":[{"id":"a"}]})");
    ASSERT_EQ(friends.size(), 1u);
    EXPECT_TRUE(friends[0].ok);
    EXPECT_EQ(friends[0].data.asTable().length(), 1);
}

TEST_F(QVFB, MessagePostedIsSaidOnlyAfterARealSuccess) {
    struct Case {
        const char* name;
        SocialEvent answer;
        const char* message;  // nullptr: no alert
    };
    const Case cases[] = {
        {"taken",
         {.type = SocialEvent::Type::request, .ok = true, .status = 200, .body = R"({"id":"9"})"},
         "Message posted!"},
        {"error record",
         {.type = SocialEvent::Type::request, .ok = true, .status = 200, .body = R"({"error":{}})"},
         "The message could not be posted."},
        {"error status",
         {.type = SocialEvent::Type::request, .status = 500},
         "The message could not be posted."},
        {"declined", {.type = SocialEvent::Type::request, .cancelled = true}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FB::reset();
        auto& s = recording();
        const size_t before = world.alerts->shown().size();
        FB::postToWall();
        s.answerLogin();
        s.answer(c.answer);
        if (!c.message) {
            EXPECT_EQ(world.alerts->shown().size(), before);
            continue;
        }
        ASSERT_EQ(world.alerts->shown().size(), before + 1);
        EXPECT_EQ(world.alerts->shown().back().params.title, "Share on Facebook");
        EXPECT_EQ(world.alerts->shown().back().params.message, c.message);
        world.alerts->answer(0);
    }
}

TEST_F(QVFB, FriendsInThreePagesReachTheCallbackOnceAsOneFilteredList) {
    const std::string base = world.fake->url("/graph/");
    world.fake->on("GET", "/graph/me/friends",
                   {.body = R"({"data":[{"id":"1","installed":true},{"id":"2"}],"paging":{"next":")" + base +
                            R"(me/friends/p2?after=x"}})"});
    world.fake->on("GET", "/graph/me/friends/p2",
                   {.body = R"({"data":[{"id":"3","installed":false},{"id":"4","installed":true}],)"
                            R"("paging":{"next":")" +
                            base + R"(me/friends/p3"}})"});
    world.fake->on("GET", "/graph/me/friends/p3", {.body = R"({"data":[{"id":"5","installed":true}]})"});
    desktop();
    std::vector<FB::Result> heard;
    FB::getUserFriendsWithApp(keep(heard));
    ASSERT_TRUE(world.pump([&] { return !heard.empty(); }));
    world.settle();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].ok);
    Table list = heard[0].data.asTable();
    ASSERT_EQ(list.length(), 3);
    EXPECT_EQ(list.get(1).asTable().text("id"), "1");
    EXPECT_EQ(list.get(2).asTable().text("id"), "4");
    EXPECT_EQ(list.get(3).asTable().text("id"), "5");
    auto requests = world.fake->requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].query, "fields=name,installed");
    EXPECT_EQ(requests[1].query, "after=x");

    // A next page somewhere else is not followed: the user's token would go with it.
    world.fake->on(
        "GET", "/graph/me/friends",
        {.body = R"({"data":[{"id":"1"}],"paging":{"next":"https://elsewhere.test/me/friends"}})"});
    heard.clear();
    FB::getUserFriends(keep(heard));
    ASSERT_TRUE(world.pump([&] { return !heard.empty(); }));
    EXPECT_FALSE(heard[0].ok);
    EXPECT_EQ(heard[0].data.asTable().length(), 1);
}

TEST_F(QVFB, SetScoreAsksForTheUserThenPostsTheTokenInTheBodyOnly) {
    world.fake->on("GET", "/graph/me", {.body = R"({"id":"u/1","name":"Ann"})"});
    world.fake->on("POST", "/graph/u/1/scores", {.body = "true"});
    desktop();
    engine::log::Capture log;
    std::optional<bool> taken;
    FB::setScore(880, [&](bool ok) { taken = ok; });
    ASSERT_TRUE(world.pump([&] { return taken.has_value(); }));
    EXPECT_TRUE(*taken);
    EXPECT_EQ(FB::userId(), "u/1");

    auto requests = world.fake->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/graph/me");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, "/graph/u%2F1/scores");
    EXPECT_EQ(requests[1].query, "");
    EXPECT_EQ(requests[1].body, std::string("score=880&access_token=123%7C") + kSecret);
    EXPECT_EQ(requests[1].header("Content-Type").value_or(""), "application/x-www-form-urlencoded");
    for (const auto& r : requests) EXPECT_EQ((r.target + "?" + r.query).find(kSecret), std::string::npos);
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(kSecret), std::string::npos) << line;

    // A user answer without an id posts nothing and says so.
    FB::reset();
    world.fake->clearRequests();
    world.fake->on("GET", "/graph/me", {.body = R"({"name":"Ann"})"});
    taken.reset();
    FB::setScore(10, [&](bool ok) { taken = ok; });
    ASSERT_TRUE(world.pump([&] { return taken.has_value(); }));
    EXPECT_FALSE(*taken);
    EXPECT_EQ(world.fake->requestCount(), 1u);
}

TEST_F(QVFB, AnAchievementCountsAsDoneOnSuccessOrWhenThePlayerAlreadyHasIt) {
    struct Case {
        testsupport::FakeReply reply;
        bool done;
    };
    const Case cases[] = {
        {{.body = "{}"}, true},
        {{.status = 400, .body = R"({"error":{"code":3501,"message":"already"}})"}, true},
        {{.status = 400, .body = R"({"error":{"code":100}})"}, false},
        {{.status = 200, .body = R"({"error":{"code":100}})"}, false},
        {{.status = 500}, false},
    };
    world.fake->on("GET", "/graph/me", {.body = R"({"id":"7"})"});
    desktop();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.body);
        world.fake->on("POST", "/graph/7/achievements", c.reply);
        world.fake->clearRequests();
        std::optional<bool> done;
        FB::completeAchievement("https://files.test/a?x=1",
                                [&](const Table& r) { done = r.boolean("didComplete"); });
        ASSERT_TRUE(world.pump([&] { return done.has_value(); }));
        EXPECT_EQ(*done, c.done);
        auto requests = world.fake->requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(
            requests.back().body,
            std::string("achievement=https%3A%2F%2Ffiles.test%2Fa%3Fx%3D1&access_token=123%7C") + kSecret);
    }
}
