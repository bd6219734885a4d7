#include "engine/display/SoftwareBlit.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace engine::softblit {

namespace {

constexpr uint64_t kAlphas = 0xff000000ff000000ull;

// The renderer's linear scaling of n source pixels onto m: the first sample's place and the step,
// in 16.16 fixed point, and how many samples fall before the first and past the last pixel pair.
struct Axis {
    int64_t start = 0;
    int step = 0;
    int before = 0, after = 0;
};

Axis axis(int n, int m) {
    Axis a;
    a.step = int((uint32_t(n) << 16) / uint32_t(m));
    // The first sample's centre, rounded as the renderer rounds it, back by half a pixel.
    const int64_t half = int64_t(a.step) * 0x8000;
    a.start = ((half + 0x8000) >> 16) - 0x8000;
    int64_t at = a.start;
    for (int i = 0; i < m; ++i, at += a.step) {
        if (at < 0)
            ++a.before;
        else if (int(uint32_t(at) >> 16) > n - 2)
            ++a.after;
    }
    return a;
}

// The pixel pair sampled at position i of m, and the weight (0 to 128) of the second.
inline void sample(const Axis& a, int i, int m, int n, int& index, int& weight) {
    if (i < a.before) {
        index = 0, weight = 0;
    } else if (i >= m - a.after) {
        index = n - 2, weight = 128;
    } else {
        const int64_t at = a.start + int64_t(i) * a.step;
        index = int(uint32_t(at) >> 16);
        weight = int(uint32_t(at >> 9) & 127);
    }
}

// Both rows' pixel pairs at once: vertical sums kept whole, then the horizontal one, as the
// renderer's vectorised scaling does it.
inline uint32_t interpolate(const uint32_t* top, const uint32_t* bottom, __m128i upper, __m128i lower,
                            int weight) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i t = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top));
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom));
    const __m128i v = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), upper),
                                    _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), lower));
    const __m128i pairs = _mm_unpacklo_epi16(v, _mm_unpackhi_epi64(v, v));
    const short w1 = short(weight), w0 = short(128 - weight);
    __m128i sum = _mm_madd_epi16(pairs, _mm_set_epi16(w1, w0, w1, w0, w1, w0, w1, w0));
    sum = _mm_srli_epi32(sum, 14);
    sum = _mm_packs_epi32(sum, sum);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
}

// The plain blitter: each colour channel takes s * a / 256 + d * (255 - a) / 256 (each rounded
// down), alpha likewise with 255 for its own weight. Only for 0 < a < 255.
inline uint32_t blendPlain(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24, na = 255 - a;
    const uint32_t rb = ((((s & 0xff00ff) * a) >> 8) & 0xff00ff) + ((((d & 0xff00ff) * na) >> 8) & 0xff00ff);
    const uint32_t g = ((((s >> 8) & 0xff) * a) >> 8) + ((((d >> 8) & 0xff) * na) >> 8);
    const uint32_t alpha = ((a * 255) >> 8) + (((d >> 24) * na) >> 8);
    return alpha << 24 | g << 8 | rb;
}

// The modulating blitter: the source modulated, multiplied by its alpha, then over the target,
// every product divided by 255 and rounded down.
inline uint32_t blendModulated(uint32_t s, uint32_t d, const uint32_t m[4]) {
    uint32_t sa = (s >> 24) * m[3] / 255;
    uint32_t sr = ((s >> 16) & 0xff) * m[0] / 255, sg = ((s >> 8) & 0xff) * m[1] / 255,
             sb = (s & 0xff) * m[2] / 255;
    if (sa < 255) sr = sr * sa / 255, sg = sg * sa / 255, sb = sb * sa / 255;
    const uint32_t na = 255 - sa;
    const uint32_t dr = sr + na * ((d >> 16) & 0xff) / 255, dg = sg + na * ((d >> 8) & 0xff) / 255,
                   db = sb + na * (d & 0xff) / 255, da = sa + na * (d >> 24) / 255;
    return da << 24 | dr << 16 | dg << 8 | db;
}

inline bool plain(SDL_Color c) {
    return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
}

