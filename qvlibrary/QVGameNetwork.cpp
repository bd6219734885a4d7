/*
 * Keeps achievement progress in a local database and passes it, along with scores, to the network
 * that loadAchievements selected. An unlock is recorded locally first and marked as sent only once
 * the network confirms it; each sign-in reports again what is unlocked but not sent.
 * loadAchievements has to run first, because it fills the definitions and the provider that the
 * other calls read. Sign-ins and unlock answers arrive later and carry the generation they started
 * in, so those from before a reset are ignored.
 */
#include "qvlibrary/QVGameNetwork.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/services/GameNetwork.h"
#include "qvlibrary/QVConfigRegistry.h"
#include "qvlibrary/QVDB.h"
#include "qvlibrary/QVDevices.h"

namespace qv::QVGameNetwork {

namespace {

using engine::Table;
using engine::Value;
namespace services = engine::services;

// Holds the configured definitions and what is under way. The progress itself is in the database,
// so replacing this record loses no unlock.
struct State {
    Table achievements;
    Table leaderboards;
    Provider provider = Provider::none;
    std::set<std::string> sending;  // reports on their way: one at a time per achievement
};

State& state() {
    static State s;
    return s;
}

// Bumped by reset: answers and sign-ins of an earlier run are dropped.
uint64_t& generation() {
    static uint64_t g = 0;
    return g;
}

void warn(const char* operation, const std::string& what) {
    engine::log::warning("QVGameNetwork", operation, what);
}

// A failed statement becomes a warning and false; the caller decides whether to go on.
bool check(const engine::sql::Result& r, const char* operation) {
    if (!r) warn(operation, "database: " + r.error);
    return r.ok;
}

// The unlocked and sent columns have no declared type, so whatever is not the number 1, a null
// included, counts as not set.
bool isOne(const Value& v) {
    return v.isNumber() && v.asNumber() == 1;
}

// The achievement's or board's id on the network in use; empty when it has none.
std::string networkID(const Table& record) {
    switch (state().provider) {
        case Provider::gameCenter:
            return record.text("gamecenterID");
        case Provider::openFeint:
            return record.text("openfeintID");
        case Provider::none:
            break;
    }
    return {};
}

// Cuts toward zero: 1234.9 gives "1234" and -2.7 gives "-2". The limits of 1e15 either way keep
// the cast within long long, and the longest text, 17 characters with its sign, fits the buffer.
// fmax returns its other argument for a NaN, so that ends at the lower limit.
std::string wholeText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld",
                  static_cast<long long>(std::trunc(std::fmin(std::fmax(value, -1e15), 1e15))));
    return text;
}

void resendUnconfirmed() {
    auto r = db().execute("SELECT id FROM achievements WHERE unlocked = 1 AND sent = 0");
    if (!check(r, "resend")) return;
    // Goes through unlockAchievement so that its checks apply again: an id no longer configured,
    // or one already on its way, is skipped.
    for (const Table& row : r.rows) unlockAchievement(row.text("id"));
}

}  // namespace

void loadAchievements() {
    State& s = state();
    s = State();
    auto config = qvConfig(kConfigName).value_or(Table());
    s.achievements = config.table("achievements").value_or(Table());
    s.leaderboards = config.table("leaderboards").value_or(Table());

    auto& database = db();
    // If the table cannot be created only the rows are skipped; the network is still started
    // below.
    if (check(database.execute("CREATE TABLE IF NOT EXISTS achievements "
                               "(id TEXT PRIMARY KEY, name TEXT, points INT, unlocked, sent)"),
              "loadAchievements")) {
        auto batch = database.transaction();  // one commit for every row
        s.achievements.forEach([&](const Value& id, const Value& record) {
            if (!id.isText() || !record.isTable()) return;
            const Table a = record.asTable();
            // A row that exists keeps its flags, name and points.
            check(database.execute("INSERT OR IGNORE INTO achievements (id, name, points, unlocked, sent) "
                                   "VALUES (?1, ?2, ?3, 0, 0)",
                                   {id, a.text("name"), a.number("points")}),
                  "loadAchievements");
        });
        if (batch.active()) check(batch.commit(), "loadAchievements");
    }

    // Copied into the sign-in handlers, which compare it with the generation current when they are
    // called.
    const uint64_t run = generation();
    auto openfeint = config.table("openfeint");
    // iOS uses Game Center even when an openfeint record exists. Elsewhere that record is
    // required; without it the provider stays none and unlocks are only kept locally.
    if (platform().ios) {
        s.provider = Provider::gameCenter;
        // Started after the table is set up, because the sign-in handler queries it.
        services::gameNetwork().start({.network = services::GameNetworkKind::gameCenter,
                                       .onSignIn = [run](const services::GameNetworkPlayer&) {
                                           if (run == generation()) resendUnconfirmed();
                                       }});
    } else if (openfeint) {
        s.provider = Provider::openFeint;
        services::gameNetwork().start({.network = services::GameNetworkKind::openFeint,
                                       .productKey = openfeint->text("productKey"),
                                       .secret = openfeint->text("secret"),
                                       .displayName = openfeint->text("displayName"),
                                       .appId = openfeint->text("appId"),
                                       .onSignIn = [run](const services::GameNetworkPlayer&) {
                                           if (run == generation()) resendUnconfirmed();
                                       }});
    }
}

