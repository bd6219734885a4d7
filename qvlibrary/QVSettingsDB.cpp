/*
 * Keeps settings as text rows in a database table, seeded from the defaults in the config. The
 * first save or load runs init, which creates the table and adds the missing keys; later calls
 * skip it until reset. Values are turned into text on the way in, so load returns text whatever
 * kind was saved.
 */
#include "qvlibrary/QVSettingsDB.h"

#include "engine/core/Log.h"
#include "qvlibrary/QVConfigRegistry.h"
#include "qvlibrary/QVDB.h"
#include "qvlibrary/QVUtil.h"

namespace qv {

namespace {

// A function-local static, shared by init, ensureInitialised and reset.
bool& initialised() {
    static bool done = false;
    return done;
}

void ensureInitialised() {
    if (!initialised()) QVSettingsDB::init();
}

void warnFailure(const char* operation, const engine::sql::Result& r) {
    engine::log::warning("QVSettingsDB", operation, r.error);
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
    // Set before the work, so an init that fails is not repeated by each later save or load; only
    // reset or a direct call runs it again.
    initialised() = true;
    auto& database = db();
    if (auto r = database.execute("CREATE TABLE IF NOT EXISTS settings (name TEXT PRIMARY KEY, value TEXT)");
        !r) {
        warnFailure("init", r);
        return;
    }
    auto config = qvConfig(kConfigName);
    if (!config) {
        engine::log::warning("WARNING : QVSettingsDB : init - configQVSettings not found!");
        return;
    }
    auto batch = database.transaction();  // one commit for every row
    for (const auto& item : config->items()) {
        auto entry = item.tableOrNone();
        engine::Value key = entry ? entry->get("key") : engine::Value();
        auto value = entry ? storedForm(entry->get("defaultValue")) : std::nullopt;
        // A bad entry is reported and skipped, and the remaining ones are still stored.
        if (!key.isText() || !value) {
            engine::log::warning(
                "WARNING : QVSettingsDB : init - an entry of configQVSettings needs a text key "
                "and a text, number or boolean defaultValue: " +
                item.describe());
            continue;
        }
        // A key that already has a row keeps its stored value.
        auto r =
            database.execute("INSERT OR IGNORE INTO settings (name, value) VALUES (?1, ?2)", {key, *value});
        if (!r) warnFailure("init", r);
    }
    if (batch.active())
        if (auto r = batch.commit(); !r) warnFailure("init", r);
}

// Changes existing rows only and never adds one, so a key has to come from the config or an
// earlier run.
void QVSettingsDB::save(std::string_view key, const engine::Value& value) {
    ensureInitialised();
    auto stored = storedForm(value);
    if (!stored) {
        engine::log::warning("WARNING : QVSettingsDB : save - the value for " + std::string(key) + " is a " +
                             engine::Value::kindName(value.kind()) + ", which has no text form");
        return;
    }
    auto r = db().execute("UPDATE settings SET value = ?1 WHERE name = ?2", {*stored, std::string(key)});
    if (!r) {
        warnFailure("save", r);
        return;
    }
    // An update of a key without a row changes nothing: in debug, say so.
    if (qvDebug() && r.changes == 0) keyNotFound(key);
}

std::optional<std::string> QVSettingsDB::load(std::string_view key) {
    ensureInitialised();
    auto r = db().execute("SELECT value FROM settings WHERE name = ?1", {std::string(key)});
    if (!r) warnFailure("load", r);
    engine::Value value = r.scalar();
    // A nil value is stored as NULL, which is not text, so loading such a key reports it as not
    // found although its row exists.
    if (!value.isText()) {
        keyNotFound(key);
        return std::nullopt;
    }
    return value.asText();
}

// Clears the flag alone and leaves the rows in place. The next save or load runs init again, which
// picks up new config keys without overwriting stored values.
void QVSettingsDB::reset() {
    initialised() = false;
}

}  // namespace qv
