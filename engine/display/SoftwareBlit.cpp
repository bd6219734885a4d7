#include "engine/display/SoftwareBlit.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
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
    // (128 - weight, weight) in every pair of lanes.
    __m128i sum = _mm_madd_epi16(pairs, _mm_set1_epi32(int(uint32_t(128 - weight) | uint32_t(weight) << 16)));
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

// blendPlain for four pixels at once, each taken as it is where opaque and left where clear.
inline __m128i blendPlain4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    // Each pixel's alpha in its four lanes, and 255 in place of the alpha lane's own weight.
    const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    auto weights = [&](__m128i px) {
        __m128i a = _mm_shufflelo_epi16(px, 0xff);
        a = _mm_shufflehi_epi16(a, 0xff);
        return a;
    };
    auto half = [&](__m128i s16, __m128i d16) {
        const __m128i a = weights(s16);
        const __m128i na = _mm_sub_epi16(_mm_set1_epi16(255), a);
        const __m128i sw =
            _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi16(alphaLane, _mm_set1_epi16(255)), a), alphaLane);
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, sw), 8),
                             _mm_srli_epi16(_mm_mullo_epi16(d16, na), 8));
    };
    const __m128i blended = _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                             half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
    const __m128i alphas = _mm_srli_epi32(s, 24);
    const __m128i opaque = _mm_cmpeq_epi32(alphas, _mm_set1_epi32(255));
    const __m128i clear = _mm_cmpeq_epi32(alphas, zero);
    const __m128i mixed = _mm_andnot_si128(_mm_or_si128(opaque, clear), blended);
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(opaque, s), _mm_and_si128(clear, d)), mixed);
}

// Row y of a picture or of the target.
inline const uint32_t* rowOf(const Pixels& p, int y) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(p.data) + int64_t(y) * p.pitch);
}
inline uint32_t* rowOf(const Target& t, int y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(t.data) + int64_t(y) * t.pitch);
}

