/*
 * Keeps a game's progress through its levels: which level is current and which are locked. create
 * reads the stored record, repairs it against the level definitions and saves it, so the other
 * methods start from a list with one entry per definition. The lock flag lives both in the record
 * and in the definition; the record decides, and the definition is updated to match. Each method
 * that changes the record also saves it.
 */
#include "qvlibrary/core/QVGameLevelsManager.h"

#include "engine/core/Log.h"
#include "qvlibrary/core/QVSettingsFile.h"

namespace qv {

namespace {

// Levels count from 1, so 0 and fractions are refused as well as numbers past the end.
bool isIndexIn(const engine::Value& v, int64_t count) {
    return v.isInteger() && v.asInteger() >= 1 && v.asInteger() <= count;
}

void warn(const std::string& what) {
    engine::log::warning("WARNING : QVGameLevelsManager : new - " + what);
}

}  // namespace

std::shared_ptr<QVGameLevelsManager> QVGameLevelsManager::create(Params params) {
    std::shared_ptr<QVGameLevelsManager> manager(new QVGameLevelsManager());
    manager->key_ = params.key;
    manager->initialLevel_ = params.initialLevel;
    manager->levels_ = params.levels;
    const int64_t n = manager->levels_.length();

    // The stored record is outside data: anything that does not fit the definitions is replaced,
    // never trusted, so a damaged settings file cannot leave the game without a playable level.
    engine::Value stored = qv::QVSettings().read(params.key);
    engine::Table record;
    std::optional<engine::Table> storedLevels;
    if (auto table = stored.tableOrNone()) {
        record = *table;
        storedLevels = record.table("levels");
        if (!storedLevels) warn("stored record has no list of levels; starting from the initial level");
    } else if (!stored.isNil()) {
        warn("stored record is not a record; starting from the initial level");
    }

    engine::Value current = record.get("currentLevel");
    // With five levels, a stored 7 gives way to the initial level. Without a stored list even a
    // fitting current level is dropped, as the whole record then starts afresh.
    if (!storedLevels || !isIndexIn(current, n)) {
        if (storedLevels && !current.isNil())
            warn("stored current level " + current.describe() +
                 " is not a level; starting from the initial level");
        record.set("currentLevel", params.initialLevel);
    }
    if (!storedLevels) storedLevels = engine::Table();
    record.set("levels", *storedLevels);

    for (int64_t i = 1; i <= n; ++i) {
        engine::Table definition = manager->levels_.get(i).asTable();
        // Puts the table used here into the list in place of an entry that is not one, so that the
        // flag set below reaches the list.
        if (!manager->levels_.get(i).isTable()) manager->levels_.set(i, definition);
        auto entry = storedLevels->get(i).tableOrNone();
        if (!entry) entry = engine::Table();
        engine::Value storedFlag = entry->get("locked");
        // The stored flag wins, so a level the player unlocked stays open though its definition
        // says locked; the definition only supplies the flag when no boolean is stored.
        bool locked = storedFlag.isBoolean() ? storedFlag.asBoolean() : definition.boolean("locked", false);
        entry->set("locked", locked);
        definition.set("locked", locked);
        storedLevels->set(i, *entry);
        engine::Value name = definition.get("name");
        // emplace keeps the first index: if levels 2 and 5 share a name, the name means 2.
        if (name.isText()) manager->names_.emplace(name.asText(), i);
    }

    manager->savedInfos_ = record;
    manager->save();
    return manager;
}

int64_t QVGameLevelsManager::currentLevel() const {
    return savedInfos_.get("currentLevel").asInteger(initialLevel_);
}

void QVGameLevelsManager::save() {
    qv::QVSettings().write(key_, savedInfos_);
}

std::optional<engine::Table> QVGameLevelsManager::storedEntry(int64_t index) const {
    auto list = savedInfos_.table("levels");
    if (!list) return std::nullopt;
    return list->get(index).tableOrNone();
}

// A missing entry or flag counts as locked, so moveTo does not enter such a level without unlock.
bool QVGameLevelsManager::isLevelLocked(int64_t index) const {
    auto entry = storedEntry(index);
    return !entry || entry->boolean("locked", true);
}

// Lock flags are not consulted here, unlike in moveTo. Text is taken as a name, so "2" does not
// select level 2.
bool QVGameLevelsManager::setLevel(const engine::Value& indexOrName) {
    int64_t index = 0;
    if (indexOrName.isNumber()) {
        if (!isIndexIn(indexOrName, count())) return false;
        index = indexOrName.asInteger();
    } else if (indexOrName.isText()) {
        auto found = levelIndexByName(indexOrName.asText());
        if (!found) return false;
        index = *found;
    } else {
        return false;
    }
    savedInfos_.set("currentLevel", index);
    save();
    return true;
}

std::optional<engine::Table> QVGameLevelsManager::getLevel() {
    return getLevelForIndex(currentLevel());
}

std::optional<engine::Table> QVGameLevelsManager::getLevelForIndex(int64_t index) {
    const int64_t n = count();
    if (index < 1 || index > n) return std::nullopt;
    engine::Table definition = levels_.get(index).asTable();
    definition.set("index", index);
    // An empty value is set at either end of the list, replacing whatever the definition held. Of
    // three levels, the first gets no previousIndex and the last no nextIndex.
    definition.set("previousIndex", index >= 2 ? engine::Value(index - 1) : engine::Value());
    definition.set("nextIndex", index < n ? engine::Value(index + 1) : engine::Value());
    definition.set("locked", isLevelLocked(index));
    return definition;
}

std::optional<engine::Table> QVGameLevelsManager::getLevelForName(const std::string& name) {
    auto index = levelIndexByName(name);
    if (!index) return std::nullopt;
    return getLevelForIndex(*index);
}

std::optional<int64_t> QVGameLevelsManager::levelIndexByName(const std::string& name) const {
    auto it = names_.find(name);
    if (it == names_.end()) return std::nullopt;
    return it->second;
}

bool QVGameLevelsManager::moveTo(int64_t target, bool unlock) {
    // The range is tested first because isLevelLocked also reports true outside the list. Moves do
    // not wrap round: next on the last level returns false.
    if (target < 1 || target > count()) return false;
    if (isLevelLocked(target)) {
        if (!unlock) return false;
        setLevelLockedByIndex(target, false);
    }
    savedInfos_.set("currentLevel", target);
    save();
    return true;
}

bool QVGameLevelsManager::goToNextLevel(bool unlock) {
    return moveTo(currentLevel() + 1, unlock);
}

bool QVGameLevelsManager::goToPreviousLevel(bool unlock) {
    return moveTo(currentLevel() - 1, unlock);
}

void QVGameLevelsManager::setLevelLockedByIndex(int64_t index, bool locked) {
    // isLevelLocked reads this stored entry; changing the definition alone would not unlock the
    // level.
    if (auto entry = storedEntry(index)) entry->set("locked", locked);
    if (index >= 1 && index <= count()) {
        if (auto definition = levels_.get(index).tableOrNone()) definition->set("locked", locked);
    }
    save();
}

void QVGameLevelsManager::setLevelLockedByName(const std::string& name, bool locked) {
    if (auto index = levelIndexByName(name)) setLevelLockedByIndex(*index, locked);
}

}  // namespace qv
