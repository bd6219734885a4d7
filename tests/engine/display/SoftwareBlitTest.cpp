// Scaled and tinted blending straight onto the surface gives SDL's own pixels: the same picture
// drawn through the software renderer (which scales into a surface of its own and blends that)
// beside it must match pixel for pixel in one pass, and within rounding from rows scaled across
// beforehand, for
// pictures grown, shrunk and barely off their size, plain, tinted and faded, for rectangles
// reaching past the surface, and for rectangles cut by the clip.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/display/SoftwareBlit.h"

namespace {

using engine::softblit::Pixels;
using engine::softblit::Scratch;
using engine::softblit::Target;

struct Surface {
    explicit Surface(int w, int h)
        : s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)) {}
    ~Surface() { SDL_FreeSurface(s); }
    uint32_t& at(int x, int y) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
    }
    SDL_Surface* s;
};

// A sheet with a soft-edged disc in the middle of a frame (transparent corners, an opaque inside,
// a rim between) and noise in the frame's neighbours, which no draw of the frame may reach.
struct Sheet {
    Sheet(int fw, int fh) : surface(fw + 8, fh + 8), frame{4, 4, fw, fh} {
        uint32_t seed = 12345;
        auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
        for (int y = 0; y < surface.s->h; ++y)
            for (int x = 0; x < surface.s->w; ++x) {
                const double dx = (x - 4 - fw / 2.0) / (fw / 2.0), dy = (y - 4 - fh / 2.0) / (fh / 2.0);
                const double d = dx * dx + dy * dy;
                const uint32_t a = d < 0.6 ? 255 : d < 1 ? uint32_t((1 - d) / 0.4 * 255) : 0;
                const bool inside = x >= 4 && y >= 4 && x < 4 + fw && y < 4 + fh;
                surface.at(x, y) = inside ? (a << 24) | (next() & 0xffffff) : next();
            }
    }
    Pixels pixels() { return {&surface.at(frame.x, frame.y), surface.s->pitch, frame.w, frame.h}; }
    Surface surface;
    SDL_Rect frame;
};

uint32_t background(int x, int y) {
    return 0xff000000u | uint32_t(x * 37 % 256) << 16 | uint32_t(y * 53 % 256) << 8 |
           uint32_t((x ^ y) & 0xff);
}

}  // namespace

TEST(SoftwareBlit, ScaledBlendingMatchesTheSoftwareRenderer) {
    struct Case {
        int fw, fh;     // the frame in the sheet
        SDL_Rect dest;  // where it is drawn
        SDL_Color mod;  // its tint and alpha
        const char* what;
        SDL_Rect clip{0, 0, 260, 180};
    };
    const Case cases[] = {
        {74, 74, {10, 12, 81, 77}, {255, 255, 255, 255}, "a block breathing out"},
        {74, 74, {30, 20, 70, 72}, {255, 255, 255, 255}, "shrunk"},
        {222, 140, {5, 3, 223, 141}, {255, 255, 255, 255}, "a pixel off its size"},
        {40, 30, {40, 40, 90, 20}, {200, 120, 40, 255}, "tinted, wider and flatter"},
        {40, 30, {40, 40, 57, 61}, {255, 255, 255, 130}, "faded"},
        {40, 30, {-20, -9, 77, 70}, {90, 255, 255, 200}, "past the surface's corner"},
        {3, 2, {50, 50, 40, 33}, {255, 255, 255, 255}, "grown from a few pixels"},
        // The renderer cuts the source of a draw that its clip cuts, and samples that part anew.
        {74,
         74,
         {10, 12, 81, 77},
         {255, 255, 255, 255},
         "cut by the clip at the top left",
         {37, 41, 150, 100}},
        {222, 140, {5, 3, 229, 151}, {200, 255, 90, 160}, "tinted, cut at the bottom right", {0, 0, 201, 99}},
    };
    for (const Case& c : cases) {
        Sheet sheet(c.fw, c.fh);
        Surface ours(260, 180), theirs(260, 180);
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 260; ++x) ours.at(x, y) = theirs.at(x, y) = background(x, y);

        // In one pass, and from the rows scaled across beforehand (as kept for a repeated width).
        Surface across(260, 180);
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 260; ++x) across.at(x, y) = background(x, y);
        Scratch scratch;
        bool whole = false;
        SDL_Rect from, onto;
        ASSERT_TRUE(engine::softblit::placeScaled(sheet.frame, sheet.surface.s->w, sheet.surface.s->h, c.dest,
                                                  260, 180, c.clip, whole, from, onto));
        const Pixels part{&sheet.surface.at(from.x, from.y), sheet.surface.s->pitch, from.w, from.h};
        engine::softblit::stretchBlend(part, Target{&ours.at(0, 0), ours.s->pitch}, onto,
                                       whole ? c.clip : onto, c.mod, scratch);
        engine::softblit::Rows rows;
        engine::softblit::scaleAcross(part, onto.w, rows, scratch);
        if (whole)
            engine::softblit::stretchBlend(rows, Target{&across.at(0, 0), across.s->pitch}, onto, c.clip,
                                           c.mod);
        else  // kept rows serve whole draws only
            engine::softblit::stretchBlend(part, Target{&across.at(0, 0), across.s->pitch}, onto, onto, c.mod,
                                           scratch);

        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(theirs.s);
        ASSERT_NE(renderer, nullptr);
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, sheet.surface.s);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(texture, c.mod.r, c.mod.g, c.mod.b);
        SDL_SetTextureAlphaMod(texture, c.mod.a);
        SDL_RenderSetClipRect(renderer, &c.clip);
        SDL_RenderCopy(renderer, texture, &sheet.frame, &c.dest);
        SDL_RenderFlush(renderer);

        int differ = 0, worstAcross = 0;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 260; ++x) {
                differ += (ours.at(x, y) & 0xffffff) != (theirs.at(x, y) & 0xffffff);
                for (int shift = 0; shift < 24; shift += 8)
                    worstAcross = std::max(worstAcross, std::abs(int((across.at(x, y) >> shift) & 0xff) -
                                                                 int((theirs.at(x, y) >> shift) & 0xff)));
            }
        EXPECT_EQ(differ, 0) << c.what;
        // Rounded between the two sums: a step off in colour and in alpha, which the blend carries
        // into the colour beneath (noise, here, the worst case); the goldens' rounding.
        EXPECT_LE(worstAcross, 3) << c.what << ", from rows scaled across";
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
    }
}

