/*
 * Paints game pieces as cairo vector art: round creatures, a star, bricks, a capsule, a waving
 * figure in a cap and a coin. drawBlockFrame splits a frame name into a stem and a number, and
 * picks the draw function, pose and face from them. The figures with faces share drawEyes and
 * drawMouth. Layers go from back to front, so the order of calls decides what is hidden. The
 * helpers work on the context's one current path, so it matters whether a step keeps or consumes
 * it.
 */
#include "tools/assetgen/Creatures.h"

#include <cmath>
#include <string>

namespace assetgen {

namespace {

// Fills the path the caller has built and keeps it, so the caller can stroke the outline next. The
// gradient starts up and to the left of the centre, which puts the light there. Alpha is forced to
// 1 whatever the body colour holds.
void fillRadialBody(cairo_t* cr, double cx, double cy, double rx, double ry, const Rgb& body) {
    cairo_pattern_t* g =
        cairo_pattern_create_radial(cx - rx * 0.3, cy - ry * 0.4, rx * 0.1, cx, cy, rx * 1.25);
    Rgb a = body.lighter(0.5), b = body, c = body.darker(0.32);
    cairo_pattern_add_color_stop_rgba(g, 0, a.r, a.g, a.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.55, b.r, b.g, b.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 1);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
}

// The turn has to come before the scale: the other way round the unit circle would turn in place
// and the ellipse would stay level. The white fades from a point a little above the centre.
void highlight(cairo_t* cr, double cx, double cy, double rx, double ry, double angle, double strength) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, -0.2, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, strength);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

// A diagonal glint band across whatever is clipped, at position t in [0, 1].
void glintBand(cairo_t* cr, double x, double y, double w, double h, double t) {
    // The band's centre runs from 0.4 w left of the box at t = 0, through its middle at 0.5, to
    // 0.4 w right of it at 1.
    double bx = x - w * 0.4 + t * w * 1.8;
    cairo_save(cr);
    cairo_translate(cr, bx, y + h / 2);
    cairo_rotate(cr, -0.6);
    cairo_pattern_t* g = cairo_pattern_create_linear(-w * 0.12, 0, w * 0.12, 0);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 1, 1, 0.75);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, -w * 0.12, -h, w * 0.24, h * 2);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

void sparkle(cairo_t* cr, double cx, double cy, double r, const Rgb& c) {
    glow(cr, cx, cy, r * 1.3, c.alpha(0.5));
    starPath(cr, cx, cy, r, r * 0.25, 4, 0);
    setColor(cr, c);
    cairo_fill(cr);
}

