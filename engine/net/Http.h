#pragma once
// The HTTP client. Requests run on libcurl's multi interface, driven from the frame loop's network
// phase: nothing waits on the network, and every answer or failure reaches its listener on the
// loop, in the frame in which it completed. A request whose owner is gone is dropped without a
// call (and its transfer stopped within a few frames).
//
// Rules every request follows:
// - only http and https, redirects included (at most 5); TLS peers are always verified;
// - a redirect to another origin (scheme, host, port) carries no body and no credential: a 307 or
//   308 there is refused, a 301, 302 or 303 there becomes a GET without Authorization or Cookie;
//   a credential never follows a redirect down to plain http;
// - sent once, never again by the client: a POST or PUT goes over a fresh connection, since
//   libcurl resends a request unasked when a kept connection turns out closed before answering
//   (a GET, which may be repeated, still reuses kept connections);
// - a connect deadline and a total deadline (5 s and 15 s unless the request says otherwise),
//   counted in real time (also on a virtual frame clock: the far end is real) from the call;
// - an answer larger than its cap (8 MiB unless the request says otherwise) fails;
// - only a 2xx status is a success; any other status reaches the listener as a failure, with its
//   status and body;
// - a request that carries a credential (an Authorization header, a user in the address, or
//   carriesCredential) goes only over https, plain http being allowed to this machine alone;
// - placeholder addresses (Services.h) are refused without a lookup;
// - offline (setOffline, or for a while after a host name could not be resolved) requests fail at
//   once, cleanly, in the next network phase.
// Failures carry a short text for a WARNING line; it names the host, never the query or a header.
// Many requests sent at once start a few per frame, so that no frame pays for all their set-ups.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/net/Url.h"
#include "engine/runtime/Connection.h"
#include "engine/runtime/ListenerList.h"
#include "engine/runtime/WeakOwner.h"

namespace engine::net {

enum class Method { Get, Post, Put };

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
    static constexpr double kDefaultConnectTimeoutMs = 5000;
    static constexpr double kDefaultTimeoutMs = 15000;
    static constexpr size_t kDefaultMaxBytes = 8 * 1024 * 1024;

    Method method = Method::Get;
    std::string url = {};
    Headers headers = {};
    std::string body = {};  // sent with POST and PUT; give its Content-Type in headers
    // When set, a successful answer's body is written to this file (atomically: a temporary file
    // in the same folder, then a rename) instead of Response::body. A failure leaves it untouched.
    std::string downloadPath = {};
    double connectTimeoutMs = kDefaultConnectTimeoutMs;  // zero or less: the default
    double timeoutMs = kDefaultTimeoutMs;                // zero or less: the default
    size_t maxBytes = kDefaultMaxBytes;                  // zero: the default
    // The address itself carries a secret (a token in the query), so it may only go over https.
    bool carriesCredential = false;
    // Asked on the loop before each redirect is followed; false refuses it (Failure::Refused).
    // It gets the absolute next address, and only for a redirect the client's own rules allow.
    std::function<bool(const std::string& url)> allowRedirect = nullptr;
};

// Bodies and headers the online components send.
Request formPost(std::string url, const std::vector<std::pair<std::string, std::string>>& fields);
Request jsonPost(std::string url, std::string json);
// "Basic " and the base64 of user ":" password, for an Authorization header.
std::string basicAuthorization(std::string_view user, std::string_view password);

enum class Failure {
    None,
    Offline,   // working offline: nothing was sent
    Refused,   // not sent or not followed: a bad address, scheme, header or redirect
    Resolve,   // the host name could not be resolved
    Connect,   // no connection could be made
    Timeout,   // a deadline passed
    Tls,       // the peer's certificate or the TLS handshake failed
    TooLarge,  // the answer was larger than the request's cap
    Status,    // an answer came, with a status other than 2xx
    Transfer,  // the connection broke or the answer was malformed
    File,      // a download could not be written
};
const char* failureName(Failure failure);

struct Response {
    Failure failure = Failure::None;
    int status = 0;          // the HTTP status of the last answer; 0 when none came
    std::string error = {};  // why it failed, for a WARNING line; empty on success
    std::string body = {};   // the answer's body (for a download, only that of a failed status)
    Headers headers = {};    // the last answer's headers, in order
    std::string url = {};    // the address that answered, after redirects
    std::string file = {};   // a download's file, once written

    bool isError() const { return failure != Failure::None; }
    // The last header of that name, compared without case.
    std::optional<std::string> header(std::string_view name) const;
};

