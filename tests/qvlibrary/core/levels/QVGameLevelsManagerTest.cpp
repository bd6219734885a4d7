/*
 * Checks how the levels manager merges a game's level definitions with the progress record kept in
 * the settings store, and how it then moves between levels and locks them. A test builds a list of
 * definitions, may seed the store with JSON, creates a manager and compares the manager, the
 * caller's list and the record. Seeding has to come before creation, since that is when the record
 * is read, repaired and written back. Tables are shared rather than copied, so a flag the manager
 * changes also shows in the list the test passed in. Level indexes count from 1.
 */
#include "qvlibrary/core/QVGameLevelsManager.h"

#include <gtest/gtest.h>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "tests/game/levels/LevelsFixture.h"

using engine::Table;
using engine::Value;
using qv::QVGameLevelsManager;

namespace {

// The key a manager uses when none is given. The helpers below read and write only this one, so a
// manager with another key has to be checked through settings() directly.
constexpr const char* kKey = "QVGameLevelsManager";

// n definitions as a game gives them: only the first unlocked; some carry a name.
Table definitions(int n, bool named = false) {
    Table list;
    for (int i = 1; i <= n; ++i) {
        // A new table for each level, because tables are shared: reusing one would make every
        // entry the same level.
        Table level{{"goals", Table()}, {"locked", i != 1}};
        if (named) level.set("name", "level-" + std::to_string(i));
        list.append(level);
    }
    return list;
}

class QVGameLevelsManagerTest : public levels_test::Fixture {
  protected:
    // Leaves the key and the initial level at their defaults. The table is passed by value but
    // still refers to the caller's content, which lets tests see flag changes in their own list.
    std::shared_ptr<QVGameLevelsManager> make(Table levels) {
        return QVGameLevelsManager::create({.levels = levels});
    }
    // Reads the store afresh on each call, so it shows what the manager has written by then and
    // not an earlier state.
    Table stored() { return settings().read(kKey).asTable(); }
    // Puts a record into the store as a previous run would have left it.
    void store(const std::string& json) { settings().write(kKey, *engine::json::decode(json).value); }
    // Looks at the written record only; the flag in the definitions needs its own check.
    bool storedLocked(int64_t i) {
        return stored().get("levels").asTable().get(i).asTable().boolean("locked");
    }
};

}  // namespace

TEST_F(QVGameLevelsManagerTest, FirstStartLocksAllButTheFirstLevelAndWritesTheRecord) {
    Table levels = definitions(64);
    auto manager = make(levels);
    EXPECT_EQ(manager->currentLevel(), 1);
    EXPECT_EQ(stored().get("currentLevel"), Value(1));
    ASSERT_EQ(stored().get("levels").asTable().length(), 64);
    for (int i = 1; i <= 64; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(storedLocked(i), i != 1);
        EXPECT_EQ(levels.get(i).asTable().get("locked"), Value(i != 1));  // the caller's list itself
    }
    EXPECT_EQ(manager->levels(), levels);
}

TEST_F(QVGameLevelsManagerTest, StoredFlagsWinOverTheDefinitions) {
    // Six stored entries meet four definitions. Level 4 is locked in the definitions but open in
    // the record, so it must come out open, while entries 5 and 6 have no definition to merge
    // with.
    store(R"({"currentLevel": 2, "levels": [{"locked": false}, {"locked": false}, {"locked": true},
             {"locked": false}, {"locked": true}, {"locked": false}]})");
    Table levels = definitions(4);
    levels.get(4).asTable().set("locked", true);
    auto manager = make(levels);
    EXPECT_EQ(manager->currentLevel(), 2);
    // The fallback is true, so a missing flag would fail here just as a locked level would.
    EXPECT_FALSE(manager->getLevelForIndex(2)->boolean("locked", true));
    EXPECT_FALSE(levels.get(4).asTable().boolean("locked", true));  // unlocked in an earlier run
    // Entries past the definitions stay as they were.
    EXPECT_EQ(stored().get("levels").asTable().length(), 6);
    EXPECT_TRUE(storedLocked(5));
    EXPECT_FALSE(storedLocked(6));
}

TEST_F(QVGameLevelsManagerTest, DefinitionsAddedLaterTakeTheirOwnFlag) {
    store(R"({"currentLevel": 1, "levels": [{"locked": false}, {"locked": false}]})");
    Table levels = definitions(4);
    // The record covers levels 1 and 2 only. Level 3 keeps the lock from its definition and level
    // 4 the open flag set here, which shows that neither takes a fixed default.
    levels.get(4).asTable().set("locked", false);
    // The manager is dropped at once, so the record checked below must have been written during
    // creation.
    make(levels);
    EXPECT_FALSE(storedLocked(2));
    EXPECT_TRUE(storedLocked(3));
    EXPECT_FALSE(storedLocked(4));
}

