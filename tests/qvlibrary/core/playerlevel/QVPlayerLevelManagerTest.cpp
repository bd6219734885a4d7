// The player-level manager over a real settings store in a fresh documents folder: its record,
// thresholds, level-ups and their events, what it ignores, and thresholds that would not grow.

#include "qvlibrary/core/QVPlayerLevelManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "tests/support/TestWorld.h"

namespace {

namespace PLM = qv::QVPlayerLevelManager;
using engine::Table;

// The fixture opens a test world with its own documents folder and settings store, then records
// the level events sent through the runtime. Tests compare the event list as a whole, so a
// missing, extra or reordered event fails them.
class QVPlayerLevelManager : public ::testing::Test {
  protected:
    void SetUp() override {
        // Opening comes first because the listener below is added to the runtime and the managers
        // keep their records in the store. The macro leaves SetUp on a fatal failure, so no
        // listener is added to a world that did not open.
        ASSERT_NO_FATAL_FAILURE(world.open({.documents = "qv-playerlevel", .settings = true}, stage));
        listener = engine::runtime().addEventListener(qv::kPlayerLevelEvent, [this](const Table& e) {
            // An event becomes its phase and the level it reports, such as "levelIncrease 2",
            // which lets one comparison check kind, level and order.
            events.push_back(e.text("phase") + " " + std::to_string(e.get("currentLevel").asInteger()));
            last = e;
        });
    }
    void TearDown() override { world.close(); }

