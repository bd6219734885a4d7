#pragma once
// Runs the real binary headless over a documents folder and gathers what it printed.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Json.h"
#include "tests/support/RunBinary.h"

namespace startuptest {

using testsupport::GameRun;

// `prefix` goes before the binary (another user to run it as, say).
inline GameRun runGame(const std::filesystem::path& documents, const std::string& extra = "",
                       const std::string& frames = "--frames 5", const std::string& prefix = "") {
    // The temporary folder too is the test's own, never the machine-wide default.
    return testsupport::runCommand(prefix + std::string(PLIMMETS_BINARY_DIR) + "/plimmets --headless " +
                                   frames + " --documents '" + documents.string() + "' --temporary '" +
                                   (documents / "temporary").string() + "' " + extra);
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
