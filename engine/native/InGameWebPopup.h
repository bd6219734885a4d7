#pragma once
// The web pop-up drawn by the game itself: a WebView in the native layer, below any alert and
// above every scene. Used in a window and headless alike; pages and images from the network come
// through the resource loader it is given (none: remote pages fail as with no network).

#include <memory>

#include "engine/native/NativeLayer.h"
#include "engine/native/WebPopup.h"
#include "engine/native/WebView.h"
#include "engine/runtime/Connection.h"

namespace engine::native {

class InGameWebPopup : public WebPopup {
  public:
    struct Params {
        std::shared_ptr<NativeLayer> layer{};
        Fetch fetch{};
    };
    static std::unique_ptr<InGameWebPopup> create(const Params& params);
    ~InGameWebPopup() override;

    void show(const WebPopupParams& params) override;
    void cancel() override;
    bool isShowing() const override { return view_ != nullptr; }

    // The view on the screen; nullptr when none shows.
    const std::shared_ptr<WebView>& view() const { return view_; }

  private:
    explicit InGameWebPopup(const Params& params) : layer_(params.layer), fetch_(params.fetch) {}

    std::shared_ptr<NativeLayer> layer_;
    Fetch fetch_;
    std::shared_ptr<PageCache> cache_ = std::make_shared<PageCache>();
    std::shared_ptr<WebView> view_;
    Connection backKey_;
};

}  // namespace engine::native
