#include "qvlibrary/services/QVGameNetwork.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/services/GameNetwork.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVDB.h"
#include "qvlibrary/core/QVDevices.h"

namespace qv::QVGameNetwork {

namespace {

using engine::Table;
using engine::Value;
namespace services = engine::services;

using Flags = std::pair<bool, bool>;  // unlocked, sent

struct State {
    Table achievements;
    Table leaderboards;
    Provider provider = Provider::none;
    std::set<std::string> sending;  // reports on their way: one at a time per achievement
    // The flags of the rows as far as this run knows them: what it read and what it wrote. Flags
    // only ever rise, so what the table says and what this run set are joined; while another
    // program holds data.db locked, this is what reads answer.
    std::map<std::string, Flags> known;
    engine::log::OnceWarnings warnings;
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

// A failing statement is said once per operation and run (the database says the lock itself).
bool check(const engine::sql::Result& r, const char* operation) {
    return engine::sql::warnFailureOnce(state().warnings, r, "QVGameNetwork", operation, "database: ");
}

// Joins what the table says of a row with what this run knows of it.
Flags learn(const std::string& id, Flags stored) {
    Flags& k = state().known[id];
    k.first = k.first || stored.first;
    k.second = k.second || stored.second;
    return k;
}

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

std::string wholeText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld",
                  static_cast<long long>(std::trunc(std::fmin(std::fmax(value, -1e15), 1e15))));
    return text;
}

Flags rowFlags(const Table& row) {
    return {isOne(row.get("unlocked")), isOne(row.get("sent"))};
}

// Every row the table holds, by id, its flags joined with what this run knows; nothing but those
// when the table cannot be read.
std::map<std::string, Table> readAll() {
    auto r = db().execute("SELECT id, name, points, unlocked, sent FROM achievements");
    check(r, "read");
    std::map<std::string, Table> rows;
    for (const Table& row : r.rows) {
        learn(row.text("id"), rowFlags(row));
        rows.emplace(row.text("id"), row);
    }
    return rows;
}

void resendUnconfirmed() {
    readAll();  // what the table cannot tell, this run still knows
    std::vector<std::string> unconfirmed;
    for (const auto& [id, f] : state().known)
        if (f.first && !f.second) unconfirmed.push_back(id);
    for (const auto& id : unconfirmed) unlockAchievement(id);
}

}  // namespace

