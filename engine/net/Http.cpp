#include "engine/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/net/Encoding.h"
#include "engine/net/Services.h"
#include "engine/net/Url.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/Files.h"

namespace engine::net {

constexpr long kMaxRedirects = 5;
// Transfers handed to libcurl per frame: setting up hundreds of connections at once would cost a
// frame tens of milliseconds. The rest wait their turn (their deadlines already running).
constexpr size_t kStartsPerFrame = 16;
// Transfers looked at per frame for an owner that is gone (besides each one that completes, times
// out or starts), so that a frame's cost does not grow with the number in flight.
constexpr size_t kOwnerChecksPerFrame = 32;
constexpr size_t kNowhere = static_cast<size_t>(-1);

struct detail::Transfer {
    Request request;
    ResponseListener listener;
    WeakOwner owner;
    Url url;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string received;
    Headers headers;
    bool tooLarge = false;
    bool credential = false;     // the request carried one: every hop stays on https
    int redirects = 0;           // followed so far
    int sends = 0;               // times this hop's request went out (libcurl may try again)
    bool started = false;        // handed to the multi handle
    double deadline = 0;         // the client's real time by which the whole answer must have come
    size_t slot = kNowhere;      // its place in the client's active transfers
    size_t heapSlot = kNowhere;  // its place in the client's deadline heap
    bool done = false;           // the listener ran, or never will (cancelled, owner gone)
    bool cancelled = false;
    Response response;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The handle goes first, because it still refers to the header list. After remove, easy is
    // already null.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }
};

namespace {

CURLM* asMulti(void* multi) {
    return static_cast<CURLM*>(multi);
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // The lengths are compared first, as std::equal reads as many characters of b as a has. The
    // casts matter because tolower is undefined for negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A line break would begin a new header line, and a zero byte would end the C string that libcurl
// is given.
bool hasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos || s.find('\0') != std::string_view::npos;
}

bool hasMalformedHeader(const Headers& headers) {
    return std::any_of(headers.begin(), headers.end(), [](const auto& h) {
        return h.first.empty() || hasLineBreak(h.first) || hasLineBreak(h.second) ||
               h.first.find(':') != std::string::npos;
    });
}

std::string trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

// The negated test also catches NaN. The result is rounded up and at least 1, since 0 would tell
// libcurl to use no limit or its own default: 0.2 becomes 1.
long millis(double ms, double fallback) {
    if (!(ms > 0) || !std::isfinite(ms)) ms = fallback;
    return std::max(1L, static_cast<long>(std::ceil(ms)));
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<detail::Transfer*>(user);
    size_t n = size * count;
    size_t cap = t->request.maxBytes ? t->request.maxBytes : Request::kDefaultMaxBytes;
    // Tested before appending, so received stays within the limit even when the answer announced
    // no length. With a limit of 100 and 90 bytes held, a piece of 20 ends the transfer. libcurl
    // reports that as a write error, and tooLarge tells finish the real reason.
    if (t->received.size() + n > cap) {
        t->tooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    t->received.append(data, n);
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<detail::Transfer*>(user);
    std::string_view line(data, size * count);
    // Each answer starts with its status line (an interim 1xx one, a proxy's); keep only the last one's.
    if (line.substr(0, 5) == "HTTP/") {
        t->headers.clear();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        // Split at the first colon only, so a value may contain more of them. The blank line that
        // closes the headers has none and is dropped.
        t->headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    return size * count;
}

// Asked by libcurl each time it is about to send a hop's request. It sends one again, unasked,
// when a kept connection turns out closed before any answer came; a request is sent once, so
// that second time is refused and the transfer fails like a broken connection.
int onSend(void* user, char*, char*, int, int) {
    auto& t = *static_cast<detail::Transfer*>(user);
    if (t.sends++ == 0) return CURL_PREREQFUNC_OK;
    std::snprintf(t.errorBuffer, sizeof t.errorBuffer, "the connection closed before an answer came");
    return CURL_PREREQFUNC_ABORT;
}

// An answer that asks to go elsewhere: a redirect status with a Location.
bool isRedirect(const detail::Transfer& t) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return false;
    return std::any_of(t.headers.begin(), t.headers.end(),
                       [](const auto& h) { return equalsNoCase(h.first, "Location"); });
}

Failure failureFor(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return Failure::Resolve;
        case CURLE_COULDNT_CONNECT:
            return Failure::Connect;
        case CURLE_OPERATION_TIMEDOUT:
            return Failure::Timeout;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_URL_MALFORMAT:
            return Failure::Refused;
        // The length the server announced was already over the limit set in prepare.
        case CURLE_FILESIZE_EXCEEDED:
            return Failure::TooLarge;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return Failure::Tls;
        default:
            return Failure::Transfer;
    }
}

void globalInit() {
    // libcurl's global set-up must come before its other calls, and the flag keeps it to one run
    // when there are several clients.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The deadline heap: the earliest deadline on top, each transfer knowing its place so that it
// leaves in logarithmic time when it completes.
using Heap = std::vector<detail::Transfer*>;

void place(Heap& heap, size_t i, detail::Transfer* t) {
    heap[i] = t;
    t->heapSlot = i;
}

void siftUp(Heap& heap, size_t i) {
    detail::Transfer* t = heap[i];
    while (i > 0) {
        size_t parent = (i - 1) / 2;
        if (heap[parent]->deadline <= t->deadline) break;
        place(heap, i, heap[parent]);
        i = parent;
    }
    place(heap, i, t);
}

void siftDown(Heap& heap, size_t i) {
    detail::Transfer* t = heap[i];
    size_t n = heap.size();
    while (true) {
        size_t child = 2 * i + 1;
        if (child >= n) break;
        if (child + 1 < n && heap[child + 1]->deadline < heap[child]->deadline) ++child;
        if (t->deadline <= heap[child]->deadline) break;
        place(heap, i, heap[child]);
        i = child;
    }
    place(heap, i, t);
}

void heapPush(Heap& heap, detail::Transfer* t) {
    heap.push_back(t);
    siftUp(heap, heap.size() - 1);
}

void heapErase(Heap& heap, detail::Transfer* t) {
    size_t i = t->heapSlot;
    if (i >= heap.size() || heap[i] != t) return;
    t->heapSlot = kNowhere;
    detail::Transfer* last = heap.back();
    heap.pop_back();
    if (last == t) return;
    place(heap, i, last);
    siftDown(heap, i);
    siftUp(heap, last->heapSlot);
}

}  // namespace

const char* failureName(Failure failure) {
    switch (failure) {
        case Failure::None:
            return "none";
        case Failure::Offline:
            return "offline";
        case Failure::Refused:
            return "refused";
        case Failure::Resolve:
            return "resolve";
        case Failure::Connect:
            return "connect";
        case Failure::Timeout:
            return "timeout";
        case Failure::Tls:
            return "tls";
        case Failure::TooLarge:
            return "too large";
        case Failure::Status:
            return "status";
        case Failure::Transfer:
            return "transfer";
        case Failure::File:
            return "file";
    }
    return "?";
}

Request formPost(std::string url, const std::vector<std::pair<std::string, std::string>>& fields) {
    return Request{.method = Method::Post,
                   .url = std::move(url),
                   .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
                   .body = encodeForm(fields)};
}

Request jsonPost(std::string url, std::string json) {
    return Request{.method = Method::Post,
                   .url = std::move(url),
                   .headers = {{"Content-Type", "application/json"}},
                   .body = std::move(json)};
}

// The receiver splits the pair at its first colon, so a user name cannot contain one, though a
// password may.
std::string basicAuthorization(std::string_view user, std::string_view password) {
    std::string pair(user);
    pair += ':';
    pair += password;
    return "Basic " + base64Encode(pair);
}

// Searched from the back, so the last of several headers with the same name is the one returned.
std::optional<std::string> Response::header(std::string_view name) const {
    for (auto it = headers.rbegin(); it != headers.rend(); ++it)
        if (equalsNoCase(it->first, name)) return it->second;
    return std::nullopt;
}

// --- handles

void RequestHandle::cancel() {
    if (auto t = transfer_.lock(); t && client_) client_->cancel(t);
}

bool RequestHandle::pending() const {
    auto t = transfer_.lock();
    // Already false inside the request's own listener, as poll sets done before calling it.
    return t && !t->done;
}

// --- the client

HttpClient::HttpClient(HttpClientParams params) : params_(std::move(params)) {
    globalInit();
    multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
    hook_.disconnect();
    for (auto& t : active_)
        if (t->started) curl_multi_remove_handle(asMulti(multi_), t->easy);
    active_.clear();
    waiting_.clear();
    deadlines_.clear();
    ready_.clear();
    if (multi_) curl_multi_cleanup(asMulti(multi_));
}

double HttpClient::now() const {
    if (params_.nowMs) return params_.nowMs();
    using namespace std::chrono;
    // A steady clock, so setting the system time does not move deadlines or the offline retry.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void HttpClient::attachToRuntime() {
    // http() calls this on each use, so a second hook must not be added: poll would run twice a
    // frame.
    if (hook_.connected()) return;
    hook_ = runtime().addHook(FramePhase::Network, [this] { poll(); });
}

RequestHandle HttpClient::get(std::string url, ResponseListener listener, WeakOwner owner) {
    return send(Request{.url = std::move(url)}, std::move(listener), std::move(owner));
}

RequestHandle HttpClient::download(std::string url, std::string path, ResponseListener listener,
                                   WeakOwner owner) {
    return send(Request{.url = std::move(url), .downloadPath = std::move(path)}, std::move(listener),
                std::move(owner));
}

std::optional<std::pair<Failure, std::string>> HttpClient::refusal(const std::optional<Url>& url,
                                                                   bool credential) const {
    auto refused = [](std::string why) { return std::make_pair(Failure::Refused, std::move(why)); };
    if (!url || !url->hierarchical || url->host.empty()) return refused("not a valid address");
    if (!url->isHttp()) return refused("only http and https addresses are fetched, not " + url->scheme);
    if (isPlaceholderHost(url->host))
        return refused("placeholder address on " + url->host + ": nothing sent");
    if ((credential || url->hasCredentials()) && url->scheme != "https" && !url->isLoopback())
        return refused("a credential goes only over https, not to " + url->host);
    if (forcedOffline_) return std::make_pair(Failure::Offline, std::string("working offline"));
    if (autoOffline() && !url->isLoopback() && !url->hostIsAddress())
        return std::make_pair(Failure::Offline, "working offline: host names cannot be resolved");
    return std::nullopt;
}

RequestHandle HttpClient::send(Request request, ResponseListener listener, WeakOwner owner) {
    auto t = std::make_shared<Transfer>();
    t->request = std::move(request);
    t->listener = std::move(listener);
    t->owner = std::move(owner);
    const Request& r = t->request;
    auto url = Url::parse(r.url);
    t->credential = r.carriesCredential || (url && url->hasCredentials()) ||
                    std::any_of(r.headers.begin(), r.headers.end(),
                                [](const auto& h) { return equalsNoCase(h.first, "Authorization"); });
    if (hasMalformedHeader(r.headers))
        return fail(std::move(t), Failure::Refused, "a header name or value is malformed");
    if (auto refused = refusal(url, t->credential))
        return fail(std::move(t), refused->first, std::move(refused->second));
    t->url = std::move(*url);
    // Counted from the call, not from the first frame that drives the transfer.
    t->deadline = now() + static_cast<double>(millis(t->request.timeoutMs, Request::kDefaultTimeoutMs));
    if (!prepare(*t)) return fail(std::move(t), Failure::Transfer, "the transfer could not be set up");
    t->slot = active_.size();
    active_.push_back(t);
    waiting_.push_back(t);
    heapPush(deadlines_, t.get());
    return RequestHandle(this, t);
}

// Queues a failure without the transfer entering active_. The caller thus has its handle before
// the listener runs.
RequestHandle HttpClient::fail(std::shared_ptr<Transfer> t, Failure failure, std::string error) {
    t->response.failure = failure;
    t->response.error = std::move(error);
    t->response.url = t->request.url;
    ready_.push_back(t);
    return RequestHandle(this, t);
}

bool HttpClient::prepare(Transfer& t) {
    CURL* e = curl_easy_init();
    if (!e) return false;
    t.easy = e;
    const Request& r = t.request;
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed by the client itself (follow()), which checks each hop first.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!params_.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, params_.caFile.c_str());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     millis(r.connectTimeoutMs, Request::kDefaultConnectTimeoutMs));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, millis(r.timeoutMs, Request::kDefaultTimeoutMs));
    size_t cap = r.maxBytes ? r.maxBytes : Request::kDefaultMaxBytes;
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(cap));
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, onSend);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, &t);
#if LIBCURL_VERSION_NUM >= 0x075700
    // Cancelling a transfer that is still resolving must not wait for the resolver thread.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
