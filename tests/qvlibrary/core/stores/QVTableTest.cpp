/*
 * Checks the table helpers on engine tables: filling in defaults, merging, deep copying, shuffling
 * and searching. The tests tell two kinds of equality apart. Comparing tables or table values with
 * EXPECT_EQ and EXPECT_NE goes by identity and shows whether the same table came back or is
 * shared, while engine::deepEquals compares contents. The shuffle tests depend on the exact
 * sequence of draws from the shared engine::random(), so they seed it with a fixed number and seed
 * it again before replaying the draws.
 */
#include <gtest/gtest.h>

#include "engine/core/Error.h"
#include "engine/core/Random.h"
#include "qvlibrary/core/QVTable.h"

using engine::Table;
using engine::Value;
namespace T = qv::QVTable;

TEST(QVTable, InsertDefaultKeysFillsOnlyWhatIsMissing) {
    struct Case {
        const char* what;
        Value target, defaults;
        // Without it a key that is present keeps its value, even when that value is false. With it
        // the default wins, but two tables under the same key are still merged rather than
        // swapped: {x=1, z=3} with the default {x=5, y=2} ends as {x=5, z=3, y=2}.
        bool overwrite;
        Value expected;
    } cases[] = {
        {"false is kept", Table{{"on", false}}, Table{{"on", true}}, false, Table{{"on", false}}},
        {"false overwritten", Table{{"on", false}}, Table{{"on", true}}, true, Table{{"on", true}}},
        {"missing filled", Table{{"a", 1}}, Table{{"a", 9}, {"b", 2}}, false, Table{{"a", 1}, {"b", 2}}},
        {"nested filled key by key", Table{{"n", Table{{"x", 1}}}}, Table{{"n", Table{{"x", 5}, {"y", 2}}}},
         false, Table{{"n", Table{{"x", 1}, {"y", 2}}}}},
        {"overwrite merges nested tables", Table{{"n", Table{{"x", 1}, {"z", 3}}}, {"own", 4}},
         Table{{"n", Table{{"x", 5}, {"y", 2}}}}, true,
         Table{{"n", Table{{"x", 5}, {"z", 3}, {"y", 2}}}, {"own", 4}}},
        {"table over a number only with overwrite", Table{{"n", 1}}, Table{{"n", Table{{"x", 1}}}}, false,
         Table{{"n", 1}}},
        {"number over a table with overwrite", Table{{"n", Table{{"x", 1}}}}, Table{{"n", 7}}, true,
         Table{{"n", 7}}},
        {"list positions", Table::list({"a"}), Table::list({"x", "y"}), false, Table::list({"a", "y"})},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table target = c.target.asTable();
        Table result = T::insertDefaultKeys(target, c.defaults.asTable(), c.overwrite);
        EXPECT_EQ(result, target) << "the caller's table is completed in place";
        // The expected value is a separate table, so identity could not match here and the
        // contents are compared; describe() shows the actual result on a mismatch.
        EXPECT_TRUE(engine::deepEquals(result, c.expected)) << Value(result).describe();
    }
}

// A default table that fills a missing key is put in as it is, not copied. Targets filled from one
// defaults table therefore share its nested tables, and a write through one of them shows up in
// the defaults.
TEST(QVTable, InsertDefaultKeysSharesTableDefaults) {
    Table inner{{"x", 1}};
    Table defaults{{"inner", inner}};
    Table target = T::insertDefaultKeys(Table(), defaults);
    EXPECT_EQ(target.get("inner"), Value(inner));
    target.get("inner").asTable().set("x", 2);
    EXPECT_EQ(inner.get("x"), Value(2));
}

TEST(QVTable, InsertDefaultKeysWithAbsentTables) {
    Table defaults{{"a", 1}, {"t", Table{{"b", 2}}}};
    Table made = T::insertDefaultKeys(std::nullopt, defaults);
    // With no target a new table is made, so the caller may add keys to it without changing the
    // top level of the defaults.
    EXPECT_NE(made, defaults);
    EXPECT_TRUE(engine::deepEquals(made, defaults));
    Table target{{"a", 3}};
    EXPECT_EQ(T::insertDefaultKeys(target, std::nullopt), target);
    EXPECT_TRUE(engine::deepEquals(target, Table{{"a", 3}}));
    EXPECT_TRUE(T::insertDefaultKeys(std::nullopt, std::nullopt).empty());
}

