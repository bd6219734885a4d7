#include <gtest/gtest.h>

#include "engine/core/Value.h"

using namespace engine;

TEST(Table, HandlesShareOneTable) {
    Table a;
    Table b = a;
    b.set("x", 1);
    EXPECT_EQ(a.get("x"), Value(1));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a == Table());
}

TEST(Table, ListPartFollowsKeysOneToN) {
    Table t;
    t.set(2, "b");  // not yet a list position
    EXPECT_EQ(t.length(), 0);
    t.set(1, "a");  // 1 arrives and pulls 2 into the list
    EXPECT_EQ(t.length(), 2);
    t.append("c");
    EXPECT_EQ(t.get(3), Value("c"));
    t.set(2, nil);  // a gap: positions after it leave the list but keep their values
    EXPECT_EQ(t.length(), 1);
    EXPECT_EQ(t.get(3), Value("c"));
    t.set(2, "B");
    EXPECT_EQ(t.length(), 3);
    t.insert(1, "z");
    EXPECT_EQ(t.get(1), Value("z"));
    EXPECT_EQ(t.removeAt(1), Value("z"));
    EXPECT_EQ(t.get(1), Value("a"));
    EXPECT_EQ(t.get(2.0 + 0), Value("B"));  // 2 and 2.0 name one key
}

TEST(Table, MapKeepsInsertionOrderAndNilRemoves) {
    Table t;
    for (const char* k : {"zeta", "alpha", "mid"}) t.set(k, k);
    t.set("alpha", nil);
    t.set("alpha", "again");
    std::vector<std::string> order;
    t.forEach([&](const Value& k, const Value&) { order.push_back(k.asText()); });
    EXPECT_EQ(order, (std::vector<std::string>{"zeta", "mid", "alpha"}));
    EXPECT_EQ(t.size(), 3u);
    EXPECT_FALSE(t.has("missing"));
    Table f;
    f.set("flag", false);  // false is a value like any other
    EXPECT_TRUE(f.has("flag"));
}

TEST(Value, EqualityIsByValueForScalarsAndByIdentityOtherwise) {
    EXPECT_EQ(Value(3), Value(3.0));
    EXPECT_NE(Value(3), Value("3"));
    EXPECT_NE(Value(false), Value());
    Table a{{"x", 1}}, b{{"x", 1}};
    EXPECT_NE(Value(a), Value(b));
    EXPECT_TRUE(deepEquals(Value(a), Value(b)));
    b.set("y", Table::list({1, 2}));
    EXPECT_FALSE(deepEquals(Value(a), Value(b)));
    auto f = Value::function([](const ValueList& args) { return Value(args.size()); });
    EXPECT_EQ(f, f);
    EXPECT_EQ(f({1, 2}), Value(2));
    EXPECT_FALSE(Value().truthy());
    EXPECT_FALSE(Value(false).truthy());
    EXPECT_TRUE(Value(0).truthy());
}

TEST(Value, DeepEqualsCopesWithCycles) {
    Table a, b;
    a.set("self", a);
    b.set("self", b);
    EXPECT_TRUE(deepEquals(Value(a), Value(b)));
    EXPECT_NE(Value(a).describe().find("<cycle>"), std::string::npos);
    a.clear();  // handles count references, so a cycle is broken by hand
    b.clear();
}
