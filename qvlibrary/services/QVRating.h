#pragma once
// QVRating: asks the player to rate the application, with a native alert offering "later" and
// "rate", when a due date has passed, when the launches reach a set number, or when a named event
// of the game reaches one of its configured counts.
//
// "configQVRating" (required): title, message, rateButton, rateLaterButton, androidURL (opened on
// Android), iOSURL (opened elsewhere), customEvents (event name -> list of counts), and optionally
// daysToPrompt and usesToPrompt. The state lives in the settings store under "kQVRatingStatus":
// kApplicationRated, kEventDays (the local date record from which the prompt is due), kEventUses
// (starts and resumes, counted while usesToPrompt is set, until the count has passed it) and one
// count per custom event. The record is put into the store
// when the module loads, so every count survives a restart (the store saves on suspend and exit).
//
//   QVRating::logEvent("playCount", 12);  // prompts when 12 is one of playCount's counts

#include <optional>
#include <string_view>

#include "engine/core/Value.h"

namespace qv::QVRating {

inline constexpr const char* kConfigName = "configQVRating";
inline constexpr const char* kStatusKey = "kQVRatingStatus";
inline constexpr const char* kApplicationRated = "kApplicationRated";
inline constexpr const char* kEventDays = "kEventDays";
inline constexpr const char* kEventUses = "kEventUses";

// Fails "ERROR : configQVRating - configQVRating not found!" without configuration. Takes the
// stored state (or stores a new one), starts the count of days when none is due, and from now on
// counts kEventUses (see above) and tests the triggers at every application start and resume.
// Once per run.
void init();
bool isLoaded();
// Stops counting and forgets the state (tests).
void unload();

// Sets the event's count to value, or adds 1 to it (from 0); then prompts if a trigger is due.
void logEvent(std::string_view name, std::optional<double> value = std::nullopt);
// Shows the prompt for that trigger unless the player has rated (or the prompt already shows).
// "Later", and a dismissal without a choice (the back key), clear the trigger's count (or move
// the due date on); "rate" rates.
void displayRateAlert(std::string_view trigger);
// Opens the store's rating address; once it opened, marks the application rated and stores the
// state (an address that could not be opened changes nothing).
void rate();
// Not rated, the count of days started again, the launch count and every custom count cleared.
void reset();
void resetEvent(std::string_view name);
// Without daysToPrompt the due date goes; otherwise it becomes now plus daysToPrompt days.
void resetDaysEvent();

// The live state record (the one in the settings store).
engine::Table state();

// The local date record (year, month, day, hour, min, sec, wday, yday, isdst) of a wall-clock
// time, and back; a record whose fields are not whole numbers gives nothing.
engine::Table localDate(int64_t secondsSinceEpoch);
std::optional<int64_t> secondsOfLocalDate(const engine::Table& date);

}  // namespace qv::QVRating
