/*
 * Builds contact sheets from the generated PNG and JSON files, with each frame above its name. For
 * each variant, writeGallery turns the named frames of a sheet into Tiles and hands them to
 * writeBoard, which places, draws and saves them. Loose images take the same path, as tiles that
 * cover their whole surface. Tiles borrow their surfaces, so a surface must outlive the writeBoard
 * call that uses it. A sheet or image that cannot be read ends the run with an exception.
 */
#include "tools/assetgen/Gallery.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/Sheets.h"

namespace assetgen {

namespace fs = std::filesystem;

namespace {

struct Tile {
    std::string label;
    cairo_surface_t* source;  // not owned
    int x, y, w, h;           // rectangle in the source
};

void checker(cairo_t* cr, double w, double h, double cell) {
    cairo_set_source_rgb(cr, 0.55, 0.55, 0.6);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.68, 0.68, 0.72);
    // x and y step by whole cells, so x / cell + y / cell is column plus row, and squares with an
    // even sum join one path that is filled at the end.
    for (double y = 0; y < h; y += cell)
        for (double x = 0; x < w; x += cell)
            if (static_cast<int>(x / cell + y / cell) % 2 == 0) cairo_rectangle(cr, x, y, cell, cell);
    cairo_fill(cr);
}

// Lays tiles out in rows on a checker background, each with its label under it.
void writeBoard(const std::vector<Tile>& tiles, int scale, const fs::path& out) {
    const int pad = 10 * scale, labelH = 14 * scale, rowWidth = 1000 * scale;
    int x = pad, y = pad, rowH = 0, width = 0;
    // Positions are worked out in a first pass because the surface needs its final size before
    // anything can be drawn on it.
    std::vector<std::pair<int, int>> at;
    for (const Tile& t : tiles) {
        int tw = std::max(t.w, 60 * scale);
        // At scale 1, tiles up to 60 wide advance x by 70, so fourteen fit and the fifteenth, at x
        // = 990, wraps. The x > pad test keeps a tile wider than the row from leaving an empty row
        // before it.
        if (x + tw + pad > rowWidth && x > pad) {
            x = pad;
            y += rowH + labelH + pad;
            rowH = 0;
        }
        at.emplace_back(x, y);
        x += tw + pad;
        width = std::max(width, x);
        rowH = std::max(rowH, t.h);
    }
    const int height = y + rowH + labelH + pad;
    cairo_surface_t* board = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(board);
    checker(cr, width, height, 8 * scale);
    TextStyle ts;
    ts.size = 10 * scale;
    ts.fill = rgb(20, 10, 30);
    ts.bold = false;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const Tile& t = tiles[i];
        auto [tx, ty] = at[i];
        cairo_save(cr);
        cairo_rectangle(cr, tx, ty, t.w, t.h);
        cairo_clip(cr);
        // Shifts the whole source so that its pixel (t.x, t.y) lands on (tx, ty): with t.x = 100
        // and tx = 10 the source starts at -90. The clip hides the neighbouring frames.
        cairo_set_source_surface(cr, t.source, tx - t.x, ty - t.y);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_rectangle(cr, tx - 0.5, ty - 0.5, t.w + 1, t.h + 1);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        drawText(cr, t.label, tx + std::max(t.w, 60 * scale) / 2.0, ty + t.h + labelH / 2.0, ts);
    }
    cairo_destroy(cr);
    writePng(board, out);
    cairo_surface_destroy(board);
}

}  // namespace

void writeGallery(const fs::path& root, const fs::path& galleryDir) {
    for (const Variant& variant : kVariants) {
        for (const SheetDef& sheet : kSheets) {
            const fs::path jsonPath = sheetPath(sheet, variant, root, ".json");
            std::ifstream in(jsonPath);
            if (!in) throw std::runtime_error("cannot read " + jsonPath.string());
            const nlohmann::json description = nlohmann::json::parse(in);
            cairo_surface_t* image =
                cairo_image_surface_create_from_png(sheetPath(sheet, variant, root, ".png").c_str());
            if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS)
                throw std::runtime_error("cannot read the image of " + std::string(sheet.name));
            std::vector<Tile> tiles;
            const auto& frames = description["sheet"]["frames"];
            for (const auto& [name, number] : description["frameIndex"].items()) {
                // Frame numbers in the index count from 1 and the array from 0; at() throws when a
                // number is out of range.
                const auto& f = frames.at(number.get<int>() - 1);
                tiles.push_back({name, image, f["x"], f["y"], f["width"], f["height"]});
            }
            writeBoard(tiles, variant.scale,
                       galleryDir / (std::string(sheet.name) + std::string(variant.suffix) + ".png"));
            cairo_surface_destroy(image);
        }
        std::vector<Tile> tiles;
        std::vector<cairo_surface_t*> images;
        for (const ImageDef& def : kImages) {
            cairo_surface_t* image =
                cairo_image_surface_create_from_png(imagePath(def, variant, root).c_str());
            if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS)
                throw std::runtime_error("cannot read " + imagePath(def, variant, root).string());
            images.push_back(image);
            tiles.push_back({std::string(def.name), image, 0, 0, cairo_image_surface_get_width(image),
                             cairo_image_surface_get_height(image)});
        }
        writeBoard(tiles, variant.scale, galleryDir / ("images" + std::string(variant.suffix) + ".png"));
        for (auto* image : images) cairo_surface_destroy(image);
    }
}

}  // namespace assetgen