    testsupport::TestWorld world;
    std::shared_ptr<engine::Stage> stage;
    // Held for the whole test. Members are destroyed in reverse order of declaration, so this goes
    // before the world does.
    engine::Connection listener;
    std::vector<std::string> events;
    Table last;
};

TEST_F(QVPlayerLevelManager, ANewManagerWritesItsRecordAndKeepsAStoredOne) {
    auto player = PLM::create();
    EXPECT_EQ(player->getLevel(), 1);
    EXPECT_EQ(player->getCurrentExperience(), 0);
    EXPECT_EQ(player->getExperienceToLevelUp(), 1500);
    // At level 1 the total and the delta agree, because that level starts at 0. They part from
    // level 2 on.
    EXPECT_EQ(player->getExperienceDeltaToLevelUp(), 1500);
    Table stored = qv::QVSettings().read("QVPlayerLevelManager").asTable();
    EXPECT_EQ(stored, player->savedInfo()) << "the live record inside the store";
    EXPECT_FALSE(stored.has("maxLevel")) << "unbounded is stored as absent";
    EXPECT_TRUE(events.empty());

    // Saved and read back, the record (with its cache keyed by level) is the same.
    player->increaseExperience(2000);
    ASSERT_TRUE(qv::QVSettings().save());
    // Dropping the shared store makes the next QVSettings() call read the file, so the checks
    // below cover what was saved, not what was still in memory.
    qv::QVSettingsFile::resetShared();
    // The parameters differ from the stored record on purpose: had they been used, the level would
    // be 7.
    auto again = PLM::create({.initialLevel = 7, .initialExperienceToLevelUp = 99});
    EXPECT_EQ(again->getLevel(), 2) << "a stored record is used unchanged";
    EXPECT_EQ(again->getCurrentExperience(), 2000);
    // The threshold of level 3, which is what a level 2 player has to reach: 1500 * 2.32 = 3480.
    EXPECT_DOUBLE_EQ(again->getExperienceToLevelUp(), 3480);
}

TEST_F(QVPlayerLevelManager, TheFileKeysThresholdsByLevelAndOlderArraysStillRead) {
    const std::string file = engine::paths().documents() + "/QVSettingsFile.json";
    auto player = PLM::create();
    // Asking for level 3 puts thresholds up to that level in the cache, which is why the saved
    // file must list exactly 1, 2 and 3.
    player->getExperienceForLevel(3);
    ASSERT_TRUE(qv::QVSettings().save());
    EXPECT_NE(
        engine::files::read(file).value_or("").find(R"("experienceForLevel":{"1":0,"2":1500,"3":3480})"),
        std::string::npos)
        << engine::files::read(file).value_or("");

    // A file of an older run holds the cache as an array, by position: level 1 first.
    ASSERT_TRUE(
        engine::files::writeAtomic(
            file, R"({"QVPlayerLevelManager": {"initialLevel": 1, "currentLevel": 2, "minLevel": 0,)"
                  R"( "initialExperience": 0, "currentExperience": 1700, "initialExperienceToLevelUp": 1500,)"
                  R"( "currentExperienceDelta": 200, "experienceDeltaToLevelUp": 2000,)"
                  R"( "experienceProgression": {"type": "kGeometricProgression", "params": {"base": 1.32}},)"
                  R"( "experienceForLevel": [0, 1500, 3500]}})")
            .ok);
    qv::QVSettingsFile::resetShared();
    auto older = PLM::create();
    EXPECT_EQ(older->getExperienceForLevel(2), 1500);
    // The stored 3500 differs from the 3480 that a base of 1.32 would give, so a recomputed
    // threshold would show here.
    EXPECT_EQ(older->getExperienceToLevelUp(), 3500) << "the stored threshold, not a computed one";
    // Saving after the read converts the record: position 0 of the array becomes key "1", position
    // 2 becomes key "3", with the values unchanged.
    ASSERT_TRUE(qv::QVSettings().save());
    EXPECT_NE(
        engine::files::read(file).value_or("").find(R"("experienceForLevel":{"1":0,"2":1500,"3":3500})"),
        std::string::npos)
        << "written in the map form: " << engine::files::read(file).value_or("");
}

TEST_F(QVPlayerLevelManager, ThresholdsGrowGeometrically) {
    auto player = PLM::create();
    // Thresholds are totals, not steps. Level 1 needs 0 and level 2 needs the initial 1500. From
    // there each is the one before times 1 + base, with a base of 1.32: 3480 * 2.32 = 8073.6.
    const double expected[] = {0, 1500, 3480, 8073.6, 18730.752, 43455.34464};
    for (int level = 1; level <= 6; ++level)
        EXPECT_NEAR(*player->getExperienceForLevel(level), expected[level - 1], 1e-6) << level;
    // No level in gives no threshold out, rather than an error or a zero.
    EXPECT_FALSE(player->getExperienceForLevel(std::nullopt).has_value());
    // The second argument is the level to start from: the threshold of level 3 grown by two steps,
    // 3480 * 2.32 * 2.32.
    EXPECT_NEAR(player->calculateExperienceForLevel(5, 3), 18730.752, 1e-6);
    EXPECT_EQ(player->calculateExperienceForLevel(2, 4), *player->getExperienceForLevel(4))
        << "a level not above the from level gets the from level's threshold";
}

TEST_F(QVPlayerLevelManager, AGainPastTwoThresholdsLevelsUpTwiceThenReportsTheExperience) {
    auto player = PLM::create();
    // 4000 passes 1500 and 3480 but not 8073.6, so a single gain must repeat the level check until
    // the next threshold is out of reach. Each level gets its own event, and the gain is reported
    // once, after them, with the final level.
    player->increaseExperience(4000);
    EXPECT_EQ(events,
              (std::vector<std::string>{"levelIncrease 2", "levelIncrease 3", "experienceIncrease 3"}));
    EXPECT_EQ(player->getLevel(), 3);
    EXPECT_EQ(player->getCurrentExperience(), 4000);
    // The delta counts from the threshold of the current level: 4000 - 3480 = 520.
    EXPECT_NEAR(player->getExperienceDelta(), 520, 1e-9);
    // The width of the whole level, 8073.6 - 3480, not what is left to gain.
    EXPECT_NEAR(player->getExperienceDeltaToLevelUp(), 4593.6, 1e-9);
    EXPECT_NEAR(last.number("experienceToLevelUp"), 8073.6, 1e-9);
    EXPECT_EQ(last.get("target"), engine::Value(player->target()));

    // Setting a lower total lowers both and still reports it.
    events.clear();
    // 3600 is still above the 3480 of level 3, so the level stays and the delta becomes 3600 -
    // 3480 = 120. The phase is named experienceIncrease even for a lower total.
    player->setCurrentExperience(3600);
    EXPECT_EQ(events, std::vector<std::string>{"experienceIncrease 3"});
    EXPECT_EQ(player->getCurrentExperience(), 3600);
    EXPECT_NEAR(player->getExperienceDelta(), 120, 1e-9);
}

TEST_F(QVPlayerLevelManager, IgnoresWhatItCannotUse) {
    // Both limits are set so that the cases can step just outside them, with 0 below and 6 above.
    auto player = PLM::create({.minLevel = 1, .maxLevel = 5});
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a negative gain", [&] { player->increaseExperience(-5); }},
        {"an absent gain", [&] { player->increaseExperience(std::nullopt); }},
        {"an endless gain", [&] { player->increaseExperience(INFINITY); }},
        {"an absent total", [&] { player->setCurrentExperience(std::nullopt); }},
        {"a level above the highest", [&] { player->setLevel(6); }},
        {"a level below the lowest", [&] { player->setLevel(0); }},
        {"an absent level", [&] { player->setLevel(std::nullopt); }},
    };
    // All cases share one player, so a call that changed something would also show up in the cases
    // after it.
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(player->getLevel(), 1) << c.what;
        EXPECT_EQ(player->getCurrentExperience(), 0) << c.what;
        EXPECT_TRUE(events.empty()) << c.what;
    }
    // The limit itself is allowed; only levels beyond it are ignored.
    player->setLevel(5);
    EXPECT_EQ(player->getLevel(), 5);
    EXPECT_TRUE(events.empty()) << "setLevel sends nothing";
}

