#pragma once
// QVAlert: native alerts shown no more than a set number of times per run and in all, and, for
// timed alerts, not before a time that moves on with every showing. The counts live in the table
// `alerts` of data.db (title, timesDisplayed, dontShowBefore, lastDisplayed; -1 times displayed
// means never again); the alerts themselves are known only for the titles added in this run.
//
//   QVAlert::addAlert({.title = "Tip", .message = "...", .timesToDisplay = 3});
//   QVAlert::displayAlert("Tip");  // shown, counted

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/native/Alert.h"

namespace qv::QVAlert {

struct AlertParams {
    std::string title{};  // also the alert's key
    std::string message{};
    std::vector<std::string> buttons{};
    engine::native::AlertListener callback{};
    int64_t timesToDisplay = -1;  // 0 or less: no limit in all
    int64_t timesPerSession = 1;  // 0 or less: no limit per run
};

struct TimedAlertParams {
    std::string title{};
    std::string message{};
    std::vector<std::string> buttons{};
    engine::native::AlertListener callback{};
    int64_t timesToDisplay = -1;
    double timeInterval = 0;  // minutes: not shown before that long after it was added or last shown
};

// Makes the table when data.db lacks it. The operations below do it too.
void load();
// Forgets the alerts of this run (tests); the table stays.
void reset();

// Keeps the alert for this run and adds its row (0 showings, not before now) unless the title has
// one: an alert keeps its counts across runs.
void addAlert(AlertParams params);
// The same for a timed alert: its first showing waits timeInterval minutes.
void addTimeControledAlert(TimedAlertParams params);
// Shows the alert when every limit allows it, and counts it; true when it was shown. While another
// program holds data.db locked and changes wait, nothing is shown (the counts may be behind).
bool displayAlert(const std::string& title);
// The row's lastDisplayed (seconds since the epoch); nothing when there is no row.
std::optional<int64_t> getLastTimeDisplayed(const std::string& title);
// Showings back to 0; or never again (-1). Both note the time in lastDisplayed.
void resetAlert(const std::string& title);
void dontShowAgain(const std::string& title);

}  // namespace qv::QVAlert
