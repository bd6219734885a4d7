#pragma once
// Game-levels manager: a game's list of level definitions with the current level and a lock flag
// per level, both kept in the settings store so they survive restarts.
//
// Stored record (under `key`): {currentLevel = n, levels = {{locked = bool}, ...}}. The manager
// reads a definition's optional `locked` and `name`, and writes `locked`, `index`, `previousIndex`
// and `nextIndex` into it, so the definitions always carry the stored lock flag.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Value.h"

namespace qv {

class QVGameLevelsManager {
  public:
    struct Params {
        std::string key = "QVGameLevelsManager";
        int64_t initialLevel = 1;
        engine::Table levels{};  // the definitions; the manager keeps this same list, not a copy
    };

    // Reads the stored record (a record that does not fit the definitions falls back to the
    // initial level; bad lock entries are replaced by the definitions' flags), completes it with a
    // lock flag per definition and writes it back.
    static std::shared_ptr<QVGameLevelsManager> create(Params params);

    // An index of an existing level, or a level's name, becomes the current level; anything else
    // changes nothing. True when the current level was set.
    bool setLevel(const engine::Value& indexOrName);

    // The current level's definition, prepared as getLevelForIndex gives it.
    std::optional<engine::Table> getLevel();
    // The definition at index with `index`, `previousIndex`, `nextIndex` and `locked` set on it;
    // none outside the list.
    std::optional<engine::Table> getLevelForIndex(int64_t index);
    std::optional<engine::Table> getLevelForName(const std::string& name);

    // Move to the next or previous level; a locked target is unlocked when `unlock` is set, else
    // refused. True when the current level moved.
    bool goToNextLevel(bool unlock = false);
    bool goToPreviousLevel(bool unlock = false);

    // Sets the flag on the stored entry and on the definition at index, each where it exists, and
    // writes the record.
    void setLevelLockedByIndex(int64_t index, bool locked);
    void setLevelLockedByName(const std::string& name, bool locked);

    std::optional<int64_t> levelIndexByName(const std::string& name) const;

    const std::string& key() const { return key_; }
    engine::Table savedInfos() const { return savedInfos_; }
    engine::Table levels() const { return levels_; }
    int64_t currentLevel() const;
    int64_t count() const { return levels_.length(); }
    bool isLevelLocked(int64_t index) const;  // the stored flag; true for an index without entry

  private:
    QVGameLevelsManager() = default;
    bool moveTo(int64_t target, bool unlock);
    void save();
    std::optional<engine::Table> storedEntry(int64_t index) const;

    std::string key_;
    int64_t initialLevel_ = 1;
    engine::Table savedInfos_;
    engine::Table levels_;
    std::map<std::string, int64_t> names_;
};

}  // namespace qv
