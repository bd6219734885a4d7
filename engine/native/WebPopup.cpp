/*
 * Keeps the process's pop-up in a function-local static, which is built on first use and so does
 * not depend on the order of static initialisation.
 */
#include "engine/native/WebPopup.h"

#include "engine/native/Installed.h"
#include "engine/native/RecordingWebPopup.h"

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

std::unique_ptr<WebPopup> setWebPopup(std::unique_ptr<WebPopup> popup) {
    return installed().set(std::move(popup));
}

}  // namespace engine::native
