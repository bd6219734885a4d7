/*
 * Paints the frames of the interface sheets as vector drawings on a cairo context, each in a box
 * from (0, 0) to (w, h). drawInterfaceFrame picks a painter by sheet and frame name and returns
 * false when nothing matches. The painters share helpers for panels, captions, icons and outlines,
 * and several of them add creatures from Creatures.h. The context is the shared state: colour,
 * line width, fill rule and the current path carry over from one step to the next, so the order of
 * calls matters. Scattered details come from generators with fixed seeds.
 */
#include "tools/assetgen/Interface.h"

#include <cmath>
#include <string>
#include <vector>

#include "tools/assetgen/Creatures.h"

namespace assetgen {

namespace {

using namespace palette;

// The dark outline shared by captions, icons, eyes, badges and logo letters; changing it recolours
// them together.
constexpr Rgb kOutline = rgb(40, 14, 50);

// Outline and shadow are fractions of the text size, so a caption that is restyled at a smaller
// size keeps its proportions. At size 20 the outline is 2.2 wide and the shadow is offset by 1.8.
TextStyle labelStyle(double size, const Rgb& fill = rgb(255, 255, 255)) {
    TextStyle t;
    t.size = size;
    t.fill = fill;
    t.outline = kOutline;
    t.outlineWidth = size * 0.11;
    t.shadow = rgb(20, 0, 30, 140);
    t.shadowOffset = size * 0.09;
    return t;
}

// Outlines and fills the path the caller has just built, and leaves the context without a path.
// The stroke goes first and the fill then covers its inner half, so with an opaque fill a width of
// 3 shows as a 1.5 rim outside the shape. Round joins and caps stay set on the context afterwards.
void strokeFill(cairo_t* cr, const Rgb& fill, const Rgb& outline, double width) {
    setColor(cr, outline);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
    setColor(cr, fill);
    cairo_fill(cr);
}

// Small eyes peeking from the top of a button; closed while it is pressed.
void buttonEyes(cairo_t* cr, double cx, double cy, double s, bool closed) {
    // s is the unit for every measure of the eyes. With s = 10 their centres lie 5.5 to each side
    // of cx, and an open eye has radii of 3.6 across and 4.5 down.
    for (int side = -1; side <= 1; side += 2) {
        double ex = cx + side * s * 0.55;
        if (closed) {
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_width(cr, s * 0.22);
            // With y pointing down, the angles from 1.15 pi to 1.85 pi pass over the top of the
            // circle, so the closed lid is an arch that curves upwards.
            cairo_arc(cr, ex, cy + s * 0.15, s * 0.32, M_PI * 1.15, M_PI * 1.85);
            setColor(cr, kOutline);
            cairo_stroke(cr);
            continue;
        }
        ellipsePath(cr, ex, cy, s * 0.36, s * 0.45);
        setColor(cr, rgb(255, 255, 255));
        cairo_fill_preserve(cr);
        setColor(cr, kOutline);
        cairo_set_line_width(cr, s * 0.1);
        cairo_stroke(cr);
        // The pupil goes over the white and the glint over the pupil, so these fills must keep
        // their order. The pupil sits slightly right and down, the glint slightly left and up.
        cairo_arc(cr, ex + s * 0.04, cy + s * 0.08, s * 0.22, 0, 2 * M_PI);
        setColor(cr, kOutline);
        cairo_fill(cr);
        cairo_arc(cr, ex - s * 0.04, cy - s * 0.02, s * 0.08, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
    }
}

// A raised panel with an icon and/or a caption baked in. Returns nothing; draws into (0, 0, w, h).
void captionButton(cairo_t* cr, double w, double h, const Rgb& base, bool pressed, double radius,
                   std::string_view caption, double captionSize, double captionY, int iconKind, double iconY,
                   double iconSize) {
    PanelStyle ps{base};
    ps.radius = radius;
    // The lip is 8% of the height, capped at 6: a button 50 high gets 4, and from 75 upwards it
    // stays at 6.
    ps.lip = std::min(6.0, h * 0.08);
    ps.pressed = pressed;
    double top = glossyPanel(cr, 0, 0, w, h, ps);
    // glossyPanel returns the top of the button's face. What exceeds half the outline is added to
    // the icon's and the caption's height, so both move together with the face when that top
    // changes.
    double dy = top - ps.outline / 2;
    // A negative iconKind means no icon; other values are cast straight to Icon, so callers must
    // pass the value of a real enumerator.
    if (iconKind >= 0)
        drawIcon(cr, static_cast<Icon>(iconKind), w / 2, iconY + dy, iconSize, rgb(255, 255, 255), kOutline);
    if (!caption.empty()) {
        // Multi-word captions that do not fit go on two lines.
        TextStyle ts = labelStyle(captionSize);
        // Leaves 7 points free on each side. A caption that is too wide and has a space is split
        // in two; one without a space shrinks in steps of 0.5 until it fits or reaches size 6.
        double maxW = w - 14;
        auto space = caption.find(' ');
        // The split is at the first space, and neither half is measured again. The two lines are
        // 1.1 times the caption size apart: at size 15 they sit 8.25 above and below captionY.
        if (textWidth(cr, caption, ts) > maxW && space != std::string_view::npos) {
            drawText(cr, caption.substr(0, space), w / 2, captionY + dy - captionSize * 0.55, ts);
            drawText(cr, caption.substr(space + 1), w / 2, captionY + dy + captionSize * 0.55, ts);
        } else {
            while (textWidth(cr, caption, ts) > maxW && ts.size > 6) ts = labelStyle(ts.size - 0.5);
            drawText(cr, caption, w / 2, captionY + dy, ts);
        }
    }
}

// Letter skeletons in a unit box (y down), stroked thick with round ends to make bubble letters.
void letterPath(cairo_t* cr, char c, double x, double y, double w, double h) {
    // Maps unit coordinates into the letter's box: with x = 10 and w = 30, u = 0.5 becomes 25. The
    // helpers below go through it, so one skeleton serves boxes of different proportions.
    auto P = [&](double u, double v) { return std::pair{x + u * w, y + v * h}; };
    auto move = [&](double u, double v) {
        auto [a, b] = P(u, v);
        cairo_move_to(cr, a, b);
    };
    auto line = [&](double u, double v) {
        auto [a, b] = P(u, v);
        cairo_line_to(cr, a, b);
    };
    // The first two points are Bezier controls, which pull the curve without being touched. That
    // is why they may lie outside the unit box: the bowl of P has controls at 1.05 but reaches
    // only 0.9125 of the width.
    auto curve = [&](double u1, double v1, double u2, double v2, double u3, double v3) {
        auto [a1, b1] = P(u1, v1);
        auto [a2, b2] = P(u2, v2);
        auto [a3, b3] = P(u3, v3);
        cairo_curve_to(cr, a1, b1, a2, b2, a3, b3);
    };
    // Each case appends to the current path without clearing or stroking it, so a whole word can
    // be collected and stroked at once. A character with no case adds nothing, though its slot in
    // the word stays reserved.
    switch (c) {
        case 'P':
            move(0.1, 1);
            line(0.1, 0);
            line(0.5, 0);
            curve(1.05, 0, 1.05, 0.56, 0.5, 0.56);
            line(0.1, 0.56);
            break;
        case 'L':
            move(0.15, 0);
            line(0.15, 1);
            line(0.9, 1);
            break;
        case 'I':
            move(0.5, 0);
            line(0.5, 1);
            move(0.12, 0);
            line(0.88, 0);
            move(0.12, 1);
            line(0.88, 1);
            break;
        case 'M':
            move(0.06, 1);
            line(0.1, 0);
            line(0.5, 0.6);
            line(0.9, 0);
            line(0.94, 1);
            break;
        case 'E':
            move(0.9, 0);
            line(0.12, 0);
            line(0.12, 1);
            line(0.9, 1);
            move(0.12, 0.5);
            line(0.72, 0.5);
            break;
        case 'T':
            move(0.02, 0);
            line(0.98, 0);
            move(0.5, 0);
            line(0.5, 1);
            break;
        case 'S':
            move(0.9, 0.14);
            curve(0.72, -0.05, 0.08, -0.06, 0.1, 0.26);
            curve(0.12, 0.5, 0.9, 0.44, 0.9, 0.72);
            curve(0.9, 1.06, 0.22, 1.06, 0.08, 0.84);
            break;
        default:
            break;
    }
}

// Draws a word as thick strokes in layers from back to front: shadow, outline, then a shaded body.
// The box holds the skeletons, not the ink: with stroke 11 the outline is 15.4 wide and reaches
// 7.7 beyond them, so the caller has to leave that margin.
void bubbleLetters(cairo_t* cr, std::string_view letters, double x, double y, double w, double h,
                   double stroke, const Rgb& colour) {
    const int n = static_cast<int>(letters.size());
    const double gap = stroke * 0.9;
    // Splits the width evenly after taking out the gaps. Two letters in a width of 48 with stroke
    // 11 have a gap of 9.9 and are 19.05 wide each.
    const double lw = (w - gap * (n - 1)) / n;
    // cairo_stroke consumes the path, so each layer builds it anew. Building it under the current
    // transform is also what lets the shadow and the streak be shifted by a translate beforehand.
    auto path = [&] {
        cairo_new_path(cr);
        for (int i = 0; i < n; ++i) letterPath(cr, letters[i], x + i * (lw + gap), y, lw, h);
    };
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Drop shadow, outline, body, then a glossy streak on the upper half of each stroke.
    cairo_save(cr);
    cairo_translate(cr, stroke * 0.12, stroke * 0.28);
    path();
    cairo_set_line_width(cr, stroke * 1.45);
    cairo_set_source_rgba(cr, 0.08, 0.0, 0.12, 0.55);
    cairo_stroke(cr);
    cairo_restore(cr);
    path();
    // The body is later drawn over this at width stroke, which leaves a rim of 0.2 times stroke on
    // each side, or 2.2 for a stroke of 11.
    cairo_set_line_width(cr, stroke * 1.4);
    setColor(cr, kOutline);
    cairo_stroke(cr);

    // The first group holds the body's colours, painted over the whole area with the streak on
    // top. The second holds the letters' shape. Masking one with the other cuts the gradient and
    // the streak to the letters, so the highlight cannot spill onto the outline.
    cairo_push_group(cr);
    // The gradient begins and ends half a stroke beyond the skeleton, where the thick strokes
    // really begin and end, so the lightest and darkest tones fall on the letters' edges.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y - stroke / 2, 0, y + h + stroke / 2);
    Rgb a = colour.lighter(0.45), b = colour, c = colour.darker(0.3);
    cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(g, 0.5, b.r, b.g, b.b);
    cairo_pattern_add_color_stop_rgb(g, 1, c.r, c.g, c.b);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_save(cr);
    // Moves the streak up and to the left of each stroke's centre line, so the light seems to come
    // from the upper left.
    cairo_translate(cr, -stroke * 0.1, -stroke * 0.22);
    path();
    cairo_set_line_width(cr, stroke * 0.3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_pattern_t* body = cairo_pop_group(cr);
    cairo_push_group(cr);
    path();
    cairo_set_line_width(cr, stroke);
    // Only the alpha of this group counts in the mask; the white itself does not show.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_stroke(cr);
    cairo_pattern_t* shape = cairo_pop_group(cr);
    cairo_set_source(cr, body);
    cairo_mask(cr, shape);
    // The context keeps its own reference to the pattern set as its source, so both patterns can
    // be released here.
    cairo_pattern_destroy(shape);
    cairo_pattern_destroy(body);
    cairo_restore(cr);
}

// Draws one piece of the logo. index counts from 1 to 7 and is used without a range check, so the
// caller must keep to that range. The fourth piece holds two glyphs, which bubbleLetters fits side
// by side into its 48 points.
void drawLogoLetter(cairo_t* cr, int index, double w, double h) {
    struct Letter {
        const char* glyphs;
        Rgb colour;
        double glyphW, glyphH, dx, angle;
    };
    static const Letter letters[] = {
        {"P", kRed, 30, 40, 0, -0.06},    {"L", kOrange, 26, 50, 4, 0.05}, {"I", kYellow, 18, 40, 0, -0.03},
        {"MM", kGreen, 48, 42, 0, 0.03},  {"E", kAqua, 26, 38, 0, -0.05},  {"T", kBlue, 28, 44, -2, 0.04},
        {"S", kPurple, 24, 54, 1, -0.04},
    };
    const Letter& l = letters[index - 1];
    // One stroke for all pieces keeps the letters equally heavy, although their boxes run from 38
    // to 54 in height.
    const double stroke = 11;
    cairo_save(cr);
    glow(cr, w / 2, h / 2, std::min(w, h) * 0.55, l.colour.lighter(0.5).alpha(0.35));
    // Moving to the frame's centre before rotating tilts the letter about its own middle, apart
    // from the small sideways shift dx. Angles are in radians and positive ones turn clockwise on
    // screen; -0.06 is about 3.4 degrees the other way. The glow is drawn before this and stays
    // centred in the frame.
    cairo_translate(cr, w / 2 + l.dx, h / 2);
    cairo_rotate(cr, l.angle);
    bubbleLetters(cr, l.glyphs, -l.glyphW / 2, -l.glyphH / 2, l.glyphW, l.glyphH, stroke, l.colour);
    cairo_restore(cr);
}

void drawLogoBack(cairo_t* cr, double w, double h) {
    // A soft cloud of overlapping bubbles behind the letters.
    cairo_save(cr);
    glow(cr, w / 2, h / 2, w * 0.5, rgb(200, 120, 255, 90));
    struct B {
        double x, y, r;
    };
    // x is a fraction of the width, but y and r are fractions of the height, so the bubbles stay
    // round whatever the frame's proportions.
    const B bubbles[] = {{0.12, 0.56, 0.26}, {0.28, 0.44, 0.36}, {0.5, 0.5, 0.38}, {0.72, 0.44, 0.36},
                         {0.88, 0.56, 0.28}, {0.38, 0.66, 0.3},  {0.62, 0.66, 0.3}};
    cairo_new_path(cr);
    for (const B& b : bubbles) {
        // Starts a new subpath for each circle; without it cairo would join the end of one arc to
        // the start of the next with a line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, b.x * w, b.y * h, b.r * h, 0, 2 * M_PI);
    }
    // The circles overlap and run in the same direction, so the winding rule fills their union
    // solid. With the even-odd rule the overlaps would become holes.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_save(cr);
    cairo_set_line_width(cr, 6);
    setColor(cr, rgb(120, 60, 170));
    // Stroked before the fill, which then hides the outlines inside the cloud. Only the outer half
    // of the 6-point line survives, around the outside of the whole group.
    cairo_stroke_preserve(cr);
    cairo_restore(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.42, 0.22, 0.6);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.2, 0.08, 0.32);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    for (const B& b : bubbles) {
        ellipsePath(cr, b.x * w - b.r * h * 0.3, b.y * h - b.r * h * 0.45, b.r * h * 0.4, b.r * h * 0.2);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
        cairo_fill(cr);
    }
    // The fixed seed repeats the same scatter on each run. Each star takes x, y and r from the
    // generator in that order, so an added draw would move the stars after it.
    Rng rng(7);
    for (int i = 0; i < 14; ++i) {
        double x = rng.range(0.05, 0.95) * w, y = rng.range(0.1, 0.9) * h, r = rng.range(1, 2.6);
        starPath(cr, x, y, r * 1.8, r * 0.5, 4, 0);
        cairo_set_source_rgba(cr, 1, 0.95, 0.8, 0.7);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// One decorative corner in its canonical form: the corner at (0, 0), a trail of bubbles and a vine
// running to the right along the top edge, within w x h.
void drawCornerCanonical(cairo_t* cr, double w, double h) {
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The vine.
    cairo_move_to(cr, 0, h * 0.75);
    cairo_curve_to(cr, w * 0.1, h * 0.2, w * 0.45, h * 0.05, w * 0.95, h * 0.14);
    setColor(cr, rgb(90, 40, 130));
    cairo_set_line_width(cr, 7);
    // The same curve is stroked twice: 7 wide in the dark tone, then 3.5 wide in the light one,
    // which leaves a dark edge of 1.75 on each side.
    cairo_stroke_preserve(cr);
    setColor(cr, rgb(170, 100, 220));
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    // Curls off the vine.
    const double curls[][3] = {{0.3, 0.2, 12}, {0.62, 0.12, 9}, {0.1, 0.45, 10}};
    for (const auto& c : curls) {
        // The centre lies one radius below the listed point, so the arc starts exactly there, on
        // or near the vine, and sweeps three quarters of a circle. The first curl starts at (0.3
        // w, 0.2 h) and ends 12 to the left and 12 below.
        cairo_arc(cr, c[0] * w, c[1] * h + c[2], c[2], -M_PI / 2, M_PI);
        setColor(cr, rgb(170, 100, 220));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    // Glossy bubbles, biggest at the corner.
    struct B {
        double x, y, r;
        Rgb c;
    };
    // Positions are fractions of the box but radii are plain points, so a corner of another size
    // spreads the bubbles without resizing them. They are painted in list order, later ones over
    // earlier ones.
    const B bubbles[] = {
        {0.12, 0.18, 26, kPurple},
        {0.33, 0.08, 15, rgb(240, 110, 200)},
        {0.07, 0.58, 14, kBlue},
        {0.5, 0.2, 10, kAqua},
        {0.66, 0.06, 8, rgb(240, 110, 200)},
        {0.25, 0.42, 8, kLilac},
        {0.8, 0.2, 6, kPurple},
        {0.92, 0.08, 4.5, kAqua},
        {0.02, 0.85, 7, kPurple},
    };
    for (const B& b : bubbles) {
        double x = b.x * w, y = b.y * h;
        softShadow(cr, x + b.r * 0.15, y + b.r * 0.3, b.r * 1.05, b.r * 1.0, 0.3);
        cairo_arc(cr, x, y, b.r, 0, 2 * M_PI);
        // The gradient's small inner circle sits up and to the left of the bubble's centre, which
        // places the light there and makes the flat disc look round.
        cairo_pattern_t* g = cairo_pattern_create_radial(x - b.r * 0.35, y - b.r * 0.4, b.r * 0.1, x, y, b.r);
        Rgb a = b.c.lighter(0.55), m = b.c, d = b.c.darker(0.35);
        cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
        cairo_pattern_add_color_stop_rgb(g, 0.6, m.r, m.g, m.b);
        cairo_pattern_add_color_stop_rgb(g, 1, d.r, d.g, d.b);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        setColor(cr, b.c.darker(0.6));
        // The outline is a tenth of the radius but at least 1, so small bubbles keep a visible
        // edge: radius 26 gives 2.6, while radius 4.5 would give 0.45 and is raised to 1.
        cairo_set_line_width(cr, std::max(1.0, b.r * 0.1));
        cairo_stroke(cr);
        ellipsePath(cr, x - b.r * 0.35, y - b.r * 0.42, b.r * 0.35, b.r * 0.2);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
        cairo_fill(cr);
    }
    // Little leaves.
    const double leaves[][3] = {{0.42, 0.1, 0.5}, {0.75, 0.13, -0.3}, {0.05, 0.35, 1.9}};
    // The third number is the leaf's angle in radians. Each leaf is drawn along the x axis from
    // its stalk at the origin to its tip at 18, and the transform then places and turns it.
    for (const auto& l : leaves) {
        cairo_save(cr);
        cairo_translate(cr, l[0] * w, l[1] * h);
        cairo_rotate(cr, l[2]);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, 5, -7, 14, -6, 18, 0);
        cairo_curve_to(cr, 14, 6, 5, 7, 0, 0);
        strokeFill(cr, rgb(120, 220, 120), rgb(40, 90, 50), 1.6);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

// Makes the four corners from one drawing by moving the origin to the wanted corner and rotating.
// For the quarter turns w and h are swapped, because the canonical drawing's long side then runs
// down the frame. A name that matches none of the first three is drawn as the bottom left corner.
void drawCorner(cairo_t* cr, std::string_view name, double w, double h) {
    cairo_save(cr);
    if (name == "corner_topleft") {
        drawCornerCanonical(cr, w, h);
    } else if (name == "corner_topright") {  // tall: canonical turned a quarter clockwise
        // A canonical point (x, y) lands on (w - y, x). In a frame 60 by 100 the origin goes to
        // (60, 0), and the vine, laid out for a length of 100, runs down the right edge.
        cairo_translate(cr, w, 0);
        cairo_rotate(cr, M_PI / 2);
        drawCornerCanonical(cr, h, w);
    } else if (name == "corner_botright") {  // wide: half a turn
        cairo_translate(cr, w, h);
        cairo_rotate(cr, M_PI);
        drawCornerCanonical(cr, w, h);
    } else {  // corner_botleft, tall: three quarters
        // Here (x, y) lands on (y, h - x), so the vine starts at the bottom left and climbs the
        // left edge.
        cairo_translate(cr, 0, h);
        cairo_rotate(cr, -M_PI / 2);
        drawCornerCanonical(cr, h, w);
    }
    cairo_restore(cr);
}

// A few faint twinkles along the inside of a panel's rim.
void rimTwinkles(cairo_t* cr, double x, double y, double w, double h, std::uint64_t seed) {
    // Even turns place a star along the top or bottom, odd ones along a side, five of each. The
    // margins of 20 and 24 at both ends mean the panel has to be wider than 40 and taller than 48
    // for the ranges to stay in order.
    Rng rng(seed);
    for (int i = 0; i < 10; ++i) {
        const bool horizontal = i % 2 == 0;
        double px = horizontal ? rng.range(x + 20, x + w - 20) : (rng.real() < 0.5 ? x + 12 : x + w - 12);
        double py = horizontal ? (rng.real() < 0.5 ? y + 12 : y + h - 12) : rng.range(y + 24, y + h - 24);
        double r = rng.range(1.5, 3.2);
        starPath(cr, px, py, r * 1.9, r * 0.45, 4, 0);
        cairo_set_source_rgba(cr, 1, 0.92, 1, 0.45);
        cairo_fill(cr);
    }
}

// alpha applies to the background gradient alone; the border, the inner line and the sheen keep
// their own strength. This is the common base of the pages, cards and logo plates.
void darkPanel(cairo_t* cr, double x, double y, double w, double h, double r, double alpha = 0.88) {
    softShadow(cr, x + w / 2, y + h / 2 + 3, w * 0.55, h * 0.55, 0.3);
    // The inset of 1.5 is half the 3-point border, so the border's outer edge falls exactly on the
    // given rectangle.
    roundedRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, r);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.3, 0.16, 0.42, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.14, 0.06, 0.22, alpha);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, rgb(190, 130, 240));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // This line covers the band from 3.75 to 5.25 inside the edge, just clear of the border, which
    // ends at 3. The radius shrinks with the inset to keep the corners parallel, but does not go
    // below 1.
    roundedRect(cr, x + 4.5, y + 4.5, w - 9, h - 9, std::max(1.0, r - 3));
    cairo_set_source_rgba(cr, 0.1, 0.02, 0.16, 0.6);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Glass sheen over the top.
    roundedRect(cr, x + 6, y + 5, w - 12, std::min(h * 0.3, 40.0), std::max(1.0, r - 4));
    // The sheen fades to nothing at its lower edge, so no seam shows there. Its height is 30% of
    // the panel, at most 40: a panel 100 high gets 30, one 200 high gets 40.
    cairo_pattern_t* s = cairo_pattern_create_linear(0, y + 5, 0, y + 5 + std::min(h * 0.3, 40.0));
    cairo_pattern_add_color_stop_rgba(s, 0, 1, 1, 1, 0.16);
    cairo_pattern_add_color_stop_rgba(s, 1, 1, 1, 1, 0);
    cairo_set_source(cr, s);
    cairo_fill(cr);
    cairo_pattern_destroy(s);
}

void drawTitleBanner(cairo_t* cr, double w, double h) {
    // Ribbon tails behind the band.
    for (int side = -1; side <= 1; side += 2) {
        // Each tail reaches in to 30 points from its side, while the band starts at 14, so the
        // band, drawn afterwards, hides the joint. The sign changes mirror the same outline for
        // the right side.
        double x0 = side < 0 ? 0 : w, inner = side < 0 ? 30 : w - 30;
        cairo_move_to(cr, inner, h * 0.3);
        cairo_line_to(cr, x0 + (side < 0 ? 2 : -2), h * 0.3);
        // The middle point lies 8 further in than the two tips, which cuts the notch into the
        // ribbon's end.
        cairo_line_to(cr, x0 + (side < 0 ? 10 : -10), h * 0.62);
        cairo_line_to(cr, x0 + (side < 0 ? 2 : -2), h * 0.94);
        cairo_line_to(cr, inner, h * 0.94);
        cairo_close_path(cr);
        strokeFill(cr, rgb(235, 160, 40), rgb(110, 55, 10), 2);
    }
    PanelStyle ps{rgb(255, 214, 90)};
    ps.radius = 16;
    ps.lip = 5;
    glossyPanel(cr, 14, 0, w - 28, h - 6, ps);
    // A row of dots along the band's edge, like stitching.
    cairo_set_source_rgba(cr, 0.55, 0.3, 0.05, 0.5);
    // Stops short of the band's right end. In a frame 300 wide the dots run from 30 to 264 in
    // steps of 9, 27 in all.
    for (double x = 30; x < w - 28; x += 9) {
        cairo_arc(cr, x, h - 14.5, 1.1, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

void drawGridbar(cairo_t* cr, double w, double h) {
    // A radius of half the height makes the ends fully round. The gradient then fades them to an
    // alpha of 0.1, so the bar seems to dissolve at both sides.
    roundedRect(cr, 1, 1, w - 2, h - 2, (h - 2) / 2);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.75, 0.45, 0.95, 0.1);
    cairo_pattern_add_color_stop_rgba(g, 0.5, 0.85, 0.6, 1.0, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.75, 0.45, 0.95, 0.1);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    roundedRect(cr, 8, 2.5, w - 16, (h - 5) * 0.45, 2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.4);
    cairo_fill(cr);
    starPath(cr, w / 2, h / 2, h * 0.62, h * 0.25, 4, 0);
    cairo_set_source_rgb(cr, 1, 0.97, 0.8);
    cairo_fill(cr);
}

void drawLevelBarBack(cairo_t* cr, double w, double h) {
    // A rim around a see-through track: the fill shows through from below.
    const double r = h / 2;
    roundedRect(cr, 0.75, 0.75, w - 1.5, h - 1.5, r);
    roundedRect(cr, 3.5, 3.5, w - 7, h - 7, r - 3);
    // With the even-odd rule the inner rectangle cancels the outer one, which leaves a ring 2.75
    // wide and an untouched, transparent track inside. The winding rule is set back after the fill
    // because the setting stays on the context.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.95, 0.8, 1.0);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.55, 0.3, 0.75);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    roundedRect(cr, 0.75, 0.75, w - 1.5, h - 1.5, r);
    setColor(cr, kOutline);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    roundedRect(cr, 3.5, 3.5, w - 7, h - 7, r - 3);
    cairo_set_source_rgba(cr, 0.16, 0.05, 0.22, 0.9);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // Glass over the track.
    roundedRect(cr, 8, 5, w - 16, h * 0.25, h * 0.12);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_fill(cr);
}

void drawLevelBarFill(cairo_t* cr, double w, double h) {
    roundedRect(cr, 2, 2, w - 4, h - 4, (h - 4) / 2);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.95, 0.35, 0.75);
    cairo_pattern_add_color_stop_rgb(g, 0.6, 1.0, 0.55, 0.55);
    cairo_pattern_add_color_stop_rgb(g, 1, 1.0, 0.85, 0.3);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    // The pill's path was kept by the fill and now becomes the clip, so the stripes and the
    // shading below stay inside its rounded ends. The restore at the end lifts the clip again.
    cairo_save(cr);
    cairo_clip(cr);
    // Each stripe leans right by the full height, so the series starts at -h to cover the lower
    // left corner too. With h = 20 the first stripe spans -20 to -14 at the bottom and 0 to 6 at
    // the top.
    for (double x = -h; x < w + h; x += 12) {
        cairo_move_to(cr, x, h);
        cairo_line_to(cr, x + 6, h);
        cairo_line_to(cr, x + 6 + h, 0);
        cairo_line_to(cr, x + h, 0);
        cairo_close_path(cr);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, 0.2);
    cairo_fill(cr);
    cairo_pattern_t* v = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(v, 0, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(v, 0.5, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(v, 1, 0.3, 0, 0.3, 0.3);
    cairo_set_source(cr, v);
    cairo_paint(cr);
    cairo_pattern_destroy(v);
    cairo_restore(cr);
}

void drawJokerButton(cairo_t* cr, double w, double h, int look) {
    // look 0: at rest, 1: armed (glowing), 2: not selectable (grey), 3: none left (get more).
    Rgb base = look == 1 ? rgb(255, 200, 60) : (look == 2 ? rgb(120, 112, 130) : rgb(150, 80, 210));
    // Overrides the resting colour chosen just above, which look 3 would otherwise get.
    if (look == 3) base = rgb(105, 90, 125);
    PanelStyle ps{base};
    ps.radius = 16;
    ps.lip = 5;
    ps.pressed = false;
    if (look == 1) glow(cr, w / 2, h / 2, w * 0.62, rgb(255, 240, 150, 160));
    double top = glossyPanel(cr, 2, 2, w - 4, h - 4, ps);
    const double cx = w / 2, cy = top + h * 0.36;
    // The joker is drawn into a group and then painted once at 45%. Fading each of its shapes
    // separately would let the lower ones show through the upper ones. The push and the pop must
    // stay under the same condition.
    if (look >= 2) cairo_push_group(cr);
    drawJoker(cr, cx, cy, w * 0.62, 0, look == 1 ? 0.2 : 0, look == 1 ? 0.7 : 0);
    if (look >= 2) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.45);
    }
    // The count badge sits where the game writes the number (18 across, 28 down from the centre).
    const double bx = w / 2 + 18, by = h / 2 + 28;
    // With none left there is no number to carry, so a green plus goes in the middle instead and
    // the function ends before the count badge.
    if (look == 3) {
        cairo_arc(cr, w / 2, by - 2, 12, 0, 2 * M_PI);
        strokeFill(cr, rgb(90, 200, 90), kOutline, 2.5);
        drawIcon(cr, Icon::Plus, w / 2, by - 2, 14, rgb(255, 255, 255), kOutline);
        return;
    }
    if (look == 2) return;
    // The disc's centre is 2 points up and left of the number's position given above. Look 2 has
    // already returned, so its frame has no badge.
    cairo_arc(cr, bx - 2, by - 2, 12.5, 0, 2 * M_PI);
    strokeFill(cr, look == 1 ? rgb(240, 70, 90) : rgb(230, 60, 110), kOutline, 2.5);
    cairo_arc(cr, bx - 5, by - 6, 4.5, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_fill(cr);
}

void drawFusion(cairo_t* cr, double w, double h, int frame) {
    const double cx = w / 2, cy = h / 2;
    // Turns the frame number into progress. The glow and the ring grow with t while fade goes from
    // 1 to 0.725 to 0.45, so the burst spreads and thins out over the three frames.
    const double t = (frame - 1) / 2.0;  // 0, 0.5, 1
    const double fade = 1 - 0.55 * t;
    glow(cr, cx, cy, h * (0.25 + 0.25 * t), rgb(255, 250, 220, static_cast<int>(230 * fade)));
    // Rays.
    const int rays = 12;
    for (int i = 0; i < rays; ++i) {
        double a = 2 * M_PI * i / rays + t * 0.3;
        // Inner ends move out from 0.08 h to 0.3 h. Even rays reach from 0.3 h to 0.5 h, and odd
        // ones stop at 0.7 of that, from 0.21 h to 0.35 h. The tips thus stay outside the inner
        // ends even in the last frame.
        double r0 = h * (0.08 + 0.22 * t), r1 = h * (0.3 + 0.2 * t) * (i % 2 ? 0.7 : 1.0);
        double wa = 0.09 * (1 - 0.4 * t);
        cairo_move_to(cr, cx + r0 * std::cos(a - wa), cy + r0 * std::sin(a - wa));
        cairo_line_to(cr, cx + r1 * std::cos(a), cy + r1 * std::sin(a));
        cairo_line_to(cr, cx + r0 * std::cos(a + wa), cy + r0 * std::sin(a + wa));
        cairo_close_path(cr);
    }
    cairo_set_source_rgba(cr, 1, 0.95, 0.6, 0.85 * fade);
    cairo_fill(cr);
    // Expanding ring.
    cairo_arc(cr, cx, cy, h * (0.12 + 0.34 * t), 0, 2 * M_PI);
    cairo_set_line_width(cr, 6 - 3.5 * t);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9 * fade);
    cairo_stroke(cr);
    // Sparkles flying out.
    Rng rng(99);
    // The seed is the same for each frame, so a sparkle keeps its direction and its base distance.
    // The factor 0.5 + t then carries it outwards at 0.5, 1 and 1.5 times that distance.
    for (int i = 0; i < 10; ++i) {
        double a = rng.range(0, 2 * M_PI), d = rng.range(0.25, 0.45) * h * (0.5 + t);
        double r = rng.range(3, 6) * (1 - 0.3 * t);
        const Rgb cols[] = {rgb(255, 255, 255), rgb(255, 230, 120), rgb(180, 240, 255), rgb(255, 170, 230)};
        Rgb c = cols[i % 4].alpha(fade);
        double x = cx + std::cos(a) * d, y = cy + std::sin(a) * d * 0.85;
        // Leaves out a sparkle that would touch the frame's edge and be cut. Its random numbers
        // are already drawn by then, so skipping it does not disturb the others.
        if (x < r || x > w - r || y < r || y > h - r) continue;
        starPath(cr, x, y, r, r * 0.3, 4, a);
        setColor(cr, c);
        cairo_fill(cr);
    }
    cairo_arc(cr, cx, cy, h * 0.1 * (1 - 0.5 * t), 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, fade);
    cairo_fill(cr);
}

void drawBoardTray(cairo_t* cr, double w, double h) {
    // The cells start 4.5 points below the frame's top; the board's mask cuts there, so the tray is
    // open at the top and the blocks drop into it from above.
    const double top = 4.5, side = 5, bottom = 4.5;
    softShadow(cr, w / 2, h / 2 + 4, w * 0.55, h * 0.52, 0.35);
    // Square at the top, where the mask cuts, round at the bottom.
    const double r = 12;
    cairo_new_path(cr);
    cairo_move_to(cr, 0.5, top);
    cairo_line_to(cr, w - 0.5, top);
    // cairo_arc first draws a line from the current point to the arc's start, so the right side,
    // the bottom edge and, through the closing line, the left side need no calls of their own.
    cairo_arc(cr, w - 0.5 - r, h - 0.5 - r, r, 0, M_PI / 2);
    cairo_arc(cr, 0.5 + r, h - 0.5 - r, r, M_PI / 2, M_PI);
    cairo_close_path(cr);
    cairo_pattern_t* rim = cairo_pattern_create_linear(0, 0, w, h);
    cairo_pattern_add_color_stop_rgb(rim, 0, 0.78, 0.55, 0.95);
    cairo_pattern_add_color_stop_rgb(rim, 1, 0.45, 0.2, 0.62);
    cairo_set_source(cr, rim);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(rim);
    setColor(cr, kOutline);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The well the cells sit in, with a checker of soft cells.
    const double cx0 = side, cy0 = top, cw = w - 2 * side, ch = h - top - bottom;
    roundedRect(cr, cx0, cy0, cw, ch, 6);
    setColor(cr, rgb(30, 18, 42));
    cairo_fill(cr);
    const int n = 8;
    // Cell width and height are computed separately so that the grid fills the well exactly. A
    // frame of 330 by 329 leaves 320 by 320 inside and gives cells of 40 by 40.
    const double cell = cw / n, cellH = ch / n;
    // Within these loops r is the row and hides the corner radius of the same name. Each cell is
    // inset by 1.2, so neighbours are 2.4 apart, and an even sum of row and column picks the
    // lighter tone.
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            roundedRect(cr, cx0 + c * cell + 1.2, cy0 + r * cellH + 1.2, cell - 2.4, cellH - 2.4, 5);
            if ((r + c) % 2 == 0)
                cairo_set_source_rgba(cr, 0.38, 0.24, 0.5, 0.55);
            else
                cairo_set_source_rgba(cr, 0.3, 0.18, 0.4, 0.55);
            cairo_fill(cr);
        }
    }
    // Inner shadow at the top of the well.
    cairo_save(cr);
    // The clip keeps the shadow inside the rounded well. Below 18 points the gradient is
    // transparent, so painting the whole clip darkens just the top.
    roundedRect(cr, cx0, cy0, cw, ch, 6);
    cairo_clip(cr);
    cairo_pattern_t* s = cairo_pattern_create_linear(0, cy0, 0, cy0 + 18);
    cairo_pattern_add_color_stop_rgba(s, 0, 0, 0, 0, 0.45);
    cairo_pattern_add_color_stop_rgba(s, 1, 0, 0, 0, 0);
    cairo_set_source(cr, s);
    cairo_paint(cr);
    cairo_pattern_destroy(s);
    cairo_restore(cr);
    // The well's path was used up by the clip, so it is built again. Its edge is stroked last to
    // lie over the shadow.
    roundedRect(cr, cx0, cy0, cw, ch, 6);
    setColor(cr, rgb(20, 8, 30));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void drawScorePanel(cairo_t* cr, double w, double h) {
    // The clock panel overlaps the right end of this frame on screen, so the panel stops short of it.
    darkPanel(cr, 0, 4, w - 20, h - 4, 14);
    TextStyle t = labelStyle(10, rgb(255, 214, 90));
    // An alpha of zero turns the shadow off, and the fixed outline of 1 replaces the proportional
    // one that labelStyle set.
    t.shadow = {0, 0, 0, 0};
    t.outlineWidth = 1;
    // drawText centres its text on x, so half the measured width is added to make the word begin
    // at 17.5.
    drawText(cr, "SCORE", 17.5 + textWidth(cr, "SCORE", t) / 2, 15, t);
}

void drawTimerPanel(cairo_t* cr, double w, double h) {
    PanelStyle ps{rgb(95, 50, 140)};
    ps.radius = 11;
    ps.lip = 3;
    ps.gloss = 0.35;
    glossyPanel(cr, 0, 0, w, h, ps);
}

void drawStarShape(cairo_t* cr, double w, double h) {
    // Both radii are fractions of the shorter side, so a frame that is not square does not stretch
    // the star.
    starPath(cr, w / 2, h * 0.55, std::min(w, h) * 0.5, std::min(w, h) * 0.22, 5, 0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.97, 0.55);
    cairo_pattern_add_color_stop_rgb(g, 1, 1.0, 0.7, 0.05);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, rgb(130, 70, 0));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// locked changes the colours and the darkness of the well but none of the measures, so the two
// frames can replace each other in place.
void drawLevelCell(cairo_t* cr, double w, double h, bool locked) {
    PanelStyle ps{locked ? rgb(88, 82, 100) : rgb(92, 38, 132)};
    ps.radius = 14;
    ps.lip = 5;
    ps.gloss = 0.3;
    glossyPanel(cr, 1, 1, w - 2, h - 2, ps);
    // The well leaves 7 above but 15 below, which keeps it clear of the raised panel's lip at the
    // bottom.
    roundedRect(cr, 8, 7, w - 16, h - 22, 9);
    cairo_set_source_rgba(cr, 0, 0, 0, locked ? 0.18 : 0.22);
    cairo_fill(cr);
}

void drawPageDot(cairo_t* cr, double w, double h, bool selected) {
    // One point is kept free around the largest circle. In a 24 by 24 frame r is 11, and the
    // unselected dot has a radius of 6.05.
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 1;
    if (!selected) {
        cairo_arc(cr, cx, cy, r * 0.55, 0, 2 * M_PI);
        strokeFill(cr, rgb(80, 45, 110), rgb(170, 120, 220), 2);
        return;
    }
    glow(cr, cx, cy, r, rgb(255, 240, 150, 150));
    starPath(cr, cx, cy, r * 0.92, r * 0.45, 5, 0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - 3, cy - 3, 1, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 0.8);
    cairo_pattern_add_color_stop_rgb(g, 1, 1, 0.7, 0.1);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, rgb(120, 60, 0));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void drawModeCard(cairo_t* cr, double w, double h) {
    darkPanel(cr, 0, 0, w, h, 22, 0.94);
    // The header band the title is written on.
    PanelStyle ps{rgb(255, 214, 90)};
    ps.radius = 14;
    ps.lip = 4;
    ps.shadow = false;
    glossyPanel(cr, 22, 9, w - 44, 44, ps);
    // A well for the description.
    roundedRect(cr, 30, h / 2 + 80 - 46, w - 60, 70, 12);
    cairo_set_source_rgba(cr, 0.05, 0.0, 0.1, 0.35);
    cairo_fill(cr);
    // The twinkles get an area that starts 40 lower than the card, so those on the sides begin at
    // y = 64, below the header band, which ends at 53.
    rimTwinkles(cr, 0, 40, w, h - 40, 5);
}

void drawClassicPicture(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h / 2 + 4;
    glow(cr, cx, cy, h * 0.55, rgb(255, 220, 120, 110));
    // A stopwatch.
    const double r = h * 0.36;
    softShadow(cr, cx, cy + r * 0.95, r * 0.9, r * 0.2, 0.45);
    roundedRect(cr, cx - 9, cy - r - 16, 18, 12, 3);
    strokeFill(cr, rgb(230, 80, 90), kOutline, 2.5);
    cairo_arc(cr, cx, cy, r + 5, 0, 2 * M_PI);
    strokeFill(cr, rgb(240, 90, 100), kOutline, 3);
    // The face is 3 smaller than r and the case behind it 5 larger, so a red ring 8 wide stays
    // visible around the face.
    cairo_arc(cr, cx, cy, r - 3, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, 2, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.9, 0.85, 0.95);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, kOutline);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    for (int i = 0; i < 12; ++i) {
        double a = 2 * M_PI * i / 12;
        // Every third mark is a long one, from r - 14 to r - 6, and the others start at r - 9, so
        // they are 8 and 3 long. All twelve form one path and are stroked together.
        double r0 = r - (i % 3 == 0 ? 14 : 9), r1 = r - 6;
        cairo_move_to(cr, cx + r0 * std::cos(a), cy + r0 * std::sin(a));
        cairo_line_to(cr, cx + r1 * std::cos(a), cy + r1 * std::sin(a));
    }
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, rgb(90, 60, 120));
    cairo_stroke(cr);
    // The hand sweeping through the last seconds.
    cairo_move_to(cr, cx, cy);
    // The angle of -1.1 radians points up and to the right, about 63 degrees above the horizontal.
    // The second hand points straight up and is longer, 0.72 r against 0.55 r.
    cairo_line_to(cr, cx + r * 0.55 * std::cos(-1.1), cy + r * 0.55 * std::sin(-1.1));
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx, cy - r * 0.72);
    setColor(cr, rgb(230, 60, 80));
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, 4, 0, 2 * M_PI);
    setColor(cr, kOutline);
    cairo_fill(cr);
    ellipsePath(cr, cx - r * 0.35, cy - r * 0.45, r * 0.3, r * 0.15);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_fill(cr);
    // Plims racing the clock.
    drawPlim(cr, w * 0.14, h * 0.72, 36, plimStyleFor("red"), Face::LookRight, -0.6);
    // The creatures come last and so stand in front of the watch. The lower pair is bigger, 36
    // against 28, and looks inwards at it.
    drawPlim(cr, w * 0.86, h * 0.72, 36, plimStyleFor("blue"), Face::LookLeft, -0.6);
    drawPlim(cr, w * 0.18, h * 0.3, 28, plimStyleFor("green"), Face::Wide);
    drawPlim(cr, w * 0.83, h * 0.28, 28, plimStyleFor("orange"), Face::Blink, 0.6);
}