TEST_F(QVGameLevelsManagerTest, PreparedLevelsCarryTheirLinks) {
    auto manager = make(definitions(64));
    struct Case {
        int64_t index;
        Value previous, next;
    };
    // The neighbours run from 1 to 64 without wrapping round: the first level has a nil
    // previousIndex and the last a nil nextIndex.
    const Case cases[] = {{1, Value(), 2}, {2, 1, 3}, {63, 62, 64}, {64, 63, Value()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        auto level = manager->getLevelForIndex(c.index);
        ASSERT_TRUE(level);
        EXPECT_EQ(level->get("index"), Value(c.index));
        EXPECT_EQ(level->get("previousIndex"), c.previous);
        EXPECT_EQ(level->get("nextIndex"), c.next);
        EXPECT_EQ(level->get("locked"), Value(c.index != 1));
    }
    EXPECT_FALSE(manager->getLevelForIndex(0));
    EXPECT_FALSE(manager->getLevelForIndex(65));
    // The definition itself is handed out, not a copy.
    EXPECT_EQ(*manager->getLevel(), manager->levels().get(1).asTable());
}

TEST_F(QVGameLevelsManagerTest, MovesStopAtTheEndsAndAtLockedLevels) {
    auto manager = make(definitions(64));
    // The argument says whether a locked target may be unlocked on the way. Before level 1 there
    // is no target, so even true does not help.
    EXPECT_FALSE(manager->goToPreviousLevel(true));  // level 1
    EXPECT_FALSE(manager->goToNextLevel(false));     // level 2 is locked
    EXPECT_EQ(manager->currentLevel(), 1);
    EXPECT_TRUE(storedLocked(2));

    // With true the move succeeds and opens level 2 in both the record and the definitions, and
    // the new current level is stored at once.
    EXPECT_TRUE(manager->goToNextLevel(true));
    EXPECT_EQ(manager->currentLevel(), 2);
    EXPECT_FALSE(storedLocked(2));
    EXPECT_FALSE(manager->levels().get(2).asTable().boolean("locked", true));
    EXPECT_EQ(stored().get("currentLevel"), Value(2));

    // setLevel accepts level 64 although it is still locked; the lock only holds back the moves to
    // a neighbour.
    ASSERT_TRUE(manager->setLevel(64));
    EXPECT_FALSE(manager->goToNextLevel(true));
    EXPECT_EQ(manager->currentLevel(), 64);

    ASSERT_TRUE(manager->setLevel(5));
    // Level 4 has to be opened first, since a move with false would stop at its lock.
    manager->setLevelLockedByIndex(4, false);
    EXPECT_TRUE(manager->goToPreviousLevel(false));
    EXPECT_EQ(manager->currentLevel(), 4);
}

TEST_F(QVGameLevelsManagerTest, SetLevelTakesExistingIndexesAndNamesOnly) {
    auto manager = make(definitions(8, true));
    ASSERT_TRUE(manager->setLevel(3));
    EXPECT_EQ(stored().get("currentLevel"), Value(3));
    EXPECT_TRUE(manager->setLevel("level-6"));
    EXPECT_EQ(manager->currentLevel(), 6);
    // With eight levels, these are the indexes on either side of the range, a negative and a
    // fractional number, an unknown name, and values that are neither number nor text. Each must
    // leave level 6 current.
    for (const Value& refused :
         {Value(0), Value(9), Value(-1), Value(2.5), Value("no-such-level"), Value(true), Value()}) {
        SCOPED_TRACE(refused.describe());
        EXPECT_FALSE(manager->setLevel(refused));
        EXPECT_EQ(manager->currentLevel(), 6);
    }
    EXPECT_TRUE(manager->getLevel());
}

TEST_F(QVGameLevelsManagerTest, NamedLevelsAreFoundAndLockedByName) {
    auto manager = make(definitions(8, true));
    EXPECT_EQ(manager->levelIndexByName("level-5"), 5);
    // An unknown name gives an empty result, not an index such as 0.
    EXPECT_FALSE(manager->levelIndexByName("level-9"));
    EXPECT_EQ(manager->getLevelForName("level-5")->get("index"), Value(5));
    EXPECT_FALSE(manager->getLevelForName("nope"));
    manager->setLevelLockedByName("level-5", false);
    EXPECT_FALSE(storedLocked(5));
    manager->setLevelLockedByName("nope", false);  // changes nothing
    EXPECT_TRUE(storedLocked(6));
}

TEST_F(QVGameLevelsManagerTest, LockingBeyondTheListChangesNoFlagButWritesTheRecord) {
    auto manager = make(definitions(4));
    // Emptying the key first means that a record found afterwards can only come from the call
    // below, although index 99 matches no level.
    settings().write(kKey, Value());
    manager->setLevelLockedByIndex(99, false);
    ASSERT_TRUE(settings().read(kKey).isTable());
    for (int i = 2; i <= 4; ++i) EXPECT_TRUE(storedLocked(i));
    EXPECT_EQ(stored().get("levels").asTable().length(), 4);
}

TEST_F(QVGameLevelsManagerTest, ADamagedRecordFallsBackToTheInitialLevel) {
    struct Case {
        const char* what;
        std::string json;
        bool warns;
    };
    // Each broken record yields one warning, even where the current level 3 is itself valid and
    // just the list is unusable. A record that merely lacks a current level falls back silently.
    const Case cases[] = {
        {"not a record", R"("garbage")", true},
        {"current level 0", R"({"currentLevel": 0, "levels": []})", true},
        {"current level past the list", R"({"currentLevel": 99, "levels": []})", true},
        {"current level not whole", R"({"currentLevel": 2.5, "levels": []})", true},
        {"current level as text", R"({"currentLevel": "3", "levels": []})", true},
        {"no list of levels", R"({"currentLevel": 3})", true},
        {"list of levels a number", R"({"currentLevel": 3, "levels": 7})", true},
        {"no current level", R"({"levels": []})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store(c.json);
        // Capturing has to begin before creation, because that is when the record is judged and
        // the warning given.
        engine::log::Capture log;
        auto manager = make(definitions(8));
        EXPECT_EQ(manager->currentLevel(), 1);
        // The fallback is also written back, with all eight levels, so the next start finds a
        // whole record.
        EXPECT_EQ(stored().get("currentLevel"), Value(1));
        auto level = manager->getLevel();
        ASSERT_TRUE(level);
        EXPECT_FALSE(level->boolean("locked", true));
        EXPECT_EQ(stored().get("levels").asTable().length(), 8);
        EXPECT_EQ(log.warnings().size(), c.warns ? 1u : 0u);
    }
}

TEST_F(QVGameLevelsManagerTest, BadLockEntriesAreIgnored) {
    // Entries 1 and 4 are not tables, 2 holds text instead of a flag and 5 has no flag, so these
    // four take the definition's value. Only entry 3 is usable, and it opens a level the
    // definition locks.
    store(R"({"currentLevel": 2, "levels": [7, {"locked": "no"}, {"locked": false}, "x", {}]})");
    Table levels = definitions(5);
    auto manager = make(levels);
    // Bad lock entries do not cost the player the current level, even though level 2 itself ends
    // up locked.
    EXPECT_EQ(manager->currentLevel(), 2);
    EXPECT_FALSE(storedLocked(1));  // the definition's flag
    EXPECT_TRUE(storedLocked(2));
    EXPECT_FALSE(storedLocked(3));  // a good stored flag still wins
    EXPECT_TRUE(storedLocked(4));
    EXPECT_TRUE(storedLocked(5));
    // The text "no" has been replaced by a real boolean in the record.
    EXPECT_EQ(stored().get("levels").asTable().get(2).asTable().get("locked"), Value(true));
}

TEST_F(QVGameLevelsManagerTest, ProgressSurvivesARecreatedStore) {
    {
        auto manager = make(definitions(10));
        // The two moves go from 1 to 3 and open levels 2 and 3; level 7 is opened without being
        // visited. The block ends the manager's life before the store restarts.
        ASSERT_TRUE(manager->goToNextLevel(true));
        ASSERT_TRUE(manager->goToNextLevel(true));
        manager->setLevelLockedByIndex(7, false);
    }
    restartStore();
    // New definitions with only level 1 open, so the other open flags found below can come from
    // the store alone.
    Table fresh = definitions(10);
    auto manager = make(fresh);
    EXPECT_EQ(manager->currentLevel(), 3);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(fresh.get(i).asTable().get("locked"), Value(!(i <= 3 || i == 7))) << i;
}

TEST_F(QVGameLevelsManagerTest, AnotherKeyAndInitialLevelAreHonoured) {
    auto manager =
        QVGameLevelsManager::create({.key = "otherLevels", .initialLevel = 3, .levels = definitions(5)});
    EXPECT_EQ(manager->key(), "otherLevels");
    EXPECT_EQ(manager->currentLevel(), 3);
    EXPECT_EQ(settings().read("otherLevels").asTable().get("currentLevel"), Value(3));
    // Nothing was written under the default key, so two managers with different keys would not
    // share a record.
    EXPECT_TRUE(settings().read(kKey).isNil());
}
