/*
 * Serves banner and full-screen requests through one path, ask(), whose full flag shapes the query
 * and routes the reply. The adapter keeps state between requests: the client id read from one
 * answer goes into later queries.
 */
#include "qvlibrary/services/QVAdmediator/admediator_inneractive.h"

#include "engine/core/Clock.h"
#include "engine/net/Encoding.h"
#include "engine/net/Http.h"
#include "qvlibrary/services/QVAdmediator/admediator.h"

namespace qv {

std::shared_ptr<InneractiveAdapter> InneractiveAdapter::create(AdAdapterContext context) {
    return std::shared_ptr<InneractiveAdapter>(new InneractiveAdapter(std::move(context)));
}

void InneractiveAdapter::init(const engine::Value& networkParams) {
    applicationId_ = networkParams.asTable().text("clientKey");
    po_ = context().platform == AdMediator::PLATFORM_ANDROID ? "559" : "642";
}

// Until an answer has been read, cid is "0": a banner query ends in "&cid=0&t=" and the seconds, a
// full one in "&cid=0&fs=true&t=" and the seconds.
std::string InneractiveAdapter::query(bool full) const {
    using engine::net::urlEncode;
    // The banner asks for 320 x 480 too.
    return "aid=" + urlEncode(applicationId_) + "&v=Sm2m-1.5.3&po=" + po_ +
           "&w=320&h=480&hid=&cid=" + urlEncode(clientId_) + (full ? "&fs=true" : "") +
           "&t=" + std::to_string(engine::wallClock().nowSeconds());
}

void InneractiveAdapter::ask(const AdRequest& request, bool full) {
    askServer(
        request, full, "inneractive", "endpoint",
        [this, full](const std::string& address) {
            return engine::net::Request{.url = address + "?" + query(full),
                                        .headers = {{"User-Agent", context().userAgent}}};
        },
        [this, request, full](const engine::net::Response& r) {
            // Starts as no ad, so a failed request and an answer that is not ok both end in the
            // one respond call below. A failed request leaves the client id as it was.
            AdResponse answer = noAd();
            if (!r.isError()) {
                // Every answer names the client, an error answer too.
                ads::InneractiveAnswer a = ads::readInneractiveAnswer(r.body);
                clientId_ = a.clientId;
                if (a.ok) answer = imageLinkResponse(a.ad);
            }
            respond(request, full, answer);
        });
}

}  // namespace qv
