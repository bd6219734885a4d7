// The JSON reader: any bytes must decode or fail cleanly, and whatever decodes must encode and read
// back as the same value.

#include <cstdint>
#include <cstdlib>

#include "engine/core/Json.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto decoded = engine::json::decode(fuzzsupport::text(data, size));
    if (!decoded.value) return 0;
    auto encoded = engine::json::encode(*decoded.value);
    if (!encoded.text) std::abort();  // what JSON gave, JSON must take back
    auto again = engine::json::decode(*encoded.text);
    if (!again.value || !engine::deepEquals(*decoded.value, *again.value)) std::abort();
    return 0;
}
