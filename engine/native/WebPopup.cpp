/*
 * Keeps the process's one web pop-up in a slot built on first use, and narrows a page listener to
 * page requests.
 */
#include "engine/native/WebPopup.h"

#include "engine/native/Installed.h"
#include "engine/native/RecordingWebPopup.h"
#include "engine/native/WebAddress.h"

namespace engine::native {

namespace {

Installed<WebPopup, RecordingWebPopup>& installed() {
    static Installed<WebPopup, RecordingWebPopup> slot;
    return slot;
}

}  // namespace

WebPopup& webPopup() {
    return installed().get();
}

AddressListener withWebResources(AddressListener pages) {
    return [pages = std::move(pages)](const WebPopupRequest& r) {
        if (r.load != WebLoad::page) return isWebAddress(r.url);
        // Load errors pass here too when their load is page; an empty pages lets every page load.
        return !pages || pages(r);
    };
}

std::unique_ptr<WebPopup> setWebPopup(std::unique_ptr<WebPopup> popup) {
    return installed().set(std::move(popup));
}

}  // namespace engine::native
