// Fuzz target for the mediation configuration: any bytes must give a configuration or a refusal,
// and a configuration never holds what the mediator cannot use.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "qvlibrary/services/QVAdmediator/AdMediationConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto config = qv::parseAdMediationConfig(text, &why);
    if (!config) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (!(config->adDelay > 0) || config->animation.duration < 0) std::abort();
    for (const auto& n : config->networks)
        if (!(n.weight >= 0)) std::abort();
    return 0;
}