// The callback runs only when the network answers this very report. Every early return below, for
// an unknown id, no network, no network id, or a report already sent or on its way, leaves it
// uncalled.
void unlockAchievement(const std::string& id, std::function<void()> callback) {
    State& s = state();
    auto record = s.achievements.table(id);
    if (!record) return;
    // Empty when the query failed or there is no row. The update is then skipped, but the report
    // can still go out.
    auto current = flags(id);
    // Written before the provider is looked at, so an unlock made without a network is kept for a
    // later sign-in.
    if (current && !current->first)
        check(db().execute("UPDATE achievements SET unlocked = 1 WHERE id = ?1", {id}), "unlockAchievement");
    if (s.provider == Provider::none) return;
    const std::string identifier = networkID(*record);
    if (identifier.empty() || (current && current->second) || s.sending.count(id)) return;

    // Marked before the call, so that even an immediate answer finds the id to erase and a
    // repeated unlock meanwhile is turned away.
    s.sending.insert(id);
    const uint64_t run = generation();
    services::gameNetwork().reportAchievement(
        {.identifier = identifier, .percentComplete = 100, .showsCompletionBanner = true},
        [id, run, callback = std::move(callback)](const services::GameNetworkAnswer& answer) {
            // After a reset the answer touches neither the database nor the callback.
            if (run != generation()) return;
            // Erased on failure too; otherwise the check above would refuse every later attempt in
            // this run.
            state().sending.erase(id);
            if (answer.ok)
                check(db().execute("UPDATE achievements SET sent = 1 WHERE id = ?1", {id}),
                      "unlockAchievement");
            else
                warn("unlockAchievement", id + " was not confirmed (" + answer.error +
                                              "): it is sent again after the next sign-in");
            // Called after a refusal as well, without being told which it was.
            if (callback) callback();
        });
}

std::optional<bool> isAchievUnlocked(const std::string& id) {
    auto current = flags(id);
    // No value means an unknown id or a failed query, as distinct from false for an achievement
    // still locked.
    if (!current) return std::nullopt;
    return current->first;
}

std::optional<std::pair<bool, bool>> flags(const std::string& id) {
    auto r = db().execute("SELECT unlocked, sent FROM achievements WHERE id = ?1", {id});
    if (!check(r, "isAchievUnlocked")) return std::nullopt;
    auto row = r.first();
    if (!row) return std::nullopt;
    return std::make_pair(isOne(row->get("unlocked")), isOne(row->get("sent")));
}

Table getAchievArray() {
    return state().achievements;
}

void postHighScore(const std::optional<std::string>& boardID, double score) {
    // Comes first because the lookup below dereferences boardID.
    engine::qvAssert(boardID.has_value(), "ERROR : QVGameNetwork : postHighScore - boardID cannot be nil");
    auto board = state().leaderboards.table(*boardID);
    engine::qvAssert(
        board.has_value(),
        "ERROR : QVGameNetwork : postHighScore - No leaderboard was found with boardID " + *boardID);
    const Provider provider = state().provider;
    const std::string identifier = networkID(*board);
    // An unknown board trips the assertion above, but a known one without an id on this network is
    // just not posted.
    if (provider == Provider::none || identifier.empty()) return;
    services::ScoreReport report{.leaderboard = identifier, .score = score};
    // Only the text is cut to a whole number: 1500.7 shows as "1500 pts", while the report's score
    // keeps its fraction.
    if (provider == Provider::openFeint) report.displayText = wholeText(score) + " pts";
    // A refused score is only logged; unlike an unlock it is not stored or sent again.
    services::gameNetwork().reportScore(
        report, [board = *boardID](const services::GameNetworkAnswer& answer) {
            if (!answer.ok)
                warn("postHighScore", "the score for " + board + " was not taken (" + answer.error + ")");
        });
}

void showLeaderboard(const std::optional<std::string>& boardID) {
    const State& s = state();
    services::LeaderboardsView view;
    auto boardOf = [](const Value& id, const Table& record) {
        return services::LeaderboardsView::Board{.identifier = networkID(record),
                                                 .name = record.text("name", id.asText())};
    };
    // A single board opens only on Game Center and only when it has an id there. An unknown board,
    // or any other provider, falls through to the list of all boards.
    if (boardID && s.provider == Provider::gameCenter)
        if (auto board = s.leaderboards.table(*boardID); board && !board->text("gamecenterID").empty()) {
            view.boards.push_back(boardOf(*boardID, *board));
            view.timeScope = services::LeaderboardsView::TimeScope::week;
            services::gameNetwork().showLeaderboards(view);
            return;
        }
    s.leaderboards.forEach([&](const Value& id, const Value& record) {
        if (id.isText() && record.isTable()) view.boards.push_back(boardOf(id, record.asTable()));
    });
    services::gameNetwork().showLeaderboards(view);
}

void showAchievements() {
    services::AchievementsView view;
    state().achievements.forEach([&](const Value& id, const Value& record) {
        if (!id.isText() || !record.isTable()) return;
        auto r = db().execute("SELECT name, points, unlocked FROM achievements WHERE id = ?1", {id});
        auto row = r.first();
        const Table a = record.asTable();
        // The stored name and points come first, then the configured ones. Without a row the
        // achievement is still listed, as locked.
        view.entries.push_back(
            {.id = id.asText(),
             .name = row ? row->text("name", a.text("name")) : a.text("name"),
             .points = row ? row->number("points", a.number("points")) : a.number("points"),
             .unlocked = row && isOne(row->get("unlocked"))});
    });
    services::gameNetwork().showAchievements(view);
}

Provider provider() {
    return state().provider;
}

void reset() {
    state() = State();
    // The counter lives outside State, so the assignment above does not set it back and an earlier
    // run's number cannot match again.
    ++generation();
}

}  // namespace qv::QVGameNetwork