#endif
    configureHop(t);
    return true;
}

// What changes from one hop of a redirect chain to the next: the address, the method with its
// body, and the headers.
void HttpClient::configureHop(Transfer& t) {
    CURL* e = t.easy;
    const Request& r = t.request;
    curl_easy_setopt(e, CURLOPT_URL, t.url.text.c_str());
    curl_easy_setopt(e, CURLOPT_NOPROXY, t.url.isLoopback() ? "*" : nullptr);
    // Every request is sent once (onSend). A request with a body never rides a kept connection,
    // so a connection the server closed while idle cannot fail it; a GET does, which spares it a
    // new handshake.
    t.sends = 0;
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, r.method == Method::Get ? 0L : 1L);
    switch (r.method) {
        case Method::Get:
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, nullptr);
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
            break;
        case Method::Put:
        case Method::Post:
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method == Method::Put ? "PUT" : nullptr);
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
            break;
    }

    if (t.headerList) curl_slist_free_all(t.headerList);
    t.headerList = nullptr;
    bool hasContentType = false;
    for (const auto& [name, value] : r.headers) {
        hasContentType = hasContentType || equalsNoCase(name, "Content-Type");
        // "Name;" sends a header with an empty value; "Name:" would remove it.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        t.headerList = curl_slist_append(t.headerList, line.c_str());
    }
    // The body's type is the caller's to say; no 100-continue round trip before it.
    if (!hasContentType && r.method != Method::Get)
        t.headerList = curl_slist_append(t.headerList, "Content-Type:");
    t.headerList = curl_slist_append(t.headerList, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
}

