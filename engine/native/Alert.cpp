/*
 * Holds the process's alert style and its installed Alerts, both in function-local statics built
 * on first use, so they work whatever the order of static initialisation.
 */
#include "engine/native/Alert.h"

#include "engine/native/Installed.h"
#include "engine/native/RecordingAlerts.h"

namespace engine::native {

namespace {

Installed<Alerts, RecordingAlerts>& installed() {
    static Installed<Alerts, RecordingAlerts> slot;
    return slot;
}

}  // namespace

AlertStyle& alertStyle() {
    static AlertStyle style;
    return style;
}

Alerts& alerts() {
    return installed().get();
}

std::unique_ptr<Alerts> setAlerts(std::unique_ptr<Alerts> alerts) {
    return installed().set(std::move(alerts));
}

}  // namespace engine::native
