#pragma once
// Review boards: pictures of screens and sheets for a person to look at, not tests. Only the review
// program (tests/review, `make review`) draws them, into $PLIMMETS_REVIEW_DIR (the make target sets
// it), else <build>/review; the test suite never writes into the build folder.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/backend/Backend.h"

namespace testsupport {

inline std::filesystem::path reviewFolder() {
    const char* dir = std::getenv("PLIMMETS_REVIEW_DIR");
    std::filesystem::path folder = dir && *dir ? dir : std::filesystem::path(PLIMMETS_BINARY_DIR) / "review";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

// Draws a frame and writes it as <review folder>/<name>.png; false when it could not be written.
inline bool drawReviewBoard(engine::Backend& backend, const std::string& name) {
    backend.drawFrame();
    return backend.screenshot((reviewFolder() / (name + ".png")).string());
}

}  // namespace testsupport
