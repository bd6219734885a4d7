/*
 * Builds the two notification events as tables and dispatches them on the runtime, passing its
 * listener count back.
 */
#include "engine/native/NotificationEvents.h"

#include "engine/runtime/Runtime.h"

namespace engine::native {

Table deviceTokenEvent(const std::string& token) {
    return Table{{"name", kNotificationEvent}, {"type", kRemoteRegistration}, {"token", token}};
}

Table remotePushEvent(const std::string& alert) {
    // The state is read while the table is built, so a table kept and dispatched later still
    // carries the earlier state.
    return Table{{"name", kNotificationEvent},
                 {"type", kRemotePush},
                 {"alert", alert},
                 {"applicationState", runtime().isSuspended() ? kApplicationBackground : kApplicationActive}};
}

size_t raiseDeviceToken(const std::string& token) {
    return runtime().dispatchEvent(deviceTokenEvent(token));
}

size_t raiseRemotePush(const std::string& alert) {
    return runtime().dispatchEvent(remotePushEvent(alert));
}

}  // namespace engine::native
