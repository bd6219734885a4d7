// Analytics batches that the application sends as it goes to the background or ends reach the
// server: the real binary, scripted headless, against the fake services program. A tap and a quit
// at once; a suspension that lasts (the batch leaves before the loop sleeps); a run whose server
// was down, whose events go at the next start; and a confirmed batch that is not sent again.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "engine/storage/Files.h"
#include "tests/support/BackgroundRun.h"
#include "tests/support/FakeServicesProcess.h"
#include "tests/support/RunBinary.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::Table;

// Home: the options overlay opened ("ScreenSettings") and closed.
constexpr const char* kOptions = "wait 1000\ntap 219 282\nwait 1000\nkey back\nwait 500\n";

class AnalyticsDelivery : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        std::filesystem::create_directories(documents());
    }

    std::string documents() { return folder / "documents"; }

    // A fake that takes every batch, in a folder of its own (name).
    std::unique_ptr<testsupport::FakeServicesProcess> startServer(const std::string& name) {
        const std::string dir = folder / name;
        std::filesystem::create_directories(dir);
        Table config{
            {"routes", Table::list({Table{{"method", "POST"}, {"path", "/events"}, {"status", 200}}})}};
        std::string error;
        auto fake = testsupport::FakeServicesProcess::start(
            std::string(PLIMMETS_BINARY_DIR) + "/fake_services", dir, config, &error);
        EXPECT_TRUE(fake) << error;
        return fake;
    }

    // The committed placeholders with analytics on base; the path of the settings file.
    std::string servicesFor(const std::string& base) {
        Table services =
            testsupport::readJsonFile(std::string(PLIMMETS_SOURCE_DIR) + "/settings/services.example.json");
        services.get("analytics").asTable().set("url", base + "/events");
        const std::string path = folder / "services.json";
        EXPECT_TRUE(engine::files::writeAtomic(path, *engine::json::encode(services, true).text));
        return path;
    }

    std::string command(const std::string& services, const std::string& script) {
        const std::string file = folder / "script.txt";
        std::ofstream(file) << script;
        return std::string(PLIMMETS_BINARY_DIR) + "/plimmets --headless --seed 3 --window 1 --documents '" +
               documents() + "' --temporary '" + (folder / "temporary") + "' --services '" + services +
               "' --script '" + file + "'";
    }

    testsupport::GameRun play(const std::string& services, const std::string& script) {
        return testsupport::runCommand(command(services, script));
    }

    testsupport::TempFolder folder{"plimmets-analytics-delivery"};
};

// The names of the events of every batch the server got, in order.
std::vector<std::string> sentEvents(const testsupport::FakeServicesProcess& fake) {
    std::vector<std::string> names;
    for (const auto& request : fake.requests()) {
        auto body = engine::json::decode(request.body);
        if (!body.value || !body.value->isTable()) continue;
        for (const auto& e : body.value->asTable().get("events").asTable().items())
            names.push_back(e.asTable().text("name"));
    }
    return names;
}

TEST_F(AnalyticsDelivery, ATapAndAQuitAtOnceReachTheServer) {
    auto fake = startServer("fake");
    ASSERT_TRUE(fake);
    auto run = play(servicesFor(fake->url("")), "wait 1000\ntap 219 282\nquit\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(sentEvents(*fake), std::vector<std::string>{"ScreenSettings"}) << run.output;
}

TEST_F(AnalyticsDelivery, TheSuspendBatchLeavesBeforeTheLoopSleeps) {
    auto fake = startServer("fake");
    ASSERT_TRUE(fake);
    testsupport::BackgroundRun run;
    // Suspended, the loop waits (in real time) and stays in the background until it is killed.
    ASSERT_TRUE(
        run.start(command(servicesFor(fake->url("")), std::string(kOptions) + "suspend\nwaitnet 60000\n"),
                  folder / "output.txt"));
    EXPECT_TRUE(run.waitFor([&] { return !fake->requests().empty(); }, 15000))
        << engine::files::read(folder / "output.txt").value_or("");
    run.kill(SIGKILL);
    EXPECT_EQ(sentEvents(*fake), std::vector<std::string>{"ScreenSettings"});
}

TEST_F(AnalyticsDelivery, EventsOfARunWithoutItsServerGoAtTheNextStartAndConfirmedOnesNeverAgain) {
    // Down: a port where nobody listens any more.
    std::string downUrl;
    {
        auto gone = startServer("gone");
        ASSERT_TRUE(gone);
        downUrl = gone->url("");
        ASSERT_TRUE(gone->stop());
    }
    auto down = play(servicesFor(downUrl), std::string(kOptions) + "quit\n");
    ASSERT_EQ(down.status, 0) << down.output;

    auto fake = startServer("fake");
    ASSERT_TRUE(fake);
    const std::string services = servicesFor(fake->url(""));
    auto next = play(services, "wait 1000\nwaitnet 3000\ntap 160 382\nquit\n");  // MORE GAMES: "moreGames"
    ASSERT_EQ(next.status, 0) << next.output;
    EXPECT_EQ(sentEvents(*fake), (std::vector<std::string>{"ScreenSettings", "moreGames"})) << next.output;

    // Nothing new: nothing goes, the confirmed batches least of all.
    const size_t before = fake->requests().size();
    auto quiet = play(services, "wait 1000\nwaitnet 3000\nquit\n");
    ASSERT_EQ(quiet.status, 0) << quiet.output;
    EXPECT_EQ(fake->requests().size(), before) << quiet.output;
    EXPECT_EQ(sentEvents(*fake), (std::vector<std::string>{"ScreenSettings", "moreGames"}));
}

}  // namespace
