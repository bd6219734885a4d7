// Review boards: every frame of every sheet and every loose image, laid out with its name.
#pragma once

#include <filesystem>

namespace assetgen {

// Reads the generated sheets and images under root (as a player would) and writes one board per sheet
// and variant, plus one per variant for the loose images, into galleryDir.
void writeGallery(const std::filesystem::path& root, const std::filesystem::path& galleryDir);
// Writes mock-ups of the home screen and of a game, composed from the generated files.
void writeMockups(const std::filesystem::path& root, const std::filesystem::path& galleryDir);

}  // namespace assetgen
