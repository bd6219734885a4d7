#pragma once
// admediator_admob: asks the AdMob ad server for an HTML banner in the protocol of AdMob's mobile
// SDK, and handles the links inside its banners with its own address listener. The server's
// addresses and test ids are settings ("admob" of configQVAdNetworks: baseURL, host,
// conversionHost, testPublisherId, appIdentifier).

#include <cstdint>
#include <memory>
#include <string>

#include "qvlibrary/services/QVAdmediator/AdAdapter.h"

namespace qv {

class AdmobAdapter : public AdAdapter {
  public:
    static std::shared_ptr<AdmobAdapter> create(AdAdapterContext context);

    // networkParams: publisherId, test, appIdentifier.
    void init(const engine::Value& networkParams) override;
    void requestAd(const AdRequest& request) override;
    engine::native::AddressListener customWebPopupListener() override;

    // The listener's answer for one address: true lets the pop-up load it.
    bool allowAddress(const engine::native::WebPopupRequest& request);

    // The device facts sent with every request (the platform's own unless set).
    void setDevice(std::string model, std::string architecture);
    int64_t requestCount() const { return requestCount_; }

  private:
    explicit AdmobAdapter(AdAdapterContext context) : AdAdapter(std::move(context)) {}
    // The next banner request to the server at `base`; counts it.
    engine::net::Request adRequest(const std::string& base);
    bool isAdHost(const std::string& address) const;
    // 10 ms later, outside the application, unless the same address was just opened.
    void openOnce(const std::string& address);

    std::string slotName_, appIdentifier_, model_, architecture_, sdkTag_;
    bool test_ = false;
    int64_t requestCount_ = 0;
    int skip_ = 0;
    int64_t firstRequestSeconds_ = 0;
    std::string lastPinged_, lastOpened_;
};

}  // namespace qv
