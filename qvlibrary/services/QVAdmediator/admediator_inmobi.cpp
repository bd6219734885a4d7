/*
 * Posts a form that names the site and the device's browser, and makes an image banner from the
 * answer. init chooses the site id and the SDK user agent, request() builds all but the address,
 * and requestAd adds the address askServer supplies.
 */
#include "qvlibrary/services/QVAdmediator/admediator_inmobi.h"

#include "engine/net/Encoding.h"
#include "qvlibrary/services/QVAdmediator/admediator.h"

namespace qv {

std::shared_ptr<InmobiAdapter> InmobiAdapter::create(AdAdapterContext context) {
    return std::shared_ptr<InmobiAdapter>(new InmobiAdapter(std::move(context)));
}

void InmobiAdapter::init(const engine::Value& networkParams) {
    engine::Table p = networkParams.asTable();
    test_ = p.boolean("test");
    // Test mode ignores clientKey. The same flag picks the endpoint in requestAd, so the test site
    // id goes with the sandbox server.
    siteId_ = test_ ? context().settings.text("testSiteId") : p.text("clientKey");
    sdkUserAgent_ = context().platform == AdMediator::PLATFORM_ANDROID
                        ? "InMobi_AndroidSDK=1.1 (Specs)"
                        : "inmobi_iossdk=3.0.2 (iPhone; iPhone OS 4.2; HW iPhone3,1)";
}

// Needs init first, as both strings are empty until then. The site id goes plain in the header but
// form-encoded in the body, and the device's own user agent has a header apart from the SDK's.
engine::net::Request InmobiAdapter::request() const {
    using engine::net::formEncode;
    return {.method = engine::net::Method::Post,
            .headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                        {"X-Mkhoj-SiteID", siteId_},
                        {"User-Agent", sdkUserAgent_},
                        {"X-Inmobi-Phone-Useragent", context().userAgent},
                        {"Mk-Banner-Size", "9"}},
            .body = "mk-siteid=" + formEncode(siteId_) +
                    "&u-id=&mk-carrier=&mk-version=pr-SPEC-ATATA-20090521&h-user-agent=" +
                    formEncode(sdkUserAgent_) + "&d-localization=en_US&d-netType=wifi&mk-ad-slot=9"};
}

void InmobiAdapter::requestAd(const AdRequest& ticket) {
    askServer(
        ticket, false, "inmobi", test_ ? "sandboxEndpoint" : "liveEndpoint",
        [this](const std::string& address) {
            engine::net::Request r = request();
            r.url = address;
            return r;
        },
        [this, ticket](const engine::net::Response& response) {
            // Stays empty on a failed request, and the reply is sent all the same.
            std::optional<ads::ImageAd> ad;
            if (!response.isError()) ad = ads::readInmobiAnswer(response.body);
            sendAdResponse(ticket, imageLinkResponse(ad));
        });
}

}  // namespace qv