TEST(SoftwareBlit, DrawsOnlyWithinTheClip) {
    Sheet sheet(20, 20);
    Surface s(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) s.at(x, y) = 0xff102030;
    Scratch scratch;
    const SDL_Rect clip{30, 30, 20, 20};
    engine::softblit::stretchBlend(sheet.pixels(), Target{&s.at(0, 0), s.s->pitch}, SDL_Rect{10, 10, 60, 60},
                                   clip, SDL_Color{255, 255, 255, 255}, scratch);
    engine::softblit::blend(sheet.pixels(), Target{&s.at(0, 0), s.s->pitch}, 35, 35, clip,
                            SDL_Color{255, 255, 255, 255});
    int outside = 0, inside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool in = x >= 30 && y >= 30 && x < 50 && y < 50;
            (in ? inside : outside) += s.at(x, y) != 0xff102030;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 300);  // the disc's middle covers the clip
}

TEST(SoftwareBlit, BlendingPixelForPixelMatchesTheRenderersBlitters) {
    // Every alpha against every kind of colour beneath, plain and modulated.
    Surface src(256, 64), ours(256, 64), theirs(256, 64);
    uint32_t seed = 99;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) {
            seed = seed * 1664525u + 1013904223u;
            src.at(x, y) = uint32_t(x) << 24 | (seed >> 8);
            ours.at(x, y) = theirs.at(x, y) = background(x, y) ^ (seed << 16);
        }
    for (SDL_Color mod :
         {SDL_Color{255, 255, 255, 255}, SDL_Color{250, 90, 30, 255}, SDL_Color{255, 255, 255, 77}}) {
        Surface a(256, 64), b(256, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 256; ++x) a.at(x, y) = b.at(x, y) = ours.at(x, y);
        engine::softblit::blend(Pixels{&src.at(0, 0), src.s->pitch, 256, 64}, Target{&a.at(0, 0), a.s->pitch},
                                0, 0, SDL_Rect{0, 0, 256, 64}, mod);
        SDL_SetSurfaceBlendMode(src.s, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceColorMod(src.s, mod.r, mod.g, mod.b);
        SDL_SetSurfaceAlphaMod(src.s, mod.a);
        SDL_BlitSurface(src.s, nullptr, b.s, nullptr);
        int differ = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 256; ++x) differ += a.at(x, y) != b.at(x, y);
        EXPECT_EQ(differ, 0) << int(mod.r) << " " << int(mod.g) << " " << int(mod.b) << " " << int(mod.a);
    }
}
