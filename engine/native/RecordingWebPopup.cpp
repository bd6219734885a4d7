/*
 * Logs each page shown and holds a copy of the latest as the current one, until cancel() drops it.
 * request() and fail() pass events to that page's listener and do nothing without a page.
 */
#include "engine/native/RecordingWebPopup.h"

#include "engine/input/Input.h"

namespace engine::native {

void RecordingWebPopup::show(const WebPopupParams& params) {
    shown_.push_back(params);
    current_ = params;
    backKey_ = params.onBackKey ? input::takeBackKey(params.onBackKey) : Connection();
}

void RecordingWebPopup::cancel() {
    backKey_.disconnect();
    // A cancel without a page is not counted.
    if (!current_) return;
    current_.reset();
    ++cancels_;
}

bool RecordingWebPopup::request(const std::string& url) {
    if (!current_) return false;
    AddressListener listener = current_->listener;  // the listener may cancel the page
    return !listener || listener({.url = url, .touched = true});
}

void RecordingWebPopup::fail(int code, const std::string& message) {
    if (!current_) return;
    // Copied because a listener that cancels destroys the one in current_.
    AddressListener listener = current_->listener;
    if (listener) listener({.url = current_->url, .errorCode = code, .errorMessage = message});
}

}  // namespace engine::native