// Reads its facts from the easy handle, so it must run before remove, which frees that handle. The
// listener is not called here: the answer waits in ready_ for poll.
void HttpClient::finish(const std::shared_ptr<Transfer>& t, int curlCode) {
    auto code = static_cast<CURLcode>(curlCode);
    Response& r = t->response;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = static_cast<int>(status);
    char* effective = nullptr;
    curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &effective);
    r.url = effective ? effective : t->url.text;
    r.headers = std::move(t->headers);

    if (code != CURLE_OK) {
        r.failure = t->tooLarge ? Failure::TooLarge : failureFor(code);
        // Stays 0 while no lookup has completed. With a host name and no status, that means the
        // time went on the lookup. A transfer not yet started is left out: it ran late in this
        // client's own queue, which says nothing about the network.
        curl_off_t lookup = 0;
        curl_easy_getinfo(t->easy, CURLINFO_NAMELOOKUP_TIME_T, &lookup);
        // A resolver that does not answer within the deadline counts as a failed lookup.
        if (r.failure == Failure::Timeout && t->started && lookup == 0 && !t->url.hostIsAddress() &&
            r.status == 0)
            r.failure = Failure::Resolve;
        if (r.failure == Failure::TooLarge)
            r.error = "the answer from " + t->url.host + " is larger than " +
                      std::to_string(t->request.maxBytes ? t->request.maxBytes : Request::kDefaultMaxBytes) +
                      " bytes";
        else
            r.error = t->errorBuffer[0] ? std::string(t->errorBuffer) : curl_easy_strerror(code);
        // What came before the failure is passed on, but not the cut-off start of an answer over
        // the limit.
        if (r.failure != Failure::TooLarge) r.body = std::move(t->received);
    } else if (r.status < 200 || r.status > 299) {
        // Tested before the download path, so an error page does not overwrite the file; its text
        // goes into the body instead.
        r.failure = Failure::Status;
        r.error = t->url.host + " answered with status " + std::to_string(r.status);
        r.body = std::move(t->received);
    } else if (!t->request.downloadPath.empty()) {
        auto written = files::writeAtomic(t->request.downloadPath, t->received);
        if (written) {
            r.file = t->request.downloadPath;
        } else {
            r.failure = Failure::File;
            r.error = written.error;
        }
    } else {
        r.body = std::move(t->received);
    }
    // A download or an oversized answer leaves its bytes here, and they are freed before the
    // transfer waits for delivery.
    t->received.clear();
    t->received.shrink_to_fit();

    if (r.failure == Failure::Resolve && !t->url.hostIsAddress()) noteResolveFailure(t->url.host);
    // An answer from a remote host name proves that lookups work again. One from loopback or a
    // numeric address needed no lookup and proves nothing.
    if (r.failure == Failure::None && !t->url.isLoopback() && !t->url.hostIsAddress()) setAutoOffline(false);
    ready_.push_back(t);
}

