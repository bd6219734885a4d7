#pragma once
// Scaled and tinted blending straight onto a 32-bit ARGB surface, with the pixels SDL's software
// renderer gives for the same draw: its linear scaling (16.16 steps, 7-bit weights, the vertical
// sum kept whole until the horizontal one) and its blending (the plain blitter's and the
// modulating one's arithmetic). The renderer itself scales a blended picture into a surface of its
// own first and blends that in a second pass, and modulates through a blitter several times slower
// than the plain one; here each pixel is read, scaled and blended once, and what is wholly
// transparent is skipped and what is wholly opaque is put without blending.

#include <cstdint>
#include <vector>

#include <SDL.h>

namespace engine::softblit {

// A rectangle of ARGB pixels: `data` is its first pixel, `pitch` the bytes from one row to the next.
struct Pixels {
    const uint32_t* data = nullptr;
    int pitch = 0;
    int w = 0, h = 0;
};

struct Target {
    uint32_t* data = nullptr;
    int pitch = 0;
};

// Columns' sampling, kept by the caller so that a draw allocates nothing.
struct Scratch {
    std::vector<int> index, weight;
};

// Whether stretchBlend can draw a picture of this source size (the renderer's scaling reads two
// pixels across in each direction).
inline bool canStretch(int srcW, int srcH) {
    return srcW >= 2 && srcH >= 2 && srcW <= 65535 && srcH <= 65535;
}

// Draws `src` scaled to the rectangle `dest` (target pixels, which may reach past `clip`), only
// within `clip`, blended and modulated by `mod` (colour and alpha; white leaves it plain).
void stretchBlend(const Pixels& src, const Target& target, const SDL_Rect& dest, const SDL_Rect& clip,
                  SDL_Color mod, Scratch& scratch);

// How the software renderer places a scaled draw: a rectangle that reaches past the target is
// scaled whole and cut to the clip; one inside the target but past its clip has its source cut in
// proportion (rounded) and that part scaled onto the part of the rectangle left, which samples a
// little differently. `whole` tells the first kind (and a rectangle inside the clip) from the second,
// whose source and destination come in `source` and `dest`; false when nothing is drawn.
bool placeScaled(const SDL_Rect& source, int textureW, int textureH, const SDL_Rect& dest, int targetW,
                 int targetH, const SDL_Rect& clip, bool& whole, SDL_Rect& cutSource, SDL_Rect& cutDest);

// A picture scaled across only: each source row's samples at one width, as 32-bit ARGB pixels.
// Scaling down afterwards, at any height, gives stretchBlend's pixels to within one step of each
// channel (the renderer keeps the sum across whole until the sum down; these are rounded between).
struct Rows {
    std::vector<uint32_t> data;
    int w = 0, h = 0;
    size_t bytes() const { return data.size() * sizeof(uint32_t); }
};

// Scales each row of `src` across to `w` samples.
void scaleAcross(const Pixels& src, int w, Rows& out, Scratch& scratch);

// stretchBlend of a picture already scaled across to dest.w.
void stretchBlend(const Rows& rows, const Target& target, const SDL_Rect& dest, const SDL_Rect& clip,
                  SDL_Color mod);

// Blends `src` pixel for pixel with its corner at (x, y), only within `clip`, modulated by `mod`.
void blend(const Pixels& src, const Target& target, int x, int y, const SDL_Rect& clip, SDL_Color mod);

}  // namespace engine::softblit
