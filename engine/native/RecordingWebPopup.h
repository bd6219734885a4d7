#pragma once
// A web pop-up for tests: nothing is drawn or loaded. It keeps every page asked for and lets the
// test play the pop-up's side: an address about to load (a touched link) goes to the listener,
// and so does a load error. A page shown with onBackKey takes the back key as the real pop-up does.

#include <optional>
#include <vector>

#include "engine/native/WebPopup.h"
#include "engine/runtime/Connection.h"

namespace engine::native {

class RecordingWebPopup : public WebPopup {
  public:
    void show(const WebPopupParams& params) override;
    void cancel() override;
    bool isShowing() const override { return current_.has_value(); }

    // Every page shown, in order, and how many times the pop-up was cancelled while one showed.
    const std::vector<WebPopupParams>& shown() const { return shown_; }
    size_t cancelCount() const { return cancels_; }
    const WebPopupParams* current() const { return current_ ? &*current_ : nullptr; }

    // The listener's answer for the address, as if the player touched a link to it; false when no
    // page shows. A listener that is absent lets everything load.
    bool request(const std::string& url);
    // The listener hears a load error of the page shown.
    void fail(int code, const std::string& message);

  private:
    std::vector<WebPopupParams> shown_;
    std::optional<WebPopupParams> current_;
    size_t cancels_ = 0;
    Connection backKey_;
};

}  // namespace engine::native
