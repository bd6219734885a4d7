/*
 * Checks an address and only then hands it to the installed implementation. openURL() is the
 * public entry and open() the protected step behind it, so a subclass does not repeat the check.
 * The installed opener sits in one slot shared by the whole process.
 */
#include "engine/native/UrlOpener.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/native/Installed.h"
#include "engine/native/WebAddress.h"

namespace engine::native {

bool isOpenableAddress(std::string_view url) {
    if (!hasOnlyAddressCharacters(url)) return false;
    std::string scheme = schemeOf(url);
    if (scheme == "http" || scheme == "https") return !hostOf(url).empty();
    // The added 1 is the colon, so a bare "mailto:" is refused.
    if (scheme == "mailto") return url.size() > scheme.size() + 1;
    return false;
}

bool UrlOpener::openURL(const std::string& url) {
    if (!isOpenableAddress(url)) {
        log::warning("WARNING : native : openURL - refused " + describeScheme(url) +
                     ": only http, https and mailto addresses open outside the game");
        return false;
    }
    return open(url);
}

namespace {

class SystemUrlOpener : public UrlOpener {
  protected:
    bool open(const std::string& url) override {
        // SDL returns 0 once the request is launched, which does not prove that a page appeared.
        if (SDL_OpenURL(url.c_str()) == 0) return true;
        log::warning(std::string("WARNING : native : openURL - the system could not open the address: ") +
                     SDL_GetError());
        return false;
    }
};

Installed<UrlOpener, RecordingUrlOpener>& installed() {
    // Built on first use, so the slot is ready whenever it is asked for.
    static Installed<UrlOpener, RecordingUrlOpener> slot;
    return slot;
}

}  // namespace

std::unique_ptr<UrlOpener> createSystemUrlOpener() {
    return std::make_unique<SystemUrlOpener>();
}

bool RecordingUrlOpener::open(const std::string& url) {
    // The full address is kept, while the printed line loses its query and fragment.
    opened_.push_back(url);
    if (announce_) log::print("openURL : " + withoutQuery(url) + " (recorded, not opened)");
    return true;
}

UrlOpener& urlOpener() {
    return installed().get();
}

std::unique_ptr<UrlOpener> setUrlOpener(std::unique_ptr<UrlOpener> opener) {
    return installed().set(std::move(opener));
}

}  // namespace engine::native
