/*
 * Turns manifest entries into files: each frame or loose image is drawn with cairo, converted to
 * PNG rows and put in place by a rename. For a sheet, writeSheet renders the frames, has
 * packShelves choose their positions, paints them onto one surface, and writes the PNG followed by
 * a JSON description of the same positions. Loose images take the shorter path through renderImage
 * and writePng. Surfaces are raw cairo pointers, so the function holding one destroys it on both
 * the normal and the throwing path. Nothing here keeps state between calls, and main runs these
 * writers as tasks on several threads.
 */
#include "tools/assetgen/Sheets.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "tools/assetgen/Creatures.h"
#include "tools/assetgen/Interface.h"
#include "tools/assetgen/Pages.h"

namespace assetgen {

namespace fs = std::filesystem;

// Sorts pointers and not the frames themselves, so the caller's vector keeps its order; writeSheet
// depends on that to match frames to surfaces by index. An empty list gives width 0 and height 2 *
// padding.
std::pair<int, int> packShelves(std::vector<PackedFrame>& frames, int padding) {
    std::vector<PackedFrame*> order;
    long long area = 0;
    int widest = 0;
    for (auto& f : frames) {
        order.push_back(&f);
        // Widened before the multiplication, so the product and the sum are computed in 64 bits.
        area += static_cast<long long>(f.width + padding) * (f.height + padding);
        widest = std::max(widest, f.width + padding);
    }
    // Tallest first, so the first frame on a shelf sets its height and little space is lost below
    // the others. std::sort is not stable; the tie-break on name keeps the layout the same from
    // run to run.
    std::sort(order.begin(), order.end(), [](const PackedFrame* a, const PackedFrame* b) {
        return a->height != b->height ? a->height > b->height : a->name < b->name;
    });
    // Aims for a roughly square sheet with 15% spare area, but never narrower than the widest
    // frame with padding on both sides. One 100 x 50 frame with padding 2 has area 102 * 52 =
    // 5304, whose padded root rounds up to 79, so 104 wins; the result is 104 x 54.
    const int sheetWidth = std::max(widest + padding, static_cast<int>(std::ceil(std::sqrt(area * 1.15))));
    int x = padding, y = padding, shelf = 0, usedWidth = 0;
    for (PackedFrame* f : order) {
        if (x + f->width + padding > sheetWidth) {
            x = padding;
            y += shelf + padding;
            shelf = 0;
        }
        f->x = x;
        f->y = y;
        x += f->width + padding;
        // x already includes the padding after the frame, so the returned width has its right
        // margin and can be smaller than sheetWidth.
        usedWidth = std::max(usedWidth, x);
        shelf = std::max(shelf, f->height);
    }
    return {usedWidth, y + shelf + padding};
}

cairo_surface_t* renderFrame(std::string_view sheet, std::string_view name, int w, int h, int scale) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * scale, h * scale);
    cairo_t* cr = cairo_create(surface);
    // Drawing code works in points; this scale maps them to the surface's pixels.
    cairo_scale(cr, scale, scale);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    bool drawn = true;
    if (sheet == "Blocks-sheet")
        drawBlockFrame(cr, name, w, h);
    else
        drawn = drawInterfaceFrame(cr, sheet, name, w, h);
    // Cairo records errors in the context instead of reporting them per call, so the status must
    // be read before the context is destroyed.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (!drawn || status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw std::runtime_error("cannot draw frame '" + std::string(name) + "' of " + std::string(sheet) +
                                 (drawn ? std::string(": ") + cairo_status_to_string(status) : ""));
    }
    return surface;
}

cairo_surface_t* renderImage(const ImageDef& image, int scale) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width * scale, image.height * scale);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    const bool drawn = drawImage(cr, image.name, image.width, image.height);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (!drawn || status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw std::runtime_error("cannot draw image '" + std::string(image.name) + "'");
    }
    // Runs on the finished pixels, after the context that drew them is gone.
    if (image.mask) finishMask(surface);
    return surface;
}

