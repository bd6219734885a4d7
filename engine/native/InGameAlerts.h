#pragma once
// Alerts drawn by the game itself (AlertView) in the native layer, above every scene and page:
// the desktop's and the headless runs' alerts. A tap on a button answers; touches elsewhere on
// the screen do nothing while an alert shows; the back key dismisses it with no button.

#include <deque>
#include <memory>

#include "engine/native/Alert.h"
#include "engine/native/AlertView.h"
#include "engine/native/NativeLayer.h"
#include "engine/runtime/Connection.h"

namespace engine::native {

class InGameAlerts : public Alerts {
  public:
    struct Params {
        std::shared_ptr<NativeLayer> layer{};
    };
    static std::unique_ptr<InGameAlerts> create(const Params& params);
    ~InGameAlerts() override;

    AlertId show(AlertParams params) override;
    void cancel(AlertId id) override;
    AlertId current() const override { return view_ && !queue_.empty() ? queue_.front().id : 0; }

    // The alert on the screen; nullptr when none shows.
    const std::shared_ptr<AlertView>& view() const { return view_; }

  private:
    struct Pending {
        AlertId id = 0;
        AlertParams params;
    };
    explicit InGameAlerts(const Params& params) : layer_(params.layer) {}
    void present();
    // Ends the alert in front; its listener runs once the view has gone.
    void finish(AlertAnswer answer);

    std::shared_ptr<NativeLayer> layer_;
    std::deque<Pending> queue_;
    std::shared_ptr<AlertView> view_;
    Connection backKey_;
    AlertId next_ = 1;
    std::shared_ptr<char> lifetime_ = std::make_shared<char>();  // callbacks check it is still there
};

}  // namespace engine::native
