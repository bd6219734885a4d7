#pragma once
// QVPlayerLevelManager: the player's level and experience, with experience thresholds that grow
// by a progression (geometric by default), kept as one record in the settings store under the
// manager's key and announced with the global event "playerLevel" (phase "levelIncrease" or
// "experienceIncrease"). A threshold is the total experience at which a level is reached; the
// record caches them in `experienceForLevel` by level.
//
// Thresholds never stand still: a progression step that would not raise the threshold (a zero
// start, a damaged record) makes the level unreachable instead, so gaining experience can never
// level up without end. At the highest level experience still adds up.
//
//   auto player = QVPlayerLevelManager::create();  // reads or makes its record
//   player->increaseExperience(4000);              // two "levelIncrease", one "experienceIncrease"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Value.h"

namespace qv {

inline constexpr const char* kGeometricProgression = "kGeometricProgression";
inline constexpr const char* kPlayerLevelEvent = "playerLevel";

namespace QVPlayerLevelManager {

inline constexpr const char* kDefaultKey = "QVPlayerLevelManager";

// How thresholds grow: the type names a step function of (previous threshold, params).
struct Progression {
    std::string type = kGeometricProgression;
    engine::Table params = engine::Table{{"base", 1.32}};
};

struct Params {
    std::string key = kDefaultKey;
    int64_t initialLevel = 1;
    int64_t minLevel = 0;
    std::optional<int64_t> maxLevel = std::nullopt;  // unbounded
    double initialExperience = 0;
    double initialExperienceToLevelUp = 1500;  // the threshold of the level after the first
    Progression experienceProgression{};
};

// The step functions by progression type. kGeometricProgression: previous x base.
using Step = std::function<double(double previous, const engine::Table& params)>;
const Step* progressionStep(const std::string& type);

class Manager {
  public:
    const std::string& key() const { return key_; }
    // The record: the live table inside the settings store.
    engine::Table savedInfo() const;

    int64_t getLevel() const;
    // Within minLevel..maxLevel: sets the level and writes the record; otherwise ignored. No event.
    void setLevel(std::optional<int64_t> level);
    // Moves to the next level when it is allowed, with the experience at its threshold.
    void increaseLevel();

    // The level's threshold from the cache, computed and cached when missing; nothing for an
    // absent level. Without a from level, computing starts at the nearest cached level below.
    std::optional<double> getExperienceForLevel(std::optional<int64_t> level,
                                                std::optional<int64_t> fromLevel = std::nullopt) const;
    // The threshold computed from the from level's; infinity when the progression stops growing.
    double calculateExperienceForLevel(int64_t level, std::optional<int64_t> fromLevel = std::nullopt) const;
    double getExperienceToLevelUp() const;  // the threshold of getLevel() + 1
    double getExperienceDeltaToLevelUp() const;
    double getCurrentExperience() const;
    double getExperienceDelta() const;

    // Sets the total experience, one level up per threshold passed; absent is ignored.
    void setCurrentExperience(std::optional<double> experience);
    // Adds the amount; an absent, negative or non-finite amount is ignored.
    void increaseExperience(std::optional<double> amount);

    void dispatchLevelManagerEvent(const std::string& phase) const;
    void dispatchLevelUpEvent() const { dispatchLevelManagerEvent("levelIncrease"); }
    void dispatchExperienceChangedEvent() const { dispatchLevelManagerEvent("experienceIncrease"); }

    // What the events carry as `target`: a table that stands for this manager.
    const engine::Table& target() const { return target_; }

  private:
    friend std::shared_ptr<Manager> create(Params params);
    Manager() = default;
    // The record, or QVError naming the operation when the store has none.
    engine::Table record(const char* operation) const;
    void write(const engine::Table& record) const;
    std::optional<int64_t> maxLevel(const engine::Table& record) const;

    std::string key_;
    engine::Table target_;
};

// The manager of the record under params.key: a stored record is used unchanged; otherwise one is
// made from the params and written to the store (saved with the store's next save). Fails for a
// progression of unknown type, a first threshold not above the initial experience, or a base that
// is not a positive number.
std::shared_ptr<Manager> create(Params params = {});

}  // namespace QVPlayerLevelManager

}  // namespace qv
