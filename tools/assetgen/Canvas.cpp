/*
 * Draws shapes, panels and text on a cairo context, and supplies a repeatable random generator and
 * a name hash. The path functions, such as roundedRect and starPath, add an outline to the current
 * path and leave the painting to the caller, who fills, strokes or clips it. The shadow, glow,
 * panel and text functions paint for themselves. drawWrapped measures with textWidth and hands its
 * lines to drawText; both pick the font through selectFont, so measured and drawn sizes agree.
 */
#include "tools/assetgen/Canvas.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace assetgen {

// The seed fixes the whole sequence, because the state moves by a constant step. An extra or
// dropped draw shifts every later value.
std::uint64_t Rng::next() {
    // splitmix64: tiny, fast and the same everywhere.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t hashName(std::string_view name) {
    std::uint64_t h = 1469598103934665603ull;
    // Unsigned bytes keep the hash the same where plain char is signed: 0xE9 is mixed in as 233,
    // not as a negative number. An empty name returns the starting value.
    for (unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

void setColor(cairo_t* cr, const Rgb& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is held between 0 and half the shorter side: for a 100 by 40 box, 50 becomes 20
    // and the ends turn into half circles. Cairo joins the four arcs with straight sides.
    r = std::max(0.0, std::min({r, w / 2, h / 2}));
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// A superellipse sampled at 96 angles: exponent 2 gives a plain ellipse and larger ones fill the
// corners more. At 45 degrees the default 2.4 turns 0.707 of the radius into about 0.749.
void blobPath(cairo_t* cr, double cx, double cy, double rx, double ry, double exponent, double bottomFlat) {
    const int steps = 96;
    cairo_new_sub_path(cr);
    for (int i = 0; i < steps; ++i) {
        double t = 2 * M_PI * i / steps;
        double c = std::cos(t), s = std::sin(t);
        // pow of a negative base with a fractional exponent is NaN, so the magnitude is raised
        // alone and copysign restores the side.
        double x = rx * std::copysign(std::pow(std::fabs(c), 2.0 / exponent), c);
        double y = ry * std::copysign(std::pow(std::fabs(s), 2.0 / exponent), s);
        if (y > 0) y *= bottomFlat;
        if (i == 0)
            cairo_move_to(cr, cx + x, cy + y);
        else
            cairo_line_to(cr, cx + x, cy + y);
    }
    cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int points, double rotation) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        double r = (i % 2 == 0) ? rOuter : rInner;
        double t = rotation - M_PI / 2 + M_PI * i / points;
        double x = cx + r * std::cos(t), y = cy + r * std::sin(t);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // Scaling by 0 would put the context into a lasting error state. Returning early adds nothing,
    // so a following fill acts on the path as it was.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // Restoring before the caller strokes keeps the pen round; points already in the path stay
    // where they are.
    cairo_restore(cr);
}

void softShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double strength) {
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.05, 0.0, 0.08, strength);
    cairo_pattern_add_color_stop_rgba(p, 0.6, 0.05, 0.0, 0.08, strength * 0.6);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.05, 0.0, 0.08, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void glow(cairo_t* cr, double cx, double cy, double r, const Rgb& c) {
    if (r <= 0) return;
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, c.a);
    cairo_pattern_add_color_stop_rgba(p, 0.45, c.r, c.g, c.b, c.a * 0.45);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

double glossyPanel(cairo_t* cr, double x, double y, double w, double h, const PanelStyle& s) {
    const double o = s.outline;
    const double lip = s.pressed ? s.lip * 0.3 : s.lip;
    const double shadowDrop = s.shadow ? std::min(3.0, h * 0.06) : 0;
    // Room for the outline, the lip and the shadow inside the frame.
    const double fx = x + o / 2, fw = w - o;
    const double bodyH = h - o - shadowDrop;
    const double faceTop = y + o / 2 + (s.lip - lip);
    // With h 40, outline 2, lip 4 and a shadow, bodyH is 35.6 and faceH 31.6. Unpressed, the face
    // starts at y + 1 with 4 of lip below it; pressed, at y + 3.8 with 1.2 of lip. Both end at y +
    // 36.6, so the panel's foot stays still while the face sinks.
    const double faceH = bodyH - s.lip;
    Rgb base = s.pressed ? s.base.darker(0.12) : s.base;

    cairo_save(cr);
    if (s.shadow) {
        roundedRect(cr, fx + 1, y + o / 2 + shadowDrop + 1, fw - 2, bodyH, s.radius);
        cairo_set_source_rgba(cr, 0.06, 0.0, 0.1, 0.35);
        cairo_fill(cr);
    }
    // The lip: the panel's darker underside.
    roundedRect(cr, fx, faceTop, fw, faceH + lip, s.radius);
    setColor(cr, base.darker(0.38));
    cairo_fill_preserve(cr);
    setColor(cr, base.darker(0.62));
    cairo_set_line_width(cr, o);
    cairo_stroke(cr);

    // The face: a vertical gradient, lighter at the top.
    roundedRect(cr, fx, faceTop, fw, faceH, s.radius);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, faceTop, 0, faceTop + faceH);
    Rgb top = base.lighter(0.28), bot = base.darker(0.08);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bot.r, bot.g, bot.b, bot.a);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, base.darker(0.55));
    cairo_set_line_width(cr, o);
    cairo_stroke(cr);

    // Gloss: a soft white band over the upper half of the face.
    if (s.gloss > 0) {
        double inset = std::max(2.0, std::min(fw, faceH) * 0.07);
        double gh = faceH * 0.46;
        roundedRect(cr, fx + inset, faceTop + inset * 0.7, fw - 2 * inset, gh,
                    std::max(1.0, s.radius - inset));
        cairo_pattern_t* hg = cairo_pattern_create_linear(0, faceTop, 0, faceTop + gh + inset);
        cairo_pattern_add_color_stop_rgba(hg, 0, 1, 1, 1, s.pressed ? s.gloss * 0.45 : s.gloss);
        cairo_pattern_add_color_stop_rgba(hg, 1, 1, 1, 1, 0.02);
        cairo_set_source(cr, hg);
        cairo_fill(cr);
        cairo_pattern_destroy(hg);
    }
    cairo_restore(cr);
    return faceTop;
}

