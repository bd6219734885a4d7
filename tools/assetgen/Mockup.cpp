// Screen mock-ups for review: the home screen and a game in progress, put together from the generated
// files at the places the screens use, so the art can be judged in context.
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Gallery.h"
#include "tools/assetgen/Manifest.h"
#include "tools/assetgen/Sheets.h"

namespace assetgen {

namespace fs = std::filesystem;

namespace {

// Loads sheets and loose images from the generated files on first use and keeps them for later
// calls. It owns the cairo surfaces in both maps and releases them in its destructor, so the
// screens take it by reference and do not copy it.
class Library {
  public:
    Library(const fs::path& root, const Variant& variant) : root_(root), variant_(variant) {}
    ~Library() {
        for (auto& [name, sheet] : sheets_) cairo_surface_destroy(sheet.image);
        for (auto& [name, image] : images_) cairo_surface_destroy(image);
    }

    // Draws a frame centred at (x, y) in points, scaled by sx, sy, at the given alpha.
    void frame(cairo_t* cr, std::string_view sheetName, std::string_view frameName, double x, double y,
               double alpha = 1, double sx = 1, double sy = 1) {
        // The JSON maps a frame name to a number that counts from one, hence the minus one when
        // the frames array is read: number 1 is frames[0].
        Sheet& s = sheet(sheetName);
        const auto& idx = s.json["frameIndex"];
        // Asked first because operator[] on a JSON object that is not const would add a missing
        // name as null instead of reporting it.
        if (!idx.contains(std::string(frameName)))
            throw std::runtime_error("no frame " + std::string(frameName));
        const auto& f = s.json["sheet"]["frames"][idx[std::string(frameName)].get<int>() - 1];
        // Turns pixels into points: at scale 2 a frame 262 pixels wide is 131 points wide.
        const double k = 1.0 / variant_.scale;
        const double w = f["width"].get<double>() * k, h = f["height"].get<double>() * k;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // Scaling after the move to (x, y) makes the frame grow or shrink about its own centre.
        cairo_scale(cr, sx, sy);
        // The source below is the whole sheet, so without this clip the neighbouring frames would
        // be painted too. The rectangle is in points and has to be set before the scale by k.
        cairo_rectangle(cr, -w / 2, -h / 2, w, h);
        cairo_clip(cr);
        cairo_translate(cr, -w / 2, -h / 2);
        cairo_scale(cr, k, k);
        // Shifts the sheet so that the frame's top left pixel falls on the corner of the clip.
        cairo_set_source_surface(cr, s.image, -f["x"].get<double>(), -f["y"].get<double>());
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    }
    // Gives the size in points. The name must exist in the sheet, since there is no lookup check
    // here as there is in frame().
    std::pair<double, double> size(std::string_view sheetName, std::string_view frameName) {
        Sheet& s = sheet(sheetName);
        const auto& f =
            s.json["sheet"]["frames"][s.json["frameIndex"][std::string(frameName)].get<int>() - 1];
        return {f["width"].get<double>() / variant_.scale, f["height"].get<double>() / variant_.scale};
    }
    // Unlike frame(), this puts the top left corner at (x, y), not the centre. The name must be
    // one from kImages.
    void image(cairo_t* cr, std::string_view name, double x, double y) {
        // A first use inserts a null pointer, which the test below takes as the sign to load.
        // Because img is a reference into the map, assigning to it also fills the cache.
        cairo_surface_t*& img = images_[std::string(name)];
        if (!img) {
            for (const ImageDef& def : kImages)
                if (def.name == name)
                    img = cairo_image_surface_create_from_png(imagePath(def, variant_, root_).c_str());
        }
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, 1.0 / variant_.scale, 1.0 / variant_.scale);
        cairo_set_source_surface(cr, img, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }

