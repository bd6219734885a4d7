/*
 * Each alert is kept in two halves under its title: the text, limits and showings of this run in
 * records(), the total count and the times in a database row. displayAlert needs both, so an alert
 * has to be added in each run before it can show, even when its row is there from an earlier one.
 * Results of statements pass through check(), which reports a failure but does not stop the
 * caller.
 */
#include "qvlibrary/services/QVAlert.h"

#include <cmath>
#include <ctime>
#include <map>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "qvlibrary/core/QVDB.h"

namespace qv::QVAlert {

namespace {

struct Record {
    AlertParams alert;
    int64_t displayedThisSession = 0;
    bool timeControled = false;
    double timeInterval = 0;  // minutes
};

std::map<std::string, Record>& records() {
    static std::map<std::string, Record> r;
    return r;
}

int64_t now() {
    return engine::wallClock().nowSeconds();
}

// Minutes on from a time, on the local calendar.
int64_t minutesAfter(int64_t seconds, double minutes) {
    // The minutes are added to the broken-down local time and mktime carries the overflow: 10:50
    // plus 90 gives minute 140, which becomes 12:20. With tm_isdst at -1 mktime works out summer
    // time itself, so 1440 minutes lands on the same clock time the next day even across a clock
    // change. Fractions are rounded, 1.5 to 2.
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_min += static_cast<int>(std::lround(minutes));
    tm.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&tm));
}

engine::log::OnceWarnings& warnings() {
    static engine::log::OnceWarnings w;
    return w;
}

// A failing statement is said once per operation and run (the database says the lock itself). A
// read that meets the lock finds nothing: the alert is not shown this time.
bool check(const engine::sql::Result& result, const char* operation) {
    return engine::sql::warnFailureOnce(warnings(), result, "QVAlert", operation);
}

// A write: kept until another program's lock on data.db is gone.
void ensureTable() {
    check(qv::db().write("CREATE TABLE IF NOT EXISTS alerts (title TEXT PRIMARY KEY, timesDisplayed INT, "
                         "dontShowBefore INT, lastDisplayed INT)"),
          "load");
}

void insertRow(const std::string& title, int64_t dontShowBefore) {
    ensureTable();
    // A title that has its row keeps it, with its counts and its not-before time.
    check(
        qv::db().write("INSERT OR IGNORE INTO alerts (title, timesDisplayed, dontShowBefore, lastDisplayed) "
                       "VALUES (?1, 0, ?2, ?3)",
                       {title, dontShowBefore, now()}),
        "addAlert");
}

std::optional<engine::Table> row(const std::string& title) {
    ensureTable();
    auto result = qv::db().execute(
        "SELECT timesDisplayed, dontShowBefore, lastDisplayed FROM alerts WHERE title = ?1", {title});
    check(result, "displayAlert");
    return result.first();
}

void setTimesDisplayed(const std::string& title, int64_t times, const char* operation) {
    ensureTable();
    check(qv::db().write("UPDATE alerts SET timesDisplayed = ?2, lastDisplayed = ?3 WHERE title = ?1",
                         {title, times, now()}),
          operation);
}

}  // namespace

void load() {
    ensureTable();
}

void reset() {
    records().clear();
    warnings().forget();
}

void addAlert(AlertParams params) {
    // Copied first, because params is moved into the record and insertRow still needs the title.
    // Adding a title again replaces its record, so the count of this run starts over while the row
    // keeps its own.
    const std::string title = params.title;
    records()[title] = Record{.alert = std::move(params)};
    insertRow(title, now());
}

void addTimeControledAlert(TimedAlertParams params) {
    const std::string title = params.title;
    // Once per run is fixed for timed alerts, however short the interval; the time moved on in the
    // row then matters to later runs.
    records()[title] = Record{.alert = {.title = params.title,
                                        .message = std::move(params.message),
                                        .buttons = std::move(params.buttons),
                                        .callback = std::move(params.callback),
                                        .timesToDisplay = params.timesToDisplay,
                                        .timesPerSession = 1},
                              .timeControled = true,
                              .timeInterval = params.timeInterval};
    insertRow(title, minutesAfter(now(), params.timeInterval));
}

bool displayAlert(const std::string& title) {
    auto it = records().find(title);
    if (it == records().end()) return false;
    Record& record = it->second;
    auto stored = row(title);
    // While changes wait for another program's lock on data.db, the counts read may be behind the
    // showings made meanwhile: no alert rather than one past its limits.
    if (!stored || qv::db().pendingWrites() > 0) return false;
    const int64_t at = now();
    // The exact second of dontShowBefore already counts as allowed.
    if (at < static_cast<int64_t>(stored->number("dontShowBefore"))) return false;
    const AlertParams& alert = record.alert;
    if (alert.timesPerSession > 0 && record.displayedThisSession >= alert.timesPerSession) return false;
    const auto times = static_cast<int64_t>(stored->number("timesDisplayed"));
    // With a limit of 3, stored counts 0, 1 and 2 pass and 3 stops. The test for a negative count
    // stands apart so that the -1 of dontShowAgain also holds for alerts without a limit.
    if ((alert.timesToDisplay > 0 && times >= alert.timesToDisplay) || times < 0) return false;

    std::vector<engine::sql::Statement> count;
    if (record.timeControled)
        count.push_back({"UPDATE alerts SET dontShowBefore = ?2 WHERE title = ?1",
                         {title, minutesAfter(at, record.timeInterval)}});
    // The sum is done in SQL on the stored value, not from the count read above.
    count.push_back(
        {"UPDATE alerts SET timesDisplayed = timesDisplayed + 1, lastDisplayed = ?2 WHERE title = ?1",
         {title, at}});
    // Raised whatever becomes of the write, so the limit per run holds even when the database
    // fails.
    ++record.displayedThisSession;
    check(qv::db().write(std::move(count)), "displayAlert");
    engine::native::showAlert({.title = alert.title,
                               .message = alert.message,
                               .buttons = alert.buttons,
                               .listener = alert.callback});
    return true;
}

// insertRow fills lastDisplayed too, so an alert that was added but not yet shown gives the time
// its row was made.
std::optional<int64_t> getLastTimeDisplayed(const std::string& title) {
    auto stored = row(title);
    if (!stored || !stored->get("lastDisplayed").isNumber()) return std::nullopt;
    return static_cast<int64_t>(stored->number("lastDisplayed"));
}

// Lifts a dontShowAgain as well. The not-before time and the showings of this run stay, so an
// alert that has used up its run limit waits for the next run or a new addAlert. A title without a
// row is left without one.
void resetAlert(const std::string& title) {
    setTimesDisplayed(title, 0, "resetAlert");
}

void dontShowAgain(const std::string& title) {
    setTimesDisplayed(title, -1, "dontShowAgain");
}

}  // namespace qv::QVAlert
