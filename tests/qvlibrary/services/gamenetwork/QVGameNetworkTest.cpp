// The game-network client on a real data.db in a fresh documents folder: with the desktop's
// network against a loopback fake (what is sent, once, and again after a sign-in), and with a
// recording network where only the choice of call matters.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/services/DesktopGameNetwork.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVDB.h"
#include "qvlibrary/core/QVDevices.h"
#include "qvlibrary/services/QVGameNetwork.h"
#include "tests/support/OnlineWorld.h"

using engine::Table;
using engine::services::RecordingGameNetwork;
using qv::QVGameNetwork::Provider;
namespace GN = qv::QVGameNetwork;

namespace {

Table configFor(Provider provider) {
    Table achievements;
    achievements.set(
        "gold", Table{{"name", "Gold"}, {"points", 30}, {"gamecenterID", "gc.gold"}, {"openfeintID", "77"}});
    achievements.set("quote", Table{{"name", "Plim's Pick"}, {"points", 5}, {"gamecenterID", "gc.quote"}});
    Table leaderboards;
    leaderboards.set("normal",
                     Table{{"name", "NORMAL"}, {"gamecenterID", "gc.normal"}, {"openfeintID", "900"}});
    leaderboards.set("hard", Table{{"name", "HARD"}, {"openfeintID", "901"}});
    Table config{{"achievements", achievements}, {"leaderboards", leaderboards}};
    if (provider == Provider::openFeint)
        config.set("openfeint",
                   Table{{"productKey", "pk"}, {"secret", "s3cret"}, {"displayName", "P"}, {"appId", "1"}});
    return config;
}

class QVGameNetwork : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(world.open());
        qv::clearQVConfigs();
        qv::QVDB::reset();
        GN::reset();
    }
    void TearDown() override {
        GN::reset();
        engine::services::setGameNetwork(nullptr);
        qv::setPlatformOverride("");
        qv::loadDevices();
        qv::QVDB::reset();
        qv::clearQVConfigs();
        world.close();
    }
    // A start of the application with the provider's platform and configuration; the network
    // is the desktop's against the fake, or a recording one.
    void start(Provider provider, bool desktop = true) {
        GN::reset();
        qv::QVDB::reset();
        qv::setPlatformOverride(provider == Provider::gameCenter ? "ios" : "android");
        qv::loadDevices();
        qv::setQVConfig(GN::kConfigName, configFor(provider));
        if (desktop) {
            engine::services::setGameNetwork(engine::services::DesktopGameNetwork::create(
                {.address = world.fake->url("/v1/"), .playerToken = "tok"}));
        } else {
            auto r = std::make_unique<RecordingGameNetwork>();
            recording = r.get();
            engine::services::setGameNetwork(std::move(r));
        }
        GN::loadAchievements();
    }
    std::pair<bool, bool> flags(const std::string& id) {
        return GN::flags(id).value_or(std::make_pair(false, false));
    }
    size_t requestsTo(const std::string& path) {
        size_t n = 0;
        for (const auto& r : world.fake->requests()) n += r.path == path;
        return n;
    }

    testsupport::OnlineWorld world;
    RecordingGameNetwork* recording = nullptr;
};

class QVGameNetworkSending : public QVGameNetwork, public ::testing::WithParamInterface<Provider> {
  protected:
    std::string goldPath() const {
        return GetParam() == Provider::gameCenter ? "/v1/achievements/gc.gold" : "/v1/achievements/77";
    }
};

}  // namespace

TEST_P(QVGameNetworkSending, AnUnlockIsRecordedAtOnceAndSentOnce) {
    world.fake->on("POST", "/v1/session", {.body = R"({"player":{"id":"p1"}})"});
    world.fake->on("POST", goldPath(), {.body = "{}"});
    start(GetParam());
    EXPECT_EQ(GN::provider(), GetParam());
    int answered = 0;
    GN::unlockAchievement("gold", [&] { ++answered; });
    EXPECT_EQ(GN::isAchievUnlocked("gold"), true);
    EXPECT_EQ(flags("gold"), std::make_pair(true, false));
    GN::unlockAchievement("gold");  // while the first is on its way: not sent twice
    ASSERT_TRUE(world.pump([&] { return answered == 1; }));
    EXPECT_EQ(flags("gold"), std::make_pair(true, true));

    GN::unlockAchievement("gold", [&] { ++answered; });
    world.settle();
    EXPECT_EQ(requestsTo(goldPath()), 1u);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(flags("gold"), std::make_pair(true, true));
}