void HttpClient::follow(const std::shared_ptr<Transfer>& t, double nowMs) {
    if (t->done || !t->easy) return;  // timed out or cancelled meanwhile
    if (!t->owner.alive()) return cancel(t);
    char* location = nullptr;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_URL, &location);
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    std::string from = t->url.host;
    auto refuse = [&](const std::string& why, Failure failure = Failure::Refused) {
        std::snprintf(t->errorBuffer, sizeof t->errorBuffer, "%s", why.c_str());
        finish(t, CURLE_TOO_MANY_REDIRECTS);
        t->response.failure = failure;
        remove(t);
    };
    if (t->redirects >= kMaxRedirects)
        return refuse("more than " + std::to_string(kMaxRedirects) + " redirects from " + from);
    // A relative Location comes resolved against the address asked; none when it is unusable.
    auto next = Url::parse(location ? location : "");
    if (auto refused = refusal(next, t->credential)) {
        if (refused->first != Failure::Refused) return refuse(refused->second, refused->first);
        return refuse("a redirect from " + from + " is refused: " + refused->second);
    }
    Request& r = t->request;
    bool sameOrigin = next->scheme == t->url.scheme && next->host == t->url.host && next->port == t->url.port;
    bool keepsMethod = status == 307 || status == 308;
    if (!sameOrigin && keepsMethod) {
        log::warning("WARNING : HTTP : request - a " + std::to_string(status) + " redirect from " + from +
                     " to " + next->host + ":" + std::to_string(next->port) +
                     " is refused: a request's body and credentials stay with its origin");
        return refuse("a " + std::to_string(status) + " redirect from " + from +
                      " to another origin is refused");
    }
    if (r.allowRedirect) {
        bool allowed = false;
        try {
            allowed = r.allowRedirect(next->text);
        } catch (...) {
            refuse("a redirect from " + from + " is refused: its check failed");
            throw;
        }
        if (!allowed)
            return refuse("a redirect from " + from + " to " + next->host + " is refused by its caller");
    }
    // A 303 asks for a GET; a 301 or 302 after a POST becomes one too, as every client does.
    if (status == 303 || ((status == 301 || status == 302) && r.method == Method::Post) || !sameOrigin) {
        if (r.method != Method::Get) {
            r.method = Method::Get;
            r.body.clear();
            std::erase_if(r.headers, [](const auto& h) { return equalsNoCase(h.first, "Content-Type"); });
        }
    }
    if (!sameOrigin)
        std::erase_if(r.headers, [](const auto& h) {
            return equalsNoCase(h.first, "Authorization") || equalsNoCase(h.first, "Cookie");
        });
    curl_multi_remove_handle(asMulti(multi_), t->easy);
    t->url = std::move(*next);
    ++t->redirects;
    t->received.clear();
    t->headers.clear();
    configureHop(*t);
    // The whole chain shares the request's deadline.
    double left = t->deadline - nowMs;
    curl_easy_setopt(t->easy, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(std::ceil(left))));
    t->started = curl_multi_add_handle(asMulti(multi_), t->easy) == CURLM_OK;
    if (!t->started) {
        std::snprintf(t->errorBuffer, sizeof t->errorBuffer, "the transfer could not be started");
        finish(t, CURLE_FAILED_INIT);
        remove(t);
    }
}

