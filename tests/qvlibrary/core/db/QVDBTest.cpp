// The database handle, the settings database and the data-version fixtures, on real files in a
// fresh documents folder.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVDB.h"
#include "qvlibrary/core/QVSettingsDB.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "qvlibrary/core/QVVersion.h"
#include "tests/support/TempFolder.h"

using engine::Table;
using engine::Value;

namespace {

class DataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(documents.ok());
        // The folder is set before anything opens a file, so the database and the settings file
        // that the tests open land in it.
        engine::paths().setDocuments(documents.path());
        engine::Runtime::reset();
        qv::clearQVConfigs();
        restart();
    }
    void TearDown() override {
        // Lets go of the open database and settings while the documents path still points to their
        // folder. The fixtures and configurations are shared by the process and would otherwise
        // reach the next test.
        restart();
        qv::QVVersion::clearFixtures();
        qv::clearQVConfigs();
        engine::paths().setDocuments("");
    }
    // A new start of the application on the same documents folder.
    void restart() {
        // All three are shared objects. Once they are dropped, the next use opens the files again,
        // so a value read after a restart must have come from disk. Configurations and registered
        // fixtures are kept, as they would be set again by a real start.
        qv::QVDB::reset();
        qv::QVSettingsDB::reset();
        qv::QVSettingsFile::resetShared();
    }
    // What the settings file on disk says.
    Value storedSetting(const char* key) const {
        // Reads the file past the shared settings object, so it shows what was saved and not what
        // is merely held in memory. A missing file or text that does not decode gives an empty
        // value.
        auto text = engine::files::read(documents / "QVSettingsFile.json");
        auto decoded = text ? engine::json::decode(*text) : engine::json::DecodeResult{};
        return decoded.value ? decoded.value->asTable().get(key) : Value();
    }

    testsupport::TempFolder documents{"qvdb"};
};

// The three empty classes give each group of tests its suite name. They hide nothing in qv, whose
// classes are reached by their prefix.
class QVDB : public DataTest {};
class QVSettingsDB : public DataTest {};
class QVVersion : public DataTest {};

Table setting(const char* key, Value defaultValue) {
    return Table{{"key", key}, {"defaultValue", std::move(defaultValue)}};
}

TEST_F(QVDB, OpensDataDbInTheDocumentsFolderOnce) {
    auto* first = &qv::db();
    EXPECT_EQ(&qv::db(), first);
    // SQLite creates the contents of a new file at the first write, so a table is made before the
    // header is read.
    ASSERT_TRUE(first->execute("CREATE TABLE achievements (id TEXT PRIMARY KEY)"));
    auto header = engine::files::read(documents / "data.db");
    ASSERT_TRUE(header);
    // The header is 16 bytes long and ends in a null byte, so the 15 visible characters are
    // compared.
    EXPECT_EQ(header->substr(0, 15), "SQLite format 3");
}

TEST_F(QVDB, MovesACorruptDataDbAsideAndTheSettingsGoOn) {
    engine::files::writeAtomic(documents / "data.db", "{\"this\": \"was never a database\"}");
    qv::setQVConfig("configQVSettings", Table::list({setting("music", "on")}));
    engine::log::Capture log;
    // The first load opens the database, finds the file unusable, starts a new one and fills in
    // the defaults, so the answer is the configured "on".
    EXPECT_EQ(qv::QVSettingsDB::load("music"), "on");
    EXPECT_EQ(log.count("WARNING : QVDB : open - File " + documents / "data.db" + " is not a database"), 1u);
    // The old contents are kept word for word under the new name, so nothing of the user's file is
    // lost.
    EXPECT_EQ(engine::files::read(documents / "data.db.corrupt-1"), "{\"this\": \"was never a database\"}");

    qv::QVSettingsDB::save("music", "off");
    restart();
    EXPECT_EQ(qv::QVSettingsDB::load("music"), "off") << "the new data.db keeps what is saved";
}

