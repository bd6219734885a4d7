/*
 * Picks the key for the platform at hand and passes it to the analytics service, at most once
 * until the static flag is cleared.
 */
#include "qvlibrary/services/QVAnalytics.h"

#include "engine/core/Log.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVDevices.h"

namespace qv {

namespace {

bool& started() {
    static bool s = false;
    return s;
}

}  // namespace

engine::services::Analytics& analytics() {
    return engine::services::analytics();
}

namespace QVAnalytics {

void load() {
    if (started()) return;
    started() = true;
    std::string key;
    if (auto config = qvConfig(kConfigName))
        key = config->text(platform().android ? "android" : "iOS");
    else
        engine::log::warning("WARNING : QVAnalytics : load - configQVAnalytics not found!");
    analytics().init(key);
}

bool isStarted() {
    return started();
}

// Clears the flag alone: the service is not stopped, and the next load() calls init again.
void reset() {
    started() = false;
}

}  // namespace QVAnalytics

}  // namespace qv