using ResponseListener = std::function<void(const Response&)>;

class HttpClient;
namespace detail {
struct Transfer;
}

// A request on its way. Dropping the handle does not cancel the request.
class RequestHandle {
  public:
    RequestHandle() = default;
    // Stops the request; its listener is never called. Safe after it completed.
    void cancel();
    // Its listener is still to be called (not yet answered, not cancelled, its owner alive).
    bool pending() const;

  private:
    friend class HttpClient;
    RequestHandle(HttpClient* client, std::weak_ptr<detail::Transfer> transfer)
        : client_(client), transfer_(std::move(transfer)) {}
    HttpClient* client_ = nullptr;
    std::weak_ptr<detail::Transfer> transfer_;
};

struct HttpClientParams {
    std::string caFile = {};                  // extra trusted certificates (PEM); empty: the system's
    double offlineRetryMs = 30000;            // after a failed name lookup, how long to stay offline
    std::function<double()> nowMs = nullptr;  // real time in ms; absent: the steady clock
};

class HttpClient {
  public:
    explicit HttpClient(HttpClientParams params = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Sends the request; the listener gets exactly one Response, on the loop, unless the owner is
    // gone or the request is cancelled first.
    RequestHandle send(Request request, ResponseListener listener, WeakOwner owner = {});
    RequestHandle get(std::string url, ResponseListener listener, WeakOwner owner = {});
    RequestHandle download(std::string url, std::string path, ResponseListener listener,
                           WeakOwner owner = {});

    // Working offline by choice (--offline): every request fails at once until switched back.
    // Switching back also forgets a failed name lookup.
    void setOffline(bool offline);
    // Offline by choice, or for now because a host name could not be resolved (requests to this
    // machine and to written-out IP addresses still go while only the latter holds).
    bool isOffline() const;
    // Called with the new state whenever isOffline() changes.
    Connection addOfflineListener(std::function<void(bool offline)> listener, WeakOwner owner = {});

    size_t pendingCount() const;
    // Drops every request without calling its listener.
    void cancelAll();

    // Drives the transfers and delivers what completed. The process's client runs it in the
    // runtime's network phase; a client of one's own calls it itself, or attaches it.
    void poll();
    // Runs poll() in the network phase of the process's runtime; after a runtime reset, attach
    // again (http() does so whenever it is reached).
    void attachToRuntime();

  private:
    friend class RequestHandle;
    using Transfer = detail::Transfer;

    RequestHandle fail(std::shared_ptr<Transfer> transfer, Failure failure, std::string error);
    std::optional<std::pair<Failure, std::string>> refusal(const std::optional<Url>& url,
                                                           bool credential) const;
    bool prepare(Transfer& transfer);
    void configureHop(Transfer& transfer);
    void follow(const std::shared_ptr<Transfer>& transfer, double nowMs);
    void dropOrphans();
    void startWaiting();
    void finish(const std::shared_ptr<Transfer>& transfer, int curlCode);
    void remove(const std::shared_ptr<Transfer>& transfer);
    void cancel(const std::shared_ptr<Transfer>& transfer);
    void noteResolveFailure(const std::string& host);
    bool autoOffline() const;
    bool autoOffline(double nowMs) const;
    void setAutoOffline(bool offline);
    void notifyOfflineChange();
    double now() const;

    HttpClientParams params_;
    void* multi_ = nullptr;  // CURLM
    // Every frame's work grows with what happened in it (starts, completions, due deadlines), not
    // with the number in flight: each transfer knows its places in these.
    std::vector<std::shared_ptr<Transfer>> active_;      // waiting to start or started, in any order
    std::deque<std::shared_ptr<Transfer>> waiting_;      // not yet started, in the order sent
    std::vector<Transfer*> deadlines_;                   // a heap, the earliest deadline first
    size_t sweep_ = 0;                                   // where the owner check goes on next frame
    std::deque<std::shared_ptr<Transfer>> redirecting_;  // answered with a redirect, to decide on
    std::deque<std::shared_ptr<Transfer>> ready_;        // completed, waiting for the network phase
    std::deque<std::shared_ptr<Transfer>> delivering_;   // being handed to their listeners now
    bool forcedOffline_ = false;
    std::optional<double> offlineSince_;  // a name lookup failed at this time
    bool notifiedOffline_ = false;
    ListenerList<std::function<void(bool)>> offlineListeners_;
    Connection hook_;
};

// The process's client, polled in the runtime's network phase.
HttpClient& http();

}  // namespace engine::net
