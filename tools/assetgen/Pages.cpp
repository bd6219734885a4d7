/*
 * Paints the loose pictures: the background tile, the close button, the window icon, the seven
 * tutorial pages and the masks; the coin pictures are handed on to drawInterfaceFrame. drawImage
 * is the way in and picks a painter from the picture's name, and the painters lay their work out
 * from the width and height they are given. A tutorial page is a card drawn by drawTutorialPage,
 * with illustrate filling a clipped well through small helpers that share a Board for cell
 * positions. Masks need two steps: drawMask paints white shapes, then finishMask rewrites the
 * pixels of the finished surface.
 */
#include "tools/assetgen/Pages.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Creatures.h"
#include "tools/assetgen/Interface.h"

namespace assetgen {

namespace {

using namespace palette;

constexpr Rgb kPageInk = rgb(70, 30, 95);
constexpr Rgb kPathGlow = rgb(255, 240, 120);

void drawBackTile(cairo_t* cr, double w, double h) {
    // The gradient ends in the colour it starts with, so the bottom edge of one tile meets the top
    // edge of the next without a line.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.17, 0.09, 0.24);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 0.19, 0.1, 0.27);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.17, 0.09, 0.24);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    // Motifs drawn at every wrapped position so the tile repeats without a seam.
    auto wrapped = [&](double x, double y, auto&& draw) {
        // Draws nine copies, one tile apart. With a tile of 128, a motif centred at (0, 0) also
        // appears at (128, 0), (0, 128) and (128, 128), so its four quarters show up in the four
        // corners. This is enough as long as a motif reaches less than one tile from its centre.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) draw(x + dx * w, y + dy * h);
    };
    // A soft lattice of rounded diamonds.
    for (int i = 0; i < 2; ++i) {
        // The first diamond sits on the tile's corner and the second in its middle, at (64, 64)
        // for a tile of 128. Repeated, they form a lattice with staggered rows.
        double x = i * w / 2, y = i * h / 2;
        wrapped(x, y, [&](double px, double py) {
            cairo_save(cr);
            cairo_translate(cr, px, py);
            // The eighth turn makes the flat sides face the diagonal neighbour. Its centre is
            // about 90.5 away and the squares are 52 wide, so a gap of about 38.5 stays between
            // them.
            cairo_rotate(cr, M_PI / 4);
            roundedRect(cr, -26, -26, 52, 52, 14);
            cairo_set_source_rgba(cr, 0.32, 0.18, 0.44, 0.45);
            cairo_fill(cr);
            roundedRect(cr, -16, -16, 32, 32, 9);
            cairo_set_source_rgba(cr, 0.36, 0.2, 0.5, 0.4);
            cairo_fill(cr);
            cairo_restore(cr);
        });
    }
    // Faint dots and twinkles between them.
    Rng rng(2024);
    for (int i = 0; i < 10; ++i) {
        // Picked once outside the wrapped call, because the nine copies must agree in place and
        // size or a dot cut by an edge would not continue on the other side.
        double x = rng.range(0, w), y = rng.range(0, h), r = rng.range(1.0, 2.2);
        // True for i 0, 3, 6 and 9, which gives four twinkles and six dots.
        bool star = i % 3 == 0;
        wrapped(x, y, [&](double px, double py) {
            if (star)
                starPath(cr, px, py, r * 2.2, r * 0.6, 4, 0);
            else
                cairo_arc(cr, px, py, r, 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 0.85, 0.7, 1.0, star ? 0.35 : 0.2);
            cairo_fill(cr);
        });
    }
}

void drawCloseButton(cairo_t* cr, double w, double h) {
    // The 2 points taken off leave room for the white ring. At 44 by 44 the radius is 20 and the
    // ring 2.8 wide, so its outer edge is at 21.4, inside the 22 available.
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 2;
    softShadow(cr, cx, cy + 2, r * 1.05, r * 1.05, 0.4);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.35, 1, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.6, 0.7);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.85, 0.2, 0.35);
    cairo_set_source(cr, g);
    // Keeps the circle as the current path so that the ring further down strokes the same outline.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, rgb(255, 255, 255));
    cairo_set_line_width(cr, r * 0.14);
    cairo_stroke(cr);
    drawIcon(cr, Icon::Cross, cx, cy, r * 1.1, rgb(255, 255, 255), rgb(120, 20, 50));
}

