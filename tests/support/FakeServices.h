#pragma once
// A fake of the outside services for tests: a real HTTP server on 127.0.0.1 at a port of its own
// choosing, run by the test itself. It answers each request from the replies configured for its
// method and path (404 otherwise), can be slow, broken, oversized or a redirect, and records every
// request it gets, so that a test asserts the exact requests the game sent. With tls it serves
// https with a fresh self-signed certificate (certificateFile() is what a client must trust).
// It can also turn faulty, for one path or for all (FakeFault: errors, garbage, stalls, closed
// connections, redirect loops).
//
// The program fake_services (FakeServicesMain.cpp) puts the same server around a JSON file, for
// runs of the game binary.

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Value.h"
#include "tests/support/TempDir.h"

namespace httplib {
class Server;
}

namespace testsupport {

using FakeHeaders = std::vector<std::pair<std::string, std::string>>;

// How a faulty service answers, in place of its reply (or of a 404 where it has none):
//   serverError   "500"            a 500 with a short text
//   garbage       "garbage"        a 200 of 4 KiB of bytes that are no text, called JSON
//   stall         "stall"          no answer for stallMs (longer than a client's deadline), then
//                                  the connection closes
//   close         "close"          a 200 whose headers promise a body, then the connection closes
//   redirectLoop  "redirect-loop"  a 302 back to the very address asked
//   mixed         "mixed"          each request the next of the five above, in that order
//   none          "none"           the reply as configured (to exempt a path from a fault for all)
enum class FakeFault { none, serverError, garbage, stall, close, redirectLoop, mixed };
// The fault of a name above; nothing for any other name.
std::optional<FakeFault> fakeFaultNamed(std::string_view name);

struct FakeReply {
    int status = 200;
    std::string body = {};
    std::string contentType = "text/plain";
    FakeHeaders headers = {};
    double delayMs = 0;           // answer only after this long (a slow service)
    std::string redirectTo = {};  // a Location header; the status becomes 302 unless it is a 3xx
    size_t bodySize = 0;          // when not 0: a body of this many 'x' in place of body
    bool chunked = false;         // sent in chunks, without a Content-Length
    bool breakHalfway = false;    // the connection closes after half the body
    bool garbage = false;         // bytes that are no text at all, in place of body (bodySize long)
    // "fault" in the configuration: the route answers with that fault.
    FakeFault fault = FakeFault::none;

    // A reply from a JSON object with the same field names (the fake_services configuration).
    static FakeReply fromTable(const engine::Table& t);
};

struct RecordedRequest {
    std::string method;
    std::string path;    // percent-decoded, as routes match it
    std::string target;  // the path as sent, still percent-encoded
    std::string query;   // as sent, without "?"
    FakeHeaders headers;
    std::string body;

    // The first header of that name, compared without case.
    std::optional<std::string> header(std::string_view name) const;
    // As a JSON object (method, path, query, headers, body), for the program's request log.
    engine::Table toTable() const;
};

// A check of a request: empty when it is right, else what is wrong with it.
using RequestCheck = std::function<std::string(const RecordedRequest&)>;

struct FakeServicesParams {
    bool tls = false;
    int threads = 32;  // requests served at once
    // How long a stalled request holds its connection (or until stop()).
    double stallMs = 20000;
};

class FakeServices {
  public:
    // Listening when it returns; nullptr (with the reason in *error) when it cannot.
    static std::unique_ptr<FakeServices> start(FakeServicesParams params = {}, std::string* error = nullptr);
    ~FakeServices();
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    // The reply to method ("GET", "POST", ...; "*" for any) on path (without the query).
    void on(std::string method, std::string path, FakeReply reply);
    // Checks every request to method ("*" for any) and path; one that fails is answered 400 with
    // the problem, which is kept.
    void expect(std::string method, std::string path, RequestCheck check);
    std::vector<std::string> problems() const;
    // Replies from {"routes": [{"method", "path", and FakeReply's fields}]}; false with a reason
    // when the configuration is malformed. A route's "check" names an ad network's request check
    // (FakeAdNetworks.h).
    bool configure(const engine::Table& config, std::string* error = nullptr);
    // Every request to path ("*": to any path, with a route or not) answers with the fault from
    // now on; a path's own fault goes before the one for every path, and both before a route's.
    void setFault(FakeFault fault, std::string path = "*");
    // Called on the server's thread for every request, before it is answered.
    void setRequestObserver(std::function<void(const RecordedRequest&)> observer);

    int port() const { return port_; }
    // "http://127.0.0.1:PORT" followed by the path ("https://..." with tls).
    std::string url(std::string_view path = "/") const;
    const std::string& certificateFile() const { return certificateFile_; }

    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;
    void clearRequests();

    // Stops listening; replies being delayed end at once. Called by the destructor.
    void stop();

  private:
    FakeServices() = default;
    void serve(const RecordedRequest& request, void* response);
    // Runs the route's check; the problem, or empty.
    std::string checkOf(const RecordedRequest& request);
    std::optional<FakeReply> replyFor(const std::string& method, const std::string& path) const;
    // The fault that answers the request (none when it is answered as configured).
    FakeFault faultFor(const std::string& path, const std::optional<FakeReply>& reply);
    // Sleeps that long, or until stop() begins.
    void waitUnlessStopped(double ms) const;
    // Answers with the fault; false when it is none.
    bool serveFault(FakeFault fault, const RecordedRequest& request, void* response);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::optional<TempDir> folder_;  // holds the certificate and key with tls
    std::string certificateFile_;
    bool tls_ = false;
    double stallMs_ = 0;

    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, FakeReply> replies_;
    std::map<std::pair<std::string, std::string>, RequestCheck> checks_;
    std::vector<std::string> problems_;
    std::vector<RecordedRequest> requests_;
    std::map<std::string, FakeFault> faults_;  // by path, "*" for every one
    size_t mixedTurn_ = 0;
    std::function<void(const RecordedRequest&)> observer_;
    std::atomic<bool> stopping_{false};
};

// Runs frames of the process's runtime, really waiting frameMs between them, until done() holds or
// timeoutMs of real time passed; true when done() held. For network answers, which come in real time.
bool pumpFramesUntil(const std::function<bool()>& done, double timeoutMs = 5000,
                     double frameMs = 1000.0 / 60.0);

}  // namespace testsupport
