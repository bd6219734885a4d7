#pragma once
// Starts a helper program of the tests (the fake services, db_lock) as a process of its own and
// waits until it says it is ready by making a file.

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/Files.h"

extern char** environ;

namespace testsupport {

// The program's process id once `readyFile` holds something; -1 with the reason in error when it
// could not start, ended first, or took longer than 10 s.
inline pid_t spawnUntilReady(std::vector<std::string> args, const std::string& readyFile,
                             std::string& error) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        error = "cannot start " + args[0];
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto text = engine::files::read(readyFile); text && !text->empty()) return pid;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            error = args[0] + " ended before it was ready";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    error = args[0] + " was not ready within 10 s";
    return pid;  // still running: the caller ends it
}

}  // namespace testsupport
