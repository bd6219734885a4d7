#include "qvlibrary/core/QVSettingsDB.h"

#include <map>
#include <vector>

#include "engine/core/Log.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVDB.h"
#include "qvlibrary/core/QVUtil.h"

namespace qv {

namespace {

struct State {
    bool initialised = false;
    // Values saved while another program held data.db locked: what load answers until they are
    // written.
    std::map<std::string, std::optional<std::string>, std::less<>> waiting;
    engine::log::OnceWarnings warnings;
};

State& state() {
    static State s;
    return s;
}

void ensureInitialised() {
    if (!state().initialised) QVSettingsDB::init();
}

// Once per operation and run; the database says the lock itself.
void warnFailure(const char* operation, const engine::sql::Result& r) {
    engine::sql::warnFailureOnce(state().warnings, r, "QVSettingsDB", operation);
}

void keyNotFound(std::string_view key) {
    engine::log::error("ERROR: [QVSettings DB] Key: " + std::string(key) + " not found. Verify config file.");
}

// The text a value is stored as; nil stores NULL. Nothing for kinds without a text form.
std::optional<engine::Value> storedForm(const engine::Value& v) {
    if (v.isNil()) return engine::Value();
    if (v.isBoolean() || v.isNumber() || v.isText()) return engine::Value(textForm(v));
    return std::nullopt;
}

}  // namespace

void QVSettingsDB::init() {
    state().initialised = true;
    std::vector<engine::sql::Statement> prepare;
    prepare.push_back({"CREATE TABLE IF NOT EXISTS settings (name TEXT PRIMARY KEY, value TEXT)"});
    auto config = qvConfig(kConfigName);
    if (!config) engine::log::warning("WARNING : QVSettingsDB : init - configQVSettings not found!");
    for (const auto& item : config ? config->items() : engine::ValueList()) {
        auto entry = item.tableOrNone();
        engine::Value key = entry ? entry->get("key") : engine::Value();
        auto value = entry ? storedForm(entry->get("defaultValue")) : std::nullopt;
        if (!key.isText() || !value) {
            engine::log::warning(
                "WARNING : QVSettingsDB : init - an entry of configQVSettings needs a text key "
                "and a text, number or boolean defaultValue: " +
                item.describe());
            continue;
        }
        // A key that already has a row keeps its stored value.
        prepare.push_back({"INSERT OR IGNORE INTO settings (name, value) VALUES (?1, ?2)", {key, *value}});
    }
    // One commit for the table and every row.
    if (auto r = db().write(std::move(prepare)); !r) warnFailure("init", r);
}

void QVSettingsDB::save(std::string_view key, const engine::Value& value) {
    ensureInitialised();
    auto stored = storedForm(value);
    if (!stored) {
        engine::log::warning("WARNING : QVSettingsDB : save - the value for " + std::string(key) + " is a " +
                             engine::Value::kindName(value.kind()) + ", which has no text form");
        return;
    }
    auto r = db().write("UPDATE settings SET value = ?1 WHERE name = ?2", {*stored, std::string(key)});
    if (!r) {
        warnFailure("save", r);
        return;
    }
    auto& waiting = state().waiting;
    if (r.deferred) {
        waiting.insert_or_assign(std::string(key),
                                 stored->isText() ? std::optional(stored->asText()) : std::nullopt);
        return;
    }
    waiting.erase(std::string(key));
    // An update of a key without a row changes nothing: in debug, say so.
    if (qvDebug() && r.changes == 0) keyNotFound(key);
}

std::optional<std::string> QVSettingsDB::load(std::string_view key) {
    ensureInitialised();
    auto r = db().execute("SELECT value FROM settings WHERE name = ?1", {std::string(key)});
    if (!r) warnFailure("load", r);
    auto& waiting = state().waiting;
    if (db().pendingWrites() == 0) waiting.clear();
    auto it = waiting.find(key);
    engine::Value value = it == waiting.end() ? r.scalar()
                          : it->second        ? engine::Value(*it->second)
                                              : engine::Value();
    if (!value.isText()) {
        keyNotFound(key);
        return std::nullopt;
    }
    return value.asText();
}

void QVSettingsDB::reset() {
    state() = State();
}

}  // namespace qv