// Waiting for a lock takes real time, which the virtual clock does not see, so these tests measure
// with the steady clock.
double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Another program holds data.db locked: a saved setting reads back at once; going to the background
// waits only briefly; the exit waits for the lock within its bound and writes what waited, and an
// exit whose lock never goes says what it could not write.
TEST_F(QVDB, WaitingChangesAreWrittenAtTheExitWithinItsBound) {
    qv::setQVConfig("configQVSettings", Table::list({setting("music", "on"), setting("name", "guest")}));
    auto other = engine::sql::Database::open({.path = documents / "data.db"});
    // An exclusive transaction on a second connection keeps the library's connection from writing,
    // just as another program would.
    ASSERT_TRUE(other->execute("BEGIN EXCLUSIVE"));
    engine::log::Capture log;
    auto started = std::chrono::steady_clock::now();
    qv::QVSettingsDB::save("music", "off");
    EXPECT_EQ(qv::QVSettingsDB::load("music"), "off") << "what waits is what load answers";
    EXPECT_LT(msSince(started), 200);

    started = std::chrono::steady_clock::now();
    engine::runtime().suspend();
    // The 300 ms above the bound allow for a slow machine. The aim is that going to the background
    // does not wait as long as the lock lasts.
    EXPECT_LT(msSince(started), qv::QVDB::kSuspendWaitMs + 300);
    engine::runtime().resume();
    EXPECT_GT(qv::db().pendingWrites(), 0u) << "the lock outlasted the suspend";

    // The lock is released from another thread because exit() below blocks this one while it
    // waits. The join must come before the other connection is used here again.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        other->execute("COMMIT");
    });
    engine::runtime().exit();
    releaser.join();
    EXPECT_EQ(qv::db().pendingWrites(), 0u);
    // The save, the suspend and the exit all met the same lock, but it is reported once.
    EXPECT_EQ(log.count(" is locked by another program"), 1u);
    restart();
    EXPECT_EQ(qv::QVSettingsDB::load("music"), "off") << "written before the process ended";
    EXPECT_EQ(qv::QVSettingsDB::load("name"), "guest");

    // A lock that outlasts the exit's bound.
    engine::Runtime::reset();
    restart();
    ASSERT_TRUE(other->execute("BEGIN EXCLUSIVE"));
    log.clear();
    // Four changes wait after this: making the table, the defaults of music and name, and this
    // save. That is the 4 in the message below.
    qv::QVSettingsDB::save("name", "Plim");
    started = std::chrono::steady_clock::now();
    engine::runtime().exit();
    EXPECT_LT(msSince(started), qv::QVDB::kExitWaitMs + 1000);
    EXPECT_EQ(log.count("WARNING : QVDB : exit - 4 changes are lost: " + documents / "data.db" +
                        " stayed locked by another program"),
              1u)
        << "the table, its two defaults and the save";
    ASSERT_TRUE(other->execute("COMMIT"));
}

TEST_F(QVSettingsDB, DefaultsNeverOverwriteStoredValues) {
    qv::setQVConfig("configQVSettings",
                    Table::list({setting("name", "guest"), setting("volume", 0.5), setting("sound", true)}));
    // Values are stored as text, so the number 0.5 comes back as "0.5" and true as "true".
    EXPECT_EQ(qv::QVSettingsDB::load("volume"), "0.5");
    EXPECT_EQ(qv::QVSettingsDB::load("sound"), "true");
    qv::QVSettingsDB::save("name", "Plim");
    qv::QVSettingsDB::save("volume", 3);

    restart();  // init runs again at the next start
    // The defaults are offered again after the restart, and "guest" must not replace the saved
    // "Plim". Sound was not saved and keeps its default.
    EXPECT_EQ(qv::QVSettingsDB::load("name"), "Plim");
    EXPECT_EQ(qv::QVSettingsDB::load("volume"), "3");
    EXPECT_EQ(qv::QVSettingsDB::load("sound"), "true");
}

TEST_F(QVSettingsDB, KeysAndValuesWithQuotesRoundTrip) {
    // The key holds both kinds of quotes and the value a piece of SQL that would end the statement
    // if it were pasted into it.
    const std::string key = "player's \"best\" key";
    const std::string value = "it's '); DROP TABLE settings; -- \"done\"";
    qv::setQVConfig("configQVSettings", Table::list({setting(key.c_str(), value), setting("other", "x")}));
    EXPECT_EQ(qv::QVSettingsDB::load(key), value);
    qv::QVSettingsDB::save(key, value + "'");
    restart();
    EXPECT_EQ(qv::QVSettingsDB::load(key), value + "'");
    EXPECT_EQ(qv::QVSettingsDB::load("other"), "x");
    // The two rows are the two settings, so the save changed the existing row instead of adding
    // one, and the table is still there.
    EXPECT_EQ(qv::db().execute("SELECT count(*) FROM settings").scalar(), Value(2));
}

TEST_F(QVSettingsDB, KeyWithoutARowPrintsTheMessageAndGivesNothing) {
    qv::setQVConfig("configQVSettings", Table::list({setting("known", "1")}));
    const std::string message = "ERROR: [QVSettings DB] Key: unknown not found. Verify config file.";
    engine::log::Capture log;
    EXPECT_FALSE(qv::QVSettingsDB::load("unknown"));
    EXPECT_EQ(log.count(message), 1u);

    qv::QVSettingsDB::save("unknown", "x");  // not in debug: the update changes nothing, silently
    EXPECT_EQ(log.count(message), 1u);
    // The debug flag takes effect without a restart. From here a save that matches no row prints
    // the message, which raises the count from 1 to 2, while a save that finds its row does not.
    qv::setQVConfig("configQV", Table{{"debug", true}});
    qv::QVSettingsDB::save("unknown", "x");
    EXPECT_EQ(log.count(message), 2u);
    qv::QVSettingsDB::save("known", "2");
    EXPECT_EQ(log.count(message), 2u);
    EXPECT_EQ(qv::db().execute("SELECT count(*) FROM settings").scalar(), Value(1)) << "no row was made";
}

