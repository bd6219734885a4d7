// The desktop's notification service through libnotify (a D-Bus client of whatever notification
// daemon the desktop runs).

#include <libnotify/notify.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/native/LocalNotifications.h"

namespace engine::native {

namespace {

constexpr const char* kApplicationName = "Plimmets";

// Without a session bus there is no one to ask; asking would only wait for D-Bus to say so.
bool hasSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && *address;
}

void notShown(const LocalNotification& n, const std::string& why) {
    log::print("LocalNotifications : " + n.name + " - " + n.alert + " (not shown: " + why + ")");
}

}  // namespace

NotificationPresenter desktopNotificationPresenter() {
    return [](const LocalNotification& n) {
        if (!hasSessionBus()) return notShown(n, "no desktop notification service");
        if (!notify_is_initted() && !notify_init(kApplicationName))
            return notShown(n, "the desktop notification service did not answer");
        NotifyNotification* shown = notify_notification_new(kApplicationName, n.alert.c_str(), nullptr);
        if (!n.sound.empty())  // the daemon's own sound; "default" asks for its usual one
            notify_notification_set_hint_string(
                shown, "sound-name", n.sound == "default" ? "message-new-instant" : n.sound.c_str());
        GError* error = nullptr;
        if (!notify_notification_show(shown, &error)) {
            notShown(n, error && error->message ? error->message : "the desktop notification service failed");
            if (error) g_error_free(error);
        }
        g_object_unref(G_OBJECT(shown));
    };
}

}  // namespace engine::native
