// N GET requests sent at once through our HTTP client (all N in flight: sent, not yet answered),
// beside raw libcurl multi doing the same N transfers with the same options, the same start budget
// per frame (16) and the same polling per frame (add, curl_multi_perform, read what completed),
// against one loopback keep-alive server that the benchmark starts itself (an epoll loop per
// thread, several threads, far faster than either client). Frames run back to back. Each side runs
// several times in turn; the figures are medians of the client thread's CPU time for the whole run
// (sending included; CPU time, because the machine may be busy), and the worst single frame of
// ours. Prints ratio_http_to_curl_N=X and worst_frame_ms_N=X per N.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/net/Http.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kStartsPerFrame = 16;  // the client's own budget
// Two minutes of real time per run, checked between frames. A run that reaches it stops with
// finished still false, so a lost answer can't hang the benchmark.
constexpr double kGiveUpMs = 120000;

// CPU time of the calling thread alone, so the server's threads aren't counted although they share
// the process. For example, 2 s and 500,000,000 ns give 2000 + 500 = 2500 ms.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Answers every request "ok" on a kept connection. Each thread has a listening socket of its own
// on the shared port (SO_REUSEPORT), so the kernel spreads connections among them.
class LoopbackServer {
  public:
    // The first socket binds port 0, which lets the kernel pick a free port. getsockname reads it
    // back into port_, and the later sockets bind that same number. If a bind or listen fails,
    // port_ goes back to 0, which the caller must check; workers already started run on until the
    // destructor joins them.
    explicit LoopbackServer(int threads) {
        for (int i = 0; i < threads; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            int on = 1;
            // Must be set on every socket before its bind, the first included, or the later binds
            // to the same port are refused.
            setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(static_cast<uint16_t>(port_));
            socklen_t length = sizeof addr;
            if (bind(fd, reinterpret_cast<sockaddr*>(&addr), length) != 0 || listen(fd, 4096) != 0) {
                close(fd);
                port_ = 0;
                return;
            }
            getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
            port_ = ntohs(addr.sin_port);
            workers_.emplace_back([this, fd] { serve(fd); });
        }
    }
    // The flag has to be set before joining, since serve() leaves its loop only when it sees it.
    // An idle worker notices within about 20 ms, its epoll_wait timeout.
    ~LoopbackServer() {
        stopping_ = true;
        for (auto& w : workers_) w.join();
    }
    int port() const { return port_; }

  private:
    // One worker's loop, which owns its listener, its epoll set and the connections it accepts, so
    // nothing but stopping_ is shared with other threads. Requests aren't parsed: each blank line
    // that ends a header block earns one answer, whatever the path. That holds only for requests
    // without a body, such as GET.
    void serve(int listener) {
        static const std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok";
        int ep = epoll_create1(0);
        epoll_event ev{.events = EPOLLIN, .data = {.fd = listener}};
        epoll_ctl(ep, EPOLL_CTL_ADD, listener, &ev);
        std::unordered_map<int, std::string> pending;  // per connection: bytes of an unfinished request
        std::vector<epoll_event> events(256);
        char buffer[16384];
        while (!stopping_) {
            int n = epoll_wait(ep, events.data(), int(events.size()), 20);
            for (int i = 0; i < n; ++i) {
                int fd = events[i].data.fd;
                if (fd == listener) {
                    // Takes every waiting connection, ending when accept4 returns a negative
                    // value. The listener is non-blocking, otherwise the last call would wait and
                    // stall the connections already open.
                    while (true) {
                        int c = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
                        if (c < 0) break;
                        epoll_event cev{.events = EPOLLIN, .data = {.fd = c}};
                        epoll_ctl(ep, EPOLL_CTL_ADD, c, &cev);
                    }
                    continue;
                }
                std::string& in = pending[fd];
                bool closed = false;
                // Reads until the socket is drained. EAGAIN only means nothing more for now and
                // keeps the connection; 0 means the peer closed it, and other errors close it too.
                while (true) {
                    ssize_t got = recv(fd, buffer, sizeof buffer, 0);
                    if (got > 0) {
                        in.append(buffer, size_t(got));
                        continue;
                    }
                    closed = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                    break;
                }
                std::string out;
                size_t at = 0;
                // One read may hold several requests or part of one. With two complete requests
                // and the start of a third, two answers are joined in out, at stops after the
                // second blank line, and the erase keeps only the third's beginning for the next
                // read.
                for (size_t end; (end = in.find("\r\n\r\n", at)) != std::string::npos; at = end + 4)
                    out += answer;
                in.erase(0, at);
                if (!out.empty()) closed = closed || send(fd, out.data(), out.size(), MSG_NOSIGNAL) < 0;
                if (closed) {
                    epoll_ctl(ep, EPOLL_CTL_DEL, fd, nullptr);
                    close(fd);
                    // The reference in dies here, so this comes last. Without the erase, a new
                    // connection given the same descriptor number would inherit the old one's
                    // leftover bytes.
                    pending.erase(fd);
                }
            }
        }
        for (auto& [fd, rest] : pending) close(fd);
        close(ep);
        close(listener);
    }

    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> workers_;
};

