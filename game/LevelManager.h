#pragma once
// The player's experience level. Every finished game adds its total score as experience;
// thresholds grow geometrically; every change is announced by a "level" event on the global
// dispatcher. The record lives in the settings store under "kLevelManagerKey".
//
// Thresholds are cumulative: the threshold of level L is the total experience at which L is
// reached. The record caches them in `experienceForLevel`, keyed by level.

#include <cstdint>
#include <limits>
#include <optional>

#include "engine/core/Value.h"

namespace game {

inline constexpr const char* kLevelManagerKey = "kLevelManagerKey";
inline constexpr const char* kGeometricProgression = "kGeometricProgression";
inline constexpr const char* kLevelEvent = "level";

namespace LevelManager {

struct Params {
    int64_t initialLevel = 0;
    double initialExperience = 0;
    double initialExperienceToLevelUp = 9000;
    int64_t minLevel = 0;
    double maxLevel = std::numeric_limits<double>::infinity();
    double progressionBase = 1.25;  // experienceProgression {type kGeometricProgression, params {base}}
};

// Creates and writes the record from params when none is stored; a stored record is kept.
void init(const Params& params = {});
// The stored record (live: changes to it change the store).
engine::Table get();

// The threshold of `level`, from the cache or computed (and cached) from the nearest positive
// threshold below it, or from `fromLevel` when given.
double getExperienceForLevel(int64_t level, std::optional<int64_t> fromLevel = std::nullopt);
double getExperienceToLevelUp();  // the threshold of currentLevel + 1
double getCurrentExperience();
int64_t getCurrentLevel();

// One level up; dispatches "level" with phase "levelIncrease".
void increaseLevel();
// Sets the cumulative experience: one "levelIncrease" per threshold passed, then an
// "experienceIncrease" when experience is left above the last threshold reached.
void setCurrentExperience(double experience);
// Adds a positive, finite amount of experience; anything else does nothing.
void increaseExperience(double amount);

}  // namespace LevelManager

}  // namespace game