static void selectFont(cairo_t* cr, const TextStyle& style) {
    cairo_select_font_face(cr, "sans", CAIRO_FONT_SLANT_NORMAL,
                           style.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, style.size);
}

// Returns the advance, which counts side bearings and trailing spaces, not the ink width that
// drawText centres on.
double textWidth(cairo_t* cr, std::string_view text, const TextStyle& style) {
    cairo_save(cr);
    selectFont(cr, style);
    std::string s(text);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_restore(cr);
    return e.x_advance;
}

void drawText(cairo_t* cr, std::string_view text, double cx, double cy, const TextStyle& style) {
    cairo_save(cr);
    selectFont(cr, style);
    std::string s(text);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // Centre on the ink horizontally and on the capital height vertically, so lines of mixed letters
    // sit at the same height.
    double x = cx - (e.x_bearing + e.width / 2);
    // Capitals are taken as 0.72 of the font size: size 16 gives 11.52, so the baseline lands 5.76
    // below cy.
    double capHeight = style.size * 0.72;
    double y = cy + capHeight / 2;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (style.shadow.a > 0) {
        cairo_move_to(cr, x + style.shadowOffset * 0.3, y + style.shadowOffset);
        cairo_text_path(cr, s.c_str());
        setColor(cr, style.shadow);
        if (style.outlineWidth > 0) {
            cairo_set_line_width(cr, style.outlineWidth * 2);
            cairo_stroke_preserve(cr);
        }
        cairo_fill(cr);
    }
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, s.c_str());
    if (style.outlineWidth > 0 && style.outline.a > 0) {
        setColor(cr, style.outline);
        // Half the stroke falls inside the letters, where the fill painted afterwards covers it,
        // so doubling the width leaves outlineWidth showing outside.
        cairo_set_line_width(cr, style.outlineWidth * 2);
        cairo_stroke_preserve(cr);
    }
    setColor(cr, style.fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

double drawWrapped(cairo_t* cr, std::string_view text, double cx, double y, double width, double lineHeight,
                   const TextStyle& style) {
    std::vector<std::string> lines;
    std::istringstream words{std::string(text)};
    std::string word, line;
    while (words >> word) {
        std::string candidate = line.empty() ? word : line + " " + word;
        // The line breaks before the word that would overflow it. A word wider than width still
        // gets a line to itself and runs over, since an empty line is never pushed.
        if (!line.empty() && textWidth(cr, candidate, style) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.empty()) lines.push_back(line);
    // drawText centres vertically, hence the half line: at lineHeight 20 the first two lines sit
    // at y + 10 and y + 30. Text without words draws nothing and returns 0.
    for (size_t i = 0; i < lines.size(); ++i) drawText(cr, lines[i], cx, y + lineHeight * (i + 0.5), style);
    return lineHeight * lines.size();
}

}  // namespace assetgen
