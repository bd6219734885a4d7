// The HTTP client against the loopback fake: real requests to 127.0.0.1, driven by real frames.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/Files.h"
#include "tests/support/FakeServices.h"
#include "tests/support/FakeServicesProcess.h"
#include "tests/support/TempFolder.h"

using namespace engine;
using namespace engine::net;
using testsupport::FakeReply;
using testsupport::pumpFramesUntil;

namespace {

// Exercises the HTTP client with requests to a fake server on the loopback address, and checks
// each side against the other: the answer the callback got, and the requests the server saw. The
// fixture gives each test a new runtime and a new fake; a test registers its routes, sends, and
// pumps frames, since answers are delivered only in a frame. Most of this goes through the one
// client behind http(), whose pending requests and offline switch outlive a test and are therefore
// put back in TearDown. Tests that need other settings build a client of their own and attach it
// to the runtime. Durations are measured on the steady clock, which changes to the system time do
// not move.
double realNowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

class HttpClientTest : public ::testing::Test {
  protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use the fake
    // without checking it for null.
    void SetUp() override {
        Runtime::reset();
        std::string error;
        fake = testsupport::FakeServices::start({}, &error);
        ASSERT_TRUE(fake) << error;
    }
    // Runs after failed assertions too. Cancelling comes first because callbacks left pending hold
    // references to locals of a test body that has already ended; the offline switch is cleared
    // because some tests leave it on, and the next test uses the same client.
    void TearDown() override {
        http().cancelAll();
        http().setOffline(false);
        fake.reset();
    }

    // Sends and runs frames until the answer came; nothing when it did not within the time.
    std::optional<Response> fetch(Request request, double timeoutMs = 5000) {
        std::optional<Response> answer;
        auto handle = http().send(std::move(request), [&](const Response& r) { answer = r; });
        // The callback writes to a local of this function. Without the cancel, an answer that came
        // after the time ran out would be written to a variable that no longer exists.
        if (!pumpFramesUntil([&] { return answer.has_value(); }, timeoutMs)) handle.cancel();
        return answer;
    }

    std::unique_ptr<testsupport::FakeServices> fake;
};

// Follows one request both ways: what the callback receives, on which thread and when, and then
// what the server recorded of it.
TEST_F(HttpClientTest, GetDeliversStatusHeadersAndBodyOnTheLoop) {
    fake->on("GET", "/hello", {.body = "hi there", .headers = {{"X-Answer", "42"}}});
    std::optional<Response> answer;
    std::thread::id answeredOn;
    http().send({.url = fake->url("/hello?a=1&b=x%20y"), .headers = {{"User-Agent", "Plimmets test"}}},
                [&](const Response& r) {
                    answer = r;
                    answeredOn = std::this_thread::get_id();
                });
    EXPECT_FALSE(answer) << "answers come in a frame, never inside send";
    ASSERT_TRUE(pumpFramesUntil([&] { return answer.has_value(); }));

    EXPECT_FALSE(answer->isError()) << answer->error;
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "hi there");
    // The server sends X-Answer and the test asks for x-answer, so the lookup must not depend on
    // the case of the name.
    EXPECT_EQ(answer->header("x-answer"), "42");
    // The thread that runs the frames is the test's own, so callbacks may touch its variables
    // without a lock.
    EXPECT_EQ(answeredOn, std::this_thread::get_id());

    ASSERT_EQ(fake->requestCount(), 1u);
    auto sent = fake->requests()[0];
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.path, "/hello");
    // The query arrives as it was written: %20 is neither decoded to a space nor encoded a second
    // time.
    EXPECT_EQ(sent.query, "a=1&b=x%20y");
    EXPECT_EQ(sent.header("User-Agent"), "Plimmets test");
    EXPECT_EQ(sent.body, "");
}

