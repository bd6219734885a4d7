#pragma once
// QVSettingsDB: key-value settings in the table `settings` of the application's database (QVDB),
// with defaults from the configuration "configQVSettings", a list of {key, defaultValue}. Values
// are stored and returned as text. Keys and values reach the database only as bound parameters.
//
// The module runs init at its first use in a run: the table is made when missing and every
// configured default is inserted unless its key already has a row, so defaults never overwrite
// stored settings.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace qv {

class QVSettingsDB {
  public:
    static constexpr const char* kConfigName = "configQVSettings";

    // Makes the table when missing, then inserts each configured default in list order (a key
    // that has a row keeps its value). Without the configuration only the table is made, with a
    // WARNING.
    static void init();
    // Sets the key's row to the value's text (nil stores no value). Only a key that has a row
    // changes; in debug, a key without a row prints "ERROR: [QVSettings DB] Key: KEY not found.
    // Verify config file."
    static void save(std::string_view key, const engine::Value& value);
    // The key's value as text; nothing, with that same message, when the key has no row (or no
    // value).
    static std::optional<std::string> load(std::string_view key);

    // Forgets that init ran (tests; a new run in-process).
    static void reset();
};

}  // namespace qv