void HttpClient::remove(const std::shared_ptr<Transfer>& t) {
    if (t->easy) {
        if (t->started) curl_multi_remove_handle(asMulti(multi_), t->easy);
        curl_easy_cleanup(t->easy);
        t->easy = nullptr;
    }
    heapErase(deadlines_, t.get());
    size_t slot = t->slot;
    if (slot >= active_.size() || active_[slot] != t) return;
    t->slot = kNowhere;
    if (slot + 1 != active_.size()) {
        active_[slot] = std::move(active_.back());
        active_[slot]->slot = slot;
    }
    active_.pop_back();
    // A waiting transfer's place in waiting_ goes when its turn comes (it no longer has a handle).
}

// A cancelled transfer still in ready_ leaves it at the next delivery.
void HttpClient::cancel(const std::shared_ptr<Transfer>& t) {
    t->cancelled = true;
    t->done = true;
    remove(t);
}

void HttpClient::cancelAll() {
    while (!active_.empty()) cancel(std::shared_ptr<Transfer>(active_.back()));
    waiting_.clear();
    for (auto* queue : {&ready_, &delivering_})
        for (auto& t : *queue) t->cancelled = true, t->done = true;
    ready_.clear();
}

size_t HttpClient::pendingCount() const {
    auto ready = std::count_if(ready_.begin(), ready_.end(), [](const auto& t) { return !t->cancelled; });
    return active_.size() + static_cast<size_t>(ready) + delivering_.size();
}

