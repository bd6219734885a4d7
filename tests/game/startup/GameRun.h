#pragma once
// Runs the real binary headless over a documents folder and gathers what it printed.

#include <filesystem>
#include <string>

#include "engine/storage/Files.h"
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
    return engine::files::read(file.string()).value_or("");
}

// The file's JSON object; empty when it is missing or holds none.
inline engine::Table readJson(const std::filesystem::path& file) {
    return testsupport::readJsonFile(file.string());
}

}  // namespace startuptest