void drawLevelsPicture(cairo_t* cr, double w, double h) {
    glow(cr, w / 2, h / 2, w * 0.5, rgb(200, 150, 255, 100));
    // Steps of numbered level tiles climbing to a star.
    struct Step {
        double x, y;
        const char* label;
    };
    const Step steps[] = {{0.2, 0.78, "1"}, {0.45, 0.62, "2"}, {0.7, 0.46, "3"}};
    for (const Step& s : steps) {
        // The tiles are squares sized from the width alone, while their centres follow both sides
        // of the frame; each step moves 0.25 w to the right and 0.16 h up.
        double x = s.x * w, y = s.y * h, sz = w * 0.27;
        PanelStyle ps{rgb(120, 55, 170)};
        ps.radius = 12;
        ps.lip = 5;
        glossyPanel(cr, x - sz / 2, y - sz / 2, sz, sz, ps);
        drawText(cr, s.label, x, y - 3, labelStyle(26, rgb(230, 180, 255)));
    }
    // Dotted trail between the steps.
    cairo_set_source_rgba(cr, 1, 0.95, 0.75, 0.9);
    for (int i = 0; i < 2; ++i) {
        for (int k = 1; k < 4; ++k) {
            // k runs from 1 to 3, which gives the points at a quarter, a half and three quarters
            // of the way. They are raised by 0.17 w, more than half a tile (0.135 w), so the trail
            // passes over the line between the tile centres.
            double t = k / 4.0;
            double x = (steps[i].x + (steps[i + 1].x - steps[i].x) * t) * w;
            double y = (steps[i].y + (steps[i + 1].y - steps[i].y) * t) * h - w * 0.17;
            cairo_arc(cr, x, y, 2.5, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
    const double sx = w * 0.82, sy = h * 0.2;
    glow(cr, sx, sy, 34, rgb(255, 240, 140, 200));
    starPath(cr, sx, sy + 2, 27, 12, 5, 0);
    // The gradient covers 27 above and below the star's middle, the same as its outer radius, so
    // the full range from pale to deep yellow is used.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, sy - 27, 0, sy + 27);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.97, 0.6);
    cairo_pattern_add_color_stop_rgb(g, 1, 1, 0.68, 0.05);
    cairo_set_source(cr, g);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, rgb(120, 60, 0));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // A Plim climbing the first step.
    drawPlim(cr, w * 0.2, h * 0.52, 38, plimStyleFor("purple"), Face::LookRight, -0.7);
    drawPlim(cr, w * 0.12, h * 0.25, 26, plimStyleFor("aqua"), Face::Wide);
}

void drawDeveloperLogo(cairo_t* cr, double w, double h) {
    darkPanel(cr, 0, 0, w, h, 20, 0.9);
    // The creature's size follows the panel's height while the two lines of text have fixed sizes.
    // Both lines are centred at 62% of the width, to the right of it.
    drawPlim(cr, w * 0.22, h * 0.5, h * 0.55, plimStyleFor("purple"), Face::Wide, -0.3);
    drawText(cr, "QUORVEL", w * 0.62, h * 0.42, labelStyle(26, rgb(255, 214, 90)));
    TextStyle sub = labelStyle(13, rgb(215, 170, 255));
    sub.shadow = {0, 0, 0, 0};
    drawText(cr, "GAMES", w * 0.62, h * 0.68, sub);
}

void drawSoundLogo(cairo_t* cr, double w, double h) {
    darkPanel(cr, 0, 0, w, h, 18, 0.9);
    // A sound wave.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double x0 = 16, cy = h / 2;
    for (int i = 0; i < 9; ++i) {
        // The absolute sine makes uneven bars and the base of 0.2 keeps them from vanishing. A bar
        // reaches at most 0.3 h to each side of the middle; the first one reaches about 0.15 h.
        double amp = (0.2 + 0.8 * std::fabs(std::sin(i * 0.9 + 0.4))) * h * 0.3;
        cairo_move_to(cr, x0 + i * 6, cy - amp);
        cairo_line_to(cr, x0 + i * 6, cy + amp);
    }
    setColor(cr, kAqua);
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    drawText(cr, "BRACKWATER", w * 0.6, h * 0.4, labelStyle(22, rgb(140, 235, 255)));
    TextStyle sub = labelStyle(11, rgb(215, 170, 255));
    sub.shadow = {0, 0, 0, 0};
    drawText(cr, "SOUND STUDIO", w * 0.6, h * 0.7, sub);
}

void drawCoinHolder(cairo_t* cr, double w, double h) {
    PanelStyle ps{rgb(90, 45, 130)};
    ps.radius = h / 2;
    ps.lip = 3;
    ps.gloss = 0.35;
    glossyPanel(cr, 0, 0, w, h, ps);
    // The darker well spans 38% to 94% of the width, so the left end of the holder stays plain.
    roundedRect(cr, w * 0.38, 6, w * 0.56, h - 15, (h - 15) / 2);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_fill(cr);
}

}  // namespace

// Draws an icon centred on (cx, cy) and about s across. The cases work in coordinates around the
// origin, and the save and restore pair keeps their transform, widths and caps from the caller.
// fill is not used by all of them: the trophy, the bars, the four tiles and the question mark
// bring their own colours.
void drawIcon(cairo_t* cr, Icon icon, double cx, double cy, double s, const Rgb& fill, const Rgb& outline) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // The outline grows with the icon but stays at 1.5 or more: size 40 gives 3.6, while size 14
    // would give 1.26 and is raised.
    const double ow = std::max(1.5, s * 0.09);
    // The current path is not part of what cairo_save stores, so a path left by the caller would
    // otherwise become part of the icon.
    cairo_new_path(cr);
    switch (icon) {
        case Icon::Share: {
            const double pts[3][2] = {{0.28, -0.3}, {-0.28, 0}, {0.28, 0.3}};
            cairo_move_to(cr, pts[0][0] * s, pts[0][1] * s);
            cairo_line_to(cr, pts[1][0] * s, pts[1][1] * s);
            cairo_line_to(cr, pts[2][0] * s, pts[2][1] * s);
            setColor(cr, outline);
            cairo_set_line_width(cr, s * 0.2);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            // The path is kept for a second, thinner stroke in the fill colour, which turns the
            // first one into an outline. The three discs are drawn afterwards and cover the line's
            // ends.
            cairo_stroke_preserve(cr);
            setColor(cr, fill);
            cairo_set_line_width(cr, s * 0.09);
            cairo_stroke(cr);
            for (const auto& p : pts) {
                cairo_arc(cr, p[0] * s, p[1] * s, s * 0.17, 0, 2 * M_PI);
                strokeFill(cr, fill, outline, ow);
            }
            break;
        }
        case Icon::Trophy: {
            cairo_move_to(cr, -0.32 * s, -0.38 * s);
            cairo_line_to(cr, 0.32 * s, -0.38 * s);
            cairo_curve_to(cr, 0.32 * s, 0.05 * s, 0.15 * s, 0.12 * s, 0.07 * s, 0.14 * s);
            cairo_line_to(cr, 0.07 * s, 0.28 * s);
            cairo_line_to(cr, 0.25 * s, 0.28 * s);
            cairo_line_to(cr, 0.25 * s, 0.42 * s);
            cairo_line_to(cr, -0.25 * s, 0.42 * s);
            cairo_line_to(cr, -0.25 * s, 0.28 * s);
            cairo_line_to(cr, -0.07 * s, 0.28 * s);
            cairo_line_to(cr, -0.07 * s, 0.14 * s);
            cairo_curve_to(cr, -0.15 * s, 0.12 * s, -0.32 * s, 0.05 * s, -0.32 * s, -0.38 * s);
            cairo_close_path(cr);
            strokeFill(cr, rgb(255, 205, 45), outline, ow);
            for (int side = -1; side <= 1; side += 2) {
                // Each handle is the outer half of a small circle: the left arc runs through pi,
                // the right one through 0, so both bulge away from the cup.
                cairo_arc(cr, side * 0.36 * s, -0.2 * s, 0.13 * s, side < 0 ? M_PI * 0.5 : -M_PI * 0.5,
                          side < 0 ? M_PI * 1.5 : M_PI * 0.5);
                setColor(cr, outline);
                cairo_set_line_width(cr, s * 0.08);
                cairo_stroke(cr);
            }
            starPath(cr, 0, -0.14 * s, 0.14 * s, 0.06 * s, 5, 0);
            cairo_set_source_rgb(cr, 1, 1, 0.85);
            cairo_fill(cr);
            break;
        }
        case Icon::Stats: {
            const double bars[] = {0.35, 0.65, 0.5, 0.9};
            for (int i = 0; i < 4; ++i) {
                double bh = bars[i] * s * 0.8, x = (-0.4 + i * 0.21) * s;
                roundedRect(cr, x, 0.4 * s - bh, s * 0.16, bh, s * 0.04);
                const Rgb cols[] = {kRed, kYellow, kGreen, kBlue};
                strokeFill(cr, cols[i].lighter(0.2), outline, ow);
            }
            break;
        }
        case Icon::Pause:
            roundedRect(cr, -0.3 * s, -0.36 * s, 0.22 * s, 0.72 * s, 0.07 * s);
            roundedRect(cr, 0.08 * s, -0.36 * s, 0.22 * s, 0.72 * s, 0.07 * s);
            strokeFill(cr, fill, outline, ow);
            break;
        case Icon::Gear: {
            const int teeth = 8;
            cairo_new_sub_path(cr);
            for (int i = 0; i < teeth * 4; ++i) {
                double a = 2 * M_PI * i / (teeth * 4);
                // Each tooth has four points: two on the outer radius, then two on the inner one.
                // Eight teeth make 32 points, joined by straight lines.
                double r = (i % 4 < 2) ? 0.46 * s : 0.34 * s;
                cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
            }
            cairo_close_path(cr);
            cairo_new_sub_path(cr);
            // The hub is traced in the opposite direction to the teeth. Under the winding rule the
            // two cancel, which leaves a hole; traced the same way, it would be filled.
            cairo_arc_negative(cr, 0, 0, 0.15 * s, 2 * M_PI, 0);
            strokeFill(cr, fill, outline, ow);
            break;
        }
        case Icon::Play:
            cairo_move_to(cr, -0.26 * s, -0.38 * s);
            cairo_line_to(cr, 0.4 * s, 0);
            cairo_line_to(cr, -0.26 * s, 0.38 * s);
            cairo_close_path(cr);
            strokeFill(cr, fill, outline, ow * 1.3);
            break;
        case Icon::MoreGames:
            for (int i = 0; i < 4; ++i) {
                // The remainder picks the column and the quotient the row, so i = 2 is the lower
                // left tile. Tiles run from -0.4 s to -0.04 s and from 0.04 s to 0.4 s.
                double x = (i % 2 ? 0.04 : -0.4) * s, y = (i / 2 ? 0.04 : -0.4) * s;
                roundedRect(cr, x, y, 0.36 * s, 0.36 * s, 0.09 * s);
                const Rgb cols[] = {kRed, kAqua, kYellow, kPurple};
                strokeFill(cr, cols[i].lighter(0.15), outline, ow);
            }
            break;
        case Icon::Question: {
            cairo_arc(cr, 0, 0, 0.46 * s, 0, 2 * M_PI);
            strokeFill(cr, rgb(255, 214, 90), outline, ow);
            TextStyle t;
            t.size = s * 0.7;
            t.fill = outline;
            drawText(cr, "?", 0, 0, t);
            break;
        }
        case Icon::Check:
            cairo_move_to(cr, -0.36 * s, 0.02 * s);
            cairo_line_to(cr, -0.1 * s, 0.28 * s);
            cairo_line_to(cr, 0.38 * s, -0.3 * s);
            setColor(cr, outline);
            cairo_set_line_width(cr, s * 0.3);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            // As with the other line icons, a wide stroke in the outline colour lies under a
            // narrower one in the fill colour. Here 0.3 s under 0.17 s leaves a rim of 0.065 s.
            cairo_stroke_preserve(cr);
            setColor(cr, fill);
            cairo_set_line_width(cr, s * 0.17);
            cairo_stroke(cr);
            break;
        case Icon::Cross:
        case Icon::Plus: {
            cairo_save(cr);
            // The cross is the plus turned by 45 degrees. Points are transformed when they are
            // added to the path, so the tilt stays after the restore that follows.
            if (icon == Icon::Cross) cairo_rotate(cr, M_PI / 4);
            cairo_move_to(cr, -0.36 * s, 0);
            cairo_line_to(cr, 0.36 * s, 0);
            cairo_move_to(cr, 0, -0.36 * s);
            cairo_line_to(cr, 0, 0.36 * s);
            cairo_restore(cr);
            setColor(cr, outline);
            cairo_set_line_width(cr, s * 0.3);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke_preserve(cr);
            setColor(cr, fill);
            cairo_set_line_width(cr, s * 0.16);
            cairo_stroke(cr);
            break;
        }
        case Icon::Clock:
            cairo_arc(cr, 0, 0, 0.44 * s, 0, 2 * M_PI);
            strokeFill(cr, fill, outline, ow);
            cairo_move_to(cr, 0, -0.28 * s);
            cairo_line_to(cr, 0, 0);
            cairo_line_to(cr, 0.2 * s, 0.1 * s);
            setColor(cr, outline);
            cairo_set_line_width(cr, ow);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
            break;
    }
    cairo_restore(cr);
}

