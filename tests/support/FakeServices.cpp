/*
 * Puts an httplib server on a thread of its own and turns each request its handlers get into a
 * RecordedRequest for serve(). There the request is logged and shown to the observer, then
 * checked, then answered by a fault, by the configured reply or by a 404, in that order. The
 * test's thread may change routes, checks and faults while serving threads look them up, so these
 * and the logs are guarded by mutex_. Lookups hand out copies, so that delays and sending happen
 * without the lock. stopping_ is atomic instead, because waiting requests poll it without the
 * lock.
 */
#include "tests/support/FakeServices.h"

#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>

#include "engine/runtime/Runtime.h"
#include "tests/support/FakeAdNetworks.h"
#include "tests/support/TestCertificate.h"

namespace testsupport {

namespace {

// The sizes are compared first because std::equal reads as many characters of b as a has.
bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, which a plain char can hold, hence
               // the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// httplib adds the peer's and its own address as headers; they were never sent.
bool isPseudoHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// A xorshift generator with a fixed, nonzero seed: the same n gives the same bytes in every run,
// and a zero state, which would repeat forever, cannot arise.
std::string garbageBytes(size_t n) {
    std::string out(n, '\0');
    uint32_t x = 2463534242u;
    for (auto& c : out) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        // The top bit is set in each byte, so the values lie between 0x80 and 0xff; low bits of
        // 0x05 give 0x85.
        c = static_cast<char>(0x80 | (x & 0x7f));  // never valid UTF-8 on its own, never JSON
    }
    return out;
}

// garbage goes before bodySize, and bodySize before body. With garbage set, bodySize 0 gives 64
// bytes and bodySize 10 gives 10; without it, bodySize 10 gives ten 'x' whatever body holds.
std::string bodyOf(const FakeReply& reply) {
    if (reply.garbage) return garbageBytes(reply.bodySize ? reply.bodySize : 64);
    if (reply.bodySize) return std::string(reply.bodySize, 'x');
    return reply.body;
}

// The names are matched exactly, case included. A fault without a row here cannot be chosen from a
// configuration.
constexpr std::pair<std::string_view, FakeFault> kFaultNames[] = {
    {"none", FakeFault::none},   {"500", FakeFault::serverError}, {"garbage", FakeFault::garbage},
    {"stall", FakeFault::stall}, {"close", FakeFault::close},     {"redirect-loop", FakeFault::redirectLoop},
    {"mixed", FakeFault::mixed}};

}  // namespace

std::optional<FakeFault> fakeFaultNamed(std::string_view name) {
    for (const auto& [n, fault] : kFaultNames)
        if (n == name) return fault;
    return std::nullopt;
}

FakeReply FakeReply::fromTable(const engine::Table& t) {
    FakeReply r;
    r.status = static_cast<int>(t.number("status", 200));
    r.body = t.text("body");
    r.contentType = t.text("contentType", r.contentType);
    // Pairs whose key or value is not text are skipped, so a header value given as a number is not
    // sent.
    if (auto headers = t.table("headers"))
        headers->forEach([&](const engine::Value& k, const engine::Value& v) {
            if (k.isText() && v.isText()) r.headers.emplace_back(k.asText(), v.asText());
        });
    r.delayMs = t.number("delayMs", 0);
    r.redirectTo = t.text("redirectTo");
    // Clamped before the cast, since converting a negative double to size_t is undefined. A
    // bodySize of -5 becomes 0, which means that body is used.
    r.bodySize = static_cast<size_t>(std::max(0.0, t.number("bodySize", 0)));
    r.chunked = t.boolean("chunked");
    r.breakHalfway = t.boolean("breakHalfway");
    r.garbage = t.boolean("garbage");
    // An unknown name becomes none here without a word; configure() refuses such a route before it
    // calls this.
    r.fault = fakeFaultNamed(t.text("fault", "none")).value_or(FakeFault::none);
    return r;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (equalsNoCase(k, name)) return v;
    return std::nullopt;
}