void drawEyes(cairo_t* cr, double cx, double cy, double s, const PlimStyle& st, Face face,
              double spread = 0.17) {
    const Rgb ink = st.pupil;
    for (int side = -1; side <= 1; side += 2) {
        double ex = cx + side * spread * s, ey = cy;
        // Closed eyes need no white, pupil or lid, so this case ends early. The arc passes through
        // 1.5 M_PI, which is upwards because y grows downwards.
        if (face == Face::Blink || face == Face::Asleep) {
            // Closed, content eyes: a little upward arc.
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_width(cr, s * 0.05);
            cairo_arc(cr, ex, ey + s * 0.04, s * 0.075, M_PI * 1.15, M_PI * 1.85);
            setColor(cr, ink);
            cairo_stroke(cr);
            continue;
        }
        double rx = s * 0.115, ry = s * 0.145;
        if (face == Face::Wide) rx *= 1.1, ry *= 1.12;
        ellipsePath(cr, ex, ey, rx, ry);
        setColor(cr, st.eyeWhite);
        cairo_fill_preserve(cr);
        setColor(cr, ink.alpha(0.85));
        cairo_set_line_width(cr, s * 0.025);
        cairo_stroke(cr);
        double dx = s * 0.012, dy = s * 0.025;
        if (face == Face::LookLeft) dx = -s * 0.04, dy = s * 0.005;
        if (face == Face::LookRight) dx = s * 0.045, dy = s * 0.005;
        double pr = s * 0.072;
        cairo_arc(cr, ex + dx, ey + dy, pr, 0, 2 * M_PI);
        setColor(cr, ink);
        cairo_fill(cr);
        cairo_arc(cr, ex + dx - pr * 0.35, ey + dy - pr * 0.4, pr * 0.38, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
        cairo_fill(cr);
        if (face == Face::Sleepy || face == Face::Drowsy) {
            // Heavy lids in the body colour, lower for Drowsy.
            double lid = face == Face::Sleepy ? 0.35 : 0.7;
            // The clip keeps the lid inside the eye, and is 0.01 s larger than the white so that
            // the lid covers part of the outline too. It has to be undone before the next eye,
            // which would otherwise be clipped away.
            cairo_save(cr);
            ellipsePath(cr, ex, ey, rx + s * 0.01, ry + s * 0.01);
            cairo_clip(cr);
            // lid is the covered share of the eye's height. The rectangle starts 2 ry above the
            // centre and ends level with the ink line drawn next: 0.3 ry above the centre for a
            // lid of 0.35, and 0.4 ry below it for 0.7.
            cairo_rectangle(cr, ex - rx * 2, ey - ry * 2, rx * 4, ry * (1 + 2 * lid));
            setColor(cr, st.body.darker(0.15));
            cairo_fill(cr);
            cairo_move_to(cr, ex - rx * 1.2, ey - ry + 2 * ry * lid);
            cairo_line_to(cr, ex + rx * 1.2, ey - ry + 2 * ry * lid);
            setColor(cr, ink);
            cairo_set_line_width(cr, s * 0.035);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
    }
}

void drawMouth(cairo_t* cr, double cx, double cy, double s, Face face, const Rgb& ink) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (face == Face::LookLeft || face == Face::LookRight || face == Face::Wide) {
        double dx = face == Face::LookLeft ? -s * 0.03 : (face == Face::LookRight ? s * 0.03 : 0);
        double mx = cx + dx, my = cy;
        cairo_move_to(cr, mx - s * 0.09, my - s * 0.02);
        cairo_curve_to(cr, mx - s * 0.08, my + s * 0.1, mx + s * 0.08, my + s * 0.1, mx + s * 0.09,
                       my - s * 0.02);
        cairo_close_path(cr);
        setColor(cr, rgb(120, 20, 40));
        cairo_fill_preserve(cr);
        cairo_save(cr);
        cairo_clip_preserve(cr);
        ellipsePath(cr, mx, my + s * 0.075, s * 0.055, s * 0.035);
        setColor(cr, rgb(255, 120, 150));
        cairo_fill(cr);
        cairo_restore(cr);
        setColor(cr, ink);
        cairo_set_line_width(cr, s * 0.03);
        cairo_stroke(cr);
        return;
    }
    if (face == Face::Sleepy || face == Face::Drowsy || face == Face::Asleep) {
        cairo_move_to(cr, cx - s * 0.05, cy + s * 0.01);
        cairo_line_to(cr, cx + s * 0.05, cy + s * 0.01);
    } else {
        // The negative direction takes the short way from 0.85 to 0.15 M_PI through the bottom,
        // which is a smile; cairo_arc would go round over the top and draw most of a circle.
        cairo_arc_negative(cr, cx, cy - s * 0.035, s * 0.075, M_PI * 0.85, M_PI * 0.15);
    }
    setColor(cr, ink);
    cairo_set_line_width(cr, s * 0.045);
    cairo_stroke(cr);
}

void drawCrown(cairo_t* cr, double cx, double by, double w) {
    double h = w * 0.55;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - w / 2, by);
    cairo_line_to(cr, cx - w / 2 - w * 0.05, by - h);
    cairo_line_to(cr, cx - w * 0.22, by - h * 0.45);
    cairo_line_to(cr, cx, by - h * 1.12);
    cairo_line_to(cr, cx + w * 0.22, by - h * 0.45);
    cairo_line_to(cr, cx + w / 2 + w * 0.05, by - h);
    cairo_line_to(cr, cx + w / 2, by);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, by - h, 0, by);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.97, 0.7);
    cairo_pattern_add_color_stop_rgb(g, 1, 1.0, 0.72, 0.1);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, rgb(140, 80, 0));
    cairo_set_line_width(cr, w * 0.07);
    cairo_stroke(cr);
    for (int i = -1; i <= 1; ++i) {
        // The jewels repeat the heights of the peaks, 1.12 h in the middle and h at the sides, and
        // sit just inside the outer tips: 0.525 w against 0.55 w. Moving a peak means moving its
        // jewel.
        cairo_arc(cr, cx + i * w * 0.5 * 1.05, by - h * (i == 0 ? 1.12 : 1.0), w * 0.075, 0, 2 * M_PI);
        setColor(cr, i == 0 ? rgb(240, 40, 90) : rgb(80, 200, 255));
        cairo_fill(cr);
    }
}

}  // namespace

