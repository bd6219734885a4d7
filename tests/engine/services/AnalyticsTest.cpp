// Analytics on the desktop: every event a JSON line in a real file of a fresh documents folder,
// and batches posted over real HTTP to a loopback server that records what it got.

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/FileAnalytics.h"
#include "engine/storage/Files.h"
#include "tests/engine/display/TestImages.h"

using namespace engine;
using services::FileAnalytics;

namespace {

// Decodes the file line by line. A missing file gives no lines; a line that is not JSON fails the
// calling test and is left out, so later indexes would shift.
std::vector<Table> readLines(const std::string& path) {
    std::vector<Table> out;
    std::istringstream in(files::read(path).value_or(""));
    for (std::string line; std::getline(in, line);) {
        auto decoded = json::decode(line);
        EXPECT_TRUE(decoded.value) << line;
        if (decoded.value) out.push_back(decoded.value->asTable());
    }
    return out;
}

// A loopback analytics server: answers each POST with the next status of its list (then 200) and
// keeps every body it got.
class AnalyticsServer {
  public:
    AnalyticsServer() {
        server_.Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
            // The handler runs on the HTTP server's threads while the test calls failNext() and
            // bodies(), so all of them take this lock.
            std::lock_guard lock(mutex_);
            bodies_.push_back(req.body);
            contentTypes_.push_back(req.get_header_value("Content-Type"));
            res.status = statuses_.empty() ? 200 : statuses_.front();
            if (!statuses_.empty()) statuses_.erase(statuses_.begin());
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The socket listens from the bind on: requests wait in its backlog until the loop runs.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~AnalyticsServer() {
        // stop() makes listen_after_bind() return; without it the join would wait forever.
        server_.stop();
        thread_.join();
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/events"; }
    void failNext(int status) {
        std::lock_guard lock(mutex_);
        statuses_.push_back(status);
    }
    std::vector<std::string> bodies() {
        std::lock_guard lock(mutex_);
        return bodies_;
    }

    // What the HTTP client will do: POST the JSON body, done(true) for a 2xx answer.
    services::AnalyticsPoster poster() {
        // Posts synchronously: done has been called, and the server has kept the body, before the
        // poster returns. That is why the tests can check bodies() right after logEvent() or
        // init() without waiting.
        return [](const std::string& address, const std::string& body, std::function<void(bool)> done) {
            auto slash = address.find('/', address.find("//") + 2);
            httplib::Client client(address.substr(0, slash));
            auto res = client.Post(address.substr(slash).c_str(), body, "application/json");
            // No response at all counts as a failure, like a status outside 200 to 299: 204 / 100
            // is 2, 500 / 100 is 5.
            done(res && res->status / 100 == 2);
        };
    }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<int> statuses_;
    std::vector<std::string> bodies_, contentTypes_;
};

// The names of the events of a posted body, and its key.
std::pair<std::string, std::vector<std::string>> batchOf(const std::string& body) {
    // A body that does not decode falls back to a default Value, so the optional is never read
    // while empty.
    Table t = json::decode(body).value.value_or(Value()).asTable();
    std::vector<std::string> names;
    for (const Value& e : t.get("events").asTable().items()) names.push_back(e.asTable().text("name"));
    return {t.text("key"), names};
}

// GoogleTest builds a new fixture for each test, so each one has its own folder and clock and no
// events left over from another.
class FileAnalyticsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Runtime::reset();
        setWallClock(&clock);
    }
    // The wall clock setting outlives the fixture while clock is a member of it, so the pointer
    // must be taken back before the fixture is destroyed.
    void TearDown() override { setWallClock(nullptr); }
    std::string file() const { return dir.file("analytics.jsonl"); }

