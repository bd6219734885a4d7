/*
 * Asks an ad server for a banner or full-screen ad over HTTP and passes the outcome on as an
 * AdResponse. ask() builds the address with query(), reads the reply and hands the result to
 * respond(), which picks the matching send call. The client id from one reply is stored and sent
 * with the next query, so requests share that state.
 */
#include "qvlibrary/QVAdmediator/admediator_inneractive.h"

#include "engine/core/Clock.h"
#include "engine/net/Encoding.h"
#include "engine/net/Http.h"
#include "qvlibrary/QVAdmediator/admediator.h"

namespace qv {

std::shared_ptr<InneractiveAdapter> InneractiveAdapter::create(AdAdapterContext context) {
    // The adapter has to be owned by a shared_ptr, because ask() calls shared_from_this().
    return std::shared_ptr<InneractiveAdapter>(new InneractiveAdapter(std::move(context)));
}

void InneractiveAdapter::init(const engine::Value& networkParams) {
    applicationId_ = networkParams.asTable().text("clientKey");
    // Any platform other than Android gets "642", unknown names included.
    po_ = context().platform == AdMediator::PLATFORM_ANDROID ? "559" : "642";
}

std::string InneractiveAdapter::query(bool full) const {
    using engine::net::urlEncode;
    // The banner asks for 320 x 480 too.
    return "aid=" + urlEncode(applicationId_) + "&v=Sm2m-1.5.3&po=" + po_ +
           "&w=320&h=480&hid=&cid=" + urlEncode(clientId_) + (full ? "&fs=true" : "") +
           "&t=" + std::to_string(engine::wallClock().nowSeconds());
}

void InneractiveAdapter::respond(const AdRequest& request, bool full, const AdResponse& answer) const {
    if (full)
        sendFullAdResponse(request, answer);
    else
        sendAdResponse(request, answer);
}

void InneractiveAdapter::ask(const AdRequest& request, bool full) {
    auto address = endpoint("inneractive", "endpoint");
    if (!address) {
        // With no endpoint the request is answered here, before ask() returns.
        respond(request, full, {.available = false, .htmlContent = ""});
        return;
    }
    // A weak reference keeps a pending request from holding the adapter alive; if it is gone when
    // the reply comes, nothing is sent.
    std::weak_ptr<InneractiveAdapter> weak = std::static_pointer_cast<InneractiveAdapter>(shared_from_this());
    engine::net::http().send(
        {.url = *address + "?" + query(full), .headers = {{"User-Agent", context().userAgent}}},
        [weak, request, full](const engine::net::Response& r) {
            auto self = weak.lock();
            if (!self) return;
            // Starts as "no ad", so an HTTP error or a reply that is not ok reaches respond()
            // unchanged.
            AdResponse answer{.available = false, .htmlContent = ""};
            if (!r.isError()) {
                // Every answer names the client, an error answer too.
                ads::InneractiveAnswer a = ads::readInneractiveAnswer(r.body);
                self->clientId_ = a.clientId;
                if (a.ok) answer = self->imageLinkResponse(a.ad);
            }
            self->respond(request, full, answer);
        },
        weak);
}

}  // namespace qv