TEST_F(HttpClientTest, PostAndPutSendExactlyTheirBodiesAndHeaders) {
    // The "*" stands for any method, so one route serves both POST and PUT and the server's record
    // tells which was used.
    fake->on("*", "/in", {.status = 201});
    struct Case {
        Request request;
        std::string method;
        // nullopt means that the header must be absent, which is not the same as an empty value: a
        // request without a body must not have a content type added to it.
        std::optional<std::string> contentType;
    };
    std::vector<Case> cases = {
        {formPost(fake->url("/in"), {{"mk-siteid", "abc"}, {"h-user-agent", "Mozilla/5.0 (X)"}}), "POST",
         "application/x-www-form-urlencoded"},
        {jsonPost(fake->url("/in"), R"({"events":[1,2]})"), "POST", "application/json"},
        // The push registration: PUT, an empty body, Basic authentication (loopback may take it over http).
        {{.method = Method::Put,
          .url = fake->url("/in"),
          .headers = {{"Authorization", basicAuthorization("key", "secret")}}},
         "PUT",
         std::nullopt},
        {{.method = Method::Post, .url = fake->url("/in")}, "POST", std::nullopt},
    };
    for (auto& c : cases) {
        // Starts the count again for each case, so that the one request checked below is the one
        // just sent.
        fake->clearRequests();
        std::string body = c.request.body;
        auto answer = fetch(c.request);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->isError()) << answer->error;
        EXPECT_EQ(answer->status, 201);
        ASSERT_EQ(fake->requestCount(), 1u);
        auto sent = fake->requests()[0];
        EXPECT_EQ(sent.method, c.method);
        EXPECT_EQ(sent.body, body);
        EXPECT_EQ(sent.header("Content-Type"), c.contentType) << c.method << " " << body;
        EXPECT_FALSE(sent.header("Expect")) << "no 100-continue round trip";
    }
}

// Separates what the server said from whether the request succeeded. A 404 or 500 is a failure
// with a complete body, while a broken transfer is a failure in spite of its 200.
TEST_F(HttpClientTest, OnlyA2xxStatusIsASuccess) {
    fake->on("GET", "/missing", {.status = 404, .body = "not here"});
    fake->on("GET", "/broken", {.status = 500, .body = R"({"error":{"code":3501}})"});
    fake->on("GET", "/created", {.status = 201, .body = "made"});
    fake->on("GET", "/half", {.body = std::string(10000, 'y'), .breakHalfway = true});
    // The client does not judge content: bytes that make no sense still count as a success under a
    // 200, and it is for the caller to reject them.
    fake->on("GET", "/garbage", {.bodySize = 300, .garbage = true});
    struct Case {
        const char* path;
        Failure failure;
        int status;
        // Null where the body is not compared: it is cut short, made up by the server, or the
        // server's own text for an unknown path.
        const char* body;
    };
    for (const Case& c : std::vector<Case>{{"/missing", Failure::Status, 404, "not here"},
                                           {"/broken", Failure::Status, 500, R"({"error":{"code":3501}})"},
                                           {"/nowhere", Failure::Status, 404, nullptr},
                                           {"/created", Failure::None, 201, "made"},
                                           {"/half", Failure::Transfer, 200, nullptr},
                                           {"/garbage", Failure::None, 200, nullptr}}) {
        auto answer = fetch({.url = fake->url(c.path)});
        ASSERT_TRUE(answer) << c.path;
        EXPECT_EQ(answer->failure, c.failure) << c.path << ": " << answer->error;
        EXPECT_EQ(answer->isError(), c.failure != Failure::None) << c.path;
        EXPECT_EQ(answer->status, c.status) << c.path;
        // A failed status still hands its body over: some services explain themselves in it.
        if (c.body) {
            EXPECT_EQ(answer->body, c.body) << c.path;
        }
        // Holds in both directions: each failure explains itself, and a success leaves no text
        // behind.
        EXPECT_EQ(answer->error.empty(), c.failure == Failure::None) << c.path;
    }
}

