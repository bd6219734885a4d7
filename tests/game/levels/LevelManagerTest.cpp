/*
 * Checks how gained experience becomes levels, which events announce it and what is kept in the
 * settings store. The fixture copies each level event into a list, so a test adds experience and
 * then compares the list with the record and the thresholds. Experience is a running total that a
 * new level does not reset, and each threshold is the total a level needs. Tests that do not call
 * init rely on the first use to create the record.
 */
#include "game/LevelManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/storage/Files.h"
#include "tests/game/levels/LevelsFixture.h"

using namespace game;
using engine::Table;
using engine::Value;

namespace {

// One level event as plain fields. currentExperience is the running total and experienceToLevelUp
// the total the next level needs; the two delta fields count from the current level's own
// threshold instead.
struct LevelEvent {
    std::string phase;
    int64_t currentLevel;
    double currentExperience, experienceToLevelUp, currentExperienceDelta, experienceDeltaToLevelUp;
};

class LevelManagerTest : public levels_test::Fixture {
  protected:
    void SetUp() override {
        Fixture::SetUp();
        // Added after the base SetUp, which resets the runtime; a listener added earlier would
        // belong to the runtime that was replaced.
        listener_ = engine::runtime().addEventListener(kLevelEvent, [this](const Table& e) {
            events.push_back({e.text("phase"), e.get("currentLevel").asInteger(),
                              e.number("currentExperience"), e.number("experienceToLevelUp"),
                              e.number("currentExperienceDelta"), e.number("experienceDeltaToLevelUp")});
        });
    }

    std::vector<LevelEvent> events;

  private:
    engine::Connection listener_;
};

}  // namespace

TEST_F(LevelManagerTest, AFreshRecordHoldsTheDefaults) {
    LevelManager::init();
    Table r = LevelManager::get();
    EXPECT_EQ(r.get("initialLevel"), Value(0));
    EXPECT_EQ(r.get("currentLevel"), Value(0));
    EXPECT_EQ(r.get("minLevel"), Value(0));
    EXPECT_EQ(r.get("currentExperience"), Value(0));
    EXPECT_EQ(r.get("initialExperienceToLevelUp"), Value(9000));
    EXPECT_EQ(r.get("experienceDeltaToLevelUp"), Value(9000));
    EXPECT_EQ(r.get("experienceProgression").asTable().get("type"), Value(kGeometricProgression));
    EXPECT_EQ(r.get("experienceProgression").asTable().get("params").asTable().get("base"), Value(1.25));
    Table cache = r.get("experienceForLevel").asTable();
    // A bare 0 is also a null pointer constant, so the typed zero makes sure that the integer key
    // is meant.
    EXPECT_EQ(cache.get(int64_t{0}), Value(0));
    EXPECT_EQ(cache.get(1), Value(9000));
    // Creating the record is silent; only a change of experience raises an event.
    EXPECT_TRUE(events.empty());
}

TEST_F(LevelManagerTest, ThresholdsGrowGeometrically) {
    // Each threshold is 1 + 1.25 = 2.25 times the one before: 9000, then 20250, then 45562.5.
    // Doubles hold all of these exactly.
    const double expected[] = {0,          9000,         20250,          45562.5,
                               102515.625, 230660.15625, 518985.3515625, 1167717.041015625};
    // Going down from 7 makes the first call work out the levels in between, as a new record
    // caches only levels 0 and 1.
    for (int level = 7; level >= 0; --level)
        EXPECT_EQ(LevelManager::getExperienceForLevel(level), expected[level]) << level;
    EXPECT_EQ(LevelManager::getExperienceToLevelUp(), 9000);
    // Each was cached.
    Table cache = LevelManager::get().get("experienceForLevel").asTable();
    for (int level = 0; level <= 7; ++level) EXPECT_EQ(cache.get(level), Value(expected[level])) << level;
}

