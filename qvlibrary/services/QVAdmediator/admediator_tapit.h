#pragma once
// admediator_tapit: asks the TapIt server for a JSON answer: an HTML banner, a larger ad that the
// adapter shows in a pop-up of its own (an interstitial the application asked for), or an alert
// ad shown as a native alert. Settings ("tapit" of configQVAdNetworks): endpoint, testZone and
// plugin (the client framework's name that requests carry).
//
// A tall ad (53 points or more) is never a banner: to a banner request it is answered as no ad,
// so the mediator falls back to another network; only an interstitial the application asked for
// shows it.

#include <functional>
#include <memory>
#include <string>

#include "engine/net/Encoding.h"
#include "qvlibrary/services/QVAdmediator/AdAdapter.h"

namespace qv {

class TapitAdapter : public AdAdapter {
  public:
    // The interstitial's news: "displaying", "adclicked" or "notavailable".
    using InterstitialCallback = std::function<void(const std::string& phase)>;
    enum class Interstitial { Idle, Requested, Displaying };
    static constexpr const char* kInterstitialFile = "webview_tapit.html";
    static constexpr double kTallAd = 53;

    static std::shared_ptr<TapitAdapter> create(AdAdapterContext context);

    // networkParams: zoneId (text or number), test, enableAlertAds (default true), swapButtons.
    void init(const engine::Value& networkParams) override;
    void requestAd(const AdRequest& request) override;

    // Asks for one alert ad.
    void requestAlertAds();
    // Asks for one interstitial, shown at (x, y); the callback hears how it went.
    void requestInterstitialAds(double x, double y, InterstitialCallback callback);
    void closeInterstitialAds();
    Interstitial interstitialState() const { return state_; }

    // The query pairs of a request, in the order sent.
    engine::net::Pairs queryPairs() const;

  private:
    explicit TapitAdapter(AdAdapterContext context) : AdAdapter(std::move(context)) {}
    void askOnce(int adType);
    void answer(const AdRequest& request, const std::string& body);
    void showAlertAd(const ads::TapitAnswer& ad);
    void showInterstitial(const std::string& page, double width, double height);
    bool allowInterstitialAddress(const engine::native::WebPopupRequest& request);
    void tell(const std::string& phase) const;

    std::string zone_, mode_, userAgent_;
    bool test_ = false, alertAds_ = true, swapButtons_ = false;
    int adType_ = 0;  // 0: a banner; 2: an interstitial; 10: an alert ad
    InterstitialCallback callback_;
    double x_ = 0, y_ = 0;
    Interstitial state_ = Interstitial::Idle;
};

}  // namespace qv
