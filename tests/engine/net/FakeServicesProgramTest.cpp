// The fake services as a program of their own: what runs of the game binary will talk to.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "engine/net/Http.h"
#include "engine/runtime/Runtime.h"
#include "tests/support/FakeServicesProcess.h"
#include "tests/support/TempFolder.h"

using namespace engine;

// Starts the fake_services binary as a process of its own with a table of routes, sends it
// requests through the engine's HTTP client, and compares the answers with what the routes, checks
// and fault modes promise. The callbacks run only while frames are pumped, so a test sends first,
// pumps until its optionals or map are filled, and only then reads them. The process's own log of
// requests is the second witness, showing what arrived and in which order. Each start gets a
// temporary folder, declared before the process handle so that it is destroyed after it.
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
    ASSERT_TRUE(fake) << error;

    std::optional<net::Response> info, posted;
    net::http().get(fake->url("/info.json?app=plimmets"), [&](const net::Response& r) { info = r; });
    net::http().send(net::jsonPost(fake->url("/events"), R"({"name":"startGame"})"),
                     [&](const net::Response& r) { posted = r; });
    // Both requests are under way before the first frame is pumped, so they can overlap. The
    // ASSERT also guards the lines below, which dereference both optionals.
    ASSERT_TRUE(testsupport::pumpFramesUntil([&] { return info && posted; }));
    EXPECT_EQ(info->body, R"({"a":1})");
    EXPECT_EQ(info->header("Content-Type"), "application/json");
    EXPECT_EQ(posted->status, 204);
    EXPECT_FALSE(posted->isError());

    auto requests = fake->requests();
    // Has to be an ASSERT: the lines below index entries 0 and 1, which would be out of range in a
    // shorter log.
    ASSERT_EQ(requests.size(), 2u);
    // The two went out together; the log keeps the order they arrived in.
    if (requests[0].method != "GET") std::swap(requests[0], requests[1]);
    EXPECT_EQ(requests[0].path, "/info.json");
    // The route is configured as /info.json alone, yet it matched a request with a query. The log
    // keeps the query apart from the path and without its question mark.
    EXPECT_EQ(requests[0].query, "app=plimmets");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].body, R"({"name":"startGame"})");
    EXPECT_EQ(requests[1].header("content-type"), "application/json");
    EXPECT_TRUE(fake->stop());
}

// A route's check runs before its configured answer is given. The query zone=1 does not end with
// "&", so the client gets a 400 with the reason as its body and never sees the route's own
// {"error":"none"}. The second half shows that a check name the program does not know makes the
// start itself fail, so a misspelt name in a configuration cannot pass as a route without a check.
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

    testsupport::TempFolder other("fake-services-check");
    Table unknown{{"routes", Table::list({Table{{"path", "/x"}, {"check", "carrier-pigeon"}}})}};
    EXPECT_FALSE(testsupport::FakeServicesProcess::start(std::string(PLIMMETS_BINARY_DIR) + "/fake_services",
                                                         other.path(), unknown, &error));
}