// Under "n" the number 5 gives way to the source's table, while "deep" holds a table on both sides
// and is merged key by key: a stays 1, b becomes 3 and c is added. A false in the source is taken
// over like any other value.
TEST(QVTable, MergeNestsAndTakesOverByReference) {
    Table replacement{{"k", 1}};
    Table target{{"n", 5}, {"deep", Table{{"a", 1}, {"b", 2}}}, {"keep", "x"}};
    Table source{{"n", replacement}, {"deep", Table{{"b", 3}, {"c", 4}}}, {"flag", false}};
    Table result = T::merge(target, source);
    EXPECT_EQ(result, target);
    EXPECT_EQ(target.get("n"), Value(replacement)) << "a table replacing a number is shared";
    EXPECT_TRUE(engine::deepEquals(target, Table{{"n", replacement},
                                                 {"deep", Table{{"a", 1}, {"b", 3}, {"c", 4}}},
                                                 {"keep", "x"},
                                                 {"flag", false}}));
}

TEST(QVTable, CopyIsDeep) {
    Value fn = Value::function([](const engine::ValueList&) { return Value(); });
    Table nested{{"x", 1}};
    Table original{{"nested", nested}, {"fn", fn}, {"list", Table::list({1, Table::list({2})})}};
    Table c = T::copy(original);
    EXPECT_TRUE(engine::deepEquals(c, original));
    EXPECT_NE(c.get("nested"), Value(nested));
    EXPECT_EQ(c.get("fn"), fn) << "callbacks are taken over, not copied";
    c.get("nested").asTable().set("x", 2);
    // Position 2 of the list is itself a list. Writing 9 into the copy must leave the original's 2
    // alone, which shows that copying goes down through lists as well as keyed tables.
    c.get("list").asTable().get(2).asTable().set(1, 9);
    EXPECT_EQ(nested.get("x"), Value(1));
    EXPECT_EQ(original.get("list").asTable().get(2).asTable().get(1), Value(2));
}

TEST(QVTable, ShuffleIsFisherYatesFromTheEnd) {
    engine::random().seed(42);
    Table list = Table::list({1, 2, 3, 4, 5, 6, 7, 8});
    T::shuffle(list);

    // The same draws by hand: j from 1..i for i = n down to 2.
    engine::random().seed(42);
    std::vector<int> expected{1, 2, 3, 4, 5, 6, 7, 8};
    // Positions count from 1 and the vector from 0, hence the two subtractions. The loop makes
    // seven draws, from integer(1, 8) down to integer(1, 2); another direction, range or number of
    // draws in shuffle would give a different order for the same seed.
    for (int i = 8; i >= 2; --i) std::swap(expected[i - 1], expected[engine::random().integer(1, i) - 1]);
    ASSERT_EQ(list.length(), 8);
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(list.get(i), Value(expected[i - 1])) << i;
}

TEST(QVTable, ShuffleOfShortListsDrawsNothing) {
    for (Table list : {Table(), Table::list({"only"})}) {
        // Seeding with 7 before and after makes the two next() values equal only if shuffle took
        // nothing from the generator in between.
        engine::random().seed(7);
        T::shuffle(list);
        uint64_t next = engine::random().next();
        engine::random().seed(7);
        EXPECT_EQ(next, engine::random().next());
    }
}

TEST(QVTable, ShuffleWithoutAListFails) {
    try {
        T::shuffle(Value());
        FAIL() << "no assertion";
    } catch (const engine::QVError& e) {
        EXPECT_STREQ(e.what(), "ERROR : QVTable : shuffle - table expected, got nil");
    }
    EXPECT_THROW(T::shuffle(Value(3)), engine::QVError);
}

TEST(QVTable, SearchAndInstances) {
    Table list = Table::list({"a", "b", "a", false});
    // The named key also holds "a", so the list has that value three times in total. search must
    // still report position 1, and instances must count 2.
    list.set("name", "a");
    EXPECT_EQ(T::search(list, "a"), Value(1));
    // false is a value that can be found, distinct from the nil returned when nothing matches.
    EXPECT_EQ(T::search(list, false), Value(4));
    EXPECT_EQ(T::search(list, "zzz"), Value());
    // With no list positions to match, the result is the name of the key that holds the value.
    EXPECT_EQ(T::search(Table{{"k", 5}}, 5), Value("k"));
    EXPECT_EQ(T::instances(list, "a"), 2) << "only list positions count";
    EXPECT_EQ(T::instances(Table(), "a"), 0);
    Table t{{"x", 1}};
    // The middle table has the same contents as t but is another table, so positions 1 and 3 count
    // and position 2 does not.
    EXPECT_EQ(T::instances(Table::list({t, Table{{"x", 1}}, t}), t), 2) << "tables by identity";
}
