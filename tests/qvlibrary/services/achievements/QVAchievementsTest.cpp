// The achievements manager on its real JSON file and the game network's real data.db, in a fresh
// documents folder; the reporter hands on to a recording game network and social SDK.

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "engine/core/Json.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/GameNetwork.h"
#include "engine/services/SocialSdk.h"
#include "engine/storage/Files.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVDB.h"
#include "qvlibrary/core/QVDevices.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "qvlibrary/services/QVAchievementsManager.h"
#include "qvlibrary/services/QVAchievementsReporter.h"
#include "qvlibrary/services/QVFB.h"
#include "qvlibrary/services/QVGameNetwork.h"
#include "tests/support/OnlineWorld.h"

using engine::Table;
using engine::Value;
namespace AM = qv::QVAchievementsManager;
namespace AR = qv::QVAchievementsReporter;
namespace GN = qv::QVGameNetwork;

namespace {

// Drives the path an achievement takes: a posted game event is compared with the thresholds of the
// stored entries, the manager announces the earned ones as a runtime event, and the reporter
// passes them to the game network and the social SDK. Entries built here hold one condition, and a
// page address only when one is given. The fixture records both ends, the announcements and the
// outgoing calls. Configuration must be set before `start`, which loads network and manager, and
// the reporter takes part only in tests that call its `init`.
Table entry(const char* id, const char* event, double value, const char* page = "") {
    Table conditions;
    conditions.set(event, Table{{"value", value}});
    Table e{{"achievementID", id}, {"conditions", conditions}};
    if (*page) e.set("facebookURL", page);
    return e;
}

// Resets the shared services around each test and replaces the two outside ones with recorders, so
// that nothing leaves the process.
class Achievements : public ::testing::Test {
  protected:
    void SetUp() override {
        // A failure inside `open` would otherwise only end that function; this ends the set-up
        // too.
        ASSERT_NO_FATAL_FAILURE(world.open());
        qv::clearQVConfigs();
        qv::setQVConfig(qv::QVSettingsFile::kConfigName, Table());
        qv::QVSettingsFile::resetShared();
        qv::QVDB::reset();
        auto n = std::make_unique<engine::services::RecordingGameNetwork>();
        // The plain pointer is taken before the object is moved into the engine, which owns it
        // from then on. It may be used until TearDown installs nullptr.
        network = n.get();
        engine::services::setGameNetwork(std::move(n));
        auto s = std::make_unique<engine::services::RecordingSocialSdk>();
        social = s.get();
        engine::services::setSocialSdk(std::move(s));
        qv::setPlatformOverride("ios");
        qv::loadDevices();
        // Each announcement becomes one list of IDs in `events`, so tests can check both how often
        // the manager spoke and what it named.
        announced = engine::runtime().addEventListener(AM::kEventName, [this](const Table& e) {
            std::vector<std::string> ids;
            for (const Value& a : e.get("achievements").asTable().items())
                ids.push_back(a.asTable().text("achievementID"));
            events.push_back(ids);
        });
    }
    void TearDown() override {
        // Taken down from the top: the reporter and manager go before the network they speak to,
        // and the database and settings are reset before their folder is closed.
        AR::shutdown();
        AM::reset();
        GN::reset();
        qv::QVFB::reset();
        engine::services::setGameNetwork(nullptr);
        engine::services::setSocialSdk(nullptr);
        qv::setPlatformOverride("");
        qv::loadDevices();
        qv::QVDB::reset();
        qv::QVSettingsFile::resetShared();
        qv::clearQVConfigs();
        world.close();
    }
    // The manager's and the game network's configuration, then a start of both.
    void start(const Table& entries) {
        Table known;
        for (const Value& e : entries.items()) {
            const std::string id = e.asTable().text("achievementID");
            // The identifier differs from the entry's own ID, so a report that carried the wrong
            // one would be noticed.
            known.set(id, Table{{"name", id}, {"points", 10}, {"gamecenterID", "gc." + id}});
        }
        qv::setQVConfig(GN::kConfigName, Table{{"achievements", known}});
        qv::setQVConfig(AM::kConfigName, entries);
        // Both configurations are in place by now, as these two calls read them.
        GN::loadAchievements();
        AM::init();
    }
    void post(const char* event, double value) { AM::postEvent(event, Table{{"value", value}}); }
    // Reads the file from disk, not the manager's memory, so it shows what was really written. A
    // missing file gives an empty table, whose length of 0 fails the length checks.
    Table stored() {
        auto text = engine::files::read(world.folder / AM::kFileName);
        return text ? engine::json::decode(*text).value.value_or(Value()).asTable() : Table();
    }

    testsupport::OnlineWorld world;
    engine::services::RecordingGameNetwork* network = nullptr;
    engine::services::RecordingSocialSdk* social = nullptr;
    engine::Connection announced;
    std::vector<std::vector<std::string>> events;
};

// Two empty classes give the tests two suite names over the same fixture.
class QVAchievementsManager : public Achievements {};
class QVAchievementsReporter : public Achievements {};

// Four thresholds on one event, so a single score can earn several, and one entry on another event
// that a score must not touch.
const Table medals() {
    return Table::list(
        {entry("Bronze", "ClassicScoreEvent", 10000), entry("Silver", "ClassicScoreEvent", 25000),
         entry("Gold", "ClassicScoreEvent", 50000), entry("Platinum", "ClassicScoreEvent", 100000),
         entry("Levels", "LevelFinishedEvent", 15)});
}

}  // namespace