// Sizes are fractions of w and h, so the icon keeps its proportions: at 128 the corner radius is
// about 28 and the creature about 87 wide.
void drawWindowIcon(cairo_t* cr, double w, double h) {
    PanelStyle ps{rgb(110, 50, 160)};
    ps.radius = w * 0.22;
    ps.lip = w * 0.05;
    ps.gloss = 0.3;
    glossyPanel(cr, 0, 0, w, h, ps);
    drawPlim(cr, w / 2, h * 0.54, w * 0.68, plimStyleFor("aqua"), Face::Calm);
}

// ---- Tutorial pages ----

struct Board {
    // Top left corner of the grid and the side of one cell. Columns and rows count from zero, and
    // cx and cy give cell centres: with x 10 and cell 36, cx(0) is 28.
    double x, y, cell;
    double cx(int c) const { return x + cell * (c + 0.5); }
    double cy(int r) const { return y + cell * (r + 0.5); }
};

// The factor 0.84 leaves a margin inside the cell: about 30 of 36 points are used, so the
// highlight around a creature stays visible.
void plimAt(cairo_t* cr, const Board& b, int c, int r, std::string_view colour, Face face = Face::Calm) {
    drawPlim(cr, b.cx(c), b.cy(r), b.cell * 0.84, plimStyleFor(colour), face);
}

// Lays an opaque plate 4 points larger than the grid on each side, so it has to come before the
// highlights, lines and creatures. Cells are set in by 1 point, which leaves 2 points of plate
// between neighbours, and alternate in strength like a chessboard.
void cellBackground(cairo_t* cr, const Board& b, int cols, int rows) {
    roundedRect(cr, b.x - 4, b.y - 4, b.cell * cols + 8, b.cell * rows + 8, 10);
    setColor(cr, rgb(30, 18, 42));
    cairo_fill(cr);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            roundedRect(cr, b.x + c * b.cell + 1, b.y + r * b.cell + 1, b.cell - 2, b.cell - 2, 5);
            cairo_set_source_rgba(cr, 0.38, 0.24, 0.5, (r + c) % 2 ? 0.45 : 0.6);
            cairo_fill(cr);
        }
}

// Uses the same rounded rectangle as cellBackground, so the tint fits the cell exactly. It needs
// no plate under it: pages 2 to 4 call it straight on the well.
void highlightCell(cairo_t* cr, const Board& b, int c, int r, const Rgb& stroke) {
    roundedRect(cr, b.x + c * b.cell + 1, b.y + r * b.cell + 1, b.cell - 2, b.cell - 2, 5);
    cairo_set_source_rgba(cr, 220 / 255.0, 175 / 255.0, 1, 100 / 255.0);
    cairo_fill_preserve(cr);
    setColor(cr, stroke);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// Strokes the same points twice, first a wide translucent band and then a narrow solid line on
// top, which looks like a glow. The round caps and joins stay set in the context afterwards; the
// restore in drawTutorialPage ends their effect.
void pathLine(cairo_t* cr, const std::vector<std::pair<double, double>>& pts) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int pass = 0; pass < 2; ++pass) {
        // Drops whatever path was left before, so the line starts clean at the first point.
        cairo_new_path(cr);
        for (size_t i = 0; i < pts.size(); ++i) {
            if (i == 0)
                cairo_move_to(cr, pts[i].first, pts[i].second);
            else
                cairo_line_to(cr, pts[i].first, pts[i].second);
        }
        if (pass == 0) {
            cairo_set_source_rgba(cr, 1, 0.9, 0.3, 0.45);
            cairo_set_line_width(cr, 10);
        } else {
            setColor(cr, kPathGlow);
            cairo_set_line_width(cr, 4);
        }
        cairo_stroke(cr);
    }
}