TEST_P(QVGameNetworkSending, AnErrorAnswerLeavesItUnsentUntilTheNextSignIn) {
    world.fake->on("POST", "/v1/session", {.status = 503});
    world.fake->on("POST", goldPath(), {.status = 200, .body = R"({"error":{"message":"try later"}})"});
    start(GetParam());
    engine::log::Capture log;
    bool answered = false;
    GN::unlockAchievement("gold", [&] { answered = true; });
    ASSERT_TRUE(world.pump([&] { return answered; }));
    world.settle();
    EXPECT_EQ(flags("gold"), std::make_pair(true, false));
    EXPECT_TRUE(log.contains("gold was not confirmed (the network refused it: try later)"));

    // The next start signs in, and the unlock goes again, this time taken.
    world.fake->on("POST", "/v1/session", {.body = R"({"player":{"id":"p1","alias":"Ann"}})"});
    world.fake->on("POST", goldPath(), {.body = "{}"});
    start(GetParam());
    EXPECT_EQ(flags("gold"), std::make_pair(true, false));  // the row kept its flags
    ASSERT_TRUE(world.pump([&] { return flags("gold").second; }));
    world.settle();
    EXPECT_EQ(requestsTo(goldPath()), 2u);
    EXPECT_EQ(requestsTo("/v1/session"), 2u);
}