TEST_F(HttpClientTest, SlowReplyTimesOutWithinTheDeadlinePlusOneFrame) {
    constexpr double kDeadlineMs = 400;
    constexpr double kFrameMs = 1000.0 / 60.0;
    // The delay is longer than both the deadline and the 3000 ms limit of the loop below, so the
    // late body can never be what ends the loop.
    fake->on("GET", "/slow", {.body = "late", .delayMs = 5000});
    std::optional<Response> answer;
    double answeredAt = 0;
    double sentAt = realNowMs();
    http().send({.url = fake->url("/slow"), .timeoutMs = kDeadlineMs}, [&](const Response& r) {
        answer = r;
        answeredAt = realNowMs();
    });
    // Real frames at 60 a second. Sleeps overshoot on a busy machine, so the measure is in frames:
    // of the frames that began once the deadline had passed, at most one goes by without the answer.
    int framesPastDeadlineWithoutAnswer = 0;
    // The second condition ends the loop if the timeout never fires, and the ASSERT after it then
    // reports the missing answer.
    while (!answer && realNowMs() - sentAt < 3000) {
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kFrameMs));
        // Read before the frame runs, so that only frames which began after the deadline count. A
        // frame that starts at 395 ms and ends at 405 ms without an answer is not held against the
        // client.
        bool pastDeadline = realNowMs() - sentAt >= kDeadlineMs;
        runtime().advanceFrames(1);
        if (pastDeadline && !answer) ++framesPastDeadlineWithoutAnswer;
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->failure, Failure::Timeout) << answer->error;
    EXPECT_GE(answeredAt - sentAt, kDeadlineMs) << "not before the deadline";
    EXPECT_LE(framesPastDeadlineWithoutAnswer, 1)
        << "answered " << answeredAt - sentAt << " ms after sending";
}

// Covers where a redirect may lead and how many may follow one another. Both limits end in the
// same failure, Refused.
TEST_F(HttpClientTest, RedirectsAreFollowedOnlyToHttpAndHttpsAndAtMostFiveTimes) {
    fake->on("GET", "/final", {.body = "arrived"});
    fake->on("GET", "/moved", {.redirectTo = fake->url("/final")});
    fake->on("GET", "/to-file", {.redirectTo = "file:///etc/passwd"});
    fake->on("GET", "/to-ftp", {.status = 301, .redirectTo = "ftp://127.0.0.1/x"});
    // Builds a chain in which /hop0 leads to /hop1 and so on up to /hop5, which leads to /hop6.
    // Starting at /hop1 takes five redirects and is allowed; starting at /hop0 takes six and is
    // refused.
    for (int i = 0; i < 6; ++i)
        fake->on("GET", "/hop" + std::to_string(i),
                 {.redirectTo = fake->url("/hop" + std::to_string(i + 1))});
    fake->on("GET", "/hop6", {.body = "too far"});

    auto followed = fetch({.url = fake->url("/moved")});
    ASSERT_TRUE(followed);
    EXPECT_FALSE(followed->isError()) << followed->error;
    EXPECT_EQ(followed->body, "arrived");
    // The answer carries the address it finally came from, not the one that was asked for.
    EXPECT_EQ(followed->url, fake->url("/final"));

    auto five = fetch({.url = fake->url("/hop1")});  // hop1 .. hop6: five redirects
    ASSERT_TRUE(five);
    EXPECT_EQ(five->body, "too far") << five->error;

    for (const char* path : {"/to-file", "/to-ftp", "/hop0"}) {
        auto refused = fetch({.url = fake->url(path)});
        ASSERT_TRUE(refused) << path;
        EXPECT_EQ(refused->failure, Failure::Refused) << path << ": " << refused->error;
        // A line of the passwd file would contain this text, so its absence shows that the file
        // address was not opened and handed over as a body.
        EXPECT_EQ(refused->body.find("root:"), std::string::npos);
    }
}

