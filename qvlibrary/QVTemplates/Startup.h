#pragma once
// The template's start-up (the `main` module a new project copies): the constants, the content
// settings, the library configuration and the loader; the back-key swallower; a push that opened
// the application handed to QVPush; local notifications; the first screen; and at every start
// and resume the badge cleared and the reminder moved a week ahead. Unlike the game, the reminder
// does not wait for the player's switch, and there is no level manager and no data fix.

#include <cstdint>
#include <optional>
#include <string>

namespace qvtemplate {

struct StartupParams {
    std::string servicesFile = {};      // --services; empty: the usual search (QVConfig.h)
    std::optional<uint64_t> seed = {};  // --seed
    std::string platform = {};          // --platform
    std::string launchPush = {};        // --launch-push: the text of the push that opened the application
};

void startup(const StartupParams& params = {});

// The back-key swallower: answers handled for "back" in either phase, so that the platform's own
// back action (leaving the application) runs only where a screen lets it.
void installCaptureBackKey();
void removeCaptureBackKey();

}  // namespace qvtemplate