// Rings of radius 6, 12 and 18 fade from 0.8 over 0.55 to 0.3 around a solid dot. Stroking after
// each arc clears the path; otherwise cairo would join the rings with straight lines.
void touchMark(cairo_t* cr, double x, double y) {
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, x, y, 6 + i * 6, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8 - i * 0.25);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    cairo_arc(cr, x, y, 4, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

void arrow(cairo_t* cr, double x0, double y0, double x1, double y1) {
    // The direction comes from atan2, so the head is right for vertical arrows as well. An arrow
    // from (0, 0) to (0, 20) gets barbs ending near (-4.5, 13.4) and (4.5, 13.4).
    double a = std::atan2(y1 - y0, x1 - x0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int pass = 0; pass < 2; ++pass) {
        cairo_new_path(cr);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_move_to(cr, x1 - 8 * std::cos(a - 0.6), y1 - 8 * std::sin(a - 0.6));
        cairo_line_to(cr, x1, y1);
        cairo_line_to(cr, x1 - 8 * std::cos(a + 0.6), y1 - 8 * std::sin(a + 0.6));
        setColor(cr, pass == 0 ? rgb(40, 14, 50) : rgb(255, 214, 90));
        // The dark pass is 7 wide and the yellow one 3.5, which leaves a rim of 1.75 on both
        // sides.
        cairo_set_line_width(cr, pass == 0 ? 7 : 3.5);
        cairo_stroke(cr);
    }
}

// cellX and cellY are the cell's top left corner, not its centre as in drawPlim.
void numberOn(cairo_t* cr, double cellX, double cellY, double cell, int n) {
    // The game writes a block's number at (30, 25) of a 37-point cell over a black shadow.
    double k = cell / 37.0;
    TextStyle shadow;
    shadow.size = 20 * k;
    shadow.fill = rgb(0, 0, 0);
    // Copied from the shadow so that both texts have the same size and differ in colour alone.
    TextStyle label = shadow;
    label.fill = rgb(255, 255, 255);
    std::string s = std::to_string(n);
    // The shadow is drawn first, one unit left of the number and one below it, scaled by k.
    drawText(cr, s, cellX + 29 * k, cellY + 26 * k, shadow);
    drawText(cr, s, cellX + 30 * k, cellY + 25 * k, label);
}

void okMark(cairo_t* cr, double x, double y, bool ok) {
    cairo_arc(cr, x, y, 16, 0, 2 * M_PI);
    setColor(cr, ok ? kGreen : kRed);
    cairo_fill_preserve(cr);
    setColor(cr, rgb(40, 14, 50));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    drawIcon(cr, ok ? Icon::Check : Icon::Cross, x, y, 19, rgb(255, 255, 255), rgb(40, 14, 50));
}

// x and y are the top left corner of the well and w its width. The height is not passed: the
// offsets below are laid out for the 196 points drawTutorialPage gives it. Drawing order is
// layering here: highlights, then path lines, then creatures, then marks. Pages without a case of
// their own, page 7 among them, take the default branch.
void illustrate(cairo_t* cr, int page, double x, double y, double w) {
    const double midX = x + w / 2;
    switch (page) {
        case 1: {
            // Five cells of 36 are 180 wide; half of that, 5 times 18, is taken off the middle to
            // centre the board.
            Board b{midX - 5 * 18, y + 14, 36};
            cellBackground(cr, b, 5, 4);
            const char* grid[4][5] = {{"blue", "green", "orange", "purple", "blue"},
                                      {"green", "red", "red", "blue", "orange"},
                                      {"purple", "orange", "red", "green", "purple"},
                                      {"orange", "blue", "purple", "orange", "green"}};
            // These cells are the three reds of the grid. The same path is written again in the
            // pathLine call and in inPath below, so the four places must change together.
            for (auto [c, r] : {std::pair{1, 1}, {2, 1}, {2, 2}})
                highlightCell(cr, b, c, r, rgb(255, 80, 55));
            pathLine(cr, {{b.cx(1), b.cy(1)}, {b.cx(2), b.cy(1)}, {b.cx(2), b.cy(2)}});
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 5; ++c) {
                    bool inPath = (r == 1 && (c == 1 || c == 2)) || (r == 2 && c == 2);
                    // In the path, column 1 looks right and column 2 looks left, so the creatures
                    // face each other.
                    plimAt(cr, b, c, r, grid[r][c],
                           inPath ? (c == 1 ? Face::LookRight : Face::LookLeft) : Face::Calm);
                }
            // Placed at the last cell of the path, a little off centre, where the finger would be.
            touchMark(cr, b.cx(2) + 8, b.cy(2) + 10);
            break;
        }
        case 2:
        case 3: {
            // A short row that fuses into the Plim on the right, twice.
            struct Row {
                const char* colour;
                int count;
                const char* result;
                double y, cell;
                Rgb stroke;
            };
            // Page 2 shows three reds giving a white one and five blues giving a black one; page 3
            // shows three whites and three blacks giving gold. The five blues use cells of 30, not
            // 36, to leave room for the arrow: it starts 172 from the well's left edge and ends at
            // 189 when the well is 269 wide. With cells of 36 it would start at 202, past its own
            // tip.
            const Row rows[2] = {
                page == 2 ? Row{"red", 3, "white", y + 20, 36, rgb(255, 80, 55)}
                          : Row{"white", 3, "gold", y + 20, 36, rgb(255, 255, 255)},
                page == 2 ? Row{"blue", 5, "black", y + 112, 30, rgb(80, 215, 255)}
                          : Row{"black", 3, "gold", y + 112, 36, rgb(155, 155, 155)},
            };
            for (const Row& row : rows) {
                Board b{x + 12, row.y, row.cell};
                for (int i = 0; i < row.count; ++i) highlightCell(cr, b, i, 0, row.stroke);
                pathLine(cr, {{b.cx(0), b.cy(0)}, {b.cx(row.count - 1), b.cy(0)}});
                for (int i = 0; i < row.count; ++i) plimAt(cr, b, i, 0, row.colour, Face::LookRight);
                const double endX = b.x + b.cell * row.count;
                arrow(cr, endX + 10, b.cy(0), x + w - 80, b.cy(0));
                // The glow goes down before the creature so that it shines from behind.
                if (std::string_view(row.result) == "gold")
                    glow(cr, x + w - 44, b.cy(0), 34, rgb(255, 230, 120, 150));
                drawPlim(cr, x + w - 44, b.cy(0), 42, plimStyleFor(row.result), Face::Wide, 0,
                         std::string_view(row.result) == "gold" ? 0.4 : -1);
            }
            break;
        }
        case 4: {
            // Two rows with the same number 3 on the first creature: three in the path earn the
            // tick, four earn the cross.
            for (int i = 0; i < 2; ++i) {
                const int count = i == 0 ? 3 : 4;
                Board b{x + 14, y + 24 + i * 88, 38};
                const Rgb stroke = i == 0 ? rgb(185, 255, 65) : rgb(200, 200, 200);
                for (int k = 0; k < count; ++k) highlightCell(cr, b, k, 0, stroke);
                pathLine(cr, {{b.cx(0), b.cy(0)}, {b.cx(count - 1), b.cy(0)}});
                for (int k = 0; k < count; ++k) plimAt(cr, b, k, 0, "green", Face::LookRight);
                numberOn(cr, b.x, b.y, b.cell, 3);
                okMark(cr, x + w - 34, b.cy(0), i == 0);
            }
            break;
        }
        case 5: {
            // Four cells of 36, centred like the board of page 1.
            Board b{midX - 4 * 18, y + 8, 36};
            cellBackground(cr, b, 4, 4);
            // drawBrick is given a size but no position, so the origin is moved to the cell's top
            // left corner first and put back afterwards.
            auto brickAt = [&](int c, int r, int kind) {
                cairo_save(cr);
                cairo_translate(cr, b.x + b.cell * c, b.y + b.cell * r);
                drawBrick(cr, b.cell, b.cell, kind, 1);
                cairo_restore(cr);
            };
            brickAt(0, 3, 2);
            brickAt(3, 1, 1);
            plimAt(cr, b, 0, 0, "blue");
            plimAt(cr, b, 0, 1, "orange");
            plimAt(cr, b, 0, 2, "green");
            plimAt(cr, b, 1, 0, "red");
            plimAt(cr, b, 1, 1, "purple");
            plimAt(cr, b, 1, 2, "blue");
            plimAt(cr, b, 3, 0, "green");
            plimAt(cr, b, 3, 2, "red");
            plimAt(cr, b, 3, 3, "orange");
            // The capsule sits in column 2, row 1. The two cells under it are left empty on
            // purpose of the picture, so the arrow can run down to the bottom row.
            drawCapsule(cr, b.cx(2), b.cy(1), b.cell * 0.84, 1);
            plimAt(cr, b, 2, 0, "purple");
            arrow(cr, b.cx(2), b.cy(1) + 16, b.cx(2), b.cy(3) - 4);
            plimAt(cr, b, 1, 3, "green");
            // A bar as wide as the plate, starting 2 points below the last row, marks the bottom
            // that the capsule has to reach.
            roundedRect(cr, b.x - 4, b.cy(3) + b.cell / 2 + 2, b.cell * 4 + 8, 5, 2.5);
            setColor(cr, kYellow);
            cairo_fill(cr);
            break;
        }
        case 6: {
            cairo_save(cr);
            cairo_translate(cr, x + 18, y + 36);
            cairo_scale(cr, 0.9, 0.9);
            // Reuses the button of the game screen, so both look alike. The 67 by 87 repeats the
            // size in kGameFrames and must follow it, as must the halves used to place the count
            // below.
            drawInterfaceFrame(cr, "Game-sheet", "bt_item_notpressed", 67, 87);
            TextStyle count;
            count.size = 20;
            count.fill = rgb(255, 255, 255);
            count.outline = rgb(40, 14, 50);
            count.outlineWidth = 1.5;
            drawText(cr, "3", 67 / 2.0 + 18 - 2, 87 / 2.0 + 28 - 2, count);
            cairo_restore(cr);
            // Comes after the restore, so these positions are in page units again and not scaled
            // by 0.9.
            touchMark(cr, x + 50, y + 70);
            arrow(cr, x + 88, y + 76, x + 122, y + 76);
            Board b{x + 136, y + 34, 38};
            cellBackground(cr, b, 3, 3);
            const char* grid[3][3] = {
                {"red", "blue", "green"}, {"orange", "joker", "blue"}, {"green", "purple", "red"}};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    // The joker is not drawn with a colour style like its neighbours but by
                    // drawJoker, so it is caught before plimAt.
                    if (std::string_view(grid[r][c]) == "joker") {
                        drawJoker(cr, b.cx(c), b.cy(r), b.cell * 0.84, 0, 0, 0.6);
                        continue;
                    }
                    plimAt(cr, b, c, r, grid[r][c]);
                }
            break;
        }
        default: {
            // The two halves mirror each other: 0.27 and 0.73 of the width are equally far from
            // the middle.
            const double lx = x + w * 0.27, rx = x + w * 0.73, cy = y + 78;
            glow(cr, lx, cy, 56, rgb(255, 200, 120, 90));
            drawIcon(cr, Icon::Clock, lx, cy, 70, rgb(255, 250, 240), rgb(40, 14, 50));
            drawText(cr, "CLASSIC", lx, cy + 56, [] {
                TextStyle t;
                t.size = 16;
                t.fill = rgb(255, 214, 90);
                return t;
            }());
            glow(cr, rx, cy, 56, rgb(255, 240, 140, 110));
            starPath(cr, rx, cy + 3, 34, 15, 5, 0);
            cairo_set_source_rgb(cr, 1, 0.8, 0.2);
            cairo_fill_preserve(cr);
            setColor(cr, rgb(120, 60, 0));
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
            drawText(cr, "LEVELS", rx, cy + 56, [] {
                TextStyle t;
                t.size = 16;
                t.fill = rgb(255, 214, 90);
                return t;
            }());
            // The small creatures come last and overlap the inner side of the clock and the star.
            drawPlim(cr, lx + 34, cy + 24, 28, plimStyleFor("red"), Face::Wide);
            drawPlim(cr, rx - 36, cy + 24, 28, plimStyleFor("aqua"), Face::LookRight);
            break;
        }
    }
}