    testimages::TempDir dir;
    FixedWallClock clock{1'800'000'000};
};

}  // namespace

TEST_F(FileAnalyticsTest, EachEventIsAJsonLineInTheDocumentsFolderWithoutTheKey) {
    auto analytics = FileAnalytics::create({.folder = dir.path()});
    analytics->init("SECRETKEY00000000000");
    analytics->logEvent("startGame");
    clock.advance(5);
    Table params{{"mode", "kGameModeClassic"}, {"score", 1234}, {"won", true}};
    params.set("goals", Table::list({1, 2}));
    analytics->logEvent("game finish - classic", params);
    // Capturing starts only here, so the two expected warnings come from the two calls below. The
    // event with a function is still written, the one with an empty name is not: four calls after
    // init, three lines.
    log::Capture capture;
    analytics->logEvent("odd",
                        Table{{"callback", Value::function([](const ValueList&) { return Value(); })}});
    analytics->logEvent("");
    EXPECT_EQ(capture.warnings().size(), 2u);

    auto lines = readLines(file());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text("name"), "startGame");
    EXPECT_EQ(lines[0].number("time"), 1'800'000'000);
    EXPECT_TRUE(lines[0].table("parameters")->empty());
    EXPECT_EQ(lines[1].text("name"), "game finish - classic");
    EXPECT_EQ(lines[1].number("time"), 1'800'000'005);
    EXPECT_TRUE(deepEquals(Value(*lines[1].table("parameters")), Value(params)));
    EXPECT_EQ(lines[2].text("name"), "odd");  // kept, without what JSON cannot hold
    EXPECT_EQ(files::read(file())->find("SECRETKEY"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(file()).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);
}

TEST_F(FileAnalyticsTest, ALineCutShortByACrashIsClosedAndAFullFileMovesAside) {
    // The file starts with half a line and no newline at its end, as if the writing had stopped
    // midway.
    testimages::writeBytes(file(), "{\"name\":\"startGame\",\"par");
    auto analytics = FileAnalytics::create({.folder = dir.path(), .maxFileBytes = 400});
    analytics->logEvent("ScreenSettings");
    std::string text = *files::read(file());
    // Starting at size - 2 skips the final newline, so rfind stops at the one before the last
    // line. The 25 characters after it show that the new event begins its own line instead of
    // continuing the cut one.
    EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1, 25), "{\"name\":\"ScreenSettings\",");
    for (int i = 0; i < 10; ++i) analytics->logEvent("moreGames");
    EXPECT_LE(files::read(file())->size(), 400u);
    EXPECT_TRUE(files::exists(file() + ".1"));
    // The cut line and "ScreenSettings" are no longer in the current file. Were the cut line still
    // here, readLines() would fail on it.
    for (const auto& line : readLines(file())) EXPECT_EQ(line.text("name"), "moreGames");
}

TEST_F(FileAnalyticsTest, BatchesReachTheAddressOnceStartedAndAFailedOneWaitsForTheNextInterval) {
    AnalyticsServer server;
    auto analytics = FileAnalytics::create({.folder = dir.path(),
                                            .address = server.address(),
                                            .poster = server.poster(),
                                            .batchSize = 2,
                                            .flushIntervalMs = 10000});
    ASSERT_TRUE(analytics->sends());
    analytics->logEvent("a");
    analytics->logEvent("b");
    EXPECT_TRUE(server.bodies().empty());  // not started yet
    analytics->init("KEY");
    // init() itself sends the full batch that was waiting. ASSERT is used because the next line
    // indexes the list.
    ASSERT_EQ(server.bodies().size(), 1u);
    EXPECT_EQ(batchOf(server.bodies()[0]),
              std::make_pair(std::string("KEY"), std::vector<std::string>{"a", "b"}));

    log::Capture capture;
    server.failNext(500);
    analytics->logEvent("c");
    analytics->logEvent("d");  // the batch is refused: it waits
    analytics->logEvent("e");
    analytics->logEvent("f");  // nothing more is sent before the interval
    ASSERT_EQ(server.bodies().size(), 2u);
    // The refused "c" and "d" stay queued ahead of "e" and "f". The two bodies so far are the
    // first batch and the refused one.
    EXPECT_EQ(analytics->waiting(), 4u);
    // Exactly one flush interval. Both full batches go out in it, oldest first, which brings the
    // bodies from two to four.
    runtime().advanceMs(10000);
    auto bodies = server.bodies();
    ASSERT_EQ(bodies.size(), 4u);
    EXPECT_EQ(batchOf(bodies[2]).second, (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(batchOf(bodies[3]).second, (std::vector<std::string>{"e", "f"}));
    EXPECT_EQ(analytics->waiting(), 0u);
    // One refusal gives one warning, and it names only the host, without the port, path or key.
    EXPECT_EQ(capture.warnings(),
              std::vector<std::string>{"WARNING : Analytics : flush - events could not be sent "
                                       "to 127.0.0.1: they wait for the next try"});

    analytics->logEvent("g");
    runtime().suspend();  // going to the background sends what waits
    ASSERT_EQ(server.bodies().size(), 5u);
    EXPECT_EQ(batchOf(server.bodies()[4]).second, std::vector<std::string>{"g"});
    // Seven events, "a" to "g", give seven lines: neither the refusal nor the resending changes
    // the file.
    EXPECT_EQ(readLines(file()).size(), 7u);
}

TEST_F(FileAnalyticsTest, AnAddressThatWouldCarryTheKeyInTheClearIsNotUsed) {
    log::Capture capture;
    int posts = 0;
    auto analytics = FileAnalytics::create(
        {.folder = dir.path(),
         .address = "http://analytics.example.test/events",
         .poster =
             [&](const std::string&, const std::string&, std::function<void(bool)> done) {
                 ++posts;
                 done(true);
             },
         .batchSize = 1});
    analytics->init("KEY");
    analytics->logEvent("a");
    EXPECT_FALSE(analytics->sends());
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(capture.count("WARNING : Analytics : init - the analytics address must be an https address"),
              1u);
    EXPECT_EQ(readLines(file()).size(), 1u);
}

TEST_F(FileAnalyticsTest, TheNextStartSendsWhatNoServerConfirmedAndNothingTwice) {
    AnalyticsServer server;
    // Each call opens the same folder again, like a new run of the program. The tests reset the
    // previous object first, so two never work on the same files.
    auto start = [&] {
        return FileAnalytics::create(
            {.folder = dir.path(), .address = server.address(), .poster = server.poster(), .batchSize = 2});
    };
    auto first = start();
    first->init("KEY");
    first->logEvent("a");
    first->logEvent("b");  // a full batch: confirmed
    first->logEvent("c");  // waits when the run ends without a word
    // Destroying the object sends nothing: the server still has one body below, and "c" is left to
    // the next start.
    first.reset();
    testimages::writeBytes(file(), *files::read(file()) + "{\"name\":\"d\",\"par");  // cut by a crash
    ASSERT_EQ(server.bodies().size(), 1u);

    auto second = start();
    EXPECT_EQ(second->waiting(), 1u);  // the cut line is no event
    second->init("KEY");
    // init() sends "c" alone, although one event is less than the batch size of 2.
    ASSERT_EQ(server.bodies().size(), 2u);
    EXPECT_EQ(batchOf(server.bodies()[1]).second, std::vector<std::string>{"c"});
    second->logEvent("e");
    second.reset();

    auto third = start();
    // "c" was confirmed during the second run, so it is not counted again; "e" was logged after
    // that and never sent.
    EXPECT_EQ(third->waiting(), 1u);  // "e" only
    third.reset();

    // Without its record the file counts as sent: an older version's file is not sent again.
    std::filesystem::remove(file() + ".sent");
    EXPECT_EQ(start()->waiting(), 0u);
}
