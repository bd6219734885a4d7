#pragma once
// JSON to and from Value.
//
// Encoding rules:
// - a table with only list keys 1..n encodes as a JSON array (unless it is keyed by number); any
//   other table (also an empty one) as an object. A table that is both list and map encodes as one object
//   whose list keys are written as decimal texts ("1", "2", ...);
// - number keys are written as canonical whole-number texts ("7", "-3") and such texts decode back
//   to number keys ("07", "1.0" and numbers of 16 digits and more stay texts). A text key that
//   would read as a number key is written with a leading apostrophe ("'7"; "'7" itself as "''7"),
//   so text keys come back as texts and number keys as numbers. Files written before, whose
//   number keys are plain "7", read as they always did;
// - whole numbers are written without a fraction and stay whole; other numbers keep 17 digits;
// - NaN, infinity, callbacks, display objects, cycles and keys other than numbers or texts are
//   refused: encoding fails with a message naming the problem.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace engine::json {

struct EncodeResult {
    std::optional<std::string> text;  // absent when the value cannot be encoded
    std::string error;
};

EncodeResult encode(const Value& value, bool pretty = false);

struct DecodeResult {
    std::optional<Value> value;  // absent when the text is not valid JSON; JSON null decodes to nil
    std::string error;
};

DecodeResult decode(std::string_view text);

}  // namespace engine::json
