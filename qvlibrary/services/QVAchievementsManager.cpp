/*
 * Keeps a list of achievement records in memory, backed by a file, and announces those that a
 * numeric event has earned. The list is read on first use; init merges the configuration into it,
 * and postEvent checks its conditions, leaves out what the game network reports as unlocked and
 * dispatches one event for the rest. All functions share one state, which reset drops so that the
 * next use reads the file again.
 */
#include "qvlibrary/services/QVAchievementsManager.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVTable.h"
#include "qvlibrary/core/QVTableToFile.h"
#include "qvlibrary/services/QVGameNetwork.h"

namespace qv::QVAchievementsManager {

namespace {

using engine::Table;
using engine::Value;

// An absent list means the file has not been read yet, which differs from a list that was read and
// is empty.
struct State {
    std::optional<Table> list;
    engine::Connection lifecycle;
};

State& state() {
    static State s;
    return s;
}

void warn(const char* operation, const std::string& what) {
    engine::log::warning("QVAchievementsManager", operation, what);
}

// Only entries that are records stay; a file that holds no list starts the list empty.
Table entriesOf(const Value& stored) {
    Table out;
    if (!stored.isTable()) return out;
    const Table t = stored.asTable();
    if (t.hasMapPart()) {
        warn("load", std::string(kFileName) + " does not hold a list; starting empty");
        // The next write goes to the same file name, so the old content is moved away first.
        QVTableToFile::moveAside(kFileName);
        return out;
    }
    for (const Value& item : t.items()) {
        if (item.isTable())
            out.append(item);
        else
            warn("load", "an entry that is not a record was dropped: " + item.describe());
    }
    return out;
}

// The reference points into the shared state, so it must not be held across reset, which destroys
// the list.
Table& load() {
    State& s = state();
    if (!s.list) {
        // A missing file reads as false (the reader says so): the list starts empty.
        s.list = entriesOf(QVTableToFile::read(kFileName));
    }
    return *s.list;
}

// Going through load means that a write before any read fetches the file's entries first instead
// of replacing them with nothing.
void write() {
    QVTableToFile::write(load(), kFileName);
}

std::string idOf(const Value& entry) {
    return entry.isTable() ? entry.asTable().text("achievementID") : std::string();
}

// The stored entries merged with the configured ones by id (see the header).
Table merged(const Table& stored, const Table& configured) {
    Table out;
    // Marks stored entries already paired, so each is used once. Stored A, B, A with configured A,
    // C gives A merged with the first stored A, then C, B and the second A.
    std::vector<bool> used(static_cast<size_t>(stored.length()), false);
    for (const Value& item : configured.items()) {
        auto entry = item.tableOrNone();
        if (!entry) continue;
        // Works on a copy, so the configuration's own record is not the one placed in the list.
        Table merged = QVTable::copy(*entry);
        const std::string id = entry->text("achievementID");
        for (int64_t i = 1; i <= stored.length(); ++i) {
            if (used[static_cast<size_t>(i - 1)] || id.empty() || idOf(stored.get(i)) != id) continue;
            used[static_cast<size_t>(i - 1)] = true;
            merged = QVTable::insertDefaultKeys(QVTable::copy(stored.get(i).asTable()), merged, true);
            break;
        }
        out.append(merged);
    }
    // Stored entries without a configured partner are kept at the end in their old order, so
    // removing an achievement from the configuration does not erase its record.
    for (int64_t i = 1; i <= stored.length(); ++i)
        if (!used[static_cast<size_t>(i - 1)]) out.append(stored.get(i));
    return out;
}

// The threshold is inclusive: with a condition value of 10, an event value of 10 earns the entry
// and 9 does not. A missing condition for the event, or a threshold that is not a number, never
// earns it.
bool earns(const Table& entry, const std::string& eventName, double value) {
    auto conditions = entry.table("conditions");
    auto condition = conditions ? conditions->table(eventName) : std::nullopt;
    if (!condition) return false;
    Value threshold = condition->get("value");
    return threshold.isNumber() && threshold.asNumber() <= value;
}

}  // namespace

void init() {
    State& s = state();
    Table& list = load();
    if (auto config = qvConfig(kConfigName)) {
        list = merged(list, *config);
        write();
    } else {
        warn("init", "configQVAchievementsManager not found!");
    }
    s.lifecycle = engine::runtime().addEventListener("system", [](const Table& event) {
        const std::string type = event.text("type");
        if (type == "applicationSuspend" || type == "applicationExit") write();
    });
}

void postEvent(const std::string& eventName, const Table& params) {
    Value value = params.get("value");
    Table collected;
    if (!value.isNumber()) {
        warn("postEvent", eventName + " needs a number value, not " + value.describe());
    } else {
        for (const Value& item : load().items()) {
            auto entry = item.tableOrNone();
            // The condition first: only an entry it earns costs a look in the database.
            if (!entry || !earns(*entry, eventName, value.asNumber())) continue;
            // Nothing here marks an entry as announced, so it is collected again at each
            // qualifying event until the network answers true.
            if (QVGameNetwork::isAchievUnlocked(entry->text("achievementID")) != true) collected.append(item);
        }
    }
    // Runs before the dispatch, so listeners are called after the list has been written.
    write();
    if (collected.length() > 0)
        engine::runtime().dispatchEvent(kEventName,
                                        Table{{"phase", "completed"}, {"achievements", collected}});
}

void resetAchievements() {
    auto config = qvConfig(kConfigName);
    if (!config) return;
    // Merging with an empty list leaves just copies of the configured entries; stored progress and
    // entries unknown to the configuration are gone.
    state().list = merged(Table(), *config);
    write();
}

Table list() {
    return load();
}

void reset() {
    // Disconnected before the state is replaced, so a later suspend or exit no longer writes the
    // list; the file itself stays as it is.
    state().lifecycle.disconnect();
    state() = State();
}

}  // namespace qv::QVAchievementsManager
