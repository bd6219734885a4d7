/*
 * Requests a banner page from an ad server and decides what that page may load or open in the web
 * pop-up. The stored settings and a few running counters make up the request address, and the
 * answer goes to the mediator as a page or as no ad. Once the page is up, the listener judges
 * addresses by scheme: true lets one load in the banner, false stops it, and what the player
 * touched may be opened outside. The memory of pinged and opened addresses lasts until the next
 * request.
 */
#include "qvlibrary/services/QVAdmediator/admediator_admob.h"

#include <sys/utsname.h>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/native/WebAddress.h"
#include "engine/net/Encoding.h"
#include "engine/net/Http.h"
#include "qvlibrary/core/QVDevices.h"
#include "qvlibrary/services/QVAdmediator/AdAnswers.h"
#include "qvlibrary/services/QVAdmediator/AdPage.h"
#include "qvlibrary/services/QVAdmediator/admediator.h"

namespace qv {

namespace {

std::string machine() {
    utsname u{};
    return uname(&u) == 0 ? std::string(u.machine) : std::string();
}

}  // namespace

std::shared_ptr<AdmobAdapter> AdmobAdapter::create(AdAdapterContext context) {
    std::shared_ptr<AdmobAdapter> a(new AdmobAdapter(std::move(context)));
    // Both values are encoded once here, because adRequest() puts them into the address as they
    // are.
    a->model_ = engine::net::formEncode(qv::platform().model);
    a->architecture_ = engine::net::formEncode(machine());
    return a;
}

void AdmobAdapter::init(const engine::Value& networkParams) {
    engine::Table p = networkParams.asTable();
    slotName_ = p.text("publisherId");
    test_ = p.boolean("test");
    // The network's own parameter wins; the shared settings only fill in when it is absent.
    appIdentifier_ = p.text("appIdentifier", context().settings.text("appIdentifier"));
    sdkTag_ = context().platform == AdMediator::PLATFORM_ANDROID ? "afma-sdk-a-v4.3.1" : "afma-sdk-i-v5.0.5";
}

void AdmobAdapter::setDevice(std::string model, std::string architecture) {
    model_ = engine::net::formEncode(model);
    architecture_ = engine::net::formEncode(architecture);
}

void AdmobAdapter::requestAd(const AdRequest& request) {
    lastPinged_.clear();
    lastOpened_.clear();
    askServer(
        request, false, "admob", "baseURL", [this](const std::string& base) { return adRequest(base); },
        [this, request](const engine::net::Response& r) {
            // A failed request and a body that yields no page end the same way, as an answer with
            // available false, which makes the mediator try another network.
            auto page = r.isError() ? std::nullopt : ads::admobPage(r.body, context().viewportTag);
            sendAdResponse(request, {.available = page.has_value(), .htmlContent = page.value_or("")});
        });
}

engine::net::Request AdmobAdapter::adRequest(const std::string& base) {
    if (test_) slotName_ = context().settings.text("testPublisherId");
    const int64_t now = engine::wallClock().nowSeconds();
    if (++requestCount_ == 1) firstRequestSeconds_ = now;
    skip_ = (skip_ + 1) % 5;
    std::string elapsed = "1", extra;
    // The first request sends the fixed value 1. Later ones send the milliseconds since the first:
    // 1030 s after a start at 1000 s gives 30 * 1000 = 30000.
    if (requestCount_ > 1) {
        elapsed = std::to_string((now - firstRequestSeconds_) * 1000);
        extra = "&prl=" + std::to_string(engine::random().integer(500, 600)) + "&net=wi";
    }
    using engine::net::urlEncode;
    std::string url =
        base + "/mads/gma?u_audio=1&hl=en&preqs=" + std::to_string(requestCount_) +
        "&app_name=" + urlEncode(appIdentifier_) + "&u_h=480&cap_bs=1&u_so=p&u_w=320&ptime=" + elapsed +
        "&js=" + sdkTag_ + "&slotname=" + urlEncode(slotName_) + "&platform=" + model_ +
        "&submodel=" + architecture_ +
        "&u_sd=2&format=320x50_mb&output=html&region=mobile_app&u_tz=-120&ex=1&client_sdk=1&askip=" +
        std::to_string(skip_) + "&caps=SdkAdmobApiForAds&jsv=3" + extra + (test_ ? "&adtest=on" : "");
    return {.url = url, .headers = {{"User-Agent", context().userAgent}}};
}

engine::native::AddressListener AdmobAdapter::customWebPopupListener() {
    // The pop-up may keep the listener longer than the adapter lives; once the adapter is gone,
    // every address is refused.
    std::weak_ptr<AdmobAdapter> weak = std::static_pointer_cast<AdmobAdapter>(shared_from_this());
    return [weak](const engine::native::WebPopupRequest& r) {
        auto self = weak.lock();
        return self && self->allowAddress(r);
    };
}

bool AdmobAdapter::isAdHost(const std::string& address) const {
    std::string host = engine::native::hostOf(address);
    std::string adHost = context().settings.text("host");
    if (adHost.empty()) adHost = engine::native::hostOf(context().settings.text("baseURL"));
    // An address without a host is turned down first, as it would otherwise equal a conversionHost
    // that is not set.
    return !host.empty() && (host == adHost || host == context().settings.text("conversionHost"));
}

void AdmobAdapter::openOnce(const std::string& address) {
    if (address == lastOpened_) {
        // The same link twice in a row is one tap seen twice: forget it, so a third opens again.
        lastOpened_.clear();
        return;
    }
    lastOpened_ = address;
    openAndClosePopupLater(address);
}

bool AdmobAdapter::allowAddress(const engine::native::WebPopupRequest& r) {
    if (r.errorCode) return false;
    const std::string scheme = engine::native::schemeOf(r.url);
    if (scheme == "file") return isLocalAdPage(r.url, AdMediator::kPageFile);
    if (scheme == "gmsg") {
        // The banner's messages; only a touch of the player clicks or opens anything. The pop-up
        // cannot load such an address, so it is never let through.
        auto link = ads::readGmsgLink(r.url);
        if (!link || !r.touched) return false;
        // The same click address is reported once in a row, and the server's reply is not used.
        if (link->path == "/click" && link->u != lastPinged_ && ads::isWebAddress(link->u)) {
            lastPinged_ = link->u;
            engine::net::http().get(link->u, [](const engine::net::Response&) {});
        } else if (link->path == "/open" && !link->u.empty()) {
            std::string address = link->u;
            // Such a link comes without a host, so the server's base address is put in front
            // before it is opened.
            if (address.rfind("/aclk?", 0) == 0) address = context().settings.text("baseURL") + address;
            openOnce(address);
        }
        return false;
    }
    if (scheme == "http" || scheme == "https" || scheme == "tel" || scheme == "mailto") {
        if (isAdHost(r.url)) return true;  // the ad's own pages load inside the banner
        if (r.touched) openOnce(r.url);
        return false;
    }
    return true;
}

}  // namespace qv