// Draws a button face without any text. The corner radius is 42% of the height up to 26, and the
// lip 10% up to 7, so a height of 50 gives 21 and 5.
void drawLabelButton(cairo_t* cr, double w, double h, const Rgb& base, bool pressed, bool eyes) {
    PanelStyle ps{base};
    ps.radius = std::min(h * 0.42, 26.0);
    ps.lip = std::min(7.0, h * 0.1);
    ps.pressed = pressed;
    double top = glossyPanel(cr, 0, 0, w, h, ps);
    // The eyes hang from the returned top of the face, so they follow it, and they close when the
    // button is pressed.
    if (eyes) buttonEyes(cr, w / 2, top + h * 0.2, h * 0.12, pressed);
}

// Finds the painter for a frame. The result tells whether the name was known, and a caller has to
// look at it, because an unknown frame leaves the context untouched. The painters return nothing,
// so the comma form calls one and then yields true.
bool drawInterfaceFrame(cairo_t* cr, std::string_view sheet, std::string_view name, double w, double h) {
    // Tests for a prefix, which lets one line serve a button's normal and pressed frames. substr
    // stops at the end of the name, so a name shorter than the stem simply does not match.
    auto is = [&](std::string_view stem) { return name.substr(0, stem.size()) == stem; };
    // The underscore matters: a name ending in "notpressed" does not count as pressed.
    const bool pressed = name.size() > 8 && name.substr(name.size() - 8) == "_pressed";
    // Handled before the sheets are compared, so a plain white frame of this name works in any
    // sheet.
    if (name == "0-fill") {
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill(cr);
        return true;
    }
    if (sheet == "General") {
        if (name == "bg_title") return drawTitleBanner(cr, w, h), true;
        if (is("bt_aqua")) return drawLabelButton(cr, w, h, kAqua, pressed, false), true;
        if (is("bt_blue")) return drawLabelButton(cr, w, h, kBlue.lighter(0.1), pressed, true), true;
        if (is("bt_red")) return drawLabelButton(cr, w, h, kRed, pressed, true), true;
        if (is("bt_yellow")) return drawLabelButton(cr, w, h, kYellow, pressed, true), true;
        if (is("bt_credits"))
            return captionButton(cr, w, h, rgb(150, 80, 210), pressed, h * 0.45, "CREDITS", 17, h * 0.42, -1,
                                 0, 0),
                   true;
        // Must come before the test for "bt_facebook", which is a prefix of this name and would
        // match it first.
        if (is("bt_facebook2"))
            return captionButton(cr, w, h, rgb(70, 120, 230), pressed, 20, "SHARE", 14, h * 0.75,
                                 static_cast<int>(Icon::Share), h * 0.36, 38),
                   true;
        if (is("bt_gamecenter"))
            return captionButton(cr, w, h, kGreen, pressed, 20, "SCORES", 14, h * 0.75,
                                 static_cast<int>(Icon::Trophy), h * 0.36, 40),
                   true;
        // An empty caption skips the text code, so its size and height are passed as zero and the
        // icon sits near the middle.
        if (is("bt_facebook"))
            return captionButton(cr, w, h, rgb(70, 120, 230), pressed, 18, "", 0, 0,
                                 static_cast<int>(Icon::Share), h * 0.44, 38),
                   true;
        if (is("bt_stats"))
            return captionButton(cr, w, h, kAqua, pressed, 18, "", 0, 0, static_cast<int>(Icon::Stats),
                                 h * 0.44, 40),
                   true;
        if (is("bt_moregames"))
            return captionButton(cr, w, h, kAqua, pressed, 24, "MORE GAMES", 15, h * 0.7,
                                 static_cast<int>(Icon::MoreGames), h * 0.32, 36),
                   true;
        if (is("bt_options"))
            return captionButton(cr, w, h, rgb(230, 100, 200), pressed, 30, "OPTIONS", 22, h * 0.68,
                                 static_cast<int>(Icon::Gear), h * 0.32, 44),
                   true;
        if (is("bt_play")) {
            // Here -1 selects no icon, which leaves the two zeros after it unused.
            captionButton(cr, w, h, kOrange, pressed, 36, "PLAY", 34, h * 0.47, -1, 0, 0);
            return true;
        }
        if (is("bt_tutorial"))
            return captionButton(cr, w, h, rgb(150, 80, 210), pressed, 20, "TUTORIAL", 16, h * 0.44, -1, 0,
                                 0),
                   true;
        if (is("bt_yes"))
            return captionButton(cr, w, h, kGreen, pressed, 22, "YES", 24, h * 0.44, -1, 0, 0), true;
        if (is("bt_no"))
            return captionButton(cr, w, h, kRed, pressed, 22, "NO", 24, h * 0.44, -1, 0, 0), true;
        if (is("corner_")) return drawCorner(cr, name, w, h), true;
        if (name == "gridbar") return drawGridbar(cr, w, h), true;
        if (name == "logo_back") return drawLogoBack(cr, w, h), true;
        // The last character of the name is the piece's number, so these names must end in a
        // single digit from 1 to 7.
        if (is("logo_letter")) return drawLogoLetter(cr, name.back() - '0', w, h), true;
        if (name == "lvlup_back") return drawLevelBarBack(cr, w, h), true;
        if (name == "lvlup_bar") return drawLevelBarFill(cr, w, h), true;
    }
    if (sheet == "Game-sheet") {
        if (name == "bt_item_notpressed") return drawJokerButton(cr, w, h, 0), true;
        if (name == "bt_item_pressed") return drawJokerButton(cr, w, h, 1), true;
        if (name == "bt_item_notselected") return drawJokerButton(cr, w, h, 2), true;
        if (is("bt_getitem")) {
            drawJokerButton(cr, w, h, 3);
            // The pressed version is the same drawing with a 20% black veil over the panel's
            // rectangle, so the two cannot drift apart.
            if (pressed) {
                roundedRect(cr, 2, 2, w - 4, h - 4, 16);
                cairo_set_source_rgba(cr, 0, 0, 0, 0.2);
                cairo_fill(cr);
            }
            return true;
        }
        if (is("bt_pause")) {
            captionButton(cr, w, h, rgb(150, 80, 210), pressed, 14, "", 0, 0, static_cast<int>(Icon::Pause),
                          h * 0.45, 24);
            return true;
        }
        // The final digit is the frame of the burst, 1 to 3.
        if (is("fusion_")) return drawFusion(cr, w, h, name.back() - '0'), true;
        if (name == "goal") {
            // The top of the frame stays clear: on screen it reaches up under the score panel.
            darkPanel(cr, 0, 23, w, h - 23, 18);
            return true;
        }
        if (name == "grid") return drawBoardTray(cr, w, h), true;
        if (name == "score") return drawScorePanel(cr, w, h), true;
        if (name == "star") return drawStarShape(cr, w, h), true;
        if (name == "timer") return drawTimerPanel(cr, w, h), true;
    }
    if (sheet == "LevelSelection-sheet") {
        if (name == "bg_page") {
            darkPanel(cr, 0, 0, w, h, 24, 0.9);
            rimTwinkles(cr, 0, 0, w, h, 3);
            return true;
        }
        if (name == "lvl_gray") return drawLevelCell(cr, w, h, true), true;
        if (name == "lvl_purple") return drawLevelCell(cr, w, h, false), true;
        if (name == "pagecounter_notselected") return drawPageDot(cr, w, h, false), true;
        if (name == "pagecounter_selected") return drawPageDot(cr, w, h, true), true;
    }
    if (sheet == "ShopSelection-sheet") {
        if (name == "bg_cell") return drawModeCard(cr, w, h), true;
        if (name == "classic_icon") return drawClassicPicture(cr, w, h), true;
        if (name == "level_icon") return drawLevelsPicture(cr, w, h), true;
    }
    if (sheet == "Tutorial-sheet") {
        if (name == "back_tuto") {
            darkPanel(cr, 0, 0, w, h, 24, 0.92);
            rimTwinkles(cr, 0, 0, w, h, 4);
            return true;
        }
        if (is("bt_tuto")) return drawLabelButton(cr, w, h, kGreen, pressed, false), true;
        if (name == "logo_brackwater") return drawSoundLogo(cr, w, h), true;
        if (name == "logo_quorvel") return drawDeveloperLogo(cr, w, h), true;
        if (is("tutoplim_")) return drawTutoplim(cr, w, h, name.back() - '0'), true;
    }
    if (sheet == "Coins") {
        if (name == "bg_coin_holder") return drawCoinHolder(cr, w, h), true;
        // Both stems are listed because the test looks at the start of the name alone. The radius
        // comes from the width and leaves one point free on each side; the final digit picks the
        // frame of the turn.
        if (is("bigcoin") || is("coin"))
            return drawCoin(cr, w / 2, h / 2, w / 2 - 1, name.back() - '0'), true;
    }
    // Reached for an unknown sheet and also for an unknown name in a known one, since the sheet
    // blocks fall through when nothing matches.
    return false;
}

}  // namespace assetgen
