#pragma once
// Fonts of web pages: a CSS family list ("Helvetica, Arial, sans-serif"), a weight and a style
// turned into a font face through fontconfig, measured and drawn with cairo. Sizes are CSS pixels,
// which are content points; metrics are unhinted so that a page lays out the same at any scale.

#include <cairo.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace engine::native {

struct HtmlFont {
    HtmlFont() = default;
    ~HtmlFont() {
        if (scaled) cairo_scaled_font_destroy(scaled);
    }
    HtmlFont(const HtmlFont&) = delete;
    HtmlFont& operator=(const HtmlFont&) = delete;

    cairo_font_face_t* face = nullptr;      // owned by HtmlFonts
    cairo_scaled_font_t* scaled = nullptr;  // at `size`, for measuring
    double size = 16;
    bool underline = false;
    bool lineThrough = false;
    bool overline = false;
    double ascent = 0, descent = 0, height = 0, xHeight = 0;
};

class HtmlFonts {
  public:
    // Sizes are kept between these: a letter as tall as the screen is the most a page may ask
    // for, and far larger sizes make cairo fail (and keep) the fonts it scales.
    static constexpr double kMinSize = 1;
    static constexpr double kMaxSize = 480;

    HtmlFonts();
    ~HtmlFonts();
    HtmlFonts(const HtmlFonts&) = delete;
    HtmlFonts& operator=(const HtmlFonts&) = delete;

    // A font of the first family of the list that fontconfig has (else the system's sans-serif);
    // weight 100 to 900, as in CSS; the size within kMinSize and kMaxSize (16 when not a number).
    std::unique_ptr<HtmlFont> create(const std::string& families, double size, int weight, bool italic);
    double textWidth(const HtmlFont& font, const std::string& text) const;
    // Draws the text with its left end on the baseline point, with the font's lines.
    void draw(cairo_t* cr, const HtmlFont& font, const std::string& text, double x, double baseline) const;

  private:
    cairo_font_face_t* face(const std::string& family, int weight, bool italic);

    cairo_font_options_t* options_;
    std::map<std::tuple<std::string, int, bool>, cairo_font_face_t*> faces_;
};

}  // namespace engine::native
