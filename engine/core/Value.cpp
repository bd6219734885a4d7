/*
 * Implements Value and its Table, which keeps keys 1..n in an array and the other keys in a
 * hash-indexed list that remembers insertion order. A write through set, append or insert picks
 * the part, and absorb then moves map entries into the array when they continue it. Between calls
 * the array holds no nil and key n+1 is not in the map; length, get and the JSON encoder depend on
 * that. Storing nil means removal, so a missing key and a nil value read the same. The rest of the
 * code compares, hashes, converts and prints values, with guards against tables that contain
 * themselves.
 */
#include "engine/core/Value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace engine {

namespace {

// Whole-number keys are kept as numbers with no fraction, so 2 and 2.0 name one entry.
bool wholeNumber(double d) {
    // 9.0e15 lies just under 2^53, so each whole number accepted here is exact as a double and
    // fits int64_t.
    return std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15;
}

}  // namespace

// `index` maps a key to its position in `entries`. Removal leaves a hole there instead of shifting
// the rest, so the other positions stay valid until compact rebuilds both; `removed` counts the
// holes.
struct Table::Impl {
    ValueList array;
    std::vector<std::pair<Value, Value>> entries;  // insertion order; removed entries keep a nil key
    std::unordered_map<Value, size_t, ValueHash> index;
    size_t removed = 0;
    bool keyedByNumber = false;

    const Value* find(const Value& key) const {
        auto it = index.find(key);
        return it == index.end() ? nullptr : &entries[it->second].second;
    }

    void erase(const Value& key) {
        auto it = index.find(key);
        if (it == index.end()) return;
        entries[it->second] = {Value(), Value()};
        index.erase(it);
        // Compacts when there are more than 16 holes and they fill over half the slots: 17 holes
        // in 30 slots trigger it, 17 in 40 do not. This keeps the cost of removal low on average.
        if (++removed > 16 && removed * 2 > entries.size()) compact();
    }

    void put(const Value& key, Value value) {
        auto it = index.find(key);
        if (it != index.end()) {
            // An existing key keeps its place in the order; a key that was removed and set again
            // goes to the end.
            entries[it->second].second = std::move(value);
            return;
        }
        index.emplace(key, entries.size());
        entries.emplace_back(key, std::move(value));
    }

    void compact() {
        std::vector<std::pair<Value, Value>> kept;
        kept.reserve(entries.size() - removed);
        index.clear();
        for (auto& e : entries) {
            if (e.first.isNil()) continue;
            index.emplace(e.first, kept.size());
            kept.push_back(std::move(e));
        }
        entries = std::move(kept);
        removed = 0;
    }

    // After the array grew, later whole-number keys of the map may now continue it.
    void absorb() {
        for (;;) {
            Value next(static_cast<double>(array.size() + 1));
            auto it = index.find(next);
            if (it == index.end()) return;
            // The value is taken out first, because erase clears its slot and may compact
            // `entries`.
            Value v = std::move(entries[it->second].second);
            erase(next);
            array.push_back(std::move(v));
        }
    }
};

Table::Table() : impl_(std::make_shared<Impl>()) {}

Table::Table(std::initializer_list<std::pair<const char*, Value>> fields) : Table() {
    for (auto& [k, v] : fields) set(k, v);
}

Table Table::list(std::initializer_list<Value> items) {
    // Nil items are skipped by append, so a, nil, b gives a list of length 2 with no gap.
    Table t;
    for (auto& v : items) t.append(v);
    return t;
}

Table Table::list(const ValueList& items) {
    Table t;
    for (auto& v : items) t.append(v);
    return t;
}

Value Table::get(const Value& key) const {
    if (key.isNumber()) {
        double d = key.asNumber();
        // Keys inside the list are answered by the array; anything else, such as 0, 1.5 or a
        // number past the end, is looked up in the map.
        if (d >= 1 && wholeNumber(d) && d <= static_cast<double>(impl_->array.size()))
            return impl_->array[static_cast<size_t>(d) - 1];
    }
    if (key.isNil()) return {};
    const Value* v = impl_->find(key);
    return v ? *v : Value();
}