void loadAchievements() {
    State& s = state();
    s = State();
    auto config = qvConfig(kConfigName).value_or(Table());
    s.achievements = config.table("achievements").value_or(Table());
    s.leaderboards = config.table("leaderboards").value_or(Table());

    std::vector<engine::sql::Statement> prepare;
    prepare.push_back(
        {"CREATE TABLE IF NOT EXISTS achievements "
         "(id TEXT PRIMARY KEY, name TEXT, points INT, unlocked, sent)"});
    s.achievements.forEach([&](const Value& id, const Value& record) {
        if (!id.isText() || !record.isTable()) return;
        const Table a = record.asTable();
        // A row that exists keeps its flags, name and points.
        prepare.push_back(
            {"INSERT OR IGNORE INTO achievements (id, name, points, unlocked, sent) "
             "VALUES (?1, ?2, ?3, 0, 0)",
             {id, a.text("name"), a.number("points")}});
    });
    check(db().write(std::move(prepare)), "loadAchievements");
    readAll();

    const uint64_t run = generation();
    auto openfeint = config.table("openfeint");
    if (platform().ios) {
        s.provider = Provider::gameCenter;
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

void unlockAchievement(const std::string& id, std::function<void()> callback) {
    State& s = state();
    auto record = s.achievements.table(id);
    if (!record) return;
    auto current = flags(id);
    if (!current || !current->first) {
        auto r = db().write("UPDATE achievements SET unlocked = 1 WHERE id = ?1", {id});
        // Known at once also while the change waits for the lock (no row: nothing to know).
        if (check(r, "unlockAchievement") && (r.deferred || r.changes > 0)) learn(id, {true, false});
    }
    if (s.provider == Provider::none) return;
    const std::string identifier = networkID(*record);
    if (identifier.empty() || (current && current->second) || s.sending.count(id)) return;

    s.sending.insert(id);
    const uint64_t run = generation();
    services::gameNetwork().reportAchievement(
        {.identifier = identifier, .percentComplete = 100, .showsCompletionBanner = true},
        [id, run, callback = std::move(callback)](const services::GameNetworkAnswer& answer) {
            if (run != generation()) return;
            state().sending.erase(id);
            if (answer.ok) {
                auto r = db().write("UPDATE achievements SET sent = 1 WHERE id = ?1", {id});
                if (check(r, "unlockAchievement") && (r.deferred || r.changes > 0)) learn(id, {true, true});
            } else {
                // One line per reason: the others that follow it are sent again the same way.
                state().warnings.warning("not confirmed: " + answer.error, "QVGameNetwork",
                                         "unlockAchievement",
                                         id + " was not confirmed (" + answer.error +
                                             "): it is sent again after the next sign-in");
            }
            if (callback) callback();
        });
}

std::optional<bool> isAchievUnlocked(const std::string& id) {
    auto current = flags(id);
    if (!current) return std::nullopt;
    return current->first;
}

std::optional<std::pair<bool, bool>> flags(const std::string& id) {
    auto r = db().execute("SELECT unlocked, sent FROM achievements WHERE id = ?1", {id});
    auto& known = state().known;
    if (!check(r, "isAchievUnlocked")) {
        auto it = known.find(id);
        return it == known.end() ? std::nullopt : std::optional<Flags>(it->second);
    }
    auto row = r.first();
    // A row this run made or changed still waits to be written.
    if (!row)
        return known.count(id) && db().pendingWrites() > 0 ? std::optional<Flags>(known[id]) : std::nullopt;
    return learn(id, rowFlags(*row));
}

Table getAchievArray() {
    return state().achievements;
}

void postHighScore(const std::optional<std::string>& boardID, double score) {
    engine::qvAssert(boardID.has_value(), "ERROR : QVGameNetwork : postHighScore - boardID cannot be nil");
    auto board = state().leaderboards.table(*boardID);
    engine::qvAssert(
        board.has_value(),
        "ERROR : QVGameNetwork : postHighScore - No leaderboard was found with boardID " + *boardID);
    const Provider provider = state().provider;
    const std::string identifier = networkID(*board);
    if (provider == Provider::none || identifier.empty()) return;
    services::ScoreReport report{.leaderboard = identifier, .score = score};
    if (provider == Provider::openFeint) report.displayText = wholeText(score) + " pts";
    services::gameNetwork().reportScore(
        report, [board = *boardID](const services::GameNetworkAnswer& answer) {
            // Said once a run for each reason: every game's end posts its scores.
            if (!answer.ok)
                state().warnings.warning("not taken: " + answer.error, "QVGameNetwork", "postHighScore",
                                         "the score for " + board + " was not taken (" + answer.error + ")");
        });
}

void showLeaderboard(const std::optional<std::string>& boardID) {
    const State& s = state();
    services::LeaderboardsView view;
    auto boardOf = [](const Value& id, const Table& record) {
        return services::LeaderboardsView::Board{.identifier = networkID(record),
                                                 .name = record.text("name", id.asText())};
    };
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
    const auto rows = readAll();
    services::AchievementsView view;
    state().achievements.forEach([&](const Value& id, const Value& record) {
        if (!id.isText() || !record.isTable()) return;
        const Table a = record.asTable();
        auto row = rows.find(id.asText());
        auto known = state().known.find(id.asText());
        const bool stored = row != rows.end();
        view.entries.push_back(
            {.id = id.asText(),
             .name = stored ? row->second.text("name", a.text("name")) : a.text("name"),
             .points = stored ? row->second.number("points", a.number("points")) : a.number("points"),
             .unlocked = known != state().known.end() && known->second.first});
    });
    services::gameNetwork().showAchievements(view);
}

Provider provider() {
    return state().provider;
}

void reset() {
    state() = State();
    ++generation();
}

}  // namespace qv::QVGameNetwork
