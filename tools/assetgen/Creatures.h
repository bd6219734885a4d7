// The game's creatures: the Plims of every colour, the joker, the bricks, the capsule, the tutorial
// creature and the coins.
#pragma once

#include "tools/assetgen/Canvas.h"

namespace assetgen {

enum class Face { Calm, Blink, LookLeft, LookRight, Sleepy, Drowsy, Asleep, Wide };

enum class Crest { None, Ears, Crown };

struct PlimStyle {
    Rgb body;
    Crest crest = Crest::None;
    Rgb eyeWhite = rgb(255, 255, 255);
    Rgb pupil = rgb(30, 15, 35);
    Rgb cheek = rgb(255, 110, 150, 110);
};

PlimStyle plimStyleFor(std::string_view colour);

// A Plim of body width `size` centred at (cx, cy). squash > 0 makes it wider and flatter, < 0 taller.
// shine in [0, 1] sweeps a glint across the body; below 0 draws none.
void drawPlim(cairo_t* cr, double cx, double cy, double size, const PlimStyle& style, Face face,
              double squash = 0, double shine = -1);

// The frames of the Blocks sheet by name ("red_2", "joker_5", "wall_type3_4", ...), drawn into w x h.
void drawBlockFrame(cairo_t* cr, std::string_view name, double w, double h);

void drawJoker(cairo_t* cr, double cx, double cy, double size, double rotation, double hueShift, double halo);
// kind 1: purple brick, 2: grey brick; frame 1..3.
void drawBrick(cairo_t* cr, double w, double h, int kind, int frame);
// frame 1..7: 1-3 blink, 4-7 wriggle while selected.
void drawCapsule(cairo_t* cr, double cx, double cy, double size, int frame);
// frame 1..5 of the tutorial creature's bounce.
void drawTutoplim(cairo_t* cr, double w, double h, int frame);
// frame 1..4 of a coin's turn, fitting a circle of radius r.
void drawCoin(cairo_t* cr, double cx, double cy, double r, int frame);

}  // namespace assetgen