// Puts one sampled or source pixel onto the target pixel.
template <bool Plain>
inline void put(uint32_t s, uint32_t& d, const uint32_t m[4]) {
    if constexpr (Plain) {
        const uint32_t a = s >> 24;
        if (a == 255)
            d = s;
        else if (a)
            d = blendPlain(s, d);
    } else {
        if (s >> 24) d = blendModulated(s, d, m);
    }
}

template <bool Plain>
void stretchRows(const Pixels& src, const Target& target, const SDL_Rect& dest, int x0, int x1, int y0,
                 int y1, const uint32_t m[4], const Scratch& scratch) {
    const Axis rows = axis(src.h, dest.h);
    for (int y = y0; y < y1; ++y) {
        int index = 0, weight = 0;
        sample(rows, y, dest.h, src.h, index, weight);
        // Outside the pairs the renderer reads one row twice.
        const bool padded = y < rows.before || y >= dest.h - rows.after;
        if (padded) index = y < rows.before ? 0 : src.h - 1, weight = 0;
        const auto* top = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(src.data) +
                                                            int64_t(index) * src.pitch);
        const auto* bottom =
            padded ? top
                   : reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(top) + src.pitch);
        const __m128i lower = _mm_set1_epi16(short(weight)), upper = _mm_set1_epi16(short(128 - weight));
        auto* out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target.data) +
                                                int64_t(dest.y + y) * target.pitch) +
                    dest.x;
        for (int x = x0; x < x1; ++x) {
            const int i = scratch.index[size_t(x - x0)];
            uint64_t t, b;
            std::memcpy(&t, top + i, 8);
            std::memcpy(&b, bottom + i, 8);
            // Nothing shows where the four pixels around the sample are all transparent, and a
            // sample among four opaque ones is opaque.
            if (((t | b) & kAlphas) == 0) continue;
            const uint32_t s = interpolate(top + i, bottom + i, upper, lower, scratch.weight[size_t(x - x0)]);
            if (Plain && (t & b & kAlphas) == kAlphas)
                out[x] = s;
            else
                put<Plain>(s, out[x], m);
        }
    }
}

}  // namespace

void stretchBlend(const Pixels& src, const Target& target, const SDL_Rect& dest, const SDL_Rect& clip,
                  SDL_Color mod, Scratch& scratch) {
    if (!canStretch(src.w, src.h) || dest.w <= 0 || dest.h <= 0 || mod.a == 0) return;
    // The part of the rectangle inside the clip, in the rectangle's own pixels.
    const int x0 = std::max(0, clip.x - dest.x), x1 = std::min(dest.w, clip.x + clip.w - dest.x);
    const int y0 = std::max(0, clip.y - dest.y), y1 = std::min(dest.h, clip.y + clip.h - dest.y);
    if (x0 >= x1 || y0 >= y1) return;
    const Axis columns = axis(src.w, dest.w);
    scratch.index.resize(size_t(x1 - x0));
    scratch.weight.resize(size_t(x1 - x0));
    for (int x = x0; x < x1; ++x)
        sample(columns, x, dest.w, src.w, scratch.index[size_t(x - x0)], scratch.weight[size_t(x - x0)]);
    const uint32_t m[4] = {mod.r, mod.g, mod.b, mod.a};
    if (plain(mod))
        stretchRows<true>(src, target, dest, x0, x1, y0, y1, m, scratch);
    else
        stretchRows<false>(src, target, dest, x0, x1, y0, y1, m, scratch);
}

void blend(const Pixels& src, const Target& target, int x, int y, const SDL_Rect& clip, SDL_Color mod) {
    if (mod.a == 0) return;
    const int x0 = std::max(0, clip.x - x), x1 = std::min(src.w, clip.x + clip.w - x);
    const int y0 = std::max(0, clip.y - y), y1 = std::min(src.h, clip.y + clip.h - y);
    const uint32_t m[4] = {mod.r, mod.g, mod.b, mod.a};
    const bool isPlain = plain(mod);
    for (int row = y0; row < y1; ++row) {
        const auto* in = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(src.data) +
                                                           int64_t(row) * src.pitch);
        auto* out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target.data) +
                                                int64_t(y + row) * target.pitch) +
                    x;
        if (isPlain)
            for (int col = x0; col < x1; ++col) put<true>(in[col], out[col], m);
        else
            for (int col = x0; col < x1; ++col) put<false>(in[col], out[col], m);
    }
}

}  // namespace engine::softblit