// The pixel pairs and weights of columns [x0, x1) of n source pixels scaled onto m.
inline void sampleColumns(int n, int m, int x0, int x1, Scratch& scratch) {
    const Axis columns = axis(n, m);
    scratch.index.resize(size_t(x1 - x0));
    scratch.weight.resize(size_t(x1 - x0));
    for (int x = x0; x < x1; ++x)
        sample(columns, x, m, n, scratch.index[size_t(x - x0)], scratch.weight[size_t(x - x0)]);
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

// Where the rows of a picture h rows high fall at `y` of m: the row above, and the weight of the
// row below (0 where the renderer reads one row twice, past the pairs).
inline void rowsAt(const Axis& rows, int y, int m, int h, int& index, int& weight, bool& padded) {
    sample(rows, y, m, h, index, weight);
    padded = y < rows.before || y >= m - rows.after;
    if (padded) index = y < rows.before ? 0 : h - 1, weight = 0;
}

template <bool Plain>
void stretchRows(const Pixels& src, const Target& target, const SDL_Rect& dest, int x0, int x1, int y0,
                 int y1, const uint32_t m[4], const Scratch& scratch) {
    const Axis rows = axis(src.h, dest.h);
    for (int y = y0; y < y1; ++y) {
        int index = 0, weight = 0;
        bool padded = false;
        rowsAt(rows, y, dest.h, src.h, index, weight, padded);
        const uint32_t* top = rowOf(src, index);
        const uint32_t* bottom = padded ? top : rowOf(src, index + 1);
        const __m128i lower = _mm_set1_epi16(short(weight)), upper = _mm_set1_epi16(short(128 - weight));
        uint32_t* out = rowOf(target, dest.y + y) + dest.x;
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

template <bool Plain>
void blendRows(const Rows& rows, const Target& target, const SDL_Rect& dest, int x0, int x1, int y0, int y1,
               const uint32_t m[4]) {
    const Axis axisDown = axis(rows.h, dest.h);
    const __m128i zero = _mm_setzero_si128();
    for (int y = y0; y < y1; ++y) {
        int index = 0, weight = 0;
        bool padded = false;
        rowsAt(axisDown, y, dest.h, rows.h, index, weight, padded);
        const uint32_t* top = rows.data.data() + size_t(index) * size_t(rows.w);
        const uint32_t* bottom = padded ? top : top + rows.w;
        const __m128i upper = _mm_set1_epi16(short(128 - weight)), lower = _mm_set1_epi16(short(weight));
        uint32_t* out = rowOf(target, dest.y + y) + dest.x;
        // Four pixels at a time: each channel of the row above and the row below, weighed and cut
        // down as the renderer cuts its sum (the rows were rounded, so the two mostly agree).
        auto down = [&](__m128i t, __m128i b) {
            const __m128i lo =
                _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), upper),
                                             _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), lower)),
                               7);
            const __m128i hi =
                _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), upper),
                                             _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), lower)),
                               7);
            return _mm_packus_epi16(lo, hi);
        };
        int x = x0;
        for (; x + 3 < x1; x += 4) {
            const __m128i four = down(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + x)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + x)));
            const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi8(four, _mm_set1_epi8(char(-1)))) & 0x8888;
            const int clear = _mm_movemask_epi8(_mm_cmpeq_epi8(four, zero)) & 0x8888;
            if (clear == 0x8888) continue;
            if (Plain && opaque == 0x8888) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), four);
                continue;
            }
            if constexpr (Plain) {
                __m128i* at = reinterpret_cast<__m128i*>(out + x);
                _mm_storeu_si128(at, blendPlain4(four, _mm_loadu_si128(at)));
            } else {
                alignas(16) uint32_t p[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(p), four);
                for (int k = 0; k < 4; ++k) put<Plain>(p[k], out[x + k], m);
            }
        }
        for (; x < x1; ++x) {
            const __m128i one = down(_mm_cvtsi32_si128(int(top[x])), _mm_cvtsi32_si128(int(bottom[x])));
            put<Plain>(uint32_t(_mm_cvtsi128_si32(one)), out[x], m);
        }
    }
}

}  // namespace

bool placeScaled(const SDL_Rect& source, int textureW, int textureH, const SDL_Rect& dest, int targetW,
                 int targetH, const SDL_Rect& clip, bool& whole, SDL_Rect& cutSource, SDL_Rect& cutDest) {
    const bool inTarget =
        dest.x >= 0 && dest.y >= 0 && dest.x + dest.w <= targetW && dest.y + dest.h <= targetH;
    const bool inClip = dest.x >= clip.x && dest.y >= clip.y && dest.x + dest.w <= clip.x + clip.w &&
                        dest.y + dest.h <= clip.y + clip.h;
    whole = !inTarget || inClip;
    if (whole) {
        cutSource = source, cutDest = dest;
        return true;
    }
    // The renderer's arithmetic, in doubles, rounded half away from zero.
    const double kw = double(dest.w) / source.w, kh = double(dest.h) / source.h;
    double sx0 = source.x, sy0 = source.y, sx1 = source.x + source.w, sy1 = source.y + source.h;
    double dx0 = dest.x - clip.x, dy0 = dest.y - clip.y, dx1 = dx0 + dest.w, dy1 = dy0 + dest.h;
    if (dx0 < 0) sx0 -= dx0 / kw, dx0 = 0;
    if (dx1 > clip.w) sx1 -= (dx1 - clip.w) / kw, dx1 = clip.w;
    if (dy0 < 0) sy0 -= dy0 / kh, dy0 = 0;
    if (dy1 > clip.h) sy1 -= (dy1 - clip.h) / kh, dy1 = clip.h;
    cutSource = {int(std::round(sx0)), int(std::round(sy0)), int(std::round(sx1 - sx0)),
                 int(std::round(sy1 - sy0))};
    cutDest = {int(std::round(dx0 + clip.x)), int(std::round(dy0 + clip.y)), int(std::round(dx1 - dx0)),
               int(std::round(dy1 - dy0))};
    const SDL_Rect texture{0, 0, textureW, textureH};
    if (!SDL_IntersectRect(&texture, &cutSource, &cutSource)) return false;
    if (!SDL_IntersectRect(&clip, &cutDest, &cutDest)) return false;
    return cutDest.w > 0 && cutDest.h > 0 && cutSource.w > 0 && cutSource.h > 0;
}

