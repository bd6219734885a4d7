/*
 * Keeps one analytics object for the whole process in a slot that the getter and setter share.
 */
#include "engine/services/Analytics.h"

#include "engine/native/Installed.h"

namespace engine::services {

namespace {

// The function-local static is built at first use, so it is ready even during static
// initialisation.
native::Installed<Analytics, RecordingAnalytics>& installed() {
    static native::Installed<Analytics, RecordingAnalytics> slot;
    return slot;
}

}  // namespace

std::vector<std::string> RecordingAnalytics::names() const {
    std::vector<std::string> out;
    for (const auto& e : events_) out.push_back(e.name);
    return out;
}

Analytics& analytics() {
    return installed().get();
}

std::unique_ptr<Analytics> setAnalytics(std::unique_ptr<Analytics> analytics) {
    return installed().set(std::move(analytics));
}

}  // namespace engine::services
