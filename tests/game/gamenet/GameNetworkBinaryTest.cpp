// The real binary plays a classic game to its end, headless and scripted, once against the fake
// services program and once with every service off: the score reaches its board, the player's
// rank earns its achievements, and ACHIEV shows them.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/Json.h"
#include "engine/storage/Database.h"
#include "engine/storage/Files.h"
#include "game/QVConfig.h"
#include "tests/support/FakeServicesProcess.h"
#include "tests/support/RunBinary.h"
#include "tests/support/TempFolder.h"

using engine::Table;
using engine::Value;

namespace {

// Distinctive enough to be searched for: it must go out in the Authorization header and appear in
// no request address and not in the output.
constexpr const char* kPlayerToken = "player-t0ken-for-tests";
// The example settings' ids: this machine is no iPhone and the settings have an openfeint record,
// so the ids are the openfeint ones.
constexpr const char* kNormalBoard = "000000";
// The ids used in the requests; in data.db the same achievements go by the names RankFive and
// RankTen.
constexpr const char* kRankFive = "1000010";
constexpr const char* kRankTen = "1000011";

// Home, PLAY, NORMAL, the whole 120 seconds, the game-over screen, ACHIEV.
std::string script(const std::string& folder) {
    // The short waits give a screen time to come up before it is tapped. The 125000 ms outlast the
    // 120-second game, and waitnet then lets the requests settle before the screenshot. The script
    // taps nothing while the game runs, so no blocks are joined and it ends with a score of 0.
    return "wait 1500\ntap 150 211\nwait 1500\ntap 102 362\nwait 125000\nwaitnet 5000\n"
           "screenshot " +
           folder + "/over.png\ntap 270 437\nwaitnet 5000\nwait 500\nscreenshot " + folder +
           "/achievements.png\nquit\n";
}

class GameNetworkRun : public ::testing::Test {
  protected:
    // The progress file must be in place before the binary starts. Rank 10 is what earns both rank
    // achievements, even with a score of 0.
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        for (const char* sub : {"documents", "temporary", "fake"}) std::filesystem::create_directories(folder / sub);
        // A rank-10 player who has seen the tutorial.
        std::ofstream(folder / "documents/QVSettingsFile.json")
            << R"({"didShowTutorial":true,"kLevelManagerKey":{"currentLevel":10,"currentExperience":2700000}})";
        std::ofstream(folder / "script.txt") << script(folder.path());
    }

    // The two tests differ here only in the services file; the fixed seed and the new folders keep
    // the rest alike. The call returns once the binary has quit, so its files and database can be
    // read afterwards.
    testsupport::GameRun play(const std::string& servicesFile) {
        return testsupport::runCommand(
            std::string(PLIMMETS_BINARY_DIR) + "/plimmets --headless --window 160x240 " +
            "--seed 4 --documents '" + (folder / "documents") + "' --temporary '" + (folder / "temporary") +
            "' --services '" + servicesFile + "' --script '" + (folder / "script.txt") + "'");
    }
    // The unlocked and sent flags of an achievement in data.db.
    std::pair<Value, Value> flags(const std::string& id) {
        auto db = engine::sql::Database::open({.path = folder / "documents/data.db"});
        auto row = db->execute("SELECT unlocked, sent FROM achievements WHERE id = ?1", {id}).first();
        // Without a row both values are nil, so a comparison with 0 or 1 fails instead of reading
        // an absent row.
        return row ? std::make_pair(row->get("unlocked"), row->get("sent"))
                   : std::make_pair(Value(), Value());
    }
    std::string page() {
        return engine::files::read(folder / "temporary/gamenetwork-achievements.html").value_or("");
    }
    // The page lists the achievement as unlocked (an unlocked row, not a locked one).
    static bool showsUnlocked(const std::string& html, const std::string& name, int points) {
        // The match takes in the class, the points, the empty mark and the name together, so a row
        // with another class or mark does not count.
        return html.find("<div class=\"row\"><span class=\"points\">" + std::to_string(points) +
                         " pts</span><span class=\"mark\"></span>" + name + "</div>") != std::string::npos;
    }
    // The screenshot's title bar has the page's colour: the view is on the screen.
    bool viewOnScreen() {
        SDL_Surface* loaded = IMG_Load((folder / "achievements.png").c_str());
        if (!loaded) return false;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        // The pitch is in bytes and an ARGB8888 pixel has four, hence the division: this reads the
        // pixel at x 5, y 5. Each colour channel may then be off by up to 11.
        const uint32_t p = static_cast<const uint32_t*>(s->pixels)[5 * (s->pitch / 4) + 5];
        SDL_FreeSurface(s);
        return std::abs(int((p >> 16) & 0xff) - 0x4a) < 12 && std::abs(int((p >> 8) & 0xff) - 0x2a) < 12 &&
               std::abs(int(p & 0xff) - 0x73) < 12;
    }

