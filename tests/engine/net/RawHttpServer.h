/*
 * Runs one thread that polls the listening socket and the open connections. The constructor binds,
 * listens and starts that thread; bytes then pass from run() to serve(), which cuts them into
 * requests, records each one and answers it, or ends in drop(). The record is read from the
 * caller's thread through seen() while the server runs, so a mutex guards it. The connection map
 * has no lock, because the destructor touches it only after joining the thread.
 */
#pragma once
// A bare HTTP/1.1 server on 127.0.0.1 for the cases a full server library cannot play: it keeps
// connections alive and answers each request with "ok", except a request whose path starts with
// "/drop", which it reads whole and then closes the connection on without a word. It records every
// request with the number of the connection that carried it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class RawHttpServer {
  public:
    struct Seen {
        std::string method;
        std::string path;
        int connection;  // 1 for the first connection accepted, and so on
    };

    RawHttpServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        // The port in addr is still 0, so the system picks a free one and getsockname reads it
        // back. If a step fails, port_ stays 0, no thread starts and ok() is false.
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&addr), length) != 0 ||
            listen(listener_, 16) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
            return;
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~RawHttpServer() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
        for (auto& [fd, connection] : connections_) close(fd);
        if (listener_ >= 0) close(listener_);
    }
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    bool ok() const { return port_ != 0; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::vector<Seen> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

  private:
    struct Connection {
        int number;
        std::string buffer;
    };

    void run() {
        while (!stopping_) {
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (auto& [fd, connection] : connections_) fds.push_back({fd, POLLIN, 0});
            // The 20 ms limit lets the loop notice stopping_ when no socket is active, so the
            // destructor's join returns soon.
            if (poll(fds.data(), fds.size(), 20) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                int fd = accept(listener_, nullptr, nullptr);
                if (fd >= 0) connections_[fd] = {++accepted_, {}};
            }
            for (size_t i = 1; i < fds.size(); ++i)
                if (fds[i].revents) serve(fds[i].fd);
        }
    }

    void serve(int fd) {
        char chunk[4096];
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return drop(fd);
        Connection& c = connections_[fd];
        c.buffer.append(chunk, size_t(n));
        while (true) {
            size_t end = c.buffer.find("\r\n\r\n");
            if (end == std::string::npos) return;
            size_t bodyLength = 0;
            // A match at or past end lies in the body or a later request and does not count. 16 is
            // the length of the searched text, so the number starts right after it.
            if (size_t at = c.buffer.find("Content-Length: "); at != std::string::npos && at < end)
                bodyLength = std::strtoul(c.buffer.c_str() + at + 16, nullptr, 10);
            // One recv may bring part of a request or several. "GET /a HTTP/1.1" plus the blank
            // line has end 15 and needs 19 bytes; with fewer, the rest is awaited in the buffer.
            if (c.buffer.size() < end + 4 + bodyLength) return;
            std::string head = c.buffer.substr(0, end);
            c.buffer.erase(0, end + 4 + bodyLength);
            size_t space = head.find(' ');
            Seen request{head.substr(0, space), head.substr(space + 1, head.find(' ', space + 1) - space - 1),
                         c.number};
            {
                // Recorded before the answer goes out, so a client that has its answer finds its
                // request in seen().
                std::lock_guard lock(mutex_);
                seen_.push_back(request);
            }
            if (request.path.rfind("/drop", 0) == 0) return drop(fd);
            static const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
            // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising
            // SIGPIPE, which would end the test process.
            if (send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) != ssize_t(answer.size()))
                return drop(fd);
        }
    }

    void drop(int fd) {
        close(fd);
        connections_.erase(fd);
    }

    int listener_ = -1;
    int port_ = 0;
    int accepted_ = 0;
    std::map<int, Connection> connections_;  // the server's thread only
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
};

}  // namespace testsupport
