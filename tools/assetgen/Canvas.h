// Drawing primitives shared by every picture: colours, rounded shapes, glossy panels, text.
// Everything is drawn in content points; the caller scales the context to the variant's pixels.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace assetgen {

struct Rgb {
    double r = 0, g = 0, b = 0, a = 1;

    Rgb mix(const Rgb& o, double t) const {
        return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
    }
    Rgb lighter(double t) const { return mix({1, 1, 1, a}, t); }
    Rgb darker(double t) const { return mix({0, 0, 0, a}, t); }
    Rgb alpha(double na) const { return {r, g, b, na}; }
};

constexpr Rgb rgb(int r, int g, int b, int a = 255) {
    return {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
}

// The house palette: deep purple night backgrounds, candy colours for creatures and buttons.
namespace palette {
inline constexpr Rgb kInk = rgb(30, 15, 35);
inline constexpr Rgb kNight = rgb(42, 24, 58);
inline constexpr Rgb kNightDeep = rgb(26, 14, 38);
inline constexpr Rgb kLilac = rgb(215, 145, 255);
inline constexpr Rgb kCream = rgb(255, 240, 200);
inline constexpr Rgb kRed = rgb(240, 70, 60);
inline constexpr Rgb kOrange = rgb(255, 150, 30);
inline constexpr Rgb kGreen = rgb(110, 205, 50);
inline constexpr Rgb kBlue = rgb(55, 140, 240);
inline constexpr Rgb kPurple = rgb(190, 80, 220);
inline constexpr Rgb kAqua = rgb(40, 210, 185);
inline constexpr Rgb kYellow = rgb(255, 205, 45);
inline constexpr Rgb kGold = rgb(250, 190, 30);
inline constexpr Rgb kWhite = rgb(246, 244, 255);
inline constexpr Rgb kBlack = rgb(58, 52, 74);
}  // namespace palette

// A small deterministic generator, so every build draws the same pictures.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
    std::uint64_t next();
    double real() { return (next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * real(); }

  private:
    std::uint64_t state_;
};

std::uint64_t hashName(std::string_view name);

void setColor(cairo_t* cr, const Rgb& c);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A rounded "gumdrop": round on top, a little flatter at the bottom.
void blobPath(cairo_t* cr, double cx, double cy, double rx, double ry, double exponent = 2.4,
              double bottomFlat = 0.88);
void starPath(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int points, double rotation);
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);

// A soft shadow: a radial gradient ellipse that fades to nothing.
void softShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double strength = 0.35);
// A soft glow around a point.
void glow(cairo_t* cr, double cx, double cy, double r, const Rgb& c);

struct PanelStyle {
    Rgb base;
    double radius = 12;
    double lip = 4;        // depth of the darker lower edge that makes a face look raised
    double outline = 2;    // width of the dark outline
    bool pressed = false;  // pressed: face sinks onto the lip and darkens
    bool shadow = true;
    double gloss = 0.5;  // strength of the top highlight
};

// A raised, glossy rounded panel filling (x, y, w, h). Returns the face rectangle's top, so content can
// follow a pressed face down.
double glossyPanel(cairo_t* cr, double x, double y, double w, double h, const PanelStyle& style);

struct TextStyle {
    double size = 16;
    Rgb fill = palette::kInk;
    Rgb outline = {0, 0, 0, 0};
    double outlineWidth = 0;
    Rgb shadow = {0, 0, 0, 0};
    double shadowOffset = 0;
    bool bold = true;
};

double textWidth(cairo_t* cr, std::string_view text, const TextStyle& style);
// Draws text with its visual centre at (cx, cy).
void drawText(cairo_t* cr, std::string_view text, double cx, double cy, const TextStyle& style);
// Draws text wrapped to a width, lines centred on cx, the block's top at y. Returns the block's height.
double drawWrapped(cairo_t* cr, std::string_view text, double cx, double y, double width, double lineHeight,
                   const TextStyle& style);

}  // namespace assetgen
