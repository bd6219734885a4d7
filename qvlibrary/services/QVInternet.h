#pragma once
// QVInternet: whether the network can be reached, for callers that choose what to do by it.
//
// Loading sends one probe (an HTTP GET to the public site of "configQVInternet".url) and keeps
// its answer in internet(). The answer follows the network during the run: it turns false when
// the HTTP client goes offline, and a new probe runs when the client comes back and when the
// application resumes; until a new answer comes the last one stands. Callers that ask before the
// first answer wait for it, and run in the order they asked.
//
// Loading also wraps the platform's web pop-up (the platform's own is kept in oldWebPopup()):
// while simulator() is true, a page shows as a grey rectangle in its frame instead.

#include <functional>
#include <optional>

#include "engine/native/WebPopup.h"

namespace qv {

// Absent until the first probe answered; then whether the network could be reached.
std::optional<bool> internet();

// Known up: calls yes and returns true. Known down: calls no and returns false. Not yet known:
// keeps the pair for the answer and returns nothing.
std::optional<bool> executeIfInternet(std::function<void()> yes, std::function<void()> no = {});

// The simulator flag: pages show as grey rectangles. Nothing in the library sets it.
bool& simulator();

namespace QVInternet {

inline constexpr const char* kConfigName = "configQVInternet";

// Wraps the web pop-up and sends the probe; once per run. Without a usable address the network
// counts as down (one WARNING line).
void load();
// Sends a new probe now (the last answer stands until it comes).
void probe();
// The platform's web pop-up, as it was before load; nullptr before load.
engine::native::WebPopup* oldWebPopup();

// Puts the platform's web pop-up back and forgets the answer and the waiting callers (tests).
void reset();

}  // namespace QVInternet

}  // namespace qv
