// Fuzz target for the banner info reader: any bytes must read or be refused cleanly, and a banner
// it picks must be usable as it stands: a plain key (so "<key>.jpg" stays in its folder), an image
// address and an address to open.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "qvlibrary/services/QVFullAdInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto reading = qv::QVFullAdInfo::read(text, "com.test.plimmets");
    if (!reading.banner) return 0;
    const auto& b = *reading.banner;
    if (!reading.readable || !qv::QVFullAdInfo::isPlainKey(b.key) || b.img.empty() || b.url.empty()) std::abort();
    for (char c : b.key)
        if (c == '/' || c == '.' || c == '\0') std::abort();
    return 0;
}
