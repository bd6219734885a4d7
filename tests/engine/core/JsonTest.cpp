/*
 * Checks that tables survive the way through JSON text and back, and that what cannot make the
 * trip is refused with a result instead of an exception. Encoding yields either a text or an error
 * message, and decoding yields a value or nothing, so each test looks at that before using the
 * content. The round trips compare with deepEquals, because plain equality of tables asks whether
 * they are the same table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Json.h"

using namespace engine;

TEST(Json, RoundTripKeepsKindsOrderAndWholeNumbers) {
    Table t{{"name", "Plimmets"}, {"count", 3}, {"ratio", 0.25}, {"on", false}};
    t.set("list", Table::list({1, "two", Table{{"deep", true}}}));
    // An empty table could be a list or a map. It is written as {}.
    t.set("empty", Table());
    auto enc = json::encode(t);
    ASSERT_TRUE(enc.text) << enc.error;
    EXPECT_EQ(
        *enc.text,
        R"({"name":"Plimmets","count":3,"ratio":0.25,"on":false,"list":[1,"two",{"deep":true}],"empty":{}})");
    auto dec = json::decode(*enc.text);
    ASSERT_TRUE(dec.value);
    EXPECT_TRUE(deepEquals(*dec.value, Value(t)));
    // deepEquals takes 3 and 3.0 as equal, so the integer kind needs a check of its own.
    EXPECT_TRUE(dec.value->asTable().get("count").isInteger());
}

TEST(Json, MixedTablesAndNumberKeysReadBackAsWritten) {
    Table t = Table::list({"a", "b"});
    t.set("k", 1);
    t.set(10, "ten");
    t.set(-2, "minus");
    auto enc = json::encode(t);
    ASSERT_TRUE(enc.text);
    // A table with keys beyond its list part cannot be an array, so the list positions become the
    // keys "1" and "2", written first.
    EXPECT_EQ(*enc.text, R"({"1":"a","2":"b","k":1,"10":"ten","-2":"minus"})");
    Table back = json::decode(*enc.text).value->asTable();
    EXPECT_TRUE(deepEquals(Value(back), Value(t)));
    // Length counts the keys 1 to n without a gap. It is 2 only if "1" and "2" came back as
    // numbers.
    EXPECT_EQ(back.length(), 2);
    // Only canonical whole-number texts become number keys.
    Table texts = json::decode(R"({"01":1,"1.0":2,"+1":3,"":4})").value->asTable();
    EXPECT_EQ(texts.length(), 0);
    EXPECT_TRUE(texts.has("01"));
    EXPECT_TRUE(texts.has("1.0"));
}

// Every key comes back as the kind it was written as; a text that looks like a number is marked.
TEST(Json, KeysReadBackAsTheKindTheyWereWrittenAs) {
    struct Case {
        Value key;
        const char* written;
    };
    // A text that would read back as a number gets a leading apostrophe: "7" is written '7. A text
    // that already looks marked gets one more, so '7 becomes ''7. For ' and 'x nothing number-like
    // follows the apostrophe, so they stay as they are. Number keys themselves are written bare.
    const Case cases[] = {
        {Value(7), R"("7")"},
        {Value(-3), R"("-3")"},
        {Value(0), R"("0")"},
        {Value(8999999999999999.0), R"("8999999999999999")"},
        {Value("7"), R"("'7")"},
        {Value("-3"), R"("'-3")"},
        {Value("'7"), R"("''7")"},
        {Value("'"), R"("'")"},
        {Value("'x"), R"("'x")"},
        {Value("07"), R"("07")"},
        {Value("1.0"), R"("1.0")"},
        // Too large for a whole-number key: a text, as it was.
        {Value("9999999999999999"), R"("9999999999999999")"},
        {Value("-9000000000000000"), R"("-9000000000000000")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.describe());
        Table t;
        t.set(c.key, "v");
        t.set("other", 1);  // keeps the table a map, whatever the key
        auto enc = json::encode(t);
        ASSERT_TRUE(enc.text) << enc.error;
        EXPECT_EQ(*enc.text, "{" + std::string(c.written) + R"(:"v","other":1})");
        auto dec = json::decode(*enc.text);
        ASSERT_TRUE(dec.value);
        EXPECT_TRUE(deepEquals(*dec.value, Value(t))) << dec.value->describe();
        // Order is kept, so the front key is the one under test and not "other".
        EXPECT_EQ(dec.value->asTable().keys().front().kind(), c.key.kind());
    }
    // What files written before hold: number keys as plain decimal texts, read as numbers still.
    Table old = json::decode(R"({"0":0,"1":9000,"12":"x"})").value->asTable();
    EXPECT_EQ(old.get(int64_t{0}), Value(0));
    EXPECT_EQ(old.get(1), Value(9000));
    EXPECT_EQ(old.get(12), Value("x"));
    // A decoded 16-digit key encodes again (it once decoded to a key no encoding would take).
    auto big = json::decode(R"({"9999999999999999":true})");
    ASSERT_TRUE(big.value);
    // The 16-digit key is decoded as a text, which is a key the encoder accepts.
    EXPECT_TRUE(json::encode(*big.value).text);
}

TEST(Json, RefusesWhatJsonCannotHold) {
    struct Case {
        const char* what;
        Value value;
        const char* error;
    };
    Table cyclic;
    // Tables are shared handles, so this stores the table inside itself and not a copy of it.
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
        // Only a part of the message is required, so its wording may change around that part.
        EXPECT_NE(enc.error.find(c.error), std::string::npos) << c.what << ": " << enc.error;
    }
    // The table holds a reference to itself and would never be freed. Clearing it breaks the
    // cycle.
    cyclic.clear();
}

TEST(Json, DecodeOfBadTextFailsWithoutThrowing) {
    for (const char* text : {"", "{", "{\"a\":}", "[1,2", "nul", "{\"a\":1}trailing"}) {
        auto dec = json::decode(text);
        EXPECT_FALSE(dec.value) << text;
    }
    // With this many open brackets, a parser that recursed without limit could run out of stack
    // before it noticed the missing ends.
    std::string deep(100000, '[');
    EXPECT_FALSE(json::decode(deep).value);
    // This text is well-formed, so it is the nesting of 300 levels alone that gets it refused.
    std::string nested = std::string(300, '[') + std::string(300, ']');
    EXPECT_FALSE(json::decode(nested).value);
    auto null = json::decode("null");
    // A decoded null is a value that holds nil, which is different from the absent value of a
    // failed decode.
    ASSERT_TRUE(null.value);
    EXPECT_TRUE(null.value->isNil());
}