PlimStyle plimStyleFor(std::string_view colour) {
    using namespace palette;
    if (colour == "red") return {kRed};
    if (colour == "orange") return {kOrange};
    if (colour == "green") return {kGreen};
    if (colour == "blue") return {kBlue};
    if (colour == "purple") return {kPurple};
    if (colour == "aqua") return {kAqua};
    if (colour == "white")
        return {kWhite, Crest::Ears, rgb(255, 255, 255), rgb(40, 30, 70), rgb(255, 130, 170, 120)};
    if (colour == "black")
        return {kBlack, Crest::Ears, rgb(255, 255, 255), rgb(20, 10, 30), rgb(255, 90, 140, 90)};
    if (colour == "gold")
        return {kGold, Crest::Crown, rgb(255, 255, 255), rgb(60, 30, 0), rgb(255, 120, 60, 120)};
    // An unknown name is not an error: it gives a grey body, so a misspelt stem shows up in the
    // picture and does not stop the run.
    return {rgb(128, 128, 128)};
}

void drawPlim(cairo_t* cr, double cx, double cy, double s, const PlimStyle& st, Face face, double squash,
              double shine) {
    cairo_save(cr);
    // Squash trades height for width: with s 100, a squash of 0 gives radii of 50 and 46.5, 1
    // gives 53.5 and about 43.2, and a negative value stretches the body instead. The eyes and
    // mouth are sized from s, so they keep their shape.
    const double rx = s / 2 * (1 + squash * 0.07);
    const double ry = s / 2 * 0.93 * (1 - squash * 0.07);
    // A dark body gets a deeper outline: kBlack's channels add up to about 0.72, so it is darkened
    // by 0.7, while kRed's 1.45 gets 0.55.
    const Rgb outline = st.body.darker(st.body.r + st.body.g + st.body.b < 0.8 ? 0.7 : 0.55);
    softShadow(cr, cx, cy + ry * 0.86, rx * 0.85, ry * 0.22, 0.5);

    if (st.crest == Crest::Ears) {
        for (int side = -1; side <= 1; side += 2) {
            double ex = cx + side * rx * 0.62, ey = cy - ry * 0.78;
            ellipsePath(cr, ex, ey, s * 0.15, s * 0.16);
            fillRadialBody(cr, ex, ey, s * 0.15, s * 0.16, st.body);
            setColor(cr, outline);
            cairo_set_line_width(cr, s * 0.05);
            cairo_stroke(cr);
            ellipsePath(cr, ex, ey + s * 0.01, s * 0.07, s * 0.08);
            // alpha replaces the cheek's own alpha instead of scaling it, so the inner ear is 0.7
            // opaque however faint the cheeks are.
            setColor(cr, st.cheek.alpha(0.7));
            cairo_fill(cr);
        }
    }

    blobPath(cr, cx, cy, rx, ry);
    fillRadialBody(cr, cx, cy, rx, ry, st.body);
    setColor(cr, outline);
    cairo_set_line_width(cr, s * 0.055);
    cairo_stroke(cr);

    // A faint rim light along the lower right edge gives the body volume.
    cairo_save(cr);
    blobPath(cr, cx, cy, rx, ry);
    cairo_clip(cr);
    // Under the even-odd rule the area inside both blobs is left out, so the white lands between
    // the shifted blob and the larger one. The clip cuts that down to a crescent at the lower
    // right, where the shift up and left uncovers the body.
    blobPath(cr, cx - s * 0.05, cy - s * 0.06, rx, ry);
    blobPath(cr, cx, cy, rx * 1.2, ry * 1.2);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
    cairo_fill(cr);
    if (shine >= 0) glintBand(cr, cx - rx, cy - ry, rx * 2, ry * 2, shine);
    cairo_restore(cr);

    highlight(cr, cx - rx * 0.38, cy - ry * 0.55, rx * 0.36, ry * 0.2, -0.45, 0.85);
    cairo_arc(cr, cx + rx * 0.12, cy - ry * 0.72, s * 0.035, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
    cairo_fill(cr);

    const double faceY = cy - ry * 0.05;
    for (int side = -1; side <= 1; side += 2) {
        ellipsePath(cr, cx + side * s * 0.31, faceY + s * 0.15, s * 0.085, s * 0.05);
        setColor(cr, st.cheek);
        cairo_fill(cr);
    }
    drawEyes(cr, cx, faceY - s * 0.03, s, st, face);
    drawMouth(cr, cx, faceY + s * 0.17, s, face, st.pupil);

    if (st.crest == Crest::Crown) drawCrown(cr, cx, cy - ry * 0.78, s * 0.46);
    cairo_restore(cr);
}

void drawJoker(cairo_t* cr, double cx, double cy, double s, double rotation, double hueShift, double halo) {
    cairo_save(cr);
    if (halo > 0) {
        // halo drives size and strength together: at 0.2 the glow's radius is 0.6 s and its alpha
        // 166, at 1 they are 0.8 s and 230. Above about 1.3 the alpha would pass 255.
        glow(cr, cx, cy, s * (0.55 + 0.25 * halo), rgb(255, 250, 200, static_cast<int>(150 + 80 * halo)));
        cairo_set_line_width(cr, s * 0.04);
        cairo_arc(cr, cx, cy, s * (0.4 + 0.14 * halo), 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 0.85, 0.5 + 0.3 * halo);
        cairo_stroke(cr);
    }
    softShadow(cr, cx, cy + s * 0.43, s * 0.36, s * 0.09, 0.45);
    const double ro = s * 0.52, ri = s * 0.3;
    auto star = [&] { starPath(cr, cx, cy + s * 0.03, ro, ri, 5, rotation); };

    // Outline first: a wide dark stroke of the star; the rounded rainbow face then covers its inner half.
    star();
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, s * 0.19);
    setColor(cr, rgb(70, 20, 90));
    cairo_stroke(cr);

    // Rainbow wedges, shaded like a ball, shown through the rounded star shape.
    cairo_push_group(cr);
    const int wedges = 24;
    for (int i = 0; i < wedges; ++i) {
        // Each wedge spans 15 degrees and runs 0.75 degrees further into its neighbour, so that no
        // hairline shows between antialiased edges.
        double a0 = rotation + 2 * M_PI * i / wedges, a1 = rotation + 2 * M_PI * (i + 1.05) / wedges;
        // The hue wraps to below 6; its whole part picks the colour segment and its fraction
        // blends within it. With no shift, wedge 6 gives 1.5, so case 1 at f = 0.5, a yellow
        // green. fmod keeps the sign, so hueShift should not be negative.
        double hue = std::fmod(static_cast<double>(i) / wedges + hueShift, 1.0) * 6;
        double f = hue - std::floor(hue);
        double r = 0, g = 0, b = 0;
        switch (static_cast<int>(hue)) {
            case 0:
                r = 1, g = f, b = 0;
                break;
            case 1:
                r = 1 - f, g = 1, b = 0;
                break;
            case 2:
                r = 0, g = 1, b = f;
                break;
            case 3:
                r = 0, g = 1 - f, b = 1;
                break;
            case 4:
                r = f, g = 0, b = 1;
                break;
            default:
                r = 1, g = 0, b = 1 - f;
                break;
        }
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, s, a0, a1);
        cairo_close_path(cr);
        setColor(cr, Rgb{r, g, b}.lighter(0.25));
        cairo_fill(cr);
    }
    cairo_pattern_t* ball = cairo_pattern_create_radial(cx - s * 0.1, cy - s * 0.15, 0, cx, cy, s * 0.6);
    cairo_pattern_add_color_stop_rgba(ball, 0, 1, 1, 1, 0.75);
    cairo_pattern_add_color_stop_rgba(ball, 0.5, 1, 1, 1, 0.15);
    cairo_pattern_add_color_stop_rgba(ball, 1, 0.3, 0, 0.4, 0.25);
    cairo_set_source(cr, ball);
    cairo_paint(cr);
    cairo_pattern_destroy(ball);
    cairo_pattern_t* rainbow = cairo_pop_group(cr);

    cairo_push_group(cr);
    star();
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The stroke widens the mask by 0.06 s and rounds its corners. The dark stroke underneath
    // reaches 0.095 s, so a rim of 0.035 s stays visible. cairo_mask uses only this group's alpha,
    // so its white never shows.
    cairo_set_line_width(cr, s * 0.12);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    cairo_pattern_t* shape = cairo_pop_group(cr);
    cairo_set_source(cr, rainbow);
    cairo_mask(cr, shape);
    cairo_pattern_destroy(shape);
    cairo_pattern_destroy(rainbow);

    highlight(cr, cx - s * 0.14, cy - s * 0.18, s * 0.16, s * 0.08, -0.5, 0.9);
    PlimStyle face{rgb(255, 230, 120)};
    drawEyes(cr, cx, cy + s * 0.02, s * 0.8, face, Face::Calm, 0.16);
    drawMouth(cr, cx, cy + s * 0.17, s * 0.8, Face::Calm, face.pupil);
    cairo_restore(cr);
}