// What one run of either side measured. cpuMs and wallMs cover the whole run with its set-up and
// clean-up, while the worst-frame figures cover single calls of the frame function. The times mean
// something only when finished is true and failed is 0.
struct Run {
    double cpuMs = 0;
    double wallMs = 0;
    double worstFrameMs = 0;      // the slowest frame's CPU time: the network phase's own work
    double worstFrameWallMs = 0;  // the slowest frame's real time, preemption on a busy machine included
    int frames = 0;
    int failed = 0;
    bool finished = false;
};

std::string addressOf(int port, int i) {
    return "http://127.0.0.1:" + std::to_string(port) + "/n/" + std::to_string(i);
}

// Frames back to back until done() holds, each timed.
template <class Frame, class Done>
void runFrames(Run& run, Frame frame, Done done) {
    // done() is asked before each frame, so a run with nothing to do has no frames. Nothing sleeps
    // between frames: polling while no answer is ready also costs CPU time and raises the frame
    // count.
    auto start = Clock::now();
    while (!done() && msSince(start) < kGiveUpMs) {
        auto t0 = Clock::now();
        double cpu0 = threadCpuMs();
        frame();
        run.worstFrameMs = std::max(run.worstFrameMs, threadCpuMs() - cpu0);
        run.worstFrameWallMs = std::max(run.worstFrameWallMs, msSince(t0));
        ++run.frames;
    }
}

[[gnu::noinline]] Run runOurs(int n, int port) {
    Run run;
    double cpu0 = threadCpuMs();
    auto wall0 = Clock::now();
    {
        // The client lives in an inner block so that its destruction falls inside the measured
        // time, as curl's clean-up does in runCurl.
        engine::net::HttpClient client;
        int answered = 0;
        // All n requests are handed over before the first frame. The callbacks hold references to
        // answered and run, which the frames below wait on.
        for (int i = 0; i < n; ++i)
            client.get(addressOf(port, i), [&](const engine::net::Response& r) {
                ++answered;
                if (r.isError() || r.body != "ok") ++run.failed;
            });
        runFrames(
            run, [&] { client.poll(); }, [&] { return answered == n; });
        run.finished = answered == n;
    }
    run.cpuMs = threadCpuMs() - cpu0;
    run.wallMs = msSince(wall0);
    return run;
}

