// Renders frames, packs them into sheet images and writes each sheet's description beside it.
#pragma once

#include <cairo.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/assetgen/Manifest.h"

namespace assetgen {

struct PackedFrame {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;  // pixels
};

// Places rectangles (their width and height set) on shelves with `padding` pixels between them;
// fills in x and y and returns the sheet size.
std::pair<int, int> packShelves(std::vector<PackedFrame>& frames, int padding);

// Draws one picture of w x h points at the given scale into a new surface (the caller destroys it).
// Throws std::runtime_error when there is no drawing for the name.
cairo_surface_t* renderFrame(std::string_view sheet, std::string_view name, int w, int h, int scale);
cairo_surface_t* renderImage(const ImageDef& image, int scale);

// Writes <folder>/<name><suffix>.png and .json under root.
void writeSheet(const SheetDef& sheet, const Variant& variant, const std::filesystem::path& root);
// Writes <folder>/<name><suffix>.png under root.
void writeImage(const ImageDef& image, const Variant& variant, const std::filesystem::path& root);

std::filesystem::path sheetPath(const SheetDef& sheet, const Variant& variant,
                                const std::filesystem::path& root, const char* extension);
std::filesystem::path imagePath(const ImageDef& image, const Variant& variant,
                                const std::filesystem::path& root);

// Writes a PNG through a temporary file in the same folder, so a reader never sees half a file.
void writePng(cairo_surface_t* surface, const std::filesystem::path& path);
void writeText(const std::string& text, const std::filesystem::path& path);

}  // namespace assetgen