void drawBrick(cairo_t* cr, double w, double h, int kind, int frame) {
    const Rgb base = kind == 1 ? rgb(140, 70, 185) : rgb(128, 128, 146);
    const double x = w * 0.06, y = h * 0.07, bw = w * 0.88, bh = h * 0.84;
    cairo_save(cr);
    softShadow(cr, w / 2, y + bh + h * 0.01, bw * 0.5, h * 0.07, 0.45);
    roundedRect(cr, x, y, bw, bh, w * 0.17);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + bh);
    Rgb a = base.lighter(0.3), b = base.darker(0.22);
    cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    // Mortar: three courses of bricks, every other course offset by half a brick.
    const Rgb mortar = base.darker(0.45).alpha(0.8);
    cairo_set_line_width(cr, w * 0.045);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, mortar);
    for (int row = 1; row < 3; ++row) {
        cairo_move_to(cr, x, y + bh * row / 3);
        cairo_line_to(cr, x + bw, y + bh * row / 3);
    }
    for (int row = 0; row < 3; ++row) {
        double off = (row % 2) ? 0.25 : 0.5;
        // Rows 0 and 2 get one joint at half the width and row 1 gets two, at 0.25 and 0.75, so no
        // joint runs on into the next row.
        for (double f = off; f < 1; f += 0.5) {
            cairo_move_to(cr, x + bw * f, y + bh * row / 3);
            cairo_line_to(cr, x + bw * f, y + bh * (row + 1) / 3);
        }
    }
    cairo_stroke(cr);
    // Each brick gets a light upper edge.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
    cairo_set_line_width(cr, w * 0.03);
    for (int row = 0; row < 3; ++row) {
        cairo_move_to(cr, x + w * 0.04, y + bh * row / 3 + w * 0.05);
        cairo_line_to(cr, x + bw - w * 0.04, y + bh * row / 3 + w * 0.05);
    }
    cairo_stroke(cr);
    // Frames 1, 2 and 3 put the glint at 0.1, 0.5 and 0.9 of its run. The clip must still hold
    // here, or the band would spill past the rounded corners.
    glintBand(cr, x, y, bw, bh, 0.1 + 0.4 * (frame - 1));
    cairo_restore(cr);
    setColor(cr, base.darker(0.62));
    cairo_set_line_width(cr, w * 0.055);
    cairo_stroke(cr);
    highlight(cr, x + bw * 0.28, y + bh * 0.16, bw * 0.22, bh * 0.07, -0.2, 0.6);

    // A drowsy face: bricks never move, so they doze.
    PlimStyle st{base};
    Face face = frame == 1 ? Face::Sleepy : (frame == 2 ? Face::Drowsy : Face::Asleep);
    drawEyes(cr, w / 2, h * 0.5, w * 0.8, st, face, 0.16);
    drawMouth(cr, w / 2, h * 0.66, w * 0.8, Face::Sleepy, st.pupil);
    cairo_restore(cr);
}

