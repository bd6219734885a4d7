#pragma once
// Runs a command line in the background (the real binary, as a player's shell would start it), so
// that a test can watch what it does while it runs and end it as a crash or the system would:
// with SIGKILL, which no handler sees and after which nothing more is saved.

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

extern char** environ;

namespace testsupport {

class BackgroundRun {
  public:
    // Output (standard and error) goes to outputFile. False when the shell could not start.
    bool start(const std::string& command, const std::string& outputFile) {
        const std::string line = "exec " + command + " >'" + outputFile + "' 2>&1";
        const char* argv[] = {"/bin/sh", "-c", line.c_str(), nullptr};
        return posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) == 0;
    }
    ~BackgroundRun() { kill(SIGKILL); }

    // Checks done() every few milliseconds until it holds (true), the process ended or timeoutMs of
    // real time passed (false).
    bool waitFor(const std::function<bool()>& done, double timeoutMs = 30000) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            if (done()) return true;
            if (ended()) return done();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    // Sends the signal and waits for the process to end. Returns the wait status.
    int kill(int signal) {
        if (pid_ <= 0) return status_;
        ::kill(pid_, signal);
        waitpid(pid_, &status_, 0);
        pid_ = -1;
        return status_;
    }

    bool ended() {
        if (pid_ <= 0) return true;
        if (waitpid(pid_, &status_, WNOHANG) != pid_) return false;
        pid_ = -1;
        return true;
    }

  private:
    pid_t pid_ = -1;
    int status_ = -1;
};

}  // namespace testsupport