  private:
    // Holds a plain pointer and does not free it, so moving a Sheet into the map is harmless;
    // Library's destructor does the release.
    struct Sheet {
        cairo_surface_t* image = nullptr;
        nlohmann::json json;
    };
    // Returns a reference into the map, which stays valid when more sheets are added because
    // std::map does not move its elements.
    Sheet& sheet(std::string_view name) {
        auto it = sheets_.find(std::string(name));
        if (it != sheets_.end()) return it->second;
        for (const SheetDef& def : kSheets) {
            if (def.name != name) continue;
            Sheet s;
            std::ifstream in(sheetPath(def, variant_, root_, ".json"));
            // Parsed before the picture is opened: if the JSON is missing or broken, parse throws
            // while there is no surface to release yet.
            s.json = nlohmann::json::parse(in);
            s.image = cairo_image_surface_create_from_png(sheetPath(def, variant_, root_, ".png").c_str());
            return sheets_.emplace(std::string(name), std::move(s)).first->second;
        }
        throw std::runtime_error("no sheet " + std::string(name));
    }
    fs::path root_;
    Variant variant_;
    std::map<std::string, Sheet> sheets_;
    std::map<std::string, cairo_surface_t*> images_;
};

constexpr double kW = 320, kH = 480;

void background(cairo_t* cr, Library& lib) {
    // Tiles start at 0, 128 and 256 across and at 0, 128, 256 and 384 down; the last ones run over
    // the edge of the surface and are cut there.
    for (double y = 0; y < kH; y += 128)
        for (double x = 0; x < kW; x += 128) lib.image(cr, "back_tile", x, y);
    // frame() wants a centre, so the piece is set in by half its size. corner_topright, 111 by
    // 186, lands at (264.5, 93).
    auto corner = [&](const char* name, bool right, bool bottom) {
        auto [w, h] = lib.size("General", name);
        lib.frame(cr, "General", name, right ? kW - w / 2 : w / 2, bottom ? kH - h / 2 : h / 2, 0.5);
    };
    corner("corner_topleft", false, false);
    corner("corner_topright", true, false);
    corner("corner_botright", true, true);
    corner("corner_botleft", false, true);
}

void label(cairo_t* cr, std::string_view text, double x, double y, double size, const Rgb& colour) {
    TextStyle t;
    t.size = size;
    t.fill = colour;
    drawText(cr, text, x, y, t);
}

void home(cairo_t* cr, Library& lib) {
    background(cr, lib);
    const double lx = 160, ly = 80;
    lib.frame(cr, "General", "logo_back", lx, ly);
    const struct {
        const char* name;
        double x, y;
    } letters[] = {{"logo_letter2", -81, -10}, {"logo_letter1", -120, 17}, {"logo_letter4", 3, 6},
                   {"logo_letter3", -40, 7},   {"logo_letter6", 90, 8},    {"logo_letter5", 51, 6},
                   {"logo_letter7", 121, 2}};
    // The list is in drawing order, not number order. Letter 2 begins at x 45 and letter 1 ends at
    // x 74, so they overlap, and letter 1 comes later to lie on top.
    for (const auto& l : letters) lib.frame(cr, "General", l.name, lx + l.x, ly + l.y);
    lib.frame(cr, "General", "bt_credits_notpressed", 160, 480 - 17);
    lib.frame(cr, "General", "bt_moregames_notpressed", 160, 240 + 142);
    lib.frame(cr, "General", "bt_options_notpressed", 160 + 59, 240 + 42);
    lib.frame(cr, "General", "bt_play_notpressed", 160 - 10, 240 - 29);
    lib.frame(cr, "General", "bt_gamecenter_notpressed", 36, 480 - 78);
    lib.frame(cr, "General", "bt_facebook2_notpressed", 320 - 36, 480 - 78);
}

void game(cairo_t* cr, Library& lib) {
    background(cr, lib);
    // The board: cells of 37 points, the visible rows from y 127.75, frame centred under them.
    const double ox = 12, oy = -168.25;
    // 148 is half the board's 296 points and 444 is 296 plus 148, so the frame is centred at (160,
    // 275.75). The 296 skipped at the top equals eight rows.
    lib.frame(cr, "Game-sheet", "grid", ox + 148, oy + 444);
    const char* colours[] = {"red", "orange", "green", "blue", "purple"};
    Rng rng(5);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            std::string name = std::string(colours[rng.next() % 5]) + "_0";
            // Both random numbers are taken before the fixed cells are set, so moving a wall or
            // the path leaves the rest of the board as it was. Five of the 40 values replace the
            // plain colour, about one cell in eight.
            int roll = static_cast<int>(rng.next() % 40);
            if (roll == 0) name = "white_0";
            if (roll == 1) name = "black_0";
            if (roll == 2) name = "gold_0";
            if (roll == 3) name = "wall_type3_1";
            if (roll == 4) name = "joker_4";
            if (r == 6 && (c == 2 || c == 5)) name = "wall_type1_1";
            if (r == 7 && c == 3) name = "wall_type2_1";
            double x = ox + c * 37 + 18.5, y = oy + 296 + r * 37 + 18.5;
            // Shows a path being drawn over three cells of one row. The tint and frame go down
            // before the block so that the block lies on top.
            if (r == 2 && c >= 2 && c <= 4) {
                cairo_save(cr);
                roundedRect(cr, x - 18.5, y - 18.5, 37, 37, 5);
                cairo_set_source_rgba(cr, 220 / 255.0, 175 / 255.0, 1, 100 / 255.0);
                cairo_fill_preserve(cr);
                cairo_set_source_rgb(cr, 1, 80 / 255.0, 55 / 255.0);
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
                cairo_restore(cr);
                name = c == 3 ? "red_2" : "red_3";
            }
            lib.frame(cr, "Blocks-sheet", name, x, y);
            if (r == 4 && c == 6) label(cr, "4", x - 18.5 + 30, y - 18.5 + 25, 20, rgb(255, 255, 255));
        }
    // The heads-up display.
    lib.frame(cr, "Game-sheet", "bt_pause_notpressed", 320 - 23, 20);
    lib.frame(cr, "Game-sheet", "score", 2 + 67.5, -5 + 26);
    TextStyle score;
    score.size = 25;
    score.fill = rgb(220, 175, 255);
    // drawText centres on x, so adding half the measured width makes the text begin at x 19.5
    // whatever its length.
    drawText(cr, "12400", 2 + 67.5 - 50 + textWidth(cr, "12400", score) / 2, 21 + 10, score);
    lib.frame(cr, "Game-sheet", "timer", 160, -2 + 13);
    label(cr, "01:42", 160, 11 - 3, 18, rgb(220, 175, 255));
    lib.frame(cr, "Game-sheet", "goal", 125, 74);
    TextStyle hs;
    hs.size = 20;
    hs.fill = rgb(220, 175, 255);
    drawText(cr, "HIGH SCORE", 7.5 + 10 + textWidth(cr, "HIGH SCORE", hs) / 2, 74, hs);
    // Set before the next textWidth call, so the measured and the drawn size agree.
    hs.size = 30;
    drawText(cr, "25800", 7.5 + 10 + textWidth(cr, "25800", hs) / 2, 74 + 24, hs);
    lib.frame(cr, "Game-sheet", "bt_item_notpressed", 160 + 118, 75);
    TextStyle count;
    count.size = 20;
    count.fill = rgb(255, 255, 255);
    drawText(cr, "3", 160 + 118 + 18, 75 + 28, count);
    // Centred on the corner where four cells meet, columns and rows 4 and 5, and drawn last to
    // cover them.
    lib.frame(cr, "Game-sheet", "fusion_2", ox + 5 * 37, oy + 296 + 5 * 37, 0.9);
}

}  // namespace

// Reads the sheets and images under root, so they must have been written before this runs. One
// Library serves both screens, so what the home screen loaded is reused by the game screen.
void writeMockups(const fs::path& root, const fs::path& galleryDir) {
    const Variant& v = kVariants[1];
    Library lib(root, v);
    for (int screen = 0; screen < 2; ++screen) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW * v.scale, kH * v.scale);
        cairo_t* cr = cairo_create(s);
        // Lets the screen functions work in points while the surface is 640 by 960 pixels.
        cairo_scale(cr, v.scale, v.scale);
        if (screen == 0)
            home(cr, lib);
        else
            game(cr, lib);
        cairo_destroy(cr);
        writePng(s, galleryDir / (screen == 0 ? "mockup_home.png" : "mockup_game.png"));
        cairo_surface_destroy(s);
    }
}

}  // namespace assetgen