// page must be 1 to 7, because it indexes the texts directly. Draws from back to front: shadow,
// card, well with illustration, text and page badge.
void drawTutorialPage(cairo_t* cr, int page, double w, double h) {
    // Text n belongs to page n + 1 and explains the picture illustrate draws for it. Adding or
    // moving a page means changing this list, the cases there and the "/7" of the badge together.
    static const char* texts[] = {
        "Touch a Plim and slide your finger over its neighbours of the same colour.",
        "Let go to join them. Three or four Plims make a white one, five or more a black one!",
        "Join three white or three black Plims to make a golden one. Bigger Plims score more.",
        "A Plim with a number joins only in a path of exactly that many Plims.",
        "Bricks never move. Bring a capsule down to the bottom row to collect it!",
        "Stuck? Tap the joker button, then a Plim: it turns into a joker that joins any colour.",
        "Classic: score big before the clock runs out. Levels: meet every goal to open the next level!",
    };
    // A paper card with an illustration well on top and the explanation below.
    softShadow(cr, w / 2, h / 2 + 4, w * 0.55, h * 0.54, 0.4);
    // The edge is stroked 4 wide, half of it outside the path, so the inset of 2 makes the border
    // end exactly at the picture's edge.
    roundedRect(cr, 2, 2, w - 4, h - 4, 22);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.97, 0.92);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.95, 0.88, 0.98);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, rgb(150, 90, 200));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);

    // With a page 297 wide the well is 269 wide, and it ends at y 210, where the room for the text
    // begins.
    const double wx = 14, wy = 14, ww = w - 28, wh = 196;
    roundedRect(cr, wx, wy, ww, wh, 16);
    cairo_pattern_t* well = cairo_pattern_create_linear(0, wy, 0, wy + wh);
    cairo_pattern_add_color_stop_rgb(well, 0, 0.28, 0.15, 0.4);
    cairo_pattern_add_color_stop_rgb(well, 1, 0.16, 0.08, 0.24);
    cairo_set_source(cr, well);
    cairo_fill(cr);
    cairo_pattern_destroy(well);
    // The clip keeps glows and marks inside the rounded well. The matching restore also undoes the
    // line caps and joins that pathLine and arrow leave set.
    cairo_save(cr);
    roundedRect(cr, wx, wy, ww, wh, 16);
    cairo_clip(cr);
    illustrate(cr, page, wx, wy, ww);
    cairo_restore(cr);

    TextStyle t;
    t.size = 16.5;
    t.fill = kPageInk;
    drawWrapped(cr, texts[page - 1], w / 2, wy + wh + 16, w - 44, 22, t);

    // Page number badge.
    cairo_arc(cr, w - 30, h - 26, 15, 0, 2 * M_PI);
    setColor(cr, rgb(150, 80, 210));
    cairo_fill(cr);
    TextStyle n;
    n.size = 12;
    n.fill = rgb(255, 255, 255);
    drawText(cr, std::to_string(page) + "/7", w - 30, h - 26, n);
}