void drawCapsule(cairo_t* cr, double cx, double cy, double s, int frame) {
    double wiggle = 0;
    // Frames 4 to 7 rock the capsule by -0.22, 0, 0.22 and 0 around its resting tilt of -0.6, so
    // the four can repeat without a jump.
    if (frame >= 4) wiggle = (frame == 4 ? -0.22 : frame == 6 ? 0.22 : 0);
    const double angle = -0.6 + wiggle;
    const double len = s * 1.02, thick = s * 0.5;
    cairo_save(cr);
    // The glow and the shadow come before the rotation, so the shadow stays level under a tilted
    // capsule. The glow pulses, brighter on frames 5 and 7, where the rocking passes through rest.
    if (frame >= 4) glow(cr, cx, cy, s * 0.62, rgb(255, 240, 160, frame == 5 || frame == 7 ? 170 : 110));
    softShadow(cr, cx, cy + s * 0.4, s * 0.38, s * 0.09, 0.45);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    auto pill = [&] { roundedRect(cr, -len / 2, -thick / 2, len, thick, thick / 2); };
    const Rgb left = rgb(235, 55, 85), right = rgb(255, 246, 228);
    for (int half = 0; half < 2; ++half) {
        cairo_save(cr);
        // Each pass clips to one side of the middle and fills the whole pill, so both halves keep
        // the same outline and meet at x = 0.
        cairo_rectangle(cr, half == 0 ? -len : 0, -thick, len, thick * 2);
        cairo_clip(cr);
        pill();
        const Rgb c = half == 0 ? left : right;
        cairo_pattern_t* g = cairo_pattern_create_linear(0, -thick / 2, 0, thick / 2);
        Rgb a = c.lighter(0.35), b = c.darker(half == 0 ? 0.25 : 0.18);
        cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
        cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_restore(cr);
    }
    // The seam between the halves.
    cairo_move_to(cr, 0, -thick / 2);
    cairo_line_to(cr, 0, thick / 2);
    setColor(cr, rgb(150, 40, 70));
    cairo_set_line_width(cr, s * 0.04);
    cairo_stroke(cr);
    pill();
    setColor(cr, rgb(110, 25, 55));
    cairo_set_line_width(cr, s * 0.055);
    cairo_stroke(cr);
    roundedRect(cr, -len / 2 + thick * 0.3, -thick * 0.36, len - thick * 0.6, thick * 0.22, thick * 0.11);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_fill(cr);
    cairo_restore(cr);

    // Face upright, so it reads at a glance whatever the tilt.
    PlimStyle st{rgb(255, 200, 210)};
    Face face = Face::Calm;
    if (frame == 2) face = Face::Drowsy;
    if (frame == 3) face = Face::Blink;
    if (frame >= 4) face = Face::Wide;
    drawEyes(cr, cx, cy - s * 0.02, s * 0.62, st, face, 0.2);
    drawMouth(cr, cx, cy + s * 0.12, s * 0.62, frame >= 4 ? Face::Wide : Face::Calm, st.pupil);
    if (frame >= 4) {
        double t = (frame - 4) / 3.0;
        sparkle(cr, cx - s * 0.4 + t * s * 0.1, cy - s * 0.34, s * 0.1, rgb(255, 255, 210));
        sparkle(cr, cx + s * 0.38, cy + s * 0.22 - t * s * 0.1, s * 0.08, rgb(255, 255, 210));
    }
}

