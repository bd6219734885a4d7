#pragma once
// Value: the one dynamic value of the system (nil, boolean, number, text, table, callback or
// display object) and Table, its open-ended container with reference semantics.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class DisplayObject;  // defined by engine/display; a Value only holds a shared handle to one
class Table;
class Value;

using ValueList = std::vector<Value>;

// A callable held in a Value. Compared by identity, like tables.
struct Function {
    std::function<Value(const ValueList&)> call;
};
using FunctionRef = std::shared_ptr<Function>;
using DisplayObjectRef = std::shared_ptr<DisplayObject>;

struct Nil {
    bool operator==(const Nil&) const = default;
};
inline constexpr Nil nil{};

// A table handle. Copying the handle shares the table; `Table()` makes a new empty one.
// Keys 1..n live in an array part (n is the length); every other key lives in a map that keeps
// insertion order. Setting a key to nil removes it. Handles count references: a table that holds
// itself is freed only once the cycle is cleared.
class Table {
  public:
    Table();
    Table(std::initializer_list<std::pair<const char*, Value>> fields);
    static Table list(std::initializer_list<Value> items);
    static Table list(const ValueList& items);

    // Keys are numbers or texts. Number keys that are whole numbers from 1 to n+1 go to the array.
    Value get(const Value& key) const;
    Value get(std::string_view key) const;
    Value get(int64_t index) const;
    Value get(const char* key) const;
    Value get(const std::string& key) const;
    void set(const Value& key, Value value);
    void set(std::string_view key, Value value);
    void set(int64_t index, Value value);
    void set(const char* key, Value value);
    void set(const std::string& key, Value value);
    bool has(const Value& key) const;
    bool has(std::string_view key) const;
    bool has(const char* key) const { return has(std::string_view(key)); }
    bool has(const std::string& key) const { return has(std::string_view(key)); }

    // Typed reads with a fallback when the key is absent or of another kind.
    double number(std::string_view key, double fallback = 0) const;
    std::string text(std::string_view key, std::string fallback = {}) const;
    bool boolean(std::string_view key, bool fallback = false) const;
    std::optional<Table> table(std::string_view key) const;

    // The list part.
    int64_t length() const;
    void append(Value value);
    void insert(int64_t position, Value value);  // shifts later positions up
    Value removeAt(int64_t position);            // shifts later positions down
    const ValueList& items() const;

    // Every entry: the list positions in order, then the other keys in insertion order.
    // The callback may not change the table; iterate over keys() to change it.
    void forEach(const std::function<void(const Value& key, const Value& value)>& visit) const;
    ValueList keys() const;
    size_t size() const;  // number of entries in both parts
    bool empty() const { return size() == 0; }
    bool hasMapPart() const;
    void clear();
    // A table whose number keys name things (levels, ids) rather than list positions: JSON
    // writes it as an object ({"1": ..., "2": ...}) even when its keys are exactly 1..n. Reading
    // a file does not bring the mark back; the table's user sets it again.
    void setKeyedByNumber(bool keyed);
    bool keyedByNumber() const;

    // Identity: two handles are equal when they share one table.
    bool operator==(const Table& other) const { return impl_ == other.impl_; }
    const void* identity() const { return impl_.get(); }

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

class Value {
  public:
    enum class Kind { Nil, Boolean, Number, Text, Table, Function, Object };

    Value() = default;
    Value(Nil) {}
    Value(bool b) : v_(b) {}
    Value(int n) : v_(static_cast<double>(n)) {}
    Value(unsigned n) : v_(static_cast<double>(n)) {}
    Value(long n) : v_(static_cast<double>(n)) {}
    Value(long long n) : v_(static_cast<double>(n)) {}
    Value(unsigned long n) : v_(static_cast<double>(n)) {}
    Value(double n) : v_(n) {}
    Value(float n) : v_(static_cast<double>(n)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(Table t) : v_(std::move(t)) {}
    Value(FunctionRef f) : v_(std::move(f)) {}
    Value(DisplayObjectRef o) : v_(std::move(o)) {}
    template <typename T>
    requires std::is_base_of_v<DisplayObject, T> Value(std::shared_ptr<T> o)
        : v_(DisplayObjectRef(std::move(o))) {}

    static Value function(std::function<Value(const ValueList&)> fn);

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNil() const { return kind() == Kind::Nil; }
    bool isBoolean() const { return kind() == Kind::Boolean; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isText() const { return kind() == Kind::Text; }
    bool isTable() const { return kind() == Kind::Table; }
    bool isFunction() const { return kind() == Kind::Function; }
    bool isObject() const { return kind() == Kind::Object; }
    bool isInteger() const;  // a number with no fractional part

    // Truth for conditions: everything but nil and false is true.
    bool truthy() const { return !isNil() && !(isBoolean() && std::get<bool>(v_) == false); }

    // Accessors with fallbacks for another kind.
    bool asBoolean(bool fallback = false) const { return isBoolean() ? std::get<bool>(v_) : fallback; }
    double asNumber(double fallback = 0) const { return isNumber() ? std::get<double>(v_) : fallback; }
    // The whole part of a number, clamped as toInteger does; fallback for another kind.
    int64_t asInteger(int64_t fallback = 0) const;
    const std::string& asText() const;  // empty text for another kind
    std::string asText(const std::string& fallback) const {
        return isText() ? std::get<std::string>(v_) : fallback;
    }
    Table asTable() const;  // a new empty table for another kind
    std::optional<Table> tableOrNone() const;
    FunctionRef asFunction() const { return isFunction() ? std::get<FunctionRef>(v_) : nullptr; }
    DisplayObjectRef asObject() const { return isObject() ? std::get<DisplayObjectRef>(v_) : nullptr; }

    // Calls a function value; nil for another kind.
    Value operator()(const ValueList& args = {}) const;

    // Equality: numbers, texts and booleans
    // by value, tables, callbacks and display objects by identity.
    bool operator==(const Value& other) const;
    bool operator==(const char* s) const { return isText() && std::get<std::string>(v_) == s; }

    // A short readable form for logs and test failures.
    std::string describe() const;

    static const char* kindName(Kind k);

  private:
    std::variant<Nil, bool, double, std::string, Table, FunctionRef, DisplayObjectRef> v_;
};

// Numbers read from files can be anything (1e300 as a play count): the whole part of d, clamped
// to the whole numbers a double holds exactly (+-2^53), so converting it is defined and a counter
// built on it cannot overflow; fallback for NaN and infinities.
inline constexpr int64_t kMaxExactInteger = int64_t{1} << 53;
int64_t toInteger(double d, int64_t fallback = 0);

// Deep structural equality: tables are equal when they hold equal entries (cycles compare equal
// when they recur at the same place).
bool deepEquals(const Value& a, const Value& b);

struct ValueHash {
    size_t operator()(const Value& v) const;
};

}  // namespace engine
