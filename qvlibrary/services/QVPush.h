#pragma once
// QVPush: hands the device token the platform obtains for pushes to the push service, and reacts
// to a received push by showing its text with a View button that opens the push's link.
//
// "configQVPush": appKey and appSecret (the push service's credentials), apiBaseURL (the
// service's API address), and optionally linkBaseURL (prefix of links made from push texts;
// absent: the field shortLinkBaseURL of "configQV", the maker's short-link address) and linkRegex
// (an ECMAScript pattern with one capture that finds the link word in a push text; absent: the
// word "try" followed by one space and the run of characters after it that are no ASCII
// punctuation). Every address and credential is a setting.
//
// The device token is sent with PUT <apiBaseURL>/api/device_tokens/<token> and Basic
// authentication. The answer counts: a token the service did not take is kept in the settings
// store and sent again at the next start. The credentials never reach a log line.
//
// A push always asks first: an alert "Push Alert" with the push's text and Close and View; only
// View opens the link, also when the push came while the game was in the background.

#include <optional>
#include <string>
#include <string_view>

namespace qv::QVPush {

inline constexpr const char* kConfigName = "configQVPush";
// A token the push service has not taken yet.
inline constexpr const char* kUnsentTokenKey = "kQVPushUnsentDeviceToken";
inline constexpr const char* kAlertTitle = "Push Alert";

struct Push {
    std::string alert{};
    std::string applicationState = "active";  // "active" (in front), "background" or "inactive"
};

// Reads the configuration, listens to the platform's notification events (from now on, for the
// whole run) and sends a token that was left unsent. Once per run.
void init();
bool isLoaded();
// Stops listening and forgets everything (tests).
void reset();

// Shows the push's text with Close and View; View opens the push's link.
void receivedNotification(const Push& push);

// The link a push text leads to, when it holds one (an http or https address standing as a word
// of its own, else a link word found by the pattern, put after the link base); nothing otherwise.
std::optional<std::string> linkOf(std::string_view alert);

// Sends the device token to the push service (what the platform's token event does).
void registerDeviceToken(const std::string& token);

}  // namespace qv::QVPush