// Another program holds data.db in an exclusive transaction from before the start: nothing waits
// for it, an unlock and its confirmation read back at once, the lock is said once, and both reach
// the file on the frames after it is gone.
TEST_P(QVGameNetworkSending, AnUnlockWhileAnotherProgramHoldsDataDbIsKeptAndWrittenOnceItIsFree) {
    world.fake->on("POST", "/v1/session", {.body = R"({"player":{"id":"p1"}})"});
    world.fake->on("POST", goldPath(), {.body = "{}"});
    auto other = engine::sql::Database::open({.path = world.folder / "data.db"});
    ASSERT_TRUE(other->execute("BEGIN EXCLUSIVE"));
    engine::log::Capture log;
    double longest = 0;
    auto timed = [&](const std::function<void()>& step) {
        const auto started = std::chrono::steady_clock::now();
        step();
        longest = std::max(
            longest,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    };

    timed([&] { start(GetParam()); });
    int answered = 0;
    timed([&] { GN::unlockAchievement("gold", [&] { ++answered; }); });
    timed([&] { EXPECT_EQ(GN::isAchievUnlocked("gold"), true); });
    timed([&] { EXPECT_EQ(GN::isAchievUnlocked("quote"), std::nullopt) << "unknown while locked"; });
    ASSERT_TRUE(world.pump([&] { return answered == 1; }));
    timed([&] { EXPECT_EQ(flags("gold"), std::make_pair(true, true)); });
    timed([&] { GN::showAchievements(); });
    EXPECT_LT(longest, 250) << "a statement waited for the lock";
    EXPECT_GT(qv::db().pendingWrites(), 0u);
    EXPECT_EQ(log.warnings().size(), 1u) << "the lock, once";
    EXPECT_EQ(log.count(" is locked by another program"), 1u);

    ASSERT_TRUE(other->execute("COMMIT"));
    engine::runtime().advanceMs(2 * qv::QVDB::kRetryMs);
    EXPECT_EQ(qv::db().pendingWrites(), 0u);
    auto row = other->execute("SELECT unlocked, sent FROM achievements WHERE id = 'gold'").first();
    ASSERT_TRUE(row) << "the table and its rows were made";
    EXPECT_EQ(row->get("unlocked"), engine::Value(1));
    EXPECT_EQ(row->get("sent"), engine::Value(1));
    EXPECT_EQ(other->execute("SELECT count(*) FROM achievements").scalar(), engine::Value(2));
}

INSTANTIATE_TEST_SUITE_P(QVGameNetwork, QVGameNetworkSending,
                         ::testing::Values(Provider::gameCenter, Provider::openFeint), [](const auto& info) {
                             return info.param == Provider::gameCenter ? "GameCenter" : "OpenFeint";
                         });

TEST_F(QVGameNetwork, RowsKeepTheirFirstNameAndFlagsAndUnknownIdsChangeNothing) {
    start(Provider::none, false);
    EXPECT_TRUE(recording->starts().empty());
    EXPECT_EQ(GN::flags("quote"), std::make_pair(false, false));
    GN::unlockAchievement("quote");
    EXPECT_EQ(flags("quote"), std::make_pair(true, false));
    EXPECT_TRUE(recording->achievements().empty());  // no network: only recorded

    bool called = false;
    GN::unlockAchievement("nobody", [&] { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(GN::isAchievUnlocked("nobody"), std::nullopt);

    Table renamed = configFor(Provider::none);
    renamed.get("achievements").asTable().get("quote").asTable().set("name", "Renamed");
    start(Provider::none, false);
    qv::setQVConfig(GN::kConfigName, renamed);
    GN::loadAchievements();
    EXPECT_EQ(qv::db().execute("SELECT COUNT(*) FROM achievements").scalar(), engine::Value(2));
    EXPECT_EQ(flags("quote"), std::make_pair(true, false));
    GN::showAchievements();
    ASSERT_EQ(recording->achievementViews().size(), 1u);
    const auto& entries = recording->achievementViews()[0].entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "Gold");
    EXPECT_FALSE(entries[0].unlocked);
    EXPECT_EQ(entries[1].name, "Plim's Pick");
    EXPECT_EQ(entries[1].points, 5);
    EXPECT_TRUE(entries[1].unlocked);
}

TEST_F(QVGameNetwork, HighScoresGoToTheBoardOfTheNetworkInUse) {
    struct Case {
        Provider provider;
        const char* board;
        const char* sentTo;  // nullptr: nothing sent
        const char* displayText;
    };
    const Case cases[] = {
        {Provider::openFeint, "hard", "901", "880 pts"},
        {Provider::gameCenter, "normal", "gc.normal", ""},
        {Provider::gameCenter, "hard", nullptr, ""},  // no Game Center id
        {Provider::none, "normal", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        start(c.provider, false);
        GN::postHighScore(std::string(c.board), 880);
        if (!c.sentTo) {
            EXPECT_TRUE(recording->scores().empty());
            continue;
        }
        ASSERT_EQ(recording->scores().size(), 1u);
        EXPECT_EQ(recording->scores()[0].report.leaderboard, c.sentTo);
        EXPECT_EQ(recording->scores()[0].report.score, 880);
        EXPECT_EQ(recording->scores()[0].report.displayText, c.displayText);
    }

    // Every game's end posts its scores: a network that refuses them is said once per reason.
    start(Provider::openFeint, false);
    {
        engine::log::Capture log;
        for (int i = 0; i < 3; ++i) GN::postHighScore(std::string("hard"), 100 + i);
        GN::postHighScore(std::string("normal"), 5);
        ASSERT_EQ(recording->scores().size(), 4u);
        for (int i = 0; i < 3; ++i)
            recording->scores()[i].done({.ok = false, .error = "the game network is off"});
        recording->scores()[3].done({.ok = false, .error = "HTTP 500"});
        ASSERT_EQ(log.warnings().size(), 2u);
        EXPECT_NE(log.warnings()[0].find("the score for hard was not taken (the game network is off)"),
                  std::string::npos)
            << log.warnings()[0];
        EXPECT_NE(log.warnings()[1].find("(HTTP 500)"), std::string::npos) << log.warnings()[1];
    }

    start(Provider::openFeint, false);
    try {
        GN::postHighScore(std::nullopt, 1);
        FAIL();
    } catch (const engine::QVError& e) {
        EXPECT_STREQ(e.what(), "ERROR : QVGameNetwork : postHighScore - boardID cannot be nil");
    }
    try {
        GN::postHighScore(std::string("weekly"), 1);
        FAIL();
    } catch (const engine::QVError& e) {
        EXPECT_STREQ(e.what(),
                     "ERROR : QVGameNetwork : postHighScore - No leaderboard was found with boardID weekly");
    }
    EXPECT_TRUE(recording->scores().empty());
}

TEST_F(QVGameNetwork, TheLeaderboardsViewIsOneWeekOfOneBoardOnlyOnGameCenter) {
    using Scope = engine::services::LeaderboardsView::TimeScope;
    struct Case {
        Provider provider;
        std::optional<std::string> board;
        size_t boards;
        Scope scope;
    };
    const Case cases[] = {
        {Provider::gameCenter, std::string("normal"), 1, Scope::week},
        {Provider::gameCenter, std::string("hard"), 2, Scope::allTime},  // no Game Center id
        {Provider::gameCenter, std::string("weekly"), 2, Scope::allTime},
        {Provider::gameCenter, std::nullopt, 2, Scope::allTime},
        {Provider::openFeint, std::string("normal"), 2, Scope::allTime},
        {Provider::none, std::nullopt, 2, Scope::allTime},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board.value_or("none"));
        start(c.provider, false);
        GN::showLeaderboard(c.board);
        ASSERT_EQ(recording->leaderboardViews().size(), 1u);
        const auto& view = recording->leaderboardViews()[0];
        EXPECT_EQ(view.boards.size(), c.boards);
        EXPECT_EQ(view.timeScope, c.scope);
        EXPECT_EQ(view.boards[0].name, "NORMAL");
    }
}
