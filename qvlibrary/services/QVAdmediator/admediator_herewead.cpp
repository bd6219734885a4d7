/*
 * Turns each banner request into an XML post and the XML answer into an image banner. create makes
 * the player key, user id and session id once, init stores channel, zone and test flag, and
 * requestAd gives askServer one lambda that builds the post and one that hands the answer on. The
 * player name sits in a static shared by the adapters, so setOurPlayerName has to run before
 * create to reach that adapter.
 */
#include "qvlibrary/services/QVAdmediator/admediator_herewead.h"

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/Xml.h"
#include "engine/net/Digest.h"
#include "engine/net/Http.h"
#include "qvlibrary/services/QVAdmediator/AdAnswers.h"
#include "qvlibrary/services/QVAdmediator/AdPage.h"

namespace qv {

namespace {

std::optional<std::string>& playerName() {
    static std::optional<std::string> name;
    return name;
}

}  // namespace

void setOurPlayerName(std::optional<std::string> name) {
    playerName() = std::move(name);
}

std::shared_ptr<HereweadAdapter> HereweadAdapter::create(AdAdapterContext context) {
    std::shared_ptr<HereweadAdapter> a(new HereweadAdapter(std::move(context)));
    // Read only here: a name set later changes nothing for an existing adapter. Without a name the
    // key is a random number, so the user id does not carry over to the next adapter.
    a->playerKey_ = playerName() ? *playerName() : std::to_string(engine::random().integer(1, 1000000));
    a->userId_ = engine::net::hmacMd5Hex(a->playerKey_, a->context().settings.text("userIdText"));
    // A user id "ab12" and a draw of 7 give the session "ab12_7".
    a->sessionId_ = a->userId_ + "_" + std::to_string(engine::random().integer(1, 1000000));
    return a;
}

void HereweadAdapter::init(const engine::Value& networkParams) {
    engine::Table p = networkParams.asTable();
    channel_ = ads::idText(p.get("channelId"));
    zone_ = ads::idText(p.get("zoneId"));
    test_ = p.boolean("test");
}

// Called for each post, because the time and the client address are read at that moment. The
// address is fetched once so that UserIP and Headers agree.
std::string HereweadAdapter::requestBody() const {
    using engine::xml::Element;
    const std::string site = context().settings.text("siteURL");
    const std::string ip = clientIPAddress();
    return engine::xml::write(
        {.name = "Parameters",
         .children = {
             {.name = "CodeVersion", .text = "PHP-20100920"},
             {.name = "RequestType", .text = test_ ? "TEST" : "LIVE"},
             {.name = "ResponseType", .text = "XML"},
             {.name = "ChannelID", .text = channel_},
             {.name = "ZoneID", .text = zone_},
             {.name = "UserIP", .text = ip},
             {.name = "Url", .text = site, .cdata = true},
             {.name = "ReferrerUrl", .text = site, .cdata = true},
             {.name = "SessionID", .text = sessionId_},
             {.name = "UserAgent", .text = context().userAgent, .cdata = true},
             {.name = "Random", .text = std::to_string(engine::wallClock().nowSeconds())},
             {.name = "UserID", .text = userId_},
             {.name = "Headers", .text = "Client-IP=" + ip + " |", .cdata = true},
         }});
}

void HereweadAdapter::requestAd(const AdRequest& request) {
    askServer(
        request, false, "herewead", "endpoint",
        [this](const std::string& address) {
            return engine::net::Request{.method = engine::net::Method::Post,
                                        .url = address,
                                        .headers = {{"User-Agent", context().userAgent}},
                                        .body = requestBody()};
        },
        [this, request](const engine::net::Response& r) {
            if (r.isError())
                sendAdResponse(request, noAd());
            else
                answer(request, r.body);
        });
}

// An ad needs both an image and a click address. With both present, exists "1" shows it, "0" only
// loads the image, and a missing exists gives no ad.
void HereweadAdapter::answer(const AdRequest& request, const std::string& body) {
    ads::HereweadAnswer a = ads::readHereweadAnswer(body);
    std::optional<ads::ImageAd> ad;
    if (a.image && a.click) ad = ads::ImageAd{*a.image, *a.click};
    // Has to come before the reset below, which drops the image address. The image's answer is
    // ignored.
    if (ad && a.exists == "0") {
        // No ad to show, but the server counts this view through its image.
        if (ads::isWebAddress(ad->image))
            engine::net::http().get(ad->image, [](const engine::net::Response&) {});
    }
    // An answer that does not say the ad exists has none.
    if (!a.exists || *a.exists == "0") ad.reset();
    // Runs with an empty ad too, so the request still gets its reply.
    sendAdResponse(request, imageLinkResponse(ad));
}

}  // namespace qv