// Uses two servers so that the second one's request count shows whether the client asked the hook
// first or contacted the address first.
TEST_F(HttpClientTest, RedirectHookIsAskedWithEachAbsoluteAddressBeforeItIsRequested) {
    std::string error;
    auto other = testsupport::FakeServices::start({}, &error);
    ASSERT_TRUE(other) << error;
    // This redirect is relative, and the hook must still be given the full address, resolved
    // against the server that sent it.
    fake->on("GET", "/start", {.redirectTo = "/middle?x=1"});
    fake->on("GET", "/middle", {.redirectTo = other->url("/end")});
    other->on("GET", "/end", {.body = "end"});

    std::vector<std::string> asked;
    std::vector<size_t> otherHadSeen;
    // Captured by reference in the hook, as are the two lists, so the second round can refuse an
    // address while it sends the same request again.
    std::string refuse;
    Request request{.url = fake->url("/start"), .allowRedirect = [&](const std::string& url) {
                        asked.push_back(url);
                        // Notes how many requests the other server had seen at the moment of
                        // asking. A 1 for the second address would mean that the client went there
                        // before it had permission.
                        otherHadSeen.push_back(other->requestCount());
                        return url != refuse;
                    }};
    auto followed = fetch(request);
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->body, "end") << followed->error;
    EXPECT_EQ(asked, (std::vector<std::string>{fake->url("/middle?x=1"), other->url("/end")}));
    EXPECT_EQ(otherHadSeen, (std::vector<size_t>{0, 0})) << "asked before anything went there";

    asked.clear();
    other->clearRequests();
    refuse = other->url("/end");
    auto refused = fetch(request);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->failure, Failure::Refused) << refused->error;
    // The status is that of the redirect itself, the last answer the client received before it
    // stopped.
    EXPECT_EQ(refused->status, 302);
    // The hook was asked about both addresses: it allowed /middle and refused /end, so the refusal
    // applies to a single step and can come in the middle of a chain.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(other->requestCount(), 0u) << "nothing sent to a refused address";
}

// Checks the cap with a length announced in advance and with chunked answers, which announce none,
// so that the client has to count the bytes as they arrive.
TEST_F(HttpClientTest, AnswerLargerThanItsCapFails) {
    fake->on("GET", "/sized", {.bodySize = 5000});
    fake->on("GET", "/chunked", {.bodySize = 5000, .chunked = true});
    // Exactly as large as its cap, and allowed: 1000 bytes pass under a cap of 1000, so only the
    // byte after that is too much.
    fake->on("GET", "/exact", {.bodySize = 1000, .chunked = true});
    // Requested below with a cap of 0, which does not mean unlimited: the default cap applies, and
    // this body is one byte above it.
    fake->on("GET", "/huge", {.bodySize = Request::kDefaultMaxBytes + 1, .chunked = true});
    struct Case {
        const char* path;
        size_t cap;
        Failure failure;
    };
    for (const Case& c : std::vector<Case>{{"/sized", 1000, Failure::TooLarge},
                                           {"/chunked", 1000, Failure::TooLarge},
                                           {"/exact", 1000, Failure::None},
                                           {"/huge", 0, Failure::TooLarge}}) {
        auto answer = fetch({.url = fake->url(c.path), .maxBytes = c.cap}, 10000);
        ASSERT_TRUE(answer) << c.path;
        EXPECT_EQ(answer->failure, c.failure) << c.path << ": " << answer->error;
        if (c.failure == Failure::TooLarge) {
            // The part that had already arrived is dropped, so a caller cannot mistake it for a
            // complete body.
            EXPECT_TRUE(answer->body.empty());
        }
    }
}

