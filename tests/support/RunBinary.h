#pragma once
// Runs a command line (the real binary, as a player's shell would) and keeps what it printed; and
// reads back the JSON files such a run leaves in its documents folder.

#include <array>
#include <cstdio>
#include <string>

#include "engine/core/Json.h"
#include "engine/storage/Files.h"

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

// The JSON object in the file; an empty table when it is missing or holds no object.
inline engine::Table readJsonFile(const std::string& path) {
    auto text = engine::files::read(path);
    auto decoded = text ? engine::json::decode(*text) : engine::json::DecodeResult{};
    return decoded.value ? decoded.value->asTable() : engine::Table();
}

}  // namespace testsupport
