// The fake services as a program of their own: what runs of the game binary will talk to.

#include <gtest/gtest.h>

#include <optional>

#include "engine/net/Http.h"
#include "engine/runtime/Runtime.h"
#include "tests/support/FakeServicesProcess.h"
#include "tests/support/TempFolder.h"

using namespace engine;

// Two routes go into the configuration table, the program is started from it, and one request is
// sent to each. Both sides are then compared: the answers as the client saw them, and the requests
// as the program logged them.
TEST(FakeServicesProgram, AnswersFromItsConfigurationAndLogsEveryRequest) {
    Runtime::reset();
    testsupport::TempFolder folder("fake-services-program");
    ASSERT_TRUE(folder.ok());
    Table config{{"routes", Table::list({Table{{"method", "GET"},
                                               {"path", "/info.json"},
                                               {"body", R"({"a":1})"},
                                               {"contentType", "application/json"}},
                                         Table{{"method", "POST"}, {"path", "/events"}, {"status", 204}}})}};
    std::string error;
    auto fake = testsupport::FakeServicesProcess::start(std::string(PLIMMETS_BINARY_DIR) + "/fake_services",
                                                        folder.path(), config, &error);
    // Fatal on purpose: the rest of the test dereferences the handle, and the text from start is
    // the clue to why the program did not come up.
    ASSERT_TRUE(fake) << error;

    // Empty until the callback has run, so having a value doubles as having been answered. The
    // callbacks hold these by reference.
    std::optional<net::Response> info, posted;
    net::http().get(fake->url("/info.json?app=plimmets"), [&](const net::Response& r) { info = r; });
    net::http().send(net::jsonPost(fake->url("/events"), R"({"name":"startGame"})"),
                     [&](const net::Response& r) { posted = r; });
    // Both answers must be in before the log is read, or the count of two below could be taken too
    // early.
    ASSERT_TRUE(testsupport::pumpFramesUntil([&] { return info && posted; }));
    EXPECT_EQ(info->body, R"({"a":1})");
    EXPECT_EQ(info->header("Content-Type"), "application/json");
    EXPECT_EQ(posted->status, 204);
    EXPECT_FALSE(posted->isError());

    auto requests = fake->requests();
    ASSERT_EQ(requests.size(), 2u);
    // The two went out together; the log keeps the order they arrived in.
    if (requests[0].method != "GET") std::swap(requests[0], requests[1]);
    // Path and query are logged apart, split at the question mark, which belongs to neither.
    EXPECT_EQ(requests[0].path, "/info.json");
    EXPECT_EQ(requests[0].query, "app=plimmets");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].body, R"({"name":"startGame"})");
    EXPECT_EQ(requests[1].header("content-type"), "application/json");
    EXPECT_TRUE(fake->stop());
}

// The route names a check beside its usual body. The query "zone=1" lacks the closing "&" the
// check asks for, so the reply is a 400 with the reason as its body, and the configured body is
// not sent.
TEST(FakeServicesProgram, ARouteWithAnAdNetworksCheckRefusesARequestThatNetworkWouldNot) {
    Runtime::reset();
    testsupport::TempFolder folder("fake-services-check");
    ASSERT_TRUE(folder.ok());
    Table config{{"routes", Table::list({Table{{"method", "GET"},
                                               {"path", "/tapit/adrequest.php"},
                                               {"check", "tapit"},
                                               {"body", R"({"error":"none"})"}}})}};
    std::string error;
    auto fake = testsupport::FakeServicesProcess::start(std::string(PLIMMETS_BINARY_DIR) + "/fake_services",
                                                        folder.path(), config, &error);
    ASSERT_TRUE(fake) << error;
    std::optional<net::Response> answer;
    net::http().get(fake->url("/tapit/adrequest.php?zone=1"), [&](const net::Response& r) { answer = r; });
    ASSERT_TRUE(testsupport::pumpFramesUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->status, 400);
    EXPECT_EQ(answer->body, "the query does not end with \"&\"");
    EXPECT_TRUE(fake->stop());

    // A check name the program does not know makes the start itself fail, so a misspelt
    // configuration shows at once and not as a route that lets everything through.
    testsupport::TempFolder other("fake-services-check");
    Table unknown{{"routes", Table::list({Table{{"path", "/x"}, {"check", "carrier-pigeon"}}})}};
    EXPECT_FALSE(testsupport::FakeServicesProcess::start(std::string(PLIMMETS_BINARY_DIR) + "/fake_services",
                                                         other.path(), unknown, &error));
}
