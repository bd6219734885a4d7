#pragma once
// Runs a command line (the real binary, as a player's shell would) and keeps what it printed.

#include <array>
#include <cstdio>
#include <string>

namespace testsupport {

struct GameRun {
    int status = -1;     // as pclose gives it: WEXITSTATUS for the exit code
    std::string output;  // standard output and error together
};

inline GameRun runCommand(const std::string& command) {
    GameRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) run.output.append(buf.data(), n);
    run.status = pclose(pipe);
    return run;
}

}  // namespace testsupport
