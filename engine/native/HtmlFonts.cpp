/*
 * Picks a font for a CSS family list, measures text with it and draws it. A font is made in two
 * stages: a face is matched by name, weight and slant and kept in a map that the fonts share, then
 * scaled to one size, which gives the metrics. Measuring uses the scaled font, while drawing sets
 * the same face, size and options on the caller's context, so drawn text takes the width that was
 * measured. The faces stay owned by the map until the destructor, so fonts are drawn while their
 * maker lives.
 */
#include "engine/native/HtmlFonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "engine/display/Text.h"

namespace engine::native {

namespace {

// Strips spaces and quotes in any mix from both ends; those inside stay, so ' "Open Sans" ' gives
// Open Sans.
std::string trimmed(std::string s) {
    auto keep = [](unsigned char c) { return !std::isspace(c) && c != '"' && c != '\''; };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), keep));
    s.erase(std::find_if(s.rbegin(), s.rend(), keep).base(), s.end());
    return s;
}

std::vector<std::string> familyList(const std::string& families) {
    std::vector<std::string> out;
    size_t start = 0;
    // The <= admits the empty piece after a trailing comma, which is then dropped like other empty
    // names.
    while (start <= families.size()) {
        size_t comma = families.find(',', start);
        std::string f =
            trimmed(families.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!f.empty()) out.push_back(f);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// Generic names are aliases that fontconfig resolves, so create takes them without looking for an
// installed family.
bool isGeneric(const std::string& f) {
    std::string l = f;
    std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return l == "sans-serif" || l == "serif" || l == "monospace" || l == "cursive" || l == "fantasy";
}

}  // namespace

HtmlFonts::HtmlFonts() : options_(cairo_font_options_create()) {
    // Fontconfig is set up (and freed at exit) the way the engine's texts do it.
    static bool fontconfigReady = FontLibrary::hasFamily(kSystemFont);
    (void)fontconfigReady;
    cairo_font_options_set_hint_metrics(options_, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options_, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_antialias(options_, CAIRO_ANTIALIAS_GRAY);
}

HtmlFonts::~HtmlFonts() {
    for (auto& [key, f] : faces_) cairo_font_face_destroy(f);
    cairo_font_options_destroy(options_);
}

// The returned face is borrowed from the map. A fallback face is stored as well, so a failed match
// is not tried again.
cairo_font_face_t* HtmlFonts::face(const std::string& family, int weight, bool italic) {
    auto key = std::make_tuple(family, weight, italic);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // CSS and fontconfig count weights differently: 400 becomes 80 and 700 becomes 200.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 100, 900)));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions must come before the match: they add the configuration's aliases and fill
    // in what the pattern leaves open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    cairo_font_face_t* f = match ? cairo_ft_font_face_create_for_pattern(match) : nullptr;
    if (match) FcPatternDestroy(match);  // the face keeps its own reference
    if (!f || cairo_font_face_status(f) != CAIRO_STATUS_SUCCESS) {
        if (f) cairo_font_face_destroy(f);
        f = cairo_toy_font_face_create("sans-serif",
                                       italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                       weight >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    }
    faces_.emplace(key, f);
    return f;
}

std::unique_ptr<HtmlFont> HtmlFonts::create(const std::string& families, double size, int weight,
                                            bool italic) {
    std::string family = "sans-serif";
    for (const auto& f : familyList(families)) {
        if (isGeneric(f) || FontLibrary::hasFamily(f)) {
            family = f;
            break;
        }
    }
    auto font = std::make_unique<HtmlFont>();
    font->face = face(family, weight, italic);
    // An infinite or NaN size must not reach clamp, which would let NaN through.
    font->size = std::isfinite(size) ? std::clamp(size, kMinSize, kMaxSize) : 16;
    cairo_matrix_t matrix, identity;
    // The size is in the font matrix and the other matrix is the identity, so the extents come out
    // in CSS pixels.
    cairo_matrix_init_scale(&matrix, font->size, font->size);
    cairo_matrix_init_identity(&identity);
    font->scaled = cairo_scaled_font_create(font->face, &matrix, &identity, options_);
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(font->scaled, &fe);
    font->ascent = fe.ascent;
    font->descent = fe.descent;
    font->height = fe.height;
    cairo_text_extents_t x;
    cairo_scaled_font_text_extents(font->scaled, "x", &x);
    font->xHeight = x.height > 0 ? x.height : fe.ascent / 2;
    return font;
}

double HtmlFonts::textWidth(const HtmlFont& font, const std::string& text) const {
    cairo_text_extents_t e;
    cairo_scaled_font_text_extents(font.scaled, text.c_str(), &e);
    // The advance, not the ink width: a space has no ink but still moves the pen.
    return e.x_advance;
}

void HtmlFonts::draw(cairo_t* cr, const HtmlFont& font, const std::string& text, double x,
                     double baseline) const {
    cairo_set_font_face(cr, font.face);
    cairo_set_font_size(cr, font.size);
    cairo_set_font_options(cr, options_);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text.c_str());
    if (!font.underline && !font.lineThrough && !font.overline) return;
    double w = textWidth(font, text);
    double thickness = std::max(1.0, font.size / 14);
    // y is the top edge of the line; the colour is the one the caller set for the text.
    auto line = [&](double y) {
        cairo_rectangle(cr, x, y, w, thickness);
        cairo_fill(cr);
    };
    if (font.underline) line(baseline + thickness);
    if (font.lineThrough) line(baseline - font.xHeight / 2 - thickness / 2);
    if (font.overline) line(baseline - font.ascent);
}

}  // namespace engine::native
