/*
 * Turns a Value into JSON text and back by way of nlohmann's ordered_json tree. Encoding walks the
 * value recursively, stops at the first thing JSON cannot carry and otherwise dumps the tree.
 * Decoding parses without exceptions, then measures the nesting, and builds tables after both
 * checks pass, because fromJson recurses as deep as the tree goes. Both directions rely on
 * numberKey to decide whether a key's text stands for a number, so a change there changes how
 * stored keys are read.
 */
#include "engine/core/Json.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

namespace engine::json {

namespace {

using json = nlohmann::ordered_json;

// Deeper nesting than any of our files would have is refused rather than risking the stack.
constexpr int kMaxDepth = 256;

// "12" and "-3" name number keys; "012", "+1", "1.0", "" and numbers too large to be whole number
// keys (16 digits and more) stay texts.
std::optional<int64_t> numberKey(std::string_view s) {
    // Seventeen characters is a sign and 16 digits, which fits int64_t, so from_chars below cannot
    // overflow.
    if (s.empty() || s.size() > 17) return std::nullopt;
    size_t start = s[0] == '-' ? 1 : 0;
    if (start == s.size()) return std::nullopt;
    // Gives each number one spelling: "0" passes, while "012" and "-0" stay texts.
    if (s[start] == '0' && (s.size() > start + 1 || start == 1)) return std::nullopt;
    for (size_t i = start; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
    int64_t n = 0;
    std::from_chars(s.data(), s.data() + s.size(), n);
    if (!Value(static_cast<double>(n)).isInteger()) return std::nullopt;
    return n;
}

// A text key that would read back as a number key carries one more leading apostrophe: "7" is
// written "'7", "'7" is written "''7". Any other text is written as it is.
constexpr char kTextMark = '\'';

// Looks past all leading apostrophes: "''7" counts because "7" is left, "'abc" and a text of
// apostrophes alone do not.
bool marksTextKey(std::string_view s) {
    size_t marks = s.find_first_not_of(kTextMark);
    return marks != std::string_view::npos && numberKey(s.substr(marks)).has_value();
}

std::string textKeyText(const std::string& text) {
    return marksTextKey(text) ? kTextMark + text : text;
}

// Undoes textKeyText by taking off one apostrophe: "7" gives the number 7, "'7" the text "7", and
// "'abc" stays whole.
Value keyFromText(const std::string& text) {
    if (auto n = numberKey(text)) return Value(static_cast<double>(*n));
    if (!text.empty() && text[0] == kTextMark && marksTextKey(text)) return Value(text.substr(1));
    return Value(text);
}

struct Encoder {
    std::set<const void*> active;
    std::string error;

    bool fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }

    bool number(double d, json& out) {
        if (!std::isfinite(d)) return fail("cannot encode a number that is not finite");
        // Whole numbers go out as integers, so 3.0 is written "3" and -0.0 is written "0"; below
        // 9.0e15 the cast is exact.
        if (std::floor(d) == d && std::fabs(d) < 9.0e15)
            out = static_cast<int64_t>(d);
        else
            out = d;
        return true;
    }

    static std::optional<std::string> keyText(const Value& key) {
        if (key.isText()) return textKeyText(key.asText());
        if (key.isInteger()) return std::to_string(key.asInteger());
        return std::nullopt;
    }

    bool value(const Value& v, json& out) {
        switch (v.kind()) {
            case Value::Kind::Nil:
                out = nullptr;
                return true;
            case Value::Kind::Boolean:
                out = v.asBoolean();
                return true;
            case Value::Kind::Number:
                return number(v.asNumber(), out);
            case Value::Kind::Text:
                out = v.asText();
                return true;
            case Value::Kind::Function:
                return fail("cannot encode a callback");
            case Value::Kind::Object:
                return fail("cannot encode a display object");
            case Value::Kind::Table:
                break;
        }
        Table t = v.asTable();
        // Holds the tables on the path from the root, not all tables met. A table reached twice
        // through siblings is written twice; one reached from inside itself is refused.
        if (!active.insert(t.identity()).second) return fail("cannot encode a table that contains itself");
        bool ok = true;
        if (!t.hasMapPart() && t.length() > 0 && !t.keyedByNumber()) {
            out = json::array();
            for (auto& item : t.items()) {
                json j;
                if (!(ok = value(item, j))) break;
                out.push_back(std::move(j));
            }
        } else {
            out = json::object();
            // forEach cannot be stopped early, so after a failure the remaining visits return at
            // once.
            t.forEach([&](const Value& k, const Value& item) {
                if (!ok) return;
                auto key = keyText(k);
                if (!key) {
                    ok = fail("cannot encode a key of kind " + std::string(Value::kindName(k.kind())));
                    return;
                }
                json j;
                if ((ok = value(item, j))) out[*key] = std::move(j);
            });
        }
        active.erase(t.identity());
        return ok;
    }
};

Value fromJson(const json& j, int depth) {
    switch (j.type()) {
        case json::value_t::null:
        case json::value_t::discarded:
            return {};
        case json::value_t::boolean:
            return Value(j.get<bool>());
        case json::value_t::number_integer:
            return Value(static_cast<double>(j.get<int64_t>()));
        case json::value_t::number_unsigned:
            return Value(static_cast<double>(j.get<uint64_t>()));
        case json::value_t::number_float:
            return Value(j.get<double>());
        case json::value_t::string:
            return Value(j.get<std::string>());
        case json::value_t::binary:
            return {};
        case json::value_t::array: {
            Table t;
            // For [1,null,3] position 2 is skipped and 3 lands in the map part, so the table has
            // length 1 and would encode again as an object.
            int64_t i = 1;
            // A null inside an array keeps its position empty, as a nil in a list would.
            for (auto& item : j) t.set(i++, fromJson(item, depth + 1));
            return Value(t);
        }
        case json::value_t::object: {
            Table t;
            for (auto it = j.begin(); it != j.end(); ++it)
                t.set(keyFromText(it.key()), fromJson(it.value(), depth + 1));
            return Value(t);
        }
    }
    return {};
}

// Stops descending at the limit, so its own recursion is bounded too. The root has depth 0: 256
// nested containers pass, a 257th is refused.
bool tooDeep(const json& j, int depth) {
    if (!j.is_structured()) return false;
    if (depth >= kMaxDepth) return true;
    for (auto& item : j)
        if (tooDeep(item, depth + 1)) return true;
    return false;
}

}  // namespace

EncodeResult encode(const Value& value, bool pretty) {
    Encoder enc;
    json j;
    if (!enc.value(value, j)) return {std::nullopt, enc.error};
    // With the replace handler, invalid UTF-8 in a text becomes the replacement character, where
    // the default handler would throw.
    return {j.dump(pretty ? 2 : -1, ' ', false, json::error_handler_t::replace), {}};
}

DecodeResult decode(std::string_view text) {
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return {std::nullopt, "text is not valid JSON"};
    if (tooDeep(j, 0)) return {std::nullopt, "JSON nests too deeply"};
    return {fromJson(j, 0), {}};
}

}  // namespace engine::json
