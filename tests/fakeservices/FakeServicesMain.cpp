// fake_services: the tests' fake of the outside services as a program, for runs of the game binary.
//
//   fake_services [--config FILE] [--fault MODE | --fault PATH=MODE]... [--port-file FILE]
//                 [--requests FILE] [--tls] [--lifetime-ms N] [--stall-ms N]
//
// FILE holds {"routes": [{"method": "GET", "path": "/x", "status": 200, "body": "...", ...}]} (the
// fields of FakeReply; "fault": MODE makes one route faulty). --fault MODE makes every request
// faulty, to any path; --fault PATH=MODE one path (before the fault for all, so "=none" exempts a
// path). MODE is one of 500, garbage, stall, close, redirect-loop, mixed or none (FakeServices.h);
// a stalled request holds its connection for --stall-ms (20 s). A run needs a configuration or a
// fault. Once listening on 127.0.0.1 it writes its port to --port-file (and prints it), appends
// every request it gets to --requests as one JSON line, and runs until SIGTERM or SIGINT, or until
// --lifetime-ms has passed (10 minutes by default, so that none is left behind).

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Json.h"
#include "engine/storage/Files.h"
#include "tests/support/FakeServices.h"

namespace {

volatile sig_atomic_t gStop = 0;

extern "C" void onSignal(int) {
    gStop = 1;
}

int usage() {
    std::fputs(
        "usage: fake_services [--config FILE] [--fault MODE | --fault PATH=MODE]... [--port-file FILE]\n"
        "                     [--requests FILE] [--tls] [--lifetime-ms N] [--stall-ms N]\n"
        "MODE: 500, garbage, stall, close, redirect-loop, mixed or none\n",
        stderr);
    return 2;
}

// One JSON line per request. A body that is no text is logged by its size.
std::string line(const testsupport::RecordedRequest& request) {
    engine::Table t = request.toTable();
    auto encoded = engine::json::encode(t);
    if (!encoded.text) {
        t.set("body", "<" + std::to_string(request.body.size()) + " bytes that are not text>");
        encoded = engine::json::encode(t);
    }
    return encoded.text.value_or("{}") + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::string config, portFile, requestsFile;
    bool tls = false;
    long lifetimeMs = 10 * 60 * 1000;
    double stallMs = testsupport::FakeServicesParams{}.stallMs;
    std::vector<std::pair<std::string, testsupport::FakeFault>> faults;  // by path, "*" for all
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--config" && next(config)) continue;
        if (a == "--port-file" && next(portFile)) continue;
        if (a == "--requests" && next(requestsFile)) continue;
        if (a == "--tls") {
            tls = true;
            continue;
        }
        if (a == "--lifetime-ms" && next(v)) {
            lifetimeMs = std::atol(v.c_str());
            continue;
        }
        if (a == "--stall-ms" && next(v)) {
            stallMs = std::atof(v.c_str());
            continue;
        }
        if (a == "--fault" && next(v)) {
            const size_t equals = v.rfind('=');
            std::string path = equals == std::string::npos ? "*" : v.substr(0, equals);
            auto fault = testsupport::fakeFaultNamed(equals == std::string::npos ? v : v.substr(equals + 1));
            if (!fault || path.empty()) {
                std::fprintf(stderr, "fake_services: no such fault: %s\n", v.c_str());
                return usage();
            }
            faults.emplace_back(std::move(path), *fault);
            continue;
        }
        return usage();
    }
    if (config.empty() && faults.empty()) return usage();

    std::optional<engine::Table> routes;
    if (!config.empty()) {
        auto text = engine::files::read(config);
        auto decoded = text ? engine::json::decode(*text) : engine::json::DecodeResult{};
        if (!decoded.value || !decoded.value->isTable()) {
            std::fprintf(stderr, "fake_services: %s is not a JSON object\n", config.c_str());
            return 1;
        }
        routes = decoded.value->asTable();
    }
    std::string error;
    // Stalled requests hold their threads: room for many at once.
    auto fake = testsupport::FakeServices::start({.tls = tls, .threads = 64, .stallMs = stallMs}, &error);
    if (!fake) {
        std::fprintf(stderr, "fake_services: %s\n", error.c_str());
        return 1;
    }
    if (routes && !fake->configure(*routes, &error)) {
        std::fprintf(stderr, "fake_services: %s: %s\n", config.c_str(), error.c_str());
        return 1;
    }
    for (const auto& [path, fault] : faults) fake->setFault(fault, path);

    int log = -1;
    if (!requestsFile.empty()) {
        log = ::open(requestsFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (log < 0) {
            std::fprintf(stderr, "fake_services: cannot open %s\n", requestsFile.c_str());
            return 1;
        }
    }
    std::mutex logMutex;
    fake->setRequestObserver([&](const testsupport::RecordedRequest& r) {
        if (log < 0) return;
        std::string l = line(r);
        std::lock_guard lock(logMutex);
        // One write per line, so that a reader never sees half of one.
        ssize_t ignored = ::write(log, l.data(), l.size());
        (void)ignored;
    });

    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    // The port goes out last: whoever waits for it may send at once.
    if (!portFile.empty() && !engine::files::writeAtomic(portFile, std::to_string(fake->port()))) {
        std::fprintf(stderr, "fake_services: cannot write %s\n", portFile.c_str());
        return 1;
    }
    std::printf("%d\n", fake->port());
    std::fflush(stdout);

    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(lifetimeMs);
    while (!gStop && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    fake->stop();
    if (log >= 0) ::close(log);
    return 0;
}
