/*
 * Walks, compares and combines tables. Table arguments act as handles to shared contents, so
 * shuffle, merge and insertDefaultKeys change the caller's table even when it is passed by value,
 * while copy builds separate nested tables. The recursive calls rely on this and ignore their
 * results.
 */
#include "qvlibrary/core/QVTable.h"

#include "engine/core/Error.h"
#include "engine/core/Random.h"

namespace qv::QVTable {

using engine::Table;
using engine::Value;

void shuffle(const Value& list) {
    engine::qvAssert(list.isTable(), std::string("ERROR : QVTable : shuffle - table expected, got ") +
                                         Value::kindName(list.kind()));
    Table t = list.asTable();
    // With three items, i is 3 and then 2; position 1 has nothing left to swap with.
    for (int64_t i = t.length(); i >= 2; --i) {
        int64_t j = engine::random().integer(1, i);
        if (j == i) continue;
        Value a = t.get(i);
        t.set(i, t.get(j));
        t.set(j, std::move(a));
    }
}

Value search(const Table& table, const Value& value) {
    Value found;
    // The list part comes first in forEach, in ascending order.
    table.forEach([&](const Value& key, const Value& v) {
        // The walk is not stopped at a match, so the nil test keeps the first key.
        if (found.isNil() && v == value) found = key;
    });
    return found;
}

Table copy(const Table& table) {
    Table out;
    out.setKeyedByNumber(table.keyedByNumber());
    table.forEach(
        [&](const Value& key, const Value& v) { out.set(key, v.isTable() ? Value(copy(v.asTable())) : v); });
    return out;
}

int64_t instances(const Table& list, const Value& value) {
    int64_t n = 0;
    for (const auto& v : list.items())
        if (v == value) ++n;
    return n;
}

Table merge(Table target, const Table& source) {
    for (const auto& key : source.keys()) {
        Value s = source.get(key);
        Value t = target.get(key);
        if (s.isTable() && t.isTable())
            merge(t.asTable(), s.asTable());
        else
            target.set(key, s);
    }
    return target;
}

// Target {v=5, n={a=1}} with defaults {v=9, n={a=2, b=3}} becomes {v=5, n={a=1, b=3}}; with
// overwrite, v becomes 9 and a becomes 2.
Table insertDefaultKeys(std::optional<Table> target, std::optional<Table> defaults, bool overwrite) {
    Table out = target ? *target : Table();
    if (!defaults) return out;
    for (const auto& key : defaults->keys()) {
        Value d = defaults->get(key);
        Value t = out.get(key);
        if (t.isNil())
            out.set(key, d);
        else if (t.isTable() && d.isTable())
            insertDefaultKeys(t.asTable(), d.asTable(), overwrite);
        else if (overwrite)
            out.set(key, d);
    }
    return out;
}

}  // namespace qv::QVTable