// There are three ways to lose interest in an answer: the owner object dies, the handle is
// cancelled, or another callback cancels everything. In none of them may the callback run.
TEST_F(HttpClientTest, RequestWhoseOwnerIsGoneOrThatIsCancelledGetsNoCallback) {
    fake->on("GET", "/slow", {.body = "late", .delayMs = 300});
    // The only reference to the owner. The client must not keep it alive, or the reset below would
    // not end the request.
    auto owner = std::make_shared<int>(0);
    int calls = 0;
    http().get(
        fake->url("/slow"), [&](const Response&) { ++calls; }, owner);
    auto cancelled = http().get(fake->url("/slow"), [&](const Response&) { ++calls; });
    // Lets both requests reach the server first, so that what gets dropped is a transfer under way
    // and not one still waiting to be sent.
    pumpFramesUntil([&] { return fake->requestCount() == 2; }, 2000);
    owner.reset();
    cancelled.cancel();
    EXPECT_FALSE(cancelled.pending());
    // Long enough for both answers to have come back, had they still been wanted.
    pumpFramesUntil([] { return false; }, 600);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(http().pendingCount(), 0u) << "the orphaned transfer is stopped too";

    // Cancelled by a listener that ran first in the same frame (a screen that leaves on an answer
    // and drops all it asked for): not called either.
    http().setOffline(true);
    http().get(fake->url("/slow"), [&](const Response&) { http().cancelAll(); });
    auto second = http().get(fake->url("/slow"), [&](const Response&) { ++calls; });
    EXPECT_TRUE(second.pending());
    // The second frame would reveal a callback that had only been put off and not dropped.
    runtime().advanceFrames(2);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(second.pending());
}

TEST_F(HttpClientTest, TwoHundredRequestsInFlightDoNotSlowFrames) {
    constexpr int kRequests = 200;
    constexpr double kServerDelayMs = 150;
    // The server runs as a process of its own, as a real one would: its threads would otherwise
    // take turns with this one in the measurement.
    Table routes;
    // Each path has its number as the body, so an answer delivered to the wrong callback shows up
    // in the comparison below.
    for (int i = 0; i < kRequests; ++i)
        routes.append(Table{
            {"path", "/n/" + std::to_string(i)}, {"body", std::to_string(i)}, {"delayMs", kServerDelayMs}});
    testsupport::TempFolder folder("http-many");
    std::string error;
    auto server = testsupport::FakeServicesProcess::start(std::string(PLIMMETS_BINARY_DIR) + "/fake_services",
                                                          folder.path(), Table{{"routes", routes}}, &error);
    ASSERT_TRUE(server) << error;
    std::vector<std::string> bodies(kRequests);
    int answered = 0;
    // The index is captured by value because each callback runs long after its turn of the loop,
    // and it selects the slot that callback fills.
    for (int i = 0; i < kRequests; ++i)
        http().get(server->url("/n/" + std::to_string(i)), [&, i](const Response& r) {
            EXPECT_FALSE(r.isError()) << r.error;
            bodies[i] = r.body;
            ++answered;
        });
    double slowest = 0;
    int frames = 0;
    auto start = realNowMs();
    while (answered < kRequests && realNowMs() - start < 20000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The clock is read after the sleep, so that only the work of the frame is measured. The
        // callbacks run within it and are part of that time.
        double before = realNowMs();
        runtime().advanceFrames(1);
        slowest = std::max(slowest, realNowMs() - before);
        ++frames;
    }
    ASSERT_EQ(answered, kRequests);
    for (int i = 0; i < kRequests; ++i) EXPECT_EQ(bodies[i], std::to_string(i));
    // Every frame ran while the server sat on its answers: a frame that waited for one would have
    // taken at least the server's delay (a busy machine may stretch a frame, never that far).
    EXPECT_LT(slowest, kServerDelayMs) << "over " << frames << " frames";
    // Guards the measurement itself: a few frames would prove little. With sleeps of 2 ms, a delay
    // of 150 ms leaves room for up to about 75 frames before the first answer.
    EXPECT_GT(frames, 10);
}