TEST_F(LevelManagerTest, ExperienceBelowAndAtTheFirstThreshold) {
    LevelManager::increaseExperience(8999);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].phase, "experienceIncrease");
    EXPECT_EQ(events[0].currentLevel, 0);
    EXPECT_EQ(events[0].currentExperience, 8999);
    EXPECT_EQ(events[0].currentExperienceDelta, 8999);
    EXPECT_EQ(events[0].experienceToLevelUp, 9000);

    events.clear();
    // Reaching the threshold exactly is enough for the level. Nothing is left over, so no
    // experienceIncrease event follows.
    LevelManager::increaseExperience(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].phase, "levelIncrease");
    EXPECT_EQ(events[0].currentLevel, 1);
    EXPECT_EQ(events[0].currentExperience, 9000);
    EXPECT_EQ(events[0].currentExperienceDelta, 0);
    // The width of level 1: 20250 - 9000 = 11250.
    EXPECT_EQ(events[0].experienceDeltaToLevelUp, 11250);
    EXPECT_EQ(events[0].experienceToLevelUp, 20250);
    EXPECT_EQ(LevelManager::getCurrentLevel(), 1);
}

TEST_F(LevelManagerTest, ALargeGainAnnouncesEveryLevelThenTheRest) {
    // 50000 passes 9000, 20250 and 45562.5 but not 102515.625, which makes three level events.
    // Each reports the threshold just reached, not the final total.
    LevelManager::increaseExperience(50000);
    ASSERT_EQ(events.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].phase, "levelIncrease");
        EXPECT_EQ(events[i].currentLevel, i + 1);
        EXPECT_EQ(events[i].currentExperienceDelta, 0);
    }
    EXPECT_EQ(events[0].currentExperience, 9000);
    EXPECT_EQ(events[1].currentExperience, 20250);
    EXPECT_EQ(events[2].currentExperience, 45562.5);
    // The rest comes last: 50000 - 45562.5 = 4437.5 into a level that is 102515.625 - 45562.5 =
    // 56953.125 wide.
    const auto& last = events[3];
    EXPECT_EQ(last.phase, "experienceIncrease");
    EXPECT_EQ(last.currentLevel, 3);
    EXPECT_EQ(last.currentExperience, 50000);
    EXPECT_EQ(last.currentExperienceDelta, 4437.5);
    EXPECT_EQ(last.experienceDeltaToLevelUp, 56953.125);
    EXPECT_EQ(last.experienceToLevelUp, 102515.625);
}

TEST_F(LevelManagerTest, NothingButAPositiveFiniteGainCounts) {
    // A total other than 0 lets the checks below tell a refused amount from a total that was
    // reset.
    LevelManager::increaseExperience(100);
    events.clear();
    engine::log::Capture log;
    for (double amount : std::vector<double>{0.0, -5.0, std::nan(""), -INFINITY, INFINITY})
        LevelManager::increaseExperience(amount);
    LevelManager::setCurrentExperience(std::nan(""));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(LevelManager::getCurrentExperience(), 100);
    EXPECT_EQ(LevelManager::get().get("currentExperienceDelta"), Value(100));
}

TEST_F(LevelManagerTest, InitKeepsAStoredRecordAndUsesItsParametersOnlyForANewOne) {
    LevelManager::init({.initialExperienceToLevelUp = 100, .progressionBase = 2});
    EXPECT_EQ(LevelManager::getExperienceForLevel(3), 900);  // 100, 300, 900
    // With base 2 each threshold is three times the last, so 150 passes 100 but not 300 and gives
    // level 1.
    LevelManager::increaseExperience(150);
    LevelManager::init();  // a record is stored: nothing changes
    EXPECT_EQ(LevelManager::getCurrentLevel(), 1);
    EXPECT_EQ(LevelManager::get().get("initialExperienceToLevelUp"), Value(100));
}