fs::path sheetPath(const SheetDef& sheet, const Variant& variant, const fs::path& root,
                   const char* extension) {
    return root / sheet.folder / (std::string(sheet.name) + std::string(variant.suffix) + extension);
}

fs::path imagePath(const ImageDef& image, const Variant& variant, const fs::path& root) {
    return root / image.folder / (std::string(image.name) + std::string(variant.suffix) + ".png");
}

// Appends to the whole file name, so x.png and x.json get different temporary files. Staying in
// the same folder keeps the later rename within one file system. Two simultaneous writes to the
// same path would share the temporary name.
static fs::path temporaryBeside(const fs::path& path) {
    fs::path tmp = path;
    tmp += ".tmp";
    return tmp;
}

namespace {

// The surface's pixels as PNG rows, as cairo itself would write them: straight (not premultiplied)
// RGBA, or RGB when every pixel is opaque.
struct PngRows {
    int width = 0, height = 0;
    // Selects both the row layout in bytes and the colour type in writePng's header, which have to
    // agree.
    bool opaque = true;
    std::vector<unsigned char> bytes;  // height rows of width * (opaque ? 3 : 4)
};

PngRows pngRows(cairo_surface_t* surface) {
    // Cairo requires a flush before the pixel memory is read directly.
    cairo_surface_flush(surface);
    PngRows out;
    out.width = cairo_image_surface_get_width(surface);
    out.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    auto pixel = [&](int x, int y) {
        uint32_t p;
        // ARGB32 pixels are native-endian 32-bit words, so reading a whole word puts alpha in the
        // top byte on any machine. Rows are stepped by stride, which may exceed width * 4.
        std::memcpy(&p, data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
        return p;
    };
    for (int y = 0; y < out.height && out.opaque; ++y)
        for (int x = 0; x < out.width; ++x)
            if ((pixel(x, y) >> 24) != 0xff) {
                out.opaque = false;
                break;
            }
    const int channels = out.opaque ? 3 : 4;
    out.bytes.resize(static_cast<size_t>(out.width) * out.height * channels);
    unsigned char* b = out.bytes.data();
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x, b += channels) {
            const uint32_t p = pixel(x, y);
            const uint32_t alpha = p >> 24;
            // Avoids dividing by zero below; a fully transparent pixel has no colour to recover.
            if (alpha == 0) {
                std::fill(b, b + channels, 0);
                continue;
            }
            // Cairo's own rounding, so the files hold the colours they always held.
            for (int c = 0; c < 3; ++c) {
                // The shifts 16, 8 and 0 pick red, green and blue, the order PNG expects.
                const uint32_t premultiplied = (p >> (16 - 8 * c)) & 0xff;
                // Undoes premultiplication, rounding to nearest: 64 at alpha 128 gives (16320 +
                // 64) / 128 = 128. At alpha 255 the value is unchanged.
                b[c] = static_cast<unsigned char>((premultiplied * 255 + alpha / 2) / alpha);
            }
            if (!out.opaque) b[3] = static_cast<unsigned char>(alpha);
        }
    return out;
}

}  // namespace