// Paints the shape in white, with partly transparent edges where it is smoothed or faded.
// finishMask has to run on the surface afterwards to set the brightness. A name other than the
// first two gets the fading shape.
void drawMask(cairo_t* cr, std::string_view name, double w, double h) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    if (name == "mask_grid") {
        // The visible cells and the tray around them; the spawn rows above the cells stay hidden.
        const double top = 4.5, r = 12;
        // The side lines are not written out: cairo_arc joins the current point to the start of
        // its arc. The top corners stay square and the bottom ones are rounded.
        cairo_move_to(cr, 0, top);
        cairo_line_to(cr, w, top);
        cairo_arc(cr, w - r, h - r, r, 0, M_PI / 2);
        cairo_arc(cr, r, h - r, r, M_PI / 2, M_PI);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (name == "mask_level_fill") {
        // Set in by 3.5 on each side, which leaves 139 by 18 of the 146 by 25 picture.
        roundedRect(cr, 3.5, 3.5, w - 7, h - 7, h / 2 - 3);
        cairo_fill(cr);
    } else {  // mask_gameover: content fades out under the title and above the buttons
        const double top = 44, bottom = 392, fade = 18;
        cairo_pattern_t* g = cairo_pattern_create_linear(0, top, 0, bottom);
        // Gradient stops are fractions of the span. With 348 points between top and bottom, a fade
        // of 18 is about 0.052, so the mask is fully opaque from y 62 to y 374.
        double span = bottom - top;
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0);
        cairo_pattern_add_color_stop_rgba(g, fade / span, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(g, 1 - fade / span, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
        cairo_set_source(cr, g);
        cairo_rectangle(cr, 0, top, w, span);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
}

}  // namespace

// Makes the grey of a pixel follow its alpha, so that a half covered edge is half bright as well
// as half transparent. The surface must be an image surface of 32-bit ARGB pixels, and drawing on
// it should be complete. Since the result depends on alpha, which is kept, a second run changes
// nothing.
void finishMask(cairo_surface_t* surface) {
    // Finishes pending drawing before the pixels are read directly; the mark_dirty call at the end
    // tells cairo that they were changed behind its back.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int width = cairo_image_surface_get_width(surface),
              height = cairo_image_surface_get_height(surface);
    for (int y = 0; y < height; ++y) {
        // Rows are found through the stride, because cairo may pad them beyond width times 4
        // bytes.
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t a = row[x] >> 24;
            // Alpha 255 gives 255 and alpha 0 gives 0. Alpha 128 gives (16384 + 127) / 255 = 64,
            // which is about half brightness once the alpha is divided out again.
            std::uint32_t c = (a * a + 127) / 255;  // premultiplied: brightness a at alpha a
            row[x] = (a << 24) | (c << 16) | (c << 8) | c;
        }
    }
    cairo_surface_mark_dirty(surface);
}

// Returns false, with nothing drawn, for a name that fits no test. The comma form calls the
// painter, which returns nothing, and then yields true. For masks the caller still has to run
// finishMask.
bool drawImage(cairo_t* cr, std::string_view name, double w, double h) {
    if (name == "back_tile") return drawBackTile(cr, w, h), true;
    if (name.substr(0, 5) == "mask_") return drawMask(cr, name, w, h), true;
    // The last character is the page number: "tutorial03" gives '3' - '0' = 3. A name has to end
    // in a digit from 1 to 7.
    if (name.substr(0, 8) == "tutorial") return drawTutorialPage(cr, name.back() - '0', w, h), true;
    if (name == "QVClose_button") return drawCloseButton(cr, w, h), true;
    if (name == "Icon") return drawWindowIcon(cr, w, h), true;
    // Searching inside the name lets one test catch both "coin02" and "bigcoin02". The answer of
    // drawInterfaceFrame is passed on, so a coin name it does not know still gives false.
    if (name == "bg_coin_holder" || name.find("coin0") != std::string_view::npos)
        return drawInterfaceFrame(cr, "Coins", name, w, h);
    return false;
}

}  // namespace assetgen