Value Table::get(std::string_view key) const {
    // A text key stays a text: get("7") does not find position 7.
    return get(Value(key));
}
Value Table::get(const char* key) const {
    return get(Value(key));
}
Value Table::get(const std::string& key) const {
    return get(Value(key));
}
Value Table::get(int64_t index) const {
    return get(Value(static_cast<double>(index)));
}

void Table::set(const Value& rawKey, Value value) {
    if (rawKey.isNil()) return;
    Value key = rawKey;
    if (key.isNumber()) {
        double d = key.asNumber();
        // NaN does not equal itself, so an entry stored under it could not be found again.
        if (std::isnan(d)) return;
        if (d == 0) key = Value(0.0);  // -0 and 0 name one entry
        auto& arr = impl_->array;
        if (d >= 1 && wholeNumber(d)) {
            size_t i = static_cast<size_t>(d);
            if (i <= arr.size()) {
                // Removing by nil leaves a gap, unlike removeAt. With a, b, c, d, setting 2 to nil
                // moves 3 and 4 to the map and leaves length 1; setting 2 again brings them back
                // through absorb and the length is 4.
                if (!value.isNil()) {
                    arr[i - 1] = std::move(value);
                    return;
                }
                // Removing inside the list: the positions after it leave the list part.
                for (size_t j = i + 1; j <= arr.size(); ++j)
                    impl_->put(Value(static_cast<double>(j)), std::move(arr[j - 1]));
                arr.resize(i - 1);
                return;
            }
            // Writing just past the end grows the list. With keys 1, 2, 4 and 5 present, setting 3
            // pushes it and absorb pulls in 4 and 5, so the length goes from 2 to 5.
            if (i == arr.size() + 1) {
                if (value.isNil()) return;
                impl_->erase(key);
                arr.push_back(std::move(value));
                impl_->absorb();
                return;
            }
        }
    }
    // Takes text and other non-number keys, fractions, numbers below 1, and whole numbers that
    // would leave a gap after the list.
    if (value.isNil())
        impl_->erase(key);
    else
        impl_->put(key, std::move(value));
}

void Table::set(std::string_view key, Value value) {
    set(Value(key), std::move(value));
}
void Table::set(const char* key, Value value) {
    set(Value(key), std::move(value));
}
void Table::set(const std::string& key, Value value) {
    set(Value(key), std::move(value));
}
void Table::set(int64_t index, Value value) {
    set(Value(static_cast<double>(index)), std::move(value));
}

bool Table::has(const Value& key) const {
    return !get(key).isNil();
}
bool Table::has(std::string_view key) const {
    return !get(key).isNil();
}

double Table::number(std::string_view key, double fallback) const {
    return get(key).asNumber(fallback);
}
std::string Table::text(std::string_view key, std::string fallback) const {
    return get(key).asText(fallback);
}
bool Table::boolean(std::string_view key, bool fallback) const {
    return get(key).asBoolean(fallback);
}
std::optional<Table> Table::table(std::string_view key) const {
    return get(key).tableOrNone();
}

// Counts the list part alone: keys 1, 2 and 5 give length 2 but size 3.
int64_t Table::length() const {
    return static_cast<int64_t>(impl_->array.size());
}

void Table::append(Value value) {
    if (value.isNil()) return;
    impl_->array.push_back(std::move(value));
    impl_->absorb();
}

void Table::insert(int64_t position, Value value) {
    auto& arr = impl_->array;
    if (value.isNil()) return;
    // Position n+1 is still an insertion, at the end. Beyond that, or below 1, nothing shifts and
    // the value is stored under that key.
    if (position < 1 || position > length() + 1) {
        set(position, std::move(value));
        return;
    }
    arr.insert(arr.begin() + (position - 1), std::move(value));
    impl_->absorb();
}

// Closes the gap by moving later list items down one; number keys in the map are not renumbered.
// No absorb is needed, since the new next position was in the array until now and so is not in the
// map.
Value Table::removeAt(int64_t position) {
    auto& arr = impl_->array;
    if (position < 1 || position > length()) return {};
    Value v = std::move(arr[position - 1]);
    arr.erase(arr.begin() + (position - 1));
    return v;
}

