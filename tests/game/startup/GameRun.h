#pragma once
// Runs the real binary headless over a documents folder and gathers what it printed.

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Json.h"

namespace startuptest {

struct GameRun {
    int status = -1;     // as pclose gives it: 0 for a clean exit
    std::string output;  // standard output and error together
};

// `prefix` goes before the binary (another user to run it as, say).
inline GameRun runGame(const std::filesystem::path& documents, const std::string& extra = "",
                       const std::string& frames = "--frames 5", const std::string& prefix = "") {
    // The temporary folder too is the test's own, never the machine-wide default.
    std::string cmd = prefix + std::string(PLIMMETS_BINARY_DIR) + "/plimmets --headless " + frames +
                      " --documents '" + documents.string() + "' --temporary '" +
                      (documents / "temporary").string() + "' " + extra + " 2>&1";
    GameRun run;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) run.output.append(buf.data(), n);
    run.status = pclose(pipe);
    return run;
}

inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The file's JSON object; empty when it is missing or holds none.
inline engine::Table readJson(const std::filesystem::path& file) {
    auto decoded = engine::json::decode(readText(file));
    return decoded.value ? decoded.value->asTable() : engine::Table();
}

}  // namespace startuptest