TEST_F(QVSettingsDB, WithoutItsConfigurationMakesTheTableAndWarns) {
    engine::log::Capture log;
    EXPECT_FALSE(qv::QVSettingsDB::load("anything"));
    EXPECT_EQ(log.count("WARNING : QVSettingsDB : init - configQVSettings not found!"), 1u);
    // The query succeeds although no configuration was given, so the table exists even when there
    // are no defaults to put in it.
    EXPECT_TRUE(qv::db().execute("SELECT count(*) FROM settings"));
}

// Fixtures that record their runs; each answers what the test set for it.
struct Fixtures {
    std::vector<int> ran;
    void add(int step, Value answer) {
        // Registering a step again replaces its earlier answer, which the tests use to turn a
        // failing step into a passing one. The registered function holds a pointer to this object,
        // so no migration may run after the object is gone.
        qv::QVVersion::registerFixture("fixtures.migrate", "step" + std::to_string(step),
                                       [this, step, answer] {
                                           ran.push_back(step);
                                           return answer;
                                       });
    }
    static Table entry(int step) {
        return Table{{"module", "fixtures.migrate"}, {"load", "step" + std::to_string(step)}};
    }
};

TEST_F(QVVersion, FreshInstallationStoresTheVersionAndRunsNoFixture) {
    Fixtures fixtures;
    for (int step = 1; step <= 3; ++step) fixtures.add(step, true);
    Table list;
    for (int step = 1; step <= 3; ++step) list.set(step, Fixtures::entry(step));
    qv::setQVConfig("configQVVersion", Table{{"version", 3}, {"fixtures", list}});
    // No version is stored yet, which marks a new installation: there is no old data to bring
    // forward, so the version goes straight to 3.
    qv::QVVersion::init();
    EXPECT_TRUE(fixtures.ran.empty());
    EXPECT_EQ(storedSetting("QVVersionNumber"), Value(3)) << "stored and saved at once";
}

TEST_F(QVVersion, FailingFixtureLeavesTheLastStepReached) {
    Fixtures fixtures;
    fixtures.add(3, false);
    fixtures.add(4, "done");
    Table list;  // entry 2 is missing: that step counts as done
    list.set(3, Fixtures::entry(3));
    list.set(4, Fixtures::entry(4));
    qv::setQVConfig("configQVVersion", Table{{"version", 4}, {"fixtures", list}});
    // A stored version makes this an existing installation, so init() walks the steps from 1
    // towards 4.
    qv::QVVersion::setVersion(1);

    engine::log::Capture log;
    qv::QVVersion::init();
    // Step 2 has no entry and passes, so the version becomes 2. Step 3 answers false, which ends
    // the run before step 4 and leaves 2 stored.
    EXPECT_EQ(fixtures.ran, std::vector<int>{3});
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"WARNING : QVVersion : forwardToVersion - failed when "
                                                       "running fixture #2! (current version: 2)"});
    EXPECT_EQ(storedSetting("QVVersionNumber"), Value(2));

    // The next start tries the failed step again and goes on from there.
    restart();
    fixtures.add(3, Value(0));  // any present value but false is a success
    qv::QVVersion::init();
    // The first 3 is the failed try from before the restart. Now 0 and then "done" both count as
    // success, so the version reaches 4.
    EXPECT_EQ(fixtures.ran, (std::vector<int>{3, 3, 4}));
    EXPECT_EQ(storedSetting("QVVersionNumber"), Value(4));

    log.clear();
    // A target of 2 lies below the current 4, so there is a warning and no step is run or undone.
    qv::QVVersion::forwardToVersion(2);
    EXPECT_EQ(log.warnings(),
              std::vector<std::string>{"WARNING : QVVersion : forwardToVersion - update version is "
                                       "older that current version!"});
    EXPECT_EQ(qv::QVVersion::version(), Value(4));
}

TEST_F(QVVersion, MisusesFailTheirAssertions) {
    // Runs the call and gives back the text of its error, or a fixed text if nothing was thrown,
    // so that a missing assertion shows up as a plain mismatch.
    auto message = [](auto&& call) {
        try {
            call();
        } catch (const engine::QVError& e) {
            return std::string(e.what());
        }
        return std::string("no assertion");
    };
    EXPECT_EQ(message([] { qv::QVVersion::init(); }),
              "ERROR : QVVersion : init - configQVVersion not found!");
    EXPECT_EQ(message([] { qv::QVVersion::setVersion("2"); }),
              "ERROR : QVVersion : setVersion - expected number on version (got stringinstead)!");
    // The module must be known for the next check, or the error would be about the module and not
    // about the method missing from it.
    qv::QVVersion::registerFixture("fixtures.migrate", "step1", [] { return Value(true); });
    EXPECT_EQ(message([] {
                  qv::QVVersion::loadFixture(Table{{"module", "fixtures.migrate"}, {"load", "nope"}});
              }),
              "ERROR : QVVersion : loadFixture - load method nope not found!");
    EXPECT_EQ(message([] {
                  qv::QVVersion::loadFixture(Table{{"module", "fixtures.gone"}, {"load", "step1"}});
              }),
              "ERROR : QVVersion : loadFixture - module fixtures.gone not found!");
    EXPECT_EQ(qv::QVVersion::version(), Value()) << "nothing was stored by a failed call";
}

}  // namespace
