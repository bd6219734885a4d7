// Fuzz target for the form encoding of the ad requests and the query of the links inside AdMob
// banners: any bytes must be read cleanly, and the form encoding must come back as it went.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/net/Encoding.h"
#include "qvlibrary/services/QVAdmediator/AdAnswers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto link = qv::ads::readGmsgLink(text);
    if (link && link->path.empty()) std::abort();
    // Our viewport tag follows every head of an AdMob page.
    const std::string ours = "<meta name=\"viewport\" content=\"width=320\"/><meta charset='utf-8'>";
    if (auto page = qv::ads::admobPage(text, "<meta name=\"viewport\" content=\"width=320\"/>"))
        for (size_t at = page->find("<head>"); at != std::string::npos; at = page->find("<head>", at + 1))
            if (page->compare(at + 6, ours.size(), ours) != 0) std::abort();
    std::string encoded = engine::net::formEncode(text);
    if (encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789%+") !=
        std::string::npos)
        std::abort();
    std::string expected;
    for (char c : text) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    if (engine::net::percentDecode(encoded, true) != expected) std::abort();
    return 0;
}
