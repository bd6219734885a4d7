#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Json.h"

using namespace engine;

TEST(Json, RoundTripKeepsKindsOrderAndWholeNumbers) {
    Table t{{"name", "Plimmets"}, {"count", 3}, {"ratio", 0.25}, {"on", false}};
    t.set("list", Table::list({1, "two", Table{{"deep", true}}}));
    t.set("empty", Table());
    auto enc = json::encode(t);
    ASSERT_TRUE(enc.text) << enc.error;
    EXPECT_EQ(*enc.text,
              R"({"name":"Plimmets","count":3,"ratio":0.25,"on":false,"list":[1,"two",{"deep":true}],"empty":{}})");
    auto dec = json::decode(*enc.text);
    ASSERT_TRUE(dec.value);
    EXPECT_TRUE(deepEquals(*dec.value, Value(t)));
    EXPECT_TRUE(dec.value->asTable().get("count").isInteger());
}

TEST(Json, MixedTablesAndNumberKeysReadBackAsWritten) {
    Table t = Table::list({"a", "b"});
    t.set("k", 1);
    t.set(10, "ten");
    t.set(-2, "minus");
    auto enc = json::encode(t);
    ASSERT_TRUE(enc.text);
    EXPECT_EQ(*enc.text, R"({"1":"a","2":"b","k":1,"10":"ten","-2":"minus"})");
    Table back = json::decode(*enc.text).value->asTable();
    EXPECT_TRUE(deepEquals(Value(back), Value(t)));
    EXPECT_EQ(back.length(), 2);
    // Only canonical whole-number texts become number keys.
    Table texts = json::decode(R"({"01":1,"1.0":2,"+1":3,"":4})").value->asTable();
    EXPECT_EQ(texts.length(), 0);
    EXPECT_TRUE(texts.has("01"));
    EXPECT_TRUE(texts.has("1.0"));
}

TEST(Json, RefusesWhatJsonCannotHold) {
    struct Case {
        const char* what;
        Value value;
        const char* error;
    };
    Table cyclic;
    cyclic.set("me", cyclic);
    const Case cases[] = {
        {"nan", Value(std::nan("")), "not finite"},
        {"infinity", Table{{"x", std::numeric_limits<double>::infinity()}}, "not finite"},
        {"callback", Table{{"f", Value::function([](const ValueList&) { return Value(); })}}, "callback"},
        {"cycle", cyclic, "contains itself"},
    };
    for (const auto& c : cases) {
        auto enc = json::encode(c.value);
        EXPECT_FALSE(enc.text) << c.what;
        EXPECT_NE(enc.error.find(c.error), std::string::npos) << c.what << ": " << enc.error;
    }
    cyclic.clear();
}

TEST(Json, DecodeOfBadTextFailsWithoutThrowing) {
    for (const char* text : {"", "{", "{\"a\":}", "[1,2", "nul", "{\"a\":1}trailing"}) {
        auto dec = json::decode(text);
        EXPECT_FALSE(dec.value) << text;
    }
    std::string deep(100000, '[');
    EXPECT_FALSE(json::decode(deep).value);
    std::string nested = std::string(300, '[') + std::string(300, ']');
    EXPECT_FALSE(json::decode(nested).value);
    auto null = json::decode("null");
    ASSERT_TRUE(null.value);
    EXPECT_TRUE(null.value->isNil());
}