// Rows go unfiltered: the game decodes every sheet at start-up, and unfiltering (Paeth above all)
// is what costs there. For this art the files come out no larger, often smaller.
void writePng(cairo_surface_t* surface, const fs::path& path) {
    fs::create_directories(path.parent_path());
    const fs::path tmp = temporaryBeside(path);
    // Built before setjmp, so a jump out of libpng skips no destructor and the throw below
    // releases the rows normally.
    const PngRows rows = pngRows(surface);
    FILE* file = std::fopen(tmp.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path.string());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // setjmp returns 0 at first; a later libpng error jumps back here with a nonzero value and
    // enters this branch. The null checks come first because the jump buffer lives inside png. The
    // rename is then never reached, so an existing file at path stays as it was.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        throw std::runtime_error("cannot write " + path.string() + ": libpng failed");
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width), static_cast<png_uint_32>(rows.height), 8,
                 rows.opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    const size_t rowBytes = static_cast<size_t>(rows.width) * (rows.opaque ? 3 : 4);
    for (int y = 0; y < rows.height; ++y)
        png_write_row(png, const_cast<png_bytep>(rows.bytes.data() + rowBytes * static_cast<size_t>(y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // fclose flushes the last buffered bytes, so a full disk may show only here; it has to be
    // checked before the rename.
    if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path.string());
    fs::rename(tmp, path);
}

void writeText(const std::string& text, const fs::path& path) {
    fs::create_directories(path.parent_path());
    const fs::path tmp = temporaryBeside(path);
    {
        // The inner scope closes the stream before the rename, and binary mode keeps newlines as
        // they are.
        std::ofstream out(tmp, std::ios::binary);
        out << text;
        if (!out) throw std::runtime_error("cannot write " + path.string());
    }
    fs::rename(tmp, path);
}

void writeSheet(const SheetDef& sheet, const Variant& variant, const fs::path& root) {
    // Frames are numbered in ascending byte order of their names, the same in every variant.
    std::map<std::string, const FrameDef*> byName;
    // A repeated name keeps only its last definition.
    for (const FrameDef& f : sheet.frames) byName[std::string(f.name)] = &f;

    // packed and surfaces are both filled in byName order, so index i means the same frame in
    // each.
    std::vector<PackedFrame> packed;
    std::vector<cairo_surface_t*> surfaces;
    for (const auto& [name, def] : byName) {
        // Sizes are in pixels and must equal those of renderFrame's surface: 40 x 30 at scale 2 is
        // 80 x 60.
        packed.push_back({name, 0, 0, def->width * variant.scale, def->height * variant.scale});
    }
    try {
        for (const auto& [name, def] : byName)
            surfaces.push_back(renderFrame(sheet.name, name, def->width, def->height, variant.scale));
    } catch (...) {
        // Frees the frames drawn so far; renderFrame has already released the one that failed.
        for (auto* s : surfaces) cairo_surface_destroy(s);
        throw;
    }
    // The gap is 2 pixels at every scale, which keeps neighbouring frames apart.
    const auto [width, height] = packShelves(packed, 2);

    // A new ARGB32 surface starts fully transparent, so the gaps between frames stay clear.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(image);
    for (size_t i = 0; i < packed.size(); ++i) {
        // The offset puts the frame's top left corner at its packed position; outside its own
        // bounds the source is transparent, so the paint leaves other frames alone.
        cairo_set_source_surface(cr, surfaces[i], packed[i].x, packed[i].y);
        cairo_paint(cr);
        cairo_surface_destroy(surfaces[i]);
    }
    cairo_destroy(cr);

    nlohmann::ordered_json frames = nlohmann::ordered_json::array();
    nlohmann::ordered_json frameIndex = nlohmann::ordered_json::object();
    for (size_t i = 0; i < packed.size(); ++i) {
        frames.push_back({{"x", packed[i].x},
                          {"y", packed[i].y},
                          {"width", packed[i].width},
                          {"height", packed[i].height}});
        // Indices start at 1, so the frame at frames[0] has index 1.
        frameIndex[packed[i].name] = i + 1;
    }
    nlohmann::ordered_json description = {
        {"sheet", {{"frames", frames}, {"sheetContentWidth", width}, {"sheetContentHeight", height}}},
        {"frameIndex", frameIndex},
    };
    try {
        writePng(image, sheetPath(sheet, variant, root, ".png"));
    } catch (...) {
        cairo_surface_destroy(image);
        throw;
    }
    cairo_surface_destroy(image);
    writeText(description.dump(1) + "\n", sheetPath(sheet, variant, root, ".json"));
}

void writeImage(const ImageDef& image, const Variant& variant, const fs::path& root) {
    // Outside the try because renderImage destroys its own surface when it throws.
    cairo_surface_t* surface = renderImage(image, variant.scale);
    try {
        writePng(surface, imagePath(image, variant, root));
    } catch (...) {
        cairo_surface_destroy(surface);
        throw;
    }
    cairo_surface_destroy(surface);
}

}  // namespace assetgen