TEST_F(LevelManagerTest, AThresholdIsNeverGrownFromZero) {
    // A record whose cache lost the first threshold: growing from level 0 (threshold 0) would give
    // zero thresholds, and a gain would then raise the level without end.
    LevelManager::init();
    // This table is the stored record itself, not a copy, so the changes made through it reach
    // LevelManager.
    Table r = LevelManager::get();
    r.set("experienceForLevel", *engine::json::decode(R"({"0": 0, "2": "junk"})").value->tableOrNone());
    // Levels 1 and 2 are both unusable in this cache, so growth has to restart from the first
    // threshold: 9000 * 2.25 * 2.25 = 45562.5.
    EXPECT_EQ(LevelManager::getExperienceForLevel(3), 45562.5);
    EXPECT_EQ(LevelManager::getExperienceForLevel(5, 0), 230660.15625);
    EXPECT_EQ(LevelManager::getExperienceForLevel(2), 20250);

    r.set("experienceForLevel", Table());
    // Now the first threshold is 0 as well. The same gain must still give level 3 and four events,
    // as it does with 9000.
    r.set("initialExperienceToLevelUp", 0);
    LevelManager::increaseExperience(50000);
    EXPECT_EQ(LevelManager::getCurrentLevel(), 3);
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(LevelManagerTest, TheRecordReadsBackFromTheSettingsFile) {
    LevelManager::increaseExperience(50000);
    restartStore();
    // The file is valid JSON although the maximum level is unbounded, and thresholds are keyed by text.
    auto text = engine::files::read((documents() / qv::QVSettingsFile::kFileName).string());
    ASSERT_TRUE(text);
    ASSERT_TRUE(engine::json::decode(*text).value);
    // JSON object keys are text, so the integer levels are written as "0" and "1" and must still
    // be found by number after loading.
    EXPECT_NE(text->find("\"0\":0"), std::string::npos) << *text;
    EXPECT_NE(text->find("\"1\":9000"), std::string::npos) << *text;
    Table r = LevelManager::get();
    // JSON cannot hold infinity; this bound accepts infinity as well as a very large finite
    // number.
    EXPECT_GE(r.number("maxLevel"), 1e308);
    EXPECT_EQ(r.get("currentLevel"), Value(3));
    EXPECT_EQ(r.get("currentExperience"), Value(50000));
    EXPECT_EQ(LevelManager::getExperienceForLevel(4), 102515.625);

    events.clear();
    // 50000 + 52515.625 is exactly 102515.625, the threshold of level 4, so one level event comes
    // and no rest.
    LevelManager::increaseExperience(52515.625);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].phase, "levelIncrease");
    EXPECT_EQ(events[0].currentLevel, 4);
    EXPECT_EQ(events[0].experienceToLevelUp, 230660.15625);
}

TEST_F(LevelManagerTest, AStoredValueThatIsNoRecordStartsAfresh) {
    settings().write(kLevelManagerKey, "broken");
    engine::log::Capture log;
    EXPECT_EQ(LevelManager::getCurrentLevel(), 0);
    EXPECT_TRUE(log.contains("WARNING : LevelManager"));
    // The fresh record must also work, not just read as level 0.
    LevelManager::increaseExperience(9000);
    EXPECT_EQ(LevelManager::getCurrentLevel(), 1);
}

TEST_F(LevelManagerTest, ADamagedRecordNeitherHangsNorThrows) {
    LevelManager::init();
    Table r = LevelManager::get();
    // One step per level would mean a trillion steps. The tiny base keeps the true threshold
    // finite, near 9000 * e^0.1 or about 9950, so a finite result above 9000 is expected.
    r.set("currentLevel", 1000000000000);
    r.get("experienceProgression").asTable().get("params").asTable().set("base", 1e-13);
    // This key is too large for a 64-bit integer, so turning it into a level number cannot
    // succeed.
    r.get("experienceForLevel").asTable().set("99999999999999999999", 5);
    double next = LevelManager::getExperienceToLevelUp();
    EXPECT_TRUE(std::isfinite(next));
    EXPECT_GT(next, 9000);
    LevelManager::increaseExperience(1);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(settings().save());
}