// FakeServicesProcess::requests() reads these same keys back from the log, so a key renamed here
// must be renamed there too.
engine::Table RecordedRequest::toTable() const {
    engine::Table h;
    for (const auto& [k, v] : headers) h.set(k, v);
    return engine::Table{{"method", method}, {"path", path}, {"target", target},
                         {"query", query},   {"headers", h}, {"body", body}};
}

std::unique_ptr<FakeServices> FakeServices::start(FakeServicesParams params, std::string* error) {
    // Returning nullptr destroys the half-built object, whose destructor calls stop(); that is why
    // stop() copes with no server and no thread.
    auto fail = [&](std::string why) -> std::unique_ptr<FakeServices> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    std::unique_ptr<FakeServices> fake(new FakeServices());
    fake->tls_ = params.tls;
    fake->stallMs_ = params.stallMs;
    if (params.tls) {
        fake->folder_.emplace("fake-services");
        if (!*fake->folder_) return fail("cannot make a folder for the certificate");
        TestCertificate cert;
        std::string why;
        if (!writeTestCertificate(fake->folder_->str(), cert, why)) return fail(why);
        fake->certificateFile_ = cert.certificateFile;
        fake->server_ =
            std::make_unique<httplib::SSLServer>(cert.certificateFile.c_str(), cert.keyFile.c_str());
    } else {
        fake->server_ = std::make_unique<httplib::Server>();
    }
    httplib::Server& server = *fake->server_;
    if (!server.is_valid()) return fail("the server could not be set up");
    // At least one thread, since a pool of none would never answer.
    int threads = std::max(1, params.threads);
    server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // One request per connection: an idle kept-alive connection would hold a serving thread.
    server.set_keep_alive_max_count(1);

    // The handler and the thread keep this raw pointer. It stays good when the unique_ptr moves to
    // the caller, and the destructor joins the thread before the members go.
    FakeServices* self = fake.get();
    auto handler = [self](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest r;
        r.method = req.method;
        r.path = req.path;
        // Splits the raw target: "/a%20b?x=1" gives target "/a%20b" and query "x=1". Without a
        // "?", q is npos and substr(0, q) keeps the whole target.
        auto q = req.target.find('?');
        if (q != std::string::npos) r.query = req.target.substr(q + 1);
        r.target = req.target.substr(0, q);
        for (const auto& [k, v] : req.headers)
            if (!isPseudoHeader(k)) r.headers.emplace_back(k, v);
        r.body = req.body;
        self->serve(r, &res);
    };
    // The pattern matches any path, so httplib does no routing of its own: replyFor() and
    // checkOf() choose by method and path, and unknown paths are recorded too.
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Delete(".*", handler);
    server.Patch(".*", handler);

    // Binding comes before the thread starts, so the port is known, and a failure reported, on the
    // caller's thread.
    fake->port_ = server.bind_to_any_port("127.0.0.1");
    if (fake->port_ <= 0) return fail("cannot listen on 127.0.0.1");
    // The wait below is needed because httplib's stop() has no effect on a server that is not
    // running yet: a stop() right after start() could miss it and then hang in join().
    fake->thread_ = std::thread([self] { self->server_->listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return fake;
}

FakeServices::~FakeServices() {
    stop();
}

// stopping_ is set first so that delayed and stalled requests wake; otherwise the join would wait
// them out, as the listening thread ends only after its pool has finished. A second call finds
// nothing to join. It must not be called from a check or the observer, which run on a pool thread
// that the join waits for.
void FakeServices::stop() {
    stopping_ = true;
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

// A later reply for the same method and path replaces the earlier one; a request already being
// answered keeps its copy.
void FakeServices::on(std::string method, std::string path, FakeReply reply) {
    std::lock_guard lock(mutex_);
    replies_[{std::move(method), std::move(path)}] = std::move(reply);
}

// Routes take effect one by one, so those before a malformed one stay configured when this returns
// false. A route without a method answers any method.
bool FakeServices::configure(const engine::Table& config, std::string* error) {
    auto routes = config.table("routes");
    if (!routes) {
        if (error) *error = "the configuration has no list \"routes\"";
        return false;
    }
    for (const auto& item : routes->items()) {
        auto route = item.tableOrNone();
        if (!route || route->text("path").empty()) {
            if (error) *error = "every route needs a \"path\"";
            return false;
        }
        if (!fakeFaultNamed(route->text("fault", "none"))) {
            if (error) *error = "there is no fault \"" + route->text("fault") + "\"";
            return false;
        }
        on(route->text("method", "*"), route->text("path"), FakeReply::fromTable(*route));
        if (std::string check = route->text("check"); !check.empty()) {
            auto named = namedAdRequestCheck(check);
            if (!named) {
                if (error) *error = "there is no request check \"" + check + "\"";
                return false;
            }
            expect(route->text("method", "*"), route->text("path"), std::move(named));
        }
    }
    return true;
}

void FakeServices::expect(std::string method, std::string path, RequestCheck check) {
    std::lock_guard lock(mutex_);
    checks_[{std::move(method), std::move(path)}] = std::move(check);
}

std::vector<std::string> FakeServices::problems() const {
    std::lock_guard lock(mutex_);
    return problems_;
}

// Sleeps in steps of 5 ms to notice stop() soon; zero or a negative time returns at once.
void FakeServices::waitUnlessStopped(double ms) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
    while (!stopping_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Setting none stores an entry and does not remove one: for a path it lifts the fault set for "*",
// and for "*" it also overrides the routes' own faults.
void FakeServices::setFault(FakeFault fault, std::string path) {
    std::lock_guard lock(mutex_);
    faults_[std::move(path)] = fault;
}

FakeFault FakeServices::faultFor(const std::string& path, const std::optional<FakeReply>& reply) {
    std::lock_guard lock(mutex_);
    FakeFault fault = reply ? reply->fault : FakeFault::none;
    if (auto it = faults_.find(path); it != faults_.end())
        fault = it->second;
    else if (auto all = faults_.find("*"); all != faults_.end())
        fault = all->second;
    if (fault != FakeFault::mixed) return fault;
    static constexpr FakeFault kTurns[] = {FakeFault::serverError, FakeFault::garbage, FakeFault::stall,
                                           FakeFault::close, FakeFault::redirectLoop};
    // The turn is shared by all paths and moves only for mixed requests, under the lock, so two at
    // once get different turns. The first gets serverError, the fifth redirectLoop, and the sixth
    // starts over (5 % 5 = 0).
    return kTurns[mixedTurn_++ % std::size(kTurns)];
}

// out must point to an httplib::Response; the header declares no such type, hence the void*.
bool FakeServices::serveFault(FakeFault fault, const RecordedRequest& request, void* out) {
    auto& res = *static_cast<httplib::Response*>(out);
    switch (fault) {
        case FakeFault::none:
        // faultFor() has already turned mixed into one of the real faults, so it is not expected
        // here.
        case FakeFault::mixed:
            return false;
        case FakeFault::serverError:
            res.status = 500;
            res.set_content("the fake service failed on purpose", "text/plain");
            return true;
        case FakeFault::garbage:
            res.status = 200;
            res.set_content(garbageBytes(4096), "application/json");
            return true;
        case FakeFault::stall:
            // Long enough that the client gives up first; bounded, so that stalled requests do
            // not hold every serving thread for good.
            waitUnlessStopped(stallMs_);
            [[fallthrough]];
        case FakeFault::close:
            // A 200 whose headers promise a body; none of it comes, and the connection closes.
            res.status = 200;
            res.set_content_provider(4096, "application/json",
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
            return true;
        case FakeFault::redirectLoop:
            res.status = 302;
            // target was cut at the "?", so the query is put back: "/a" and "x=1" give "/a?x=1",
            // the same address again.
            res.set_header("Location", request.target + (request.query.empty() ? "" : "?" + request.query));
            return true;
    }
    return false;
}

void FakeServices::setRequestObserver(std::function<void(const RecordedRequest&)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

std::string FakeServices::url(std::string_view path) const {
    std::string out = std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
    if (path.empty() || path[0] != '/') out += '/';
    out += path;
    return out;
}

// A reply for the exact method wins over one for "*".
std::optional<FakeReply> FakeServices::replyFor(const std::string& method, const std::string& path) const {
    std::lock_guard lock(mutex_);
    if (auto it = replies_.find({method, path}); it != replies_.end()) return it->second;
    if (auto it = replies_.find({"*", path}); it != replies_.end()) return it->second;
    return std::nullopt;
}

std::string FakeServices::checkOf(const RecordedRequest& request) {
    RequestCheck check;
    {
        std::lock_guard lock(mutex_);
        auto it = checks_.find({request.method, request.path});
        if (it == checks_.end()) it = checks_.find({"*", request.path});
        if (it == checks_.end()) return {};
        // The check is copied and runs without the lock, so it may itself call methods such as
        // requests(), and a slow one does not hold up other requests.
        check = it->second;
    }
    std::string problem = check(request);
    if (!problem.empty()) {
        std::lock_guard lock(mutex_);
        problems_.push_back(request.method + " " + request.path + ": " + problem);
    }
    return problem;
}

void FakeServices::serve(const RecordedRequest& request, void* out) {
    auto& res = *static_cast<httplib::Response*>(out);
    {
        std::lock_guard lock(mutex_);
        // Logged before anything is sent, so a client that has its answer finds its request in
        // requests().
        requests_.push_back(request);
        // Runs with mutex_ held, so the observer must not call methods that lock it, such as
        // requests() or on(): the mutex is not recursive.
        if (observer_) observer_(request);
    }

    if (auto problem = checkOf(request); !problem.empty()) {
        res.status = 400;
        res.set_content(problem, "text/plain");
        return;
    }
    auto reply = replyFor(request.method, request.path);
    // The fault comes before the 404, so a path with no reply can still fail as setFault() asks.
    if (serveFault(faultFor(request.path, reply), request, &res)) return;
    if (!reply) {
        res.status = 404;
        res.set_content("no reply configured for " + request.method + " " + request.path, "text/plain");
        return;
    }
    waitUnlessStopped(reply->delayMs);  // slow, but never slower than stop()

    res.status = reply->status;
    for (const auto& [k, v] : reply->headers) res.set_header(k, v);
    if (!reply->redirectTo.empty()) {
        // The default 200 becomes 302, while a configured 307 stays.
        if (res.status < 300 || res.status > 399) res.status = 302;
        res.set_header("Location", reply->redirectTo);
    }
    // Shared with the content providers, which httplib calls after serve() has returned, when a
    // local string would be gone.
    auto body = std::make_shared<std::string>(bodyOf(*reply));
    if (reply->breakHalfway) {
        // The full size is announced. For 100 bytes the first call writes 50 and the next, at
        // offset 50, returns false. This goes before chunked when both are set.
        res.set_content_provider(body->size(), reply->contentType,
                                 [body](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset == 0) sink.write(body->data(), body->size() / 2);
                                     return offset == 0;  // false closes the connection
                                 });
    } else if (reply->chunked) {
        res.set_chunked_content_provider(reply->contentType, [body](size_t offset, httplib::DataSink& sink) {
            constexpr size_t kChunk = 64 * 1024;
            if (offset >= body->size()) {
                sink.done();
                return true;
            }
            // A body of 100000 bytes goes out as 65536 and then 34464; the call after that finds
            // offset at the end and finishes the stream.
            return sink.write(body->data() + offset, std::min(kChunk, body->size() - offset));
        });
    } else {
        res.set_content(*body, reply->contentType);
    }
}

std::vector<RecordedRequest> FakeServices::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t FakeServices::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

// Only the request log is emptied; problems(), routes and faults stay.
void FakeServices::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

bool pumpFramesUntil(const std::function<bool()>& done, double timeoutMs, double frameMs) {
    using clock = std::chrono::steady_clock;
    auto deadline = clock::now() + std::chrono::duration<double, std::milli>(timeoutMs);
    // done() is asked before the clock, so a condition that already holds succeeds even with a
    // timeout of 0, and the last frame's result still counts.
    while (!done()) {
        if (clock::now() >= deadline) return false;
        // Real time has to pass even on the virtual clock, since the answers arrive from other
        // threads.
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(frameMs));
        engine::Runtime& rt = engine::runtime();
        if (rt.virtualClock())
            rt.advanceFrames(1);
        else
            rt.step();
    }
    return true;
}

}  // namespace testsupport
