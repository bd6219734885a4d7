/*
 * Turns the downloaded text into at most one banner for one application, with counts of what was
 * skipped. read() walks the top-level entries, drops those whose apps list lacks the id, then
 * checks the key and the two addresses, and stops at the first entry that passes. It keeps no
 * state between calls and reports problems only through the Reading it returns.
 */
#include "qvlibrary/services/QVFullAdInfo.h"

#include <cmath>

#include "engine/core/Json.h"

namespace qv::QVFullAdInfo {

namespace {

using engine::Table;
using engine::Value;

bool isPlainChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// A key as the file wrote it: JSON keys are texts, but whole-number texts decode as numbers.
std::optional<std::string> keyText(const Value& key) {
    if (key.isText()) return key.asText();
    // The key "42" decodes as the number 42 and becomes "42" again; the 1e15 bound stays below
    // 2^53, up to which doubles hold whole numbers exactly.
    if (key.isInteger() && std::fabs(key.asNumber()) < 1e15) return std::to_string(key.asInteger());
    return std::nullopt;
}

bool isMeantFor(const Table& entry, std::string_view appId) {
    auto apps = entry.table("apps");
    if (!apps) return false;
    for (const Value& app : apps->items())
        if (app.isText() && app.asText() == appId) return true;
    return false;
}

}  // namespace

bool isPlainKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxKeyLength) return false;
    for (char c : key)
        if (!isPlainChar(c)) return false;
    return true;
}

Reading read(std::string_view text, std::string_view appId) {
    Reading reading;
    auto decoded = engine::json::decode(text);
    if (!decoded.value || !decoded.value->isTable()) return reading;
    reading.readable = true;
    const Table banners = decoded.value->asTable();
    for (const Value& key : banners.keys()) {
        const Value entryValue = banners.get(key);
        // The audience is checked first, so the counts below concern this application's banners
        // only.
        if (!entryValue.isTable() || !isMeantFor(entryValue.asTable(), appId)) continue;
        const Table entry = entryValue.asTable();
        auto name = keyText(key);
        if (!name || !isPlainKey(*name)) {
            ++reading.refusedKeys;
            continue;
        }
        const std::string img = entry.text("img"), url = entry.text("url");
        if (img.empty() || url.empty()) {
            ++reading.malformed;
            continue;
        }
        const Value purge = entry.get("purge");
        reading.banner = Banner{.key = *name,
                                .img = img,
                                .url = url,
                                .purge = (purge.isText() && purge.asText() == "true") || purge.asBoolean()};
        // Entries after the chosen one are neither examined nor counted.
        break;
    }
    return reading;
}

}  // namespace qv::QVFullAdInfo
