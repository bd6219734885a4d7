/*
 * Turns the shared HTTP client into the plain functions that the web pop-up and the analytics
 * take. Each returned function looks up net::http() when called, sends one request and hands over
 * the caller's callback, which runs when the response comes. The pop-up gets bytes or an error
 * code; the analytics get only true or false.
 */
#include "engine/app/HttpBridges.h"

#include <utility>

#include "engine/net/Http.h"

namespace engine {

namespace {

int webErrorCode(net::Failure failure) {
    switch (failure) {
        case net::Failure::Offline:
        case net::Failure::Resolve:
        case net::Failure::Connect:
            return native::kWebErrorNotConnected;
        case net::Failure::Timeout:
            return native::kWebErrorTimedOut;
        case net::Failure::Refused:
            return native::kWebErrorUnsupportedAddress;
        case net::Failure::Status:
        case net::Failure::TooLarge:
        case net::Failure::Transfer:
        case net::Failure::Tls:
            return native::kWebErrorBadServerResponse;
        case net::Failure::None:
        // Neither value has a closer web code, so both fall through to the unknown error.
        case net::Failure::File:
            break;
    }
    return native::kWebErrorUnknown;
}

}  // namespace

native::Fetch httpFetch() {
    return [](const native::FetchRequest& request, native::FetchDone done) {
        net::Request get{.url = request.url, .allowRedirect = request.allowRedirect};
        // The callback is moved into the handler because the answer may come after this function
        // has returned.
        net::http().send(std::move(get), [done = std::move(done)](const net::Response& r) {
            native::FetchResult result;
            result.ok = !r.isError();
            if (result.ok) {
                result.bytes = r.body;
                result.url = r.url;
            } else {
                result.errorCode = webErrorCode(r.failure);
                result.errorMessage = r.error;
            }
            done(result);
        });
    };
}

services::AnalyticsPoster httpAnalyticsPoster() {
    return [](const std::string& address, const std::string& jsonBody, std::function<void(bool)> done) {
        net::http().send(net::jsonPost(address, jsonBody),
                         [done = std::move(done)](const net::Response& r) { done(!r.isError()); });
    };
}

}  // namespace engine
