#pragma once
// The HTTP client behind the services that take a small transport function: the web pop-up's
// resource loader and the analytics' batch poster. Each answer reaches its caller on the loop.

#include "engine/native/WebPopup.h"
#include "engine/services/FileAnalytics.h"

namespace engine {

// GET through the HTTP client; failures carry the web view's error codes.
native::Fetch httpFetch();
// POST of a JSON body through the HTTP client; true only on a 2xx answer.
services::AnalyticsPoster httpAnalyticsPoster();

}  // namespace engine