void scaleAcross(const Pixels& src, int w, Rows& out, Scratch& scratch) {
    out.w = w, out.h = src.h;
    out.data.resize(size_t(w) * size_t(src.h));
    if (!canStretch(src.w, src.h) || w <= 0) return;
    sampleColumns(src.w, w, 0, w, scratch);
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(64);
    for (int y = 0; y < src.h; ++y) {
        const uint32_t* row = rowOf(src, y);
        uint32_t* to = out.data.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const int i = scratch.index[size_t(x)], weight = scratch.weight[size_t(x)];
            // Both pixels' channels, each times its weight, the halves added and rounded.
            const __m128i pair =
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + i)), zero);
            const __m128i weights =
                _mm_set_epi16(short(weight), short(weight), short(weight), short(weight), short(128 - weight),
                              short(128 - weight), short(128 - weight), short(128 - weight));
            const __m128i products = _mm_mullo_epi16(pair, weights);
            const __m128i sum = _mm_srli_epi16(
                _mm_add_epi16(_mm_add_epi16(products, _mm_unpackhi_epi64(products, products)), half), 7);
            to[x] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
        }
    }
}

void stretchBlend(const Rows& rows, const Target& target, const SDL_Rect& dest, const SDL_Rect& clip,
                  SDL_Color mod) {
    if (rows.w != dest.w || rows.h < 2 || dest.h <= 0 || mod.a == 0) return;
    const int x0 = std::max(0, clip.x - dest.x), x1 = std::min(dest.w, clip.x + clip.w - dest.x);
    const int y0 = std::max(0, clip.y - dest.y), y1 = std::min(dest.h, clip.y + clip.h - dest.y);
    if (x0 >= x1 || y0 >= y1) return;
    const uint32_t m[4] = {mod.r, mod.g, mod.b, mod.a};
    if (plain(mod))
        blendRows<true>(rows, target, dest, x0, x1, y0, y1, m);
    else
        blendRows<false>(rows, target, dest, x0, x1, y0, y1, m);
}

void stretchBlend(const Pixels& src, const Target& target, const SDL_Rect& dest, const SDL_Rect& clip,
                  SDL_Color mod, Scratch& scratch) {
    if (!canStretch(src.w, src.h) || dest.w <= 0 || dest.h <= 0 || mod.a == 0) return;
    // The part of the rectangle inside the clip, in the rectangle's own pixels.
    const int x0 = std::max(0, clip.x - dest.x), x1 = std::min(dest.w, clip.x + clip.w - dest.x);
    const int y0 = std::max(0, clip.y - dest.y), y1 = std::min(dest.h, clip.y + clip.h - dest.y);
    if (x0 >= x1 || y0 >= y1) return;
    sampleColumns(src.w, dest.w, x0, x1, scratch);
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
        const uint32_t* in = rowOf(src, row);
        uint32_t* out = rowOf(target, y + row) + x;
        if (isPlain) {
            int col = x0;
            for (; col + 3 < x1; col += 4) {
                __m128i* at = reinterpret_cast<__m128i*>(out + col);
                _mm_storeu_si128(at, blendPlain4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + col)),
                                                 _mm_loadu_si128(at)));
            }
            for (; col < x1; ++col) put<true>(in[col], out[col], m);
        } else
            for (int col = x0; col < x1; ++col) put<false>(in[col], out[col], m);
    }
}

}  // namespace engine::softblit