// The anchor: what the client asks of libcurl for a GET to this machine, and no more.
struct RawTransfer {
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string url;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

size_t rawBody(char* data, size_t size, size_t count, void* user) {
    static_cast<RawTransfer*>(user)->body.append(data, size * count);
    // Returning any other number than the bytes received makes libcurl abort the transfer with a
    // write error.
    return size * count;
}

size_t rawHeader(char* data, size_t size, size_t count, void* user) {
    std::string_view line(data, size * count);
    // The status line and the closing blank line have no colon and are passed over.
    // "Content-Length: 2" is stored as the name and " 2", with the leading space and line ending
    // kept.
    if (auto colon = line.find(':'); colon != std::string_view::npos)
        static_cast<RawTransfer*>(user)->headers.emplace_back(line.substr(0, colon), line.substr(colon + 1));
    return size * count;
}

void setUp(RawTransfer& t) {
    CURL* e = t.easy = curl_easy_init();
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // curl_easy_setopt is variadic and converts nothing, so numbers must be passed as exactly long
    // or curl_off_t; hence the casts and the L suffixes.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(engine::net::Request::kDefaultConnectTimeoutMs));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(engine::net::Request::kDefaultTimeoutMs));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(engine::net::Request::kDefaultMaxBytes));
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, rawBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, rawHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
    // Matches every host, so a proxy set in the environment can't come between the client and the
    // loopback server.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 0L);
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    // A header name with nothing after the colon tells libcurl to leave that header out. The list
    // isn't copied, so it's kept in t and freed only after the handle.
    t.headerList = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
}

[[gnu::noinline]] Run runCurl(int n, int port) {
    Run run;
    double cpu0 = threadCpuMs();
    auto wall0 = Clock::now();
    CURLM* multi = curl_multi_init();
    std::deque<std::unique_ptr<RawTransfer>> waiting;
    // Handles are created and configured inside the measured time, since cpu0 is already taken.
    for (int i = 0; i < n; ++i) {
        auto t = std::make_unique<RawTransfer>();
        t->url = addressOf(port, i);
        setUp(*t);
        waiting.push_back(std::move(t));
    }
    int answered = 0;
    auto frame = [&] {
        // Starts at most 16 transfers a frame: 200 requests need 13 frames to get going, twelve of
        // 16 and one of 8.
        for (size_t s = 0; s < kStartsPerFrame && !waiting.empty(); ++s) {
            curl_multi_add_handle(multi, waiting.front()->easy);
            // Ownership passes from the queue to the pointer stored under CURLOPT_PRIVATE; the
            // completion loop below gets it back and deletes the object.
            waiting.front().release();
            waiting.pop_front();
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            RawTransfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            long status = 0;
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
            ++answered;
            // msg is read before curl_multi_remove_handle, which invalidates it. After that the
            // order matters too: detach the handle, clean it up, free its header list, and only
            // then delete the object that holds them.
            if (msg->data.result != CURLE_OK || status != 200 || t->body != "ok") ++run.failed;
            curl_multi_remove_handle(multi, t->easy);
            curl_easy_cleanup(t->easy);
            curl_slist_free_all(t->headerList);
            delete t;
        }
    };
    runFrames(run, frame, [&] { return answered == n; });
    run.finished = answered == n;
    curl_multi_cleanup(multi);
    run.cpuMs = threadCpuMs() - cpu0;
    run.wallMs = msSince(wall0);
    return run;
}

// Takes a copy, so sorting leaves the caller's order alone. An odd count gives the middle value
// (index 15 of 31), an even one the upper of the two middle values, and an empty list 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// "median (min-max)" of the runs' times.
std::string spread(const std::vector<double>& v) {
    char text[64];
    // Both iterators are dereferenced, so v must not be empty. Times of 3, 1 and 2 give "2.0
    // (1.0-3.0)".
    auto [low, high] = std::minmax_element(v.begin(), v.end());
    std::snprintf(text, sizeof text, "%.1f (%.1f-%.1f)", median(v), *low, *high);
    return text;
}

void BM_HttpRequestsInFlight(benchmark::State& state) {
    const int n = int(state.range(0));
    const int rounds = n >= 20000 ? 5 : n >= 2000 ? 11 : 31;  // small runs are noisier
    // Raises the soft limit on open files to the hard one. Client and server share this process,
    // so each connection takes two descriptors.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    // Comes before the server's threads start, because libcurl's global set-up isn't thread-safe
    // in every build.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    LoopbackServer server(4);
    if (!server.port()) {
        state.SkipWithError("no loopback server");
        return;
    }
    for (auto _ : state) {
        std::vector<double> ours, theirs;
        double worstFrame = 0, worstCurlFrame = 0, worstWall = 0;
        int frames = 0, curlFrames = 0;
        // A round of each first, unmeasured: the allocator and the server's threads warm up.
        runOurs(n, server.port());
        runCurl(n, server.port());
        for (int round = 0; round < rounds; ++round) {
            Run a = runOurs(n, server.port());
            Run b = runCurl(n, server.port());
            // One failed or unfinished run drops the whole measurement, since its time would cover
            // less work than the other side's.
            if (!a.finished || !b.finished || a.failed || b.failed) {
                state.SkipWithError("requests failed or never finished");
                return;
            }
            ours.push_back(a.cpuMs);
            theirs.push_back(b.cpuMs);
            worstFrame = std::max(worstFrame, a.worstFrameMs);
            worstCurlFrame = std::max(worstCurlFrame, b.worstFrameMs);
            worstWall = std::max(worstWall, a.worstFrameWallMs);
            frames += a.frames;
            curlFrames += b.frames;
        }
        // Above 1 means our client used more CPU than raw libcurl: 30 ms against 20 ms gives 1.50.
        double ratio = median(ours) / median(theirs);
        std::printf("ratio_http_to_curl_%d=%.2f\n", n, ratio);
        std::printf("worst_frame_ms_%d=%.2f\n", n, worstFrame);
        std::printf(
            "  CPU ms per run, median (min-max) of %d: http %s, curl %s; worst frame CPU: curl %.2f ms; "
            "worst frame real time: http %.2f ms; frames per run: http %d, curl %d\n",
            rounds, spread(ours).c_str(), spread(theirs).c_str(), worstCurlFrame, worstWall, frames / rounds,
            curlFrames / rounds);
        std::fflush(stdout);
        // Google Benchmark expects seconds here, hence the division. The time reported is one
        // median run of ours, not the sum of the rounds.
        state.SetIterationTime(median(ours) / 1000);
        state.counters["ratio"] = ratio;
        state.counters["worst_frame_ms"] = worstFrame;
        state.counters["curl_ms"] = median(theirs);
    }
}

// A single iteration is enough, because the loop body repeats the runs itself. UseManualTime makes
// the reported time the one set there instead of the length of the whole body, which also holds
// the warm-up and curl's runs.
BENCHMARK(BM_HttpRequestsInFlight)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
