// Fuzz target for the push link rule: any push text must give a link or nothing, never a crash,
// by the default rule and by a configured pattern, and what it gives must hold. (Patterns are the
// game's own configuration, not outside data.)

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "qvlibrary/services/QVPushLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto address = qv::QVPushLink::addressWord(text)) {
        // A whole word of the text, and an http or https address.
        if (address->find_first_of(" \t\n\r\v\f") != std::string::npos) std::abort();
        if (text.find(*address) == std::string_view::npos) std::abort();
        if (!qv::QVPushLink::isWebAddress(*address)) std::abort();
    }
    for (const std::string& p : {std::string(), std::string("play (\\w+)")}) {
        auto word = qv::QVPushLink::linkWord(text, p);
        if (!word) continue;
        const std::string slug = qv::QVPushLink::slug(*word);
        if (slug.size() != word->size() || slug.find_first_of(" \t\n\r\v\f") != std::string::npos)
            std::abort();
    }
    return 0;
}
