#pragma once
// The platform's notification events, on the runtime's global dispatcher under the name
// "notification":
//   {type = "remoteRegistration", token}           the platform gave the device's push token
//   {type = "remote", alert, applicationState}     a push arrived; applicationState is "active"
//                                                  when the game is in front, else "background"
// A desktop has no push service of its own: scripts raise these (the "devicetoken" and "push"
// commands), so the whole flow runs end to end.

#include <string>

#include "engine/core/Value.h"

namespace engine::native {

inline constexpr const char* kNotificationEvent = "notification";
inline constexpr const char* kRemoteRegistration = "remoteRegistration";
inline constexpr const char* kRemotePush = "remote";
inline constexpr const char* kApplicationActive = "active";
inline constexpr const char* kApplicationBackground = "background";

// The event as the platform sends it.
Table deviceTokenEvent(const std::string& token);
// The application's state is the runtime's: "background" while it is suspended.
Table remotePushEvent(const std::string& alert);

// Dispatches the event; returns how many listeners heard it.
size_t raiseDeviceToken(const std::string& token);
size_t raiseRemotePush(const std::string& alert);

}  // namespace engine::native