// Runs the program once for each mode with that fault on all paths, then once with a fault set by
// a route, once with the modes taking turns, and once with a mode that does not exist.
TEST(FakeServicesProgram, FaultModesAnswerEveryPathOrOneAndAPathCanBeExempt) {
    // Each mode as a client meets it: the failure, and the status of the answer when one came.
    struct Mode {
        std::string name;
        net::Failure failure;
        // 0 when no status line came before the client gave up. With "close" the status is 200
        // although the request failed, because the connection broke after the status had arrived.
        int status;
    };
    const Mode modes[] = {{"500", net::Failure::Status, 500},
                          {"garbage", net::Failure::None, 200},
                          {"stall", net::Failure::Timeout, 0},
                          {"close", net::Failure::Transfer, 200},
                          {"redirect-loop", net::Failure::Refused, 302}};
    // The body "never" of /own must not be seen: the route's own fault answers in its place, even
    // when the program is started without --fault.
    Table config{{"routes", Table::list({Table{{"path", "/ok"}, {"body", "fine"}},
                                         Table{{"path", "/exempt"}, {"body", "spared"}},
                                         Table{{"path", "/own"}, {"body", "never"}, {"fault", "500"}}})}};
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        Runtime::reset();
        testsupport::TempFolder folder("fake-services-faults");
        ASSERT_TRUE(folder.ok());
        std::string error;
        // A bare mode applies to every path, while the path=mode form overrides it for one path,
        // here with none. The stall of 3000 ms must stay longer than the 1000 ms timeout of the
        // requests below, or "stall" would end in an answer and not in a timeout.
        auto fake = testsupport::FakeServicesProcess::start(
            std::string(PLIMMETS_BINARY_DIR) + "/fake_services", folder.path(), config, &error,
            {"--fault", mode.name, "--fault", "/exempt=none", "--stall-ms", "3000"});
        ASSERT_TRUE(fake) << error;
        std::map<std::string, net::Response> answers;
        // /no-route is in no route of the table and still has to meet the fault, not a 404. The
        // path is captured by value because the loop variable is gone by the time the callback
        // runs.
        for (std::string path : {"/ok", "/no-route?x=1", "/exempt"})
            net::http().send({.url = fake->url(path), .timeoutMs = 1000},
                             [&answers, path](const net::Response& r) { answers[path] = r; });
        ASSERT_TRUE(testsupport::pumpFramesUntil([&] { return answers.size() == 3; }));
        for (std::string path : {"/ok", "/no-route?x=1"}) {
            SCOPED_TRACE(path);
            const net::Response& r = answers[path];
            EXPECT_EQ(r.failure, mode.failure) << r.error;
            EXPECT_EQ(r.status, mode.status);
            // To the client garbage is a success, so only the body can tell: 4096 bytes with none
            // of the characters that JSON objects, arrays and strings are built from, and no line
            // break.
            if (mode.name == "garbage") {
                EXPECT_EQ(r.body.size(), 4096u);
                EXPECT_EQ(r.body.find_first_of("{}[]\"\n"), std::string::npos);
            }
        }
        EXPECT_EQ(answers["/exempt"].body, "spared");
        EXPECT_TRUE(fake->stop());
    }

    // A route's own fault, and the fault for all taking turns. (Each run in a folder of its own:
    // the port file of one would answer for the next.)
    Runtime::reset();
    testsupport::TempFolder folder("fake-services-faults"), mixed("fake-services-mixed"),
        unknown("fake-services-unknown");
    std::string error;
    auto fake = testsupport::FakeServicesProcess::start(std::string(PLIMMETS_BINARY_DIR) + "/fake_services",
                                                        folder.path(), config, &error);
    ASSERT_TRUE(fake) << error;
    std::optional<net::Response> own;
    net::http().get(fake->url("/own"), [&](const net::Response& r) { own = r; });
    ASSERT_TRUE(testsupport::pumpFramesUntil([&] { return own.has_value(); }));
    EXPECT_EQ(own->status, 500);
    EXPECT_TRUE(fake->stop());

    // No --stall-ms this time, so the program's default stall has to outlast the 1000 ms timeout
    // for the third turn to be a timeout.
    fake = testsupport::FakeServicesProcess::start(std::string(PLIMMETS_BINARY_DIR) + "/fake_services",
                                                   mixed.path(), config, &error, {"--fault", "mixed"});
    ASSERT_TRUE(fake) << error;
    std::vector<net::Failure> failures;
    for (const Mode& mode : modes) {
        std::optional<net::Response> r;
        net::http().send({.url = fake->url("/ok"), .timeoutMs = 1000},
                         [&](const net::Response& a) { r = a; });
        // Waiting for each answer before sending the next request keeps the turns in a fixed
        // order. Sent together, the requests could arrive in any order and take each other's
        // faults.
        ASSERT_TRUE(testsupport::pumpFramesUntil([&] { return r.has_value(); })) << mode.name;
        failures.push_back(r->failure);
    }
    // The redirect's follow-up is a request too: it takes the next turn, a 500.
    EXPECT_EQ(failures,
              (std::vector<net::Failure>{net::Failure::Status, net::Failure::None, net::Failure::Timeout,
                                         net::Failure::Transfer, net::Failure::Status}));
    // Five requests from the loop and one that the client sent to follow the redirect. The turns
    // wrap around after the fifth mode, which is why the sixth request met the 500.
    EXPECT_EQ(fake->requests().size(), 6u);
    EXPECT_TRUE(fake->stop());
    EXPECT_FALSE(testsupport::FakeServicesProcess::start(std::string(PLIMMETS_BINARY_DIR) + "/fake_services",
                                                         unknown.path(), config, &error,
                                                         {"--fault", "sometimes"}));
}