// Downloads to the same path again and again: the first one succeeds, and the failures that follow
// have to leave its file as it was.
TEST_F(HttpClientTest, DownloadReplacesItsFileOnlyWhenTheWholeAnswerCame) {
    testsupport::TempFolder folder("http-download");
    ASSERT_TRUE(folder.ok());
    std::string image = folder / "banner.jpg";
    fake->on("GET", "/img", {.body = "JPEG BYTES", .contentType = "image/jpeg"});
    fake->on("GET", "/gone", {.status = 404, .body = "no image"});
    fake->on("GET", "/cut", {.body = std::string(20000, 'z'), .breakHalfway = true});

    std::optional<Response> done;
    http().download(fake->url("/img"), image, [&](const Response& r) { done = r; });
    ASSERT_TRUE(pumpFramesUntil([&] { return done.has_value(); }));
    EXPECT_FALSE(done->isError()) << done->error;
    EXPECT_EQ(done->file, image);
    // A download puts its content in the file only; the response names the file and leaves the
    // body empty.
    EXPECT_EQ(done->body, "");
    EXPECT_EQ(files::read(image), "JPEG BYTES");

    // Two different failures: /gone arrives complete but is an error page, which must not become
    // the image, and /cut breaks off after part of the data has come.
    for (const char* path : {"/gone", "/cut"}) {
        auto failed = fetch({.url = fake->url(path), .downloadPath = image});
        ASSERT_TRUE(failed);
        EXPECT_TRUE(failed->isError()) << path;
        EXPECT_EQ(failed->file, "");
        EXPECT_EQ(files::read(image), "JPEG BYTES") << path << " left the old file alone";
    }
    // The client does not create missing folders. The server's answer is fine here, so the failure
    // is that of the file and not of the transfer.
    auto missingFolder = fetch({.url = fake->url("/img"), .downloadPath = folder / "no/such/folder.jpg"});
    ASSERT_TRUE(missingFolder);
    EXPECT_EQ(missingFolder->failure, Failure::File);

    // Lists the folder after all the downloads. The exact comparison also shows that no part of
    // the missing folder path was created.
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(folder.path())) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"banner.jpg"}) << "no temporary file left behind";
}

TEST_F(HttpClientTest, OfflineRequestsFailInTheNextFrameAndSendNothing) {
    fake->on("GET", "/x", {.body = "online"});
    http().setOffline(true);
    EXPECT_TRUE(http().isOffline());
    std::optional<Response> answer;
    http().get(fake->url("/x"), [&](const Response& r) { answer = r; });
    // Even a failure known at once is not reported inside the call, so a caller has to deal with
    // only one order of events, online or offline.
    EXPECT_FALSE(answer);
    runtime().advanceFrames(1);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->failure, Failure::Offline);
    EXPECT_EQ(fake->requestCount(), 0u);

    // Going back online takes effect for the next request. The one that failed is not sent again
    // by itself, so the caller has to ask anew.
    http().setOffline(false);
    auto back = fetch({.url = fake->url("/x")});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->body, "online");
}

// A name that does not resolve is taken as a sign that there is no network, and for a set time the
// client then fails requests to other hosts at once. Uses a client of its own, so the shared one
// does not go offline.
TEST_F(HttpClientTest, UnresolvableHostTurnsTheClientOfflineForAWhile) {
    double now = 0;
    // The clock is a variable of the test, so the 30 seconds pass without waiting. It is declared
    // before the client that reads it and therefore outlives it.
    HttpClient client({.offlineRetryMs = 30000, .nowMs = [&] { return now; }});
    client.attachToRuntime();
    std::vector<bool> changes;
    auto listening = client.addOfflineListener([&](bool offline) { changes.push_back(offline); });
    fake->on("GET", "/here", {.body = "local"});

    auto fetchWith = [&](const std::string& url) {
        std::optional<Response> answer;
        auto handle = client.get(url, [&](const Response& r) { answer = r; });
        if (!pumpFramesUntil([&] { return answer.has_value(); }, 10000)) handle.cancel();
        return answer;
    };
    log::Capture log;
    // The ending .test is reserved and never registered in the public DNS, so the lookup is
    // expected to fail even on a machine with a working network.
    auto first = fetchWith("http://plimmets-nowhere.test/info.json");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->failure, Failure::Resolve) << first->error;
    EXPECT_TRUE(client.isOffline());
    EXPECT_EQ(log.count("WARNING : HTTP : request - cannot resolve plimmets-nowhere.test"), 1u);

    // A different host, which the client has not tried yet. It fails as Offline and not as
    // Resolve, because the state belongs to the whole client and not to one name.
    auto second = fetchWith("http://other-nowhere.test/");
    EXPECT_EQ(second->failure, Failure::Offline);
    auto local = fetchWith(fake->url("/here"));
    EXPECT_EQ(local->body, "local") << "this machine is still reached";

    // One millisecond more than the retry time, so the period is over whether the limit itself
    // counts or not.
    now += 30001;
    runtime().advanceFrames(1);
    EXPECT_FALSE(client.isOffline());
    auto retried = fetchWith("http://other-nowhere.test/");
    EXPECT_EQ(retried->failure, Failure::Resolve) << "tried again once the while was over";
    // One entry for each change of state: offline after the first failure, online when the time
    // was up, offline again after the retry. The request that failed as Offline in between adds
    // none.
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));
}