TEST_F(QVPlayerLevelManager, ExperienceAddsUpAtTheHighestLevelAndSkippedLevelsStillHaveThresholds) {
    // Separate keys give the two managers separate records in the same store, so the second does
    // not pick up the level of the first.
    auto capped = PLM::create({.key = "capped", .maxLevel = 2});
    // 1e7 is far beyond the 3480 of level 3, yet the level stops at 2 while the experience keeps
    // the full amount.
    capped->increaseExperience(1e7);
    EXPECT_EQ(events, (std::vector<std::string>{"levelIncrease 2", "experienceIncrease 2"}));
    EXPECT_EQ(capped->getCurrentExperience(), 1e7);

    // Jumping levels leaves thresholds to compute from the nearest one known, never from zero.
    auto jumper = PLM::create({.key = "jumper"});
    jumper->setLevel(9);
    const double t10 = jumper->getExperienceToLevelUp();
    // Level 2 is at 1500 and level 10 is eight steps further, hence the power of 8.
    EXPECT_NEAR(t10, 1500 * std::pow(2.32, 8), 1e-6);
    events.clear();
    // One point short of the threshold of level 10, so the experience is reported without a
    // level-up.
    jumper->setCurrentExperience(t10 - 1);
    EXPECT_EQ(events, std::vector<std::string>{"experienceIncrease 9"});
}

TEST_F(QVPlayerLevelManager, ThresholdsThatWouldNotGrowAreRefusedOrUnreachable) {
    struct Bad {
        const char* what;
        PLM::Params params;
    };
    // Growth multiplies by 1 + base, so a base of 0 repeats the same threshold and a negative one
    // lowers it. A first threshold of 0 would equal the starting experience. In each case one gain
    // could pass thresholds without end.
    const Bad bad[] = {
        {"a zero base", {.experienceProgression = {.params = Table{{"base", 0}}}}},
        {"a negative base", {.experienceProgression = {.params = Table{{"base", -1}}}}},
        {"a first threshold at the initial experience", {.initialExperienceToLevelUp = 0}},
        {"an unknown progression", {.experienceProgression = {.type = "kLinear"}}},
    };
    for (const Bad& b : bad) EXPECT_THROW(PLM::create(b.params), engine::QVError) << b.what;

    // A damaged record from the file: no threshold in the cache, a base of zero.
    qv::QVSettings().write(
        "damaged", Table{{"initialLevel", 1},
                         {"currentLevel", 1},
                         {"currentExperience", 0},
                         {"initialExperienceToLevelUp", 100},
                         {"experienceProgression",
                          Table{{"type", qv::kGeometricProgression}, {"params", Table{{"base", 0}}}}}});
    auto damaged = PLM::create({.key = "damaged"});
    // Level 2 is reached at 100. With a base of 0 level 3 would need 100 again, so the loop ends
    // only because a threshold that does not grow counts as out of reach.
    damaged->increaseExperience(1e9);  // must end
    EXPECT_EQ(damaged->getLevel(), 2)
        << "the level after the first has its threshold; the next is out of reach";
    EXPECT_EQ(damaged->getCurrentExperience(), 1e9);
    EXPECT_TRUE(qv::QVSettings().save()) << "nothing unstorable was written";
}

TEST_F(QVPlayerLevelManager, AManagerWithoutItsRecordFailsNamingTheOperation) {
    auto player = PLM::create();
    // Writing nil removes the record while the manager still exists. The manager looks its record
    // up in the store on each use, so the next call finds nothing.
    qv::QVSettings().write("QVPlayerLevelManager", engine::Value());
    try {
        player->getLevel();
        FAIL() << "no error";
    } catch (const engine::QVError& e) {
        EXPECT_STREQ(e.what(),
                     "ERROR : QVPLayerLevelManager : getLevel - Player level manager has no info on player");
    }
    // Changing calls fail in the same way as reading ones.
    EXPECT_THROW(player->increaseExperience(10), engine::QVError);
}

}  // namespace