const ValueList& Table::items() const {
    return impl_->array;
}

// Visits the list in order, then the map in insertion order. The visitor must not change this
// table, because adding can reallocate `entries` and removing can compact it; loop over keys() for
// that.
void Table::forEach(const std::function<void(const Value&, const Value&)>& visit) const {
    for (size_t i = 0; i < impl_->array.size(); ++i)
        visit(Value(static_cast<double>(i + 1)), impl_->array[i]);
    for (auto& e : impl_->entries)
        if (!e.first.isNil()) visit(e.first, e.second);
}

ValueList Table::keys() const {
    ValueList out;
    out.reserve(size());
    for (size_t i = 0; i < impl_->array.size(); ++i) out.emplace_back(static_cast<double>(i + 1));
    for (auto& e : impl_->entries)
        if (!e.first.isNil()) out.push_back(e.first);
    return out;
}

size_t Table::size() const {
    // `entries` also counts holes, so the map's size comes from `index`.
    return impl_->array.size() + impl_->index.size();
}
bool Table::hasMapPart() const {
    return !impl_->index.empty();
}

void Table::setKeyedByNumber(bool keyed) {
    // Storage does not depend on this flag. The JSON encoder reads it to write a list as an
    // object, and clear leaves it as it was.
    impl_->keyedByNumber = keyed;
}

bool Table::keyedByNumber() const {
    return impl_->keyedByNumber;
}

void Table::clear() {
    impl_->array.clear();
    impl_->entries.clear();
    impl_->index.clear();
    impl_->removed = 0;
}

Value Value::function(std::function<Value(const ValueList&)> fn) {
    // Each call makes a new Function, so two values wrapping the same callable are not equal.
    return Value(std::make_shared<Function>(Function{std::move(fn)}));
}

bool Value::isInteger() const {
    return isNumber() && wholeNumber(std::get<double>(v_));
}

int64_t toInteger(double d, int64_t fallback) {
    // Infinities and NaN give the fallback. Finite values are cut toward zero (-2.7 gives -2) and
    // clamped before the cast, since casting an out-of-range double is undefined.
    if (!std::isfinite(d)) return fallback;
    constexpr double limit = static_cast<double>(kMaxExactInteger);
    return static_cast<int64_t>(std::clamp(std::trunc(d), -limit, limit));
}

int64_t Value::asInteger(int64_t fallback) const {
    return isNumber() ? toInteger(std::get<double>(v_), fallback) : fallback;
}

const std::string& Value::asText() const {
    // The shared empty string lets other kinds return a reference too. For a text, the reference
    // lasts only as long as this value keeps it.
    static const std::string empty;
    return isText() ? std::get<std::string>(v_) : empty;
}

Table Value::asTable() const {
    // For other kinds this is a new table that no value holds, so writes to it are lost;
    // tableOrNone tells the two cases apart.
    return isTable() ? std::get<Table>(v_) : Table();
}

std::optional<Table> Value::tableOrNone() const {
    if (isTable()) return std::get<Table>(v_);
    return std::nullopt;
}

Value Value::operator()(const ValueList& args) const {
    // The local reference keeps the callable alive even if the call replaces this value. Calling a
    // non-function, or an empty one, gives nil.
    auto f = asFunction();
    if (!f || !f->call) return {};
    return f->call(args);
}

// Kinds are not converted, so the number 7 and the text "7" differ. Use deepEquals to compare
// tables by content.
bool Value::operator==(const Value& other) const {
    if (kind() != other.kind()) return false;
    switch (kind()) {
        case Kind::Nil:
            return true;
        case Kind::Boolean:
            return std::get<bool>(v_) == std::get<bool>(other.v_);
        case Kind::Number:
            return std::get<double>(v_) == std::get<double>(other.v_);
        case Kind::Text:
            return std::get<std::string>(v_) == std::get<std::string>(other.v_);
        case Kind::Table:
            return std::get<Table>(v_) == std::get<Table>(other.v_);
        case Kind::Function:
            return std::get<FunctionRef>(v_) == std::get<FunctionRef>(other.v_);
        case Kind::Object:
            return std::get<DisplayObjectRef>(v_) == std::get<DisplayObjectRef>(other.v_);
    }
    return false;
}