void drawBlockFrame(cairo_t* cr, std::string_view name, double w, double h) {
    // The last underscore splits the name, because a stem can hold one too: wall_type1_2 gives
    // wall_type1 and 2. If no number follows it, std::stoi throws, so the full frame name has to
    // be passed.
    const auto us = name.rfind('_');
    const std::string_view stem = name.substr(0, us);
    const int n = std::stoi(std::string(name.substr(us + 1)));
    const double s = w * 0.82;
    if (stem == "joker") {
        // Frames 0, 1 and 3 light the halo at 0.2, 0.6 and 1. Frames 5 and 6 tilt the star left
        // and right, with a sparkle on that side, and the hue moves on by 0.07 a frame.
        double rot = n == 5 ? -0.14 : (n == 6 ? 0.14 : 0);
        double halo = n == 0 ? 0.2 : (n == 1 ? 0.6 : (n == 3 ? 1.0 : 0));
        double hue = 0.07 * n;
        drawJoker(cr, w / 2, h * 0.5, s, rot, hue, halo);
        if (n == 5) sparkle(cr, w * 0.2, h * 0.2, w * 0.09, rgb(255, 255, 230));
        if (n == 6) sparkle(cr, w * 0.8, h * 0.22, w * 0.09, rgb(255, 255, 230));
        return;
    }
    if (stem == "wall_type1" || stem == "wall_type2") {
        drawBrick(cr, w, h, stem == "wall_type1" ? 1 : 2, n);
        return;
    }
    if (stem == "wall_type3") {
        drawCapsule(cr, w / 2, h * 0.5, s, n);
        return;
    }
    const PlimStyle st = plimStyleFor(stem);
    const bool crested = st.crest != Crest::None;
    // Crested figures are smaller and lower to make room on top. In a 100 by 100 frame the crown's
    // middle point comes out at about y = 8; at full size and the plain centre it would be at
    // about -1, above the frame.
    const double size = crested ? s * 0.9 : s;
    const double cy = crested ? h * 0.56 : h * 0.52;
    if (stem == "gold") {
        drawPlim(cr, w / 2, cy, size, st, n == 2 ? Face::Blink : Face::Calm, 0, 0.15 + 0.25 * n);
        if (n == 1) sparkle(cr, w * 0.18, h * 0.32, w * 0.08, rgb(255, 255, 220));
        if (n == 3) sparkle(cr, w * 0.84, h * 0.4, w * 0.08, rgb(255, 255, 220));
        return;
    }
    // The blink is squashed and set lower, while both looks are stretched and raised, so the
    // frames read as a small bounce. default takes 3 and any higher number.
    switch (n) {
        case 0:
            drawPlim(cr, w / 2, cy, size, st, Face::Calm);
            break;
        case 1:
            drawPlim(cr, w / 2, cy + h * 0.012, size, st, Face::Blink, 0.6);
            break;
        case 2:
            drawPlim(cr, w / 2, cy - h * 0.02, size, st, Face::LookLeft, -0.8);
            break;
        default:
            drawPlim(cr, w / 2, cy - h * 0.02, size, st, Face::LookRight, -0.8);
            break;
    }
}

