#pragma once
// Helpers on tables. insertDefaultKeys is how every constructor that takes a table of named
// parameters fills the ones its caller left out.

#include <cstdint>
#include <optional>

#include "engine/core/Value.h"

namespace qv::QVTable {

// Reorders the list in place (Fisher-Yates from the end, drawing from engine::random()).
// Fails its assertion when the value is not a table.
void shuffle(const engine::Value& list);
inline void shuffle(const engine::Table& list) {
    shuffle(engine::Value(list));
}

// The key of the first entry holding value (list positions in ascending order first), or nil.
engine::Value search(const engine::Table& table, const engine::Value& value);

// A deep copy: nested tables are copied too, every other value is taken over. Not for cycles.
engine::Table copy(const engine::Table& table);

// How many of the positions 1..length hold value.
int64_t instances(const engine::Table& list, const engine::Value& value);

// Merges source into target, table into table key by key; other values (tables too, where the
// target holds no table) are taken over by reference. Returns target.
engine::Table merge(engine::Table target, const engine::Table& source);

// Gives every key that target lacks the default's value (a table default is shared, not copied);
// where both hold tables, fills the nested pair the same way; with overwrite, every other key that
// defaults name takes the default's value too. An absent target becomes a new table, absent
// defaults count as empty. Returns the target, changed in place.
engine::Table insertDefaultKeys(std::optional<engine::Table> target, std::optional<engine::Table> defaults,
                                bool overwrite = false);

}  // namespace qv::QVTable
