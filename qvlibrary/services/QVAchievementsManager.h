#pragma once
// QVAchievementsManager: the configured achievements with the event conditions that earn them,
// kept in "QVAchievementsManagerFile.json" in the documents folder. When the game posts a named
// event with a value, every entry that the value earns and that the game network has not yet
// recorded as unlocked is announced in one "achievements" event (phase "completed").
//
// An entry: {achievementID, facebookURL (optional), conditions: event name -> {value}, ...}; it
// is earned by an event of a named condition whose value is at least the condition's. Further
// fields are kept and passed on untouched.
//
// At start the stored list is merged with the configuration "configQVAchievementsManager" by
// achievementID: the configuration's fields win (a changed threshold reaches every installation),
// fields only the file holds stay, new entries are added in the configuration's order and stored
// entries the configuration no longer names stay after them. The file is written at start, after
// every posted event, and when the application is suspended or exits.

#include <string>

#include "engine/core/Value.h"

namespace qv::QVAchievementsManager {

inline constexpr const char* kConfigName = "configQVAchievementsManager";
inline constexpr const char* kFileName = "QVAchievementsManagerFile.json";
inline constexpr const char* kEventName = "achievements";

// Loads the list, merges the configuration, writes the file, and saves on suspend and exit.
void init();
// params: a record whose `value` is a number.
void postEvent(const std::string& eventName, const engine::Table& params);
// The configured list alone, written to the file; nothing without a configuration.
void resetAchievements();
// The list in memory (loaded from the file at the first need).
engine::Table list();

// Forgets the list and stops saving on the lifecycle (tests; a new run in-process).
void reset();

}  // namespace qv::QVAchievementsManager