// Each case must be turned down by the client itself, and the refusal arrives through the callback
// like any other failure.
TEST_F(HttpClientTest, UnsafeRequestsAreRefusedWithoutSendingAnything) {
    struct Case {
        Request request;
        // Appears only in the messages of failed checks, to tell which rule the request should
        // have met.
        const char* why;
    };
    std::vector<Case> cases = {
        {{.url = "file:///etc/passwd"}, "a file address"},
        {{.url = "ftp://127.0.0.1/x"}, "another scheme"},
        {{.url = "javascript:alert(1)"}, "no address at all"},
        {{.url = "not an address"}, "malformed"},
        {{.url = "https://short.example.invalid/register"}, "a placeholder"},
        {{.url = "http://api.plimmets.test/x", .headers = {{"Authorization", "Basic a2V5OnNlY3JldA=="}}},
         "a credential over plain http"},
        {{.url = "http://user:pw@api.plimmets.test/x"}, "a user and password over plain http"},
        {{.url = "http://api.plimmets.test/scores?access_token=t", .carriesCredential = true},
         "a token in the query"},
        {{.url = fake->url("/x"), .headers = {{"X-Evil", "a\r\nInjected: yes"}}},
         "a header that breaks lines"},
    };
    for (auto& c : cases) {
        auto answer = fetch(c.request);
        ASSERT_TRUE(answer) << c.why;
        EXPECT_EQ(answer->failure, Failure::Refused) << c.why << ": " << answer->error;
        // The address of one case has a token in its query. Error texts can end up in logs, so
        // they must not repeat that part of the address.
        EXPECT_EQ(answer->error.find("access_token"), std::string::npos) << "no secret in the error text";
    }
    // Only the case with the broken header is addressed to the fake, so this shows that the client
    // refused it before sending and did not merely report an error afterwards.
    EXPECT_EQ(fake->requestCount(), 0u);
}

// Tries one server with two clients: the shared one, which has no reason to trust its certificate,
// and one that is given that certificate as its authority. Only the second may get an answer.
TEST_F(HttpClientTest, TlsPeersAreAlwaysVerified) {
    std::string error;
    auto secure = testsupport::FakeServices::start({.tls = true}, &error);
    ASSERT_TRUE(secure) << error;
    secure->on("GET", "/s", {.body = "secret"});

    auto untrusted = fetch({.url = secure->url("/s")});
    ASSERT_TRUE(untrusted);
    EXPECT_EQ(untrusted->failure, Failure::Tls) << untrusted->error;
    EXPECT_EQ(secure->requestCount(), 0u) << "no request crossed an unverified connection";

    // Trusting the certificate lets the same server through: verification is on, not broken.
    HttpClient trusting({.caFile = secure->certificateFile()});
    std::optional<Response> answer;
    trusting.get(secure->url("/s"), [&](const Response& r) { answer = r; });
    // Requests may be made before the client is attached, but they can be answered only once the
    // runtime's frames drive it, so this has to come before the pumping.
    trusting.attachToRuntime();
    ASSERT_TRUE(pumpFramesUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->isError()) << answer->error;
    EXPECT_EQ(answer->body, "secret");
}

}  // namespace
