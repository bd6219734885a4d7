/*
 * Fetches banners, alert ads and interstitials over one request path and sorts them by what the
 * answer holds. requestAd asks for a banner, while the alert and interstitial calls go through
 * askOnce, which sets adType_ for that one request. answer() shows an alert natively, sends a tall
 * page to the pop-up if an interstitial is awaited, and returns other pages as banners. state_ and
 * callback_ carry the interstitial from its request to closeInterstitialAds.
 */
#include "qvlibrary/services/QVAdmediator/admediator_tapit.h"

#include "engine/native/Alert.h"
#include "engine/native/WebAddress.h"
#include "engine/net/Http.h"
#include "qvlibrary/services/QVAdmediator/AdPage.h"
#include "qvlibrary/services/QVAdmediator/admediator.h"

namespace qv {

namespace {

// "alert" has its own path in answer(); the other three are all treated as a page. Any other type
// is answered as no ad.
bool isKnownType(const std::string& type) {
    return type == "banner" || type == "html" || type == "text" || type == "alert";
}

}  // namespace

std::shared_ptr<TapitAdapter> TapitAdapter::create(AdAdapterContext context) {
    return std::shared_ptr<TapitAdapter>(new TapitAdapter(std::move(context)));
}

void TapitAdapter::init(const engine::Value& networkParams) {
    engine::Table p = networkParams.asTable();
    test_ = p.boolean("test");
    zone_ = test_ ? context().settings.text("testZone") : ads::idText(p.get("zoneId"));
    mode_ = test_ ? "test" : "";
    alertAds_ = p.boolean("enableAlertAds", true);
    swapButtons_ = p.boolean("swapButtons", false);
    // Encoded once here, so requestAd must leave it alone: a second pass would turn each % into
    // %25.
    userAgent_ = engine::net::formEncode(context().userAgent);
}

engine::net::Pairs TapitAdapter::queryPairs() const {
    engine::net::Pairs pairs = {{"zone", zone_},
                                {"ua", userAgent_},
                                {"udid", ""},
                                {"format", "json"},
                                {"carrier", "unknown"},
                                {"connection_speed", "1"},
                                {"plugin", context().settings.text("plugin")},
                                {"mode", mode_}};
    // A banner, type 0, sends no adtype pair at all.
    if (adType_ == 2 || adType_ == 10) pairs.emplace_back("adtype", std::to_string(adType_));
    if (context().platform == AdMediator::PLATFORM_ANDROID) {
        pairs.emplace_back("sdk", "android-v1.7.1");
    } else {
        pairs.emplace_back("client", "iOS-SDK");
        pairs.emplace_back("version", "2.0.0");
    }
    return pairs;
}

void TapitAdapter::requestAd(const AdRequest& request) {
    askServer(
        request, false, "tapit", "endpoint",
        [this](const std::string& address) {
            // Each pair ends in "&", the last one too: zone 12 starts the query as "?zone=12&ua=".
            std::string url = address + "?";
            for (const auto& [key, value] : queryPairs())
                // The user agent is form-encoded already; every other value is encoded here.
                url += key + "=" + (key == "ua" ? value : engine::net::urlEncode(value)) + "&";
            return engine::net::Request{.url = url};
        },
        [this, request](const engine::net::Response& r) {
            if (r.isError() || r.body.empty())
                sendAdResponse(request, noAd());
            else
                answer(request, r.body);
        });
}

// queryPairs reads adType_ while the request is being built, so the old value returns only after
// requestAd. This relies on the address being built within that call. For an interstitial adType_
// goes from 0 to 2 and back to 0.
void TapitAdapter::askOnce(int adType) {
    int before = adType_;
    adType_ = adType;
    // Not the mediator's request: its answer goes to nobody's banner.
    requestAd({0});
    adType_ = before;
}

void TapitAdapter::requestAlertAds() {
    askOnce(10);
}

void TapitAdapter::requestInterstitialAds(double x, double y, InterstitialCallback callback) {
    // Callback, position and state are set before asking, because answer() reads them.
    callback_ = std::move(callback);
    x_ = x;
    y_ = y;
    state_ = Interstitial::Requested;
    askOnce(2);
}

void TapitAdapter::closeInterstitialAds() {
    // Only an interstitial on display is cancelled; in the other states the pop-up is left alone.
    // Going back to Idle also means that a tall ad arriving late is answered as no ad and not
    // shown.
    if (state_ == Interstitial::Displaying) engine::native::webPopup().cancel();
    callback_ = nullptr;
    state_ = Interstitial::Idle;
}

void TapitAdapter::tell(const std::string& phase) const {
    if (callback_) callback_(phase);
}

// Every path through here sends exactly one response, and a new branch has to do the same. The
// type is checked before the height, so an alert never reaches the tall-ad test.
void TapitAdapter::answer(const AdRequest& request, const std::string& body) {
    ads::TapitAnswer ad = ads::readTapitAnswer(body);
    if (ad.error) {
        if (state_ == Interstitial::Requested) {
            tell("notavailable");
            callback_ = nullptr;
            state_ = Interstitial::Idle;
        }
        sendAdResponse(request, noAd());
        return;
    }
    if (!isKnownType(ad.type)) {
        sendAdResponse(request, noAd());
        return;
    }
    if (ad.type == "alert") {
        if (!alertAds_) {
            sendAdResponse(request, noAd());
            return;
        }
        showAlertAd(ad);
        // The alert itself is the ad, so the reply says available with an empty page.
        sendAdResponse(request, {.available = true, .htmlContent = ""});
        return;
    }
    std::string page = ads::tapitPage(context().viewportTag, ad.html);
    // A height of 53 counts as tall, 52 still goes out as a banner.
    if (ad.adHeight >= kTallAd) {
        if (state_ == Interstitial::Requested) {
            showInterstitial(page, ad.adWidth, ad.adHeight);
            // Set before the callback runs, so that interstitialState() already says Displaying
            // inside it.
            state_ = Interstitial::Displaying;
            tell("displaying");
        }
        sendAdResponse(request, noAd());
        return;
    }
    sendAdResponse(request, {.available = true, .htmlContent = page});
}

void TapitAdapter::showAlertAd(const ads::TapitAnswer& ad) {
    std::vector<std::string> buttons = {ad.declinestring, ad.calltoaction};
    // The index has to follow the swap: normally the buttons are decline, then call to action at
    // 1; swapped, the call to action is at 0.
    const size_t callToAction = swapButtons_ ? 0 : 1;
    if (swapButtons_) std::swap(buttons[0], buttons[1]);
    // The listener keeps its own copy, since the answer object is local to answer() and gone by
    // the time a button is tapped.
    std::string target = ad.clickurl;
    engine::native::showAlert({.title = "",
                               .message = ad.adtitle,
                               .buttons = buttons,
                               .listener = [target, callToAction](const engine::native::AlertAnswer& a) {
                                   if (a.button == callToAction) openAdAddress(target);
                               }});
}

void TapitAdapter::showInterstitial(const std::string& page, double width, double height) {
    engine::native::webPopup().cancel();
    // The pop-up's listener may outlive the adapter. A weak pointer does not keep the adapter
    // alive, and once it is gone every address is refused.
    std::weak_ptr<TapitAdapter> weak = std::static_pointer_cast<TapitAdapter>(shared_from_this());
    showLocalAdPage(page, kInterstitialFile, x_, y_, width, height,
                    [weak](const engine::native::WebPopupRequest& r) {
                        auto self = weak.lock();
                        return self && self->allowInterstitialAddress(r);
                    });
}

// Only the adapter's own local page may load in the pop-up. Other addresses are refused, and one
// the user touched is reported as "adclicked" and opened by openAndClosePopupLater instead.
bool TapitAdapter::allowInterstitialAddress(const engine::native::WebPopupRequest& r) {
    if (r.errorCode) return false;
    if (engine::native::schemeOf(r.url) == "file") return isLocalAdPage(r.url, kInterstitialFile);
    if (!r.touched) return false;
    tell("adclicked");
    openAndClosePopupLater(r.url);
    return false;
}

}  // namespace qv