    testsupport::TempFolder folder{"plimmets-gamenet-run"};
};

std::string exampleServices() {
    return std::string(PLIMMETS_SOURCE_DIR) + "/settings/services.example.json";
}

Table route(const char* method, const std::string& path, const char* body) {
    return Table{{"method", method}, {"path", path}, {"body", body}, {"contentType", "application/json"}};
}

}  // namespace

TEST_F(GameNetworkRun, AClassicGameAgainstTheFakePostsTheScoreAndTheViewShowsTheUnlocks) {
    Table config{
        {"routes",
         Table::list({route("POST", "/v1/session", R"({"player":{"id":"p1","alias":"Tess"}})"),
                      route("POST", std::string("/v1/leaderboards/") + kNormalBoard + "/scores", "{}"),
                      route("POST", std::string("/v1/achievements/") + kRankFive, "{}"),
                      route("POST", std::string("/v1/achievements/") + kRankTen, "{}")})}};
    std::string error;
    auto fake = testsupport::FakeServicesProcess::start(std::string(PLIMMETS_BINARY_DIR) + "/fake_services",
                                                        folder / "fake", config, &error);
    ASSERT_TRUE(fake) << error;
    // The example settings are the base, and only the network's address and token change. The
    // address can be set only now, because it comes from the fake that is already running.
    Table services = game::loadServices(exampleServices());
    Table network = services.get("gameNetwork").asTable();
    network.set("address", fake->url("/v1/"));
    network.set("playerToken", kPlayerToken);
    std::ofstream(folder / "services.json") << *engine::json::encode(services).text;

    auto run = play(folder / "services.json");
    // The requests are fetched while the fake still runs, and it is stopped before the run's
    // status can end the test early.
    auto requests = fake->requests();
    ASSERT_TRUE(fake->stop());
    ASSERT_EQ(run.status, 0) << run.output;

    size_t scores = 0, unlocks = 0;
    for (const auto& r : requests) {
        SCOPED_TRACE(r.target);
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.header("Authorization").value_or(""), std::string("Bearer ") + kPlayerToken);
        EXPECT_EQ((r.target + r.query).find(kPlayerToken), std::string::npos);
        if (r.path == std::string("/v1/leaderboards/") + kNormalBoard + "/scores") {
            ++scores;
            EXPECT_EQ(r.body, R"({"score":0,"displayText":"0 pts"})");
        }
        if (r.path == std::string("/v1/achievements/") + kRankFive ||
            r.path == std::string("/v1/achievements/") + kRankTen)
            ++unlocks;
    }
    EXPECT_EQ(scores, 1u);
    // Rank 10 also passes rank 5, so two unlocks are posted.
    EXPECT_EQ(unlocks, 2u);
    EXPECT_EQ(run.output.find(kPlayerToken), std::string::npos);
    // The pairs are unlocked and sent: Rank Ten is both, while a game worth 0 earns no medal, so
    // that row stays at 0 and 0.
    EXPECT_EQ(flags("RankTen"), std::make_pair(Value(1), Value(1)));
    EXPECT_EQ(flags("ClassicBronzeMedal"), std::make_pair(Value(0), Value(0)));

    const std::string html = page();
    EXPECT_NE(html.find("Signed in as Tess"), std::string::npos);
    EXPECT_NE(html.find("2 of 12 unlocked"), std::string::npos);
    EXPECT_TRUE(showsUnlocked(html, "Rank Ten", 30)) << html;
    EXPECT_TRUE(viewOnScreen());
}

TEST_F(GameNetworkRun, WithNoServicesTheSameRunPlaysTheSameAndKeepsEverythingOnTheDevice) {
    auto run = play(exampleServices());
    ASSERT_EQ(run.status, 0) << run.output;
    auto count = [&](const std::string& text) {
        size_t n = 0;
        // The search goes on one character after each hit, so a warning printed twice would be
        // counted twice.
        for (size_t at = run.output.find(text); at != std::string::npos; at = run.output.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("WARNING : GameNetwork : service - off"), 1u) << run.output;
    EXPECT_EQ(flags("RankFive"), std::make_pair(Value(1), Value(0)));  // sent after a later sign-in

    // A missing file reads as empty text, which does not decode, so the assertion below catches
    // it. The score is kept under its board's id, with one entry for the one game.
    auto kept =
        engine::json::decode(engine::files::read(folder / "documents/GameNetworkScores.json").value_or(""));
    ASSERT_TRUE(kept.value) << run.output;
    EXPECT_EQ(kept.value->asTable().get(kNormalBoard).asTable().length(), 1);

    const std::string html = page();
    // With the service off the page is still made, and it still shows the unlocks kept on the
    // device.
    EXPECT_NE(html.find("The game network is off"), std::string::npos);
    EXPECT_TRUE(showsUnlocked(html, "Rank Five", 15)) << html;
    EXPECT_TRUE(viewOnScreen());
}