void drawTutoplim(cairo_t* cr, double w, double h, int frame) {
    const double t = (frame - 1) / 4.0;  // 0 .. 1 over the five frames
    // The sine makes the hop rise and fall over frames 1 to 5: 0 at both ends and 0.08 h at frame
    // 3. cy subtracts it because y grows downwards.
    const double hop = std::sin(t * M_PI) * h * 0.08;
    const double squash = 0.9 - 1.6 * t;  // squashed on the ground, stretched at the top
    const double s = h * 0.7;
    const double cx = w * 0.45, cy = h * 0.6 - hop;
    const PlimStyle st = plimStyleFor("aqua");
    cairo_save(cr);
    // Waving arm behind the body.
    const double armAngle = 0.35 + 0.7 * t;  // waves out to the right
    cairo_save(cr);
    // The origin moves to the shoulder first, so the turn swings the arm about that point. The
    // body is drawn later and hides the arm's lower end.
    cairo_translate(cr, cx + s * 0.38, cy - s * 0.05);
    cairo_rotate(cr, armAngle);
    roundedRect(cr, -s * 0.07, -s * 0.38, s * 0.14, s * 0.42, s * 0.07);
    setColor(cr, st.body.lighter(0.1));
    cairo_fill_preserve(cr);
    setColor(cr, st.body.darker(0.55));
    cairo_set_line_width(cr, s * 0.04);
    cairo_stroke(cr);
    cairo_arc(cr, 0, -s * 0.38, s * 0.1, 0, 2 * M_PI);
    setColor(cr, st.body.lighter(0.2));
    cairo_fill_preserve(cr);
    setColor(cr, st.body.darker(0.55));
    cairo_stroke(cr);
    cairo_restore(cr);

    drawPlim(cr, cx, cy, s, st, frame == 3 ? Face::Wide : Face::Calm, squash * 0.8);

    // A teacher's cap.
    const double capY = cy - s * 0.43 * (1 - squash * 0.05);
    // capY follows the squash much as the body does, by 0.05 against 0.07 * 0.8 = 0.056, so the
    // cap rides on the head.
    cairo_save(cr);
    cairo_translate(cr, cx - s * 0.02, capY);
    cairo_rotate(cr, -0.12);
    cairo_move_to(cr, -s * 0.42, 0);
    cairo_line_to(cr, 0, -s * 0.16);
    cairo_line_to(cr, s * 0.42, 0);
    cairo_line_to(cr, 0, s * 0.14);
    cairo_close_path(cr);
    setColor(cr, rgb(60, 40, 90));
    cairo_fill_preserve(cr);
    setColor(cr, rgb(25, 10, 40));
    cairo_set_line_width(cr, s * 0.03);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    roundedRect(cr, -s * 0.2, s * 0.02, s * 0.4, s * 0.12, s * 0.04);
    setColor(cr, rgb(45, 28, 70));
    cairo_fill(cr);
    // Tassel swings with the hop.
    cairo_move_to(cr, 0, -s * 0.01);
    cairo_curve_to(cr, s * 0.2, 0, s * 0.3, s * 0.05, s * 0.34 + t * s * 0.04, s * 0.2 + hop * 0.3);
    setColor(cr, palette::kYellow);
    cairo_set_line_width(cr, s * 0.035);
    cairo_stroke(cr);
    cairo_arc(cr, s * 0.34 + t * s * 0.04, s * 0.22 + hop * 0.3, s * 0.045, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_restore(cr);
    if (frame >= 4) sparkle(cr, w * 0.88, h * 0.2, h * 0.06, rgb(255, 255, 210));
    cairo_restore(cr);
}

void drawCoin(cairo_t* cr, double cx, double cy, double r, int frame) {
    static const double widths[] = {1.0, 0.55, 0.12, 0.55};
    // Frames count from 1 and give full face, turning, edge on and turning again; the remainder
    // repeats the widths after four. Frame 0 would give index -1, outside the table.
    const double k = widths[(frame - 1) % 4];
    const bool back = frame == 4;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // The coin's edge shows as a darker band beside the face while it turns.
    if (k < 1) {
        // At k = 0.55 the band's centre is 0.036 r to the right and its half-width is 0.61 r, so
        // it shows beyond the face's 0.517 r, more on the right.
        ellipsePath(cr, r * 0.08 * (1 - k), 0, r * std::max(k, 0.12) + r * 0.06, r * 0.96);
        setColor(cr, rgb(175, 105, 10));
        cairo_fill(cr);
    }
    cairo_scale(cr, std::max(k, 0.1), 1);
    cairo_arc(cr, 0, 0, r * 0.94, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(-r * 0.3, -r * 0.35, r * 0.1, 0, 0, r);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.96, 0.6);
    cairo_pattern_add_color_stop_rgb(g, 0.6, 0.98, 0.76, 0.12);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.8, 0.5, 0.02);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, rgb(130, 70, 0));
    cairo_set_line_width(cr, r * 0.1);
    cairo_stroke(cr);
    cairo_arc(cr, 0, 0, r * 0.7, 0, 2 * M_PI);
    setColor(cr, rgb(200, 120, 10, 200));
    cairo_set_line_width(cr, r * 0.07);
    cairo_stroke(cr);
    // At 0.12 the face is too narrow for an emblem, so frame 3 has none. Frame 4 shows a plain
    // disc in place of the star.
    if (k > 0.3) {
        if (back) {
            cairo_arc(cr, 0, 0, r * 0.32, 0, 2 * M_PI);
        } else {
            starPath(cr, 0, r * 0.03, r * 0.45, r * 0.2, 5, 0);
        }
        setColor(cr, rgb(255, 250, 190));
        cairo_fill_preserve(cr);
        setColor(cr, rgb(170, 95, 0));
        cairo_set_line_width(cr, r * 0.06);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    // The scale has been undone by now, so the shine applies k by hand to its offset and width.
    if (k > 0.3) highlight(cr, cx - r * 0.35 * k, cy - r * 0.45, r * 0.3 * k, r * 0.16, -0.5, 0.8);
}

}  // namespace assetgen
