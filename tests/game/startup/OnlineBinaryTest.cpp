// The real binary, scripted headless, against the fake services program: the home screen's
// analytics events reach the documents folder's file and the fake, the games page opens in the
// (recorded) browser; and the same run with no server at all plays the same and says so once.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "engine/storage/Files.h"
#include "tests/support/FakeServicesProcess.h"
#include "tests/support/RunBinary.h"
#include "tests/support/TempFolder.h"

namespace {

using engine::Table;
using testsupport::GameRun;

// Names of the events in the analytics file, in order.
std::vector<std::string> eventsInFile(const std::string& documents) {
    std::vector<std::string> names;
    std::istringstream lines(engine::files::read(documents + "/analytics.jsonl").value_or(""));
    for (std::string line; std::getline(lines, line);)
        if (auto d = engine::json::decode(line); d.value && d.value->isTable())
            names.push_back(d.value->asTable().text("name"));
    return names;
}

// The WARNING lines, with the run's own documents folder written as DOCS.
std::vector<std::string> warnings(const std::string& output, const std::string& documents) {
    std::vector<std::string> out;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("WARNING", 0) != 0) continue;
        for (size_t at; (at = line.find(documents)) != std::string::npos;)
            line.replace(at, documents.size(), "DOCS");
        out.push_back(line);
    }
    return out;
}

bool samePixels(const std::string& a, const std::string& b) {
    SDL_Surface *sa = IMG_Load(a.c_str()), *sb = IMG_Load(b.c_str());
    bool same = sa && sb && sa->w == sb->w && sa->h == sb->h && sa->pitch == sb->pitch &&
                SDL_LockSurface(sa) == 0 && SDL_LockSurface(sb) == 0 &&
                std::memcmp(sa->pixels, sb->pixels, size_t(sa->pitch) * sa->h) == 0;
    if (sa) SDL_FreeSurface(sa);
    if (sb) SDL_FreeSurface(sb);
    return same;
}

class OnlineBinary : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(folder.ok()); }

    // The committed placeholders, with analytics and the games page on the given server.
    std::string servicesFor(const std::string& base) {
        auto text = engine::files::read(std::string(PLIMMETS_SOURCE_DIR) + "/settings/services.example.json");
        auto decoded = engine::json::decode(text.value_or(""));
        EXPECT_TRUE(decoded.value && decoded.value->isTable());
        Table services = decoded.value ? decoded.value->asTable() : Table();
        services.get("analytics").asTable().set("url", base + "/events");
        services.set("moreGamesURL", base + "/games?from=plimmets");
        const std::string path = folder / "services.json";
        EXPECT_TRUE(engine::files::writeAtomic(path, *engine::json::encode(services, true).text));
        return path;
    }

    // Home: options opened and closed, MORE GAMES, a screenshot; then the background and back,
    // which sends what analytics holds, and time for the answer.
    GameRun play(const std::string& name, const std::string& services) {
        const std::string documents = folder / name;
        std::filesystem::create_directories(documents);
        const std::string script = folder / (name + ".txt");
        std::ofstream(script) << "wait 1000\ntap 219 282\nwait 1000\nkey back\nwait 1000\n"
                                 "tap 160 382\nwait 500\nscreenshot "
                              << documents << "/home.png\nsuspend\nresume\nwaitnet 3000\nquit\n";
        return testsupport::runCommand(std::string(PLIMMETS_BINARY_DIR) + "/plimmets --headless --seed 3 " +
                                       "--window 1 --documents '" + documents + "' --services '" + services +
                                       "' --script '" + script + "'");
    }

    testsupport::TempFolder folder{"plimmets-online-run"};
};

TEST_F(OnlineBinary, HomeEventsReachTheFileAndTheFakeAndWithoutAServerTheGamePlaysTheSame) {
    Table config{{"routes", Table::list({Table{{"method", "POST"}, {"path", "/events"}, {"status", 200}}})}};
    std::string error;
    auto fake = testsupport::FakeServicesProcess::start(std::string(PLIMMETS_BINARY_DIR) + "/fake_services",
                                                        folder.path(), config, &error);
    ASSERT_TRUE(fake) << error;
    const std::string services = servicesFor(fake->url(""));

    GameRun online = play("online", services);
    ASSERT_EQ(online.status, 0) << online.output;
    const std::vector<std::string> expected{"ScreenSettings", "moreGames"};
    EXPECT_EQ(eventsInFile(folder / "online"), expected);
    EXPECT_NE(online.output.find("openURL : " + fake->url("/games") + " (recorded, not opened)"),
              std::string::npos)
        << online.output;

    auto requests = fake->requests();
    ASSERT_EQ(requests.size(), 1u) << online.output;
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/events");
    EXPECT_EQ(requests[0].header("content-type"), "application/json");
    auto body = engine::json::decode(requests[0].body);
    ASSERT_TRUE(body.value && body.value->isTable()) << requests[0].body;
    EXPECT_EQ(body.value->asTable().text("key"), "AAAAAAAAAAAAAAAAAAAA");  // the iOS key, off Android
    std::vector<std::string> sent;
    for (const auto& e : body.value->asTable().get("events").asTable().items())
        sent.push_back(e.asTable().text("name"));
    EXPECT_EQ(sent, expected);
    ASSERT_TRUE(fake->stop());

    GameRun offline = play("offline", services);  // the same addresses, nobody listening
    ASSERT_EQ(offline.status, 0) << offline.output;
    EXPECT_EQ(eventsInFile(folder / "offline"), expected);
    EXPECT_TRUE(samePixels(folder / "online/home.png", folder / "offline/home.png"));
    EXPECT_EQ(engine::files::read(folder / "online/QVSettingsFile.json"),
              engine::files::read(folder / "offline/QVSettingsFile.json"));

    // One WARNING per service that could not be reached, and nothing else new.
    std::vector<std::string> added;
    const auto before = warnings(online.output, folder / "online");
    for (const auto& line : warnings(offline.output, folder / "offline"))
        if (std::ranges::find(before, line) == before.end()) added.push_back(line);
    EXPECT_EQ(added,
              std::vector<std::string>{
                  "WARNING : Analytics : flush - events could not be sent to 127.0.0.1: they wait for the "
                  "next try"})
        << offline.output;
}

}  // namespace