void HttpClient::poll() {
    // One reading of the clock for the whole step: every deadline is judged against the time at
    // which this frame's network phase began.
    double nowMs = now();
    if (offlineSince_ && !autoOffline(nowMs)) setAutoOffline(false);  // the time to try again has come

    dropOrphans();
    startWaiting();
    if (!active_.empty()) {
        int running = 0;
        curl_multi_perform(asMulti(multi_), &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(asMulti(multi_), &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            detail::Transfer* raw = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
            if (!raw || raw->slot >= active_.size() || active_[raw->slot].get() != raw) continue;
            auto t = active_[raw->slot];
            if (!t->owner.alive()) {
                cancel(t);
                continue;
            }
            if (msg->data.result == CURLE_OK && isRedirect(*t)) {
                redirecting_.push_back(t);
                continue;
            }
            finish(t, msg->data.result);
            remove(t);
        }
        // Each decided one at a time: a hook that throws leaves the rest for the next frame.
        while (!redirecting_.empty()) {
            auto t = std::move(redirecting_.front());
            redirecting_.pop_front();
            follow(t, nowMs);
        }
    }
    while (!deadlines_.empty() && deadlines_.front()->deadline <= nowMs) {
        auto t = active_[deadlines_.front()->slot];
        if (!t->owner.alive()) {
            cancel(t);
            continue;
        }
        std::snprintf(t->errorBuffer, sizeof t->errorBuffer, "no answer from %s within %ld ms",
                      t->url.host.c_str(), millis(t->request.timeoutMs, Request::kDefaultTimeoutMs));
        finish(t, CURLE_OPERATION_TIMEDOUT);
        remove(t);
    }

    // Only what is ready now: a listener that sends again is answered in a later frame.
    for (auto& t : ready_)
        if (!t->cancelled) delivering_.push_back(std::move(t));
    ready_.clear();
    while (!delivering_.empty()) {
        auto t = std::move(delivering_.front());
        delivering_.pop_front();
        t->done = true;
        if (t->cancelled || !t->owner.alive() || !t->listener) continue;
        auto listener = std::move(t->listener);
        try {
            listener(t->response);
        } catch (...) {
            // The rest still get their answer, in the next frame.
            ready_.insert(ready_.begin(), delivering_.begin(), delivering_.end());
            delivering_.clear();
            throw;
        }
    }
}

// Requests whose owner is gone stop, and their listeners never run. Each one is caught when it
// completes, times out or comes to start; this bounded round catches the long ones in between.
void HttpClient::dropOrphans() {
    for (size_t checked = 0; checked < kOwnerChecksPerFrame && checked < active_.size(); ++checked) {
        if (sweep_ >= active_.size()) sweep_ = 0;
        if (active_[sweep_]->owner.alive())
            ++sweep_;
        else
            cancel(std::shared_ptr<Transfer>(active_[sweep_]));  // the last one moves into its place
    }
}

void HttpClient::startWaiting() {
    size_t starts = 0;
    while (starts < kStartsPerFrame && !waiting_.empty()) {
        auto t = std::move(waiting_.front());
        waiting_.pop_front();
        if (!t->easy || t->started) continue;  // finished or cancelled while it waited
        if (!t->owner.alive()) {
            cancel(t);
            continue;
        }
        ++starts;
        t->started = curl_multi_add_handle(asMulti(multi_), t->easy) == CURLM_OK;
        if (t->started) continue;
        std::snprintf(t->errorBuffer, sizeof t->errorBuffer, "the transfer could not be started");
        finish(t, CURLE_FAILED_INIT);
        remove(t);
    }
}

void HttpClient::setOffline(bool offline) {
    forcedOffline_ = offline;
    if (!offline) offlineSince_.reset();  // back online: the next lookup is tried again
    notifyOfflineChange();
}

// Reports changes of the combined state only: going offline by hand during an automatic spell
// calls nobody. The new state is stored before the call, so a listener that switches it again is
// compared with the right value.
void HttpClient::notifyOfflineChange() {
    bool offline = isOffline();
    if (offline == notifiedOffline_) return;
    notifiedOffline_ = offline;
    offlineListeners_.call(offline);
}

bool HttpClient::autoOffline() const {
    return offlineSince_ && autoOffline(now());
}

bool HttpClient::autoOffline(double nowMs) const {
    return offlineSince_ && nowMs - *offlineSince_ < params_.offlineRetryMs;
}

bool HttpClient::isOffline() const {
    return forcedOffline_ || autoOffline();
}

void HttpClient::noteResolveFailure(const std::string& host) {
    // Asked before the state is set, so several lookups failing together write one warning. Each
    // of them still restarts the retry time.
    if (!autoOffline())
        log::warning("WARNING : HTTP : request - cannot resolve " + host +
                     "; working offline (requests fail at once for a while)");
    setAutoOffline(true);
}

void HttpClient::setAutoOffline(bool offline) {
    if (offline)
        offlineSince_ = now();
    else
        offlineSince_.reset();
    notifyOfflineChange();
}

Connection HttpClient::addOfflineListener(std::function<void(bool)> listener, WeakOwner owner) {
    return offlineListeners_.add(std::move(listener), std::move(owner));
}

HttpClient& http() {
    static HttpClient client;
    // Done on each call, so a hook that has been disconnected is put back at the next use.
    client.attachToRuntime();
    return client;
}

}  // namespace engine::net