TEST_F(QVAchievementsManager, AFirstRunWritesTheConfiguredEntriesInOrder) {
    start(medals());
    Table file = stored();
    ASSERT_EQ(file.length(), 5);
    EXPECT_EQ(file.get(1).asTable().text("achievementID"), "Bronze");
    EXPECT_EQ(
        file.get(5).asTable().get("conditions").asTable().get("LevelFinishedEvent").asTable().get("value"),
        Value(15));
}

TEST_F(QVAchievementsManager, StoredEntriesMergeByIdAndTheConfiguredThresholdWins) {
    // The file of an older version: another order, a stale threshold, a field of its own and an
    // entry the configuration dropped.
    Table old = entry("Bronze", "ClassicScoreEvent", 5000);
    // A field the configuration does not know, to show that merging keeps it.
    old.set("note", "kept");
    auto written = engine::json::encode(Table::list({entry("Retired", "ClassicScoreEvent", 1), old}));
    // Written before `start`, because the manager reads the file in `init`. The temporary stream
    // closes the file at the end of the statement.
    std::ofstream(world.folder / AM::kFileName) << *written.text;
    start(Table::list(
        {entry("Silver", "ClassicScoreEvent", 25000), entry("Bronze", "ClassicScoreEvent", 10000)}));

    Table file = stored();
    // Two configured entries in the configuration's order, then the stored one it no longer lists,
    // at the end.
    ASSERT_EQ(file.length(), 3);
    EXPECT_EQ(file.get(1).asTable().text("achievementID"), "Silver");
    Table bronze = file.get(2).asTable();
    EXPECT_EQ(bronze.text("achievementID"), "Bronze");
    EXPECT_EQ(bronze.get("conditions").asTable().get("ClassicScoreEvent").asTable().get("value"),
              Value(10000));
    EXPECT_EQ(bronze.text("note"), "kept");
    EXPECT_EQ(file.get(3).asTable().text("achievementID"), "Retired");

    // With the old threshold of 5000 this score would also earn Bronze, so the post shows that the
    // configured 10000 is in use.
    post("ClassicScoreEvent", 6000);  // earns only the retired one, which no network knows
    post("ClassicScoreEvent", 9999);
    post("ClassicScoreEvent", 10000);  // exactly the threshold
    ASSERT_EQ(events.size(), 3u);
    // Nothing marks "Retired" as unlocked, so it is announced again with each score that reaches
    // its threshold of 1.
    EXPECT_EQ(events[0], std::vector<std::string>{"Retired"});
    EXPECT_EQ(events[1], std::vector<std::string>{"Retired"});
    EXPECT_EQ(events[2], (std::vector<std::string>{"Bronze", "Retired"}));
}

TEST_F(QVAchievementsManager, AnEventNamedByNoConditionAnnouncesNothingButWritesTheFile) {
    start(medals());
    // The file already exists after `start`; removing it proves that the post wrote it anew.
    std::filesystem::remove(world.folder / AM::kFileName);
    post("kComboEvent", 99);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(stored().length(), 5);
}

TEST_F(QVAchievementsReporter, AScoreOf60000AnnouncesBronzeSilverAndGoldOnceAndTheNetworkHearsEach) {
    start(medals());
    // The reporter listens for the manager's announcements, so it must be started before the post.
    AR::init();
    post("ClassicScoreEvent", 60000);
    ASSERT_EQ(events.size(), 1u);
    // 60000 reaches 10000, 25000 and 50000 but not 100000. All three are named in one
    // announcement, in the order of the entries.
    EXPECT_EQ(events[0], (std::vector<std::string>{"Bronze", "Silver", "Gold"}));
    ASSERT_EQ(network->achievements().size(), 3u);
    EXPECT_EQ(network->achievements()[2].report.identifier, "gc.Gold");
    EXPECT_EQ(GN::isAchievUnlocked("Gold"), true);
    EXPECT_EQ(GN::isAchievUnlocked("Platinum"), false);

    post("ClassicScoreEvent", 60000);
    // The network now holds the three as unlocked, so the same score earns nothing new: no
    // announcement and no further report.
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(network->achievements().size(), 3u);
}

TEST_F(QVAchievementsReporter, TellsTheSocialNetworkOnlyOfEntriesWithAPageWhileLoggedIn) {
    start(Table::list({entry("Page", "kComboEvent", 5, "https://files.test/page.html"),
                       entry("NoPage", "kComboEvent", 5)}));
    AR::init();
    post("kComboEvent", 5);
    EXPECT_TRUE(social->calls().empty());  // not logged in

    qv::QVSettings().write(qv::QVFB::kQVFBDidLogin, true);
    // Both entries were earned above. The manager, the network's memory and the database rows all
    // have to be cleared, or the second post would announce nothing.
    AM::resetAchievements();
    GN::reset();
    qv::db().execute("UPDATE achievements SET unlocked = 0");
    GN::loadAchievements();
    post("kComboEvent", 5);
    // One completion, which first logs in and asks who the user is.
    ASSERT_EQ(social->calls().size(), 1u);
    EXPECT_EQ(social->calls()[0].kind, engine::services::RecordingSocialSdk::Call::Kind::login);
    // The work waits for the login's answer; only then does the request for the user follow.
    social->answerLogin();
    ASSERT_EQ(social->calls().size(), 2u);
    EXPECT_EQ(social->calls()[1].request.path, "me");

    // Events of another phase are not reports.
    const size_t reports = network->achievements().size();
    // Sent directly, past the manager, with a phase it does not use for finished achievements. The
    // number of network reports must stay the same.
    engine::runtime().dispatchEvent(
        AM::kEventName,
        Table{{"phase", "began"}, {"achievements", Table::list({entry("Page", "kComboEvent", 5)})}});
    EXPECT_EQ(network->achievements().size(), reports);
}
