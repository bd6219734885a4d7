#pragma once
// QVAnalytics: starts the platform's analytics service with this platform's key from
// "configQVAnalytics" ({iOS, android}: the Android key on Android, the iOS key elsewhere) and
// offers it to everyone as `analytics()`. The game and its screens log their named events there.
//
//   qv::analytics().logEvent("ScreenSettings");

#include "engine/services/Analytics.h"

namespace qv {

// The platform's analytics facility. Before QVAnalytics loads, events are still kept (the
// desktop's go to its file) but nothing is sent.
engine::services::Analytics& analytics();

namespace QVAnalytics {

inline constexpr const char* kConfigName = "configQVAnalytics";

// Starts the service once per run. Without the configuration: one WARNING line, and the service
// starts without a key (it then sends nothing).
void load();
bool isStarted();
// Forgets the start (tests).
void reset();

}  // namespace QVAnalytics

}  // namespace qv