const char* Value::kindName(Kind k) {
    switch (k) {
        case Kind::Nil:
            return "nil";
        case Kind::Boolean:
            return "boolean";
        case Kind::Number:
            return "number";
        case Kind::Text:
            return "string";
        case Kind::Table:
            return "table";
        case Kind::Function:
            return "function";
        case Kind::Object:
            return "object";
    }
    return "?";
}

namespace {

void describeInto(const Value& v, std::string& out, std::set<const void*>& seen) {
    switch (v.kind()) {
        case Value::Kind::Nil:
            out += "nil";
            return;
        case Value::Kind::Boolean:
            out += v.asBoolean() ? "true" : "false";
            return;
        case Value::Kind::Number: {
            char buf[40];
            if (v.isInteger())
                std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v.asInteger()));
            else
                std::snprintf(buf, sizeof buf, "%.17g", v.asNumber());
            out += buf;
            return;
        }
        case Value::Kind::Text:
            out += '"' + v.asText() + '"';
            return;
        case Value::Kind::Function:
            out += "<function>";
            return;
        case Value::Kind::Object:
            out += "<display object>";
            return;
        case Value::Kind::Table: {
            Table t = v.asTable();
            // `seen` holds the tables now being printed and each leaves it when done, so a table
            // shared by two fields prints in full twice and only a real loop shows <cycle>.
            if (!seen.insert(t.identity()).second) {
                out += "<cycle>";
                return;
            }
            out += '{';
            bool first = true;
            t.forEach([&](const Value& k, const Value& val) {
                if (!first) out += ", ";
                first = false;
                out += '[';
                describeInto(k, out, seen);
                out += "]=";
                describeInto(val, out, seen);
            });
            out += '}';
            seen.erase(t.identity());
            return;
        }
    }
}

bool deepEqualsImpl(const Value& a, const Value& b, std::set<std::pair<const void*, const void*>>& active) {
    if (!a.isTable() || !b.isTable()) return a == b;
    Table ta = a.asTable(), tb = b.asTable();
    if (ta == tb) return true;
    // A pair already being compared is taken as equal, which ends the recursion on cyclic tables;
    // a real difference is still found elsewhere on the walk.
    if (!active.insert({ta.identity(), tb.identity()}).second) return true;
    // With equal sizes, finding each key of one table in the other is enough. A missing key reads
    // as nil, which no stored value equals. Order does not matter, and keys that are tables match
    // by identity.
    bool equal = ta.size() == tb.size() && ta.length() == tb.length();
    if (equal) {
        ta.forEach([&](const Value& k, const Value& v) {
            if (equal && !deepEqualsImpl(v, tb.get(k), active)) equal = false;
        });
    }
    active.erase({ta.identity(), tb.identity()});
    return equal;
}

}  // namespace

std::string Value::describe() const {
    std::string out;
    std::set<const void*> seen;
    describeInto(*this, out, seen);
    return out;
}

bool deepEquals(const Value& a, const Value& b) {
    std::set<std::pair<const void*, const void*>> active;
    return deepEqualsImpl(a, b, active);
}

// Must agree with ==: equal values need equal hashes. Tables, functions and objects hash by
// address, so a table used as a key is still found after its content changes.
size_t ValueHash::operator()(const Value& v) const {
    switch (v.kind()) {
        case Value::Kind::Nil:
            return 0;
        case Value::Kind::Boolean:
            return v.asBoolean() ? 1 : 2;
        case Value::Kind::Number:
            return std::hash<double>()(v.asNumber());
        case Value::Kind::Text:
            return std::hash<std::string>()(v.asText());
        case Value::Kind::Table:
            return std::hash<const void*>()(v.asTable().identity());
        case Value::Kind::Function:
            return std::hash<const void*>()(v.asFunction().get());
        case Value::Kind::Object:
            return std::hash<const void*>()(v.asObject().get());
    }
    return 0;
}

}  // namespace engine
