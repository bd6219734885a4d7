/*
 * Works out how strongly a placed mask covers the pixels of an output region. build samples the
 * mask at each pixel's centre, finds the largest wholly covered rectangle, and splits what
 * surrounds it into bands. edgeOf then shrinks a band to the part that is not wholly covered and
 * copies its coverage. Sampling and searching use coordinates relative to the region; results are
 * shifted to output coordinates.
 */
#include "engine/display/MaskCoverage.h"

#include <cmath>

#include "engine/display/LargestRectangle.h"
#include "engine/display/Texture.h"

namespace engine {

namespace {

// The pixels of `band` (region coordinates) that are not wholly covered, as an edge in output
// coordinates; an empty edge when every pixel of the band is whole.
MaskCoverage::Edge edgeOf(const std::vector<float>& cover, int w, SDL_Rect band, const SDL_Rect& region) {
    // The bounds start crossed, so they stay crossed when no pixel falls below kWhole; the x1 < x0
    // test below relies on this.
    int x0 = band.x + band.w, y0 = band.y + band.h, x1 = band.x - 1, y1 = band.y - 1;
    for (int y = band.y; y < band.y + band.h; ++y)
        for (int x = band.x; x < band.x + band.w; ++x)
            if (cover[size_t(y) * w + x] < MaskCoverage::kWhole)
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    MaskCoverage::Edge edge;
    if (x1 < x0) return edge;
    edge.rect = {region.x + x0, region.y + y0, x1 - x0 + 1, y1 - y0 + 1};
    edge.cover.reserve(size_t(edge.rect.w) * edge.rect.h);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) edge.cover.push_back(cover[size_t(y) * w + x]);
    return edge;
}

}  // namespace

MaskCoverage MaskCoverage::build(TextureData& mask, const Affine& maskToPixels, const SDL_Rect& region) {
    MaskCoverage out;
    out.region = region;
    const int w = region.w, h = region.h;
    // With an empty region or a placement that has no inverse nothing can be sampled, so the
    // result holds the region alone.
    if (w <= 0 || h <= 0 || !maskToPixels.invertible()) return out;

    std::vector<float> cover(size_t(w) * h);
    const std::vector<uint8_t>& map = mask.coverageMap();
    const int mw = mask.pixelWidth(), mh = mask.pixelHeight();
    // Reading 0 beyond the mask hides what lies outside it and fades the mask's border.
    auto at = [&](int x, int y) -> double {
        return x < 0 || y < 0 || x >= mw || y >= mh ? 0.0 : map[size_t(y) * mw + x];
    };
    const Affine toMask = maskToPixels.inverse();
    for (int py = 0; py < h; ++py) {
        // The full transform is applied once per row; within the row, one pixel to the right adds
        // the inverse's a and b.
        Point q = toMask.apply({region.x + 0.5, region.y + py + 0.5});
        for (int px = 0; px < w; ++px, q.x += toMask.a, q.y += toMask.b) {
            // Bilinear between the four mask pixels around the pixel's centre.
            const double fx = q.x - 0.5, fy = q.y - 0.5;
            // Mask pixel n has its centre at n + 0.5, hence the shift by half. With q.x 0.25, fx
            // is -0.25, and floor gives ix -1 and tx 0.75, where truncation would give 0.
            const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
            const double tx = fx - ix, ty = fy - iy;
            cover[size_t(py) * w + px] = float((at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx) * (1 - ty) +
                                               (at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx) * ty);
        }
    }

    const CellRect whole =
        largestRectangle(w, h, [&](int x, int y) { return cover[size_t(y) * w + x] >= kWhole; });
    const SDL_Rect in{whole.x, whole.y, whole.w, whole.h};
    out.interior = {region.x + in.x, region.y + in.y, in.w, in.h};
    // The bands do not overlap. In a 10 x 8 region with a 5 x 4 interior at (2, 3) they hold 30,
    // 10, 8 and 12 pixels, which with the interior's 20 make 80.
    const SDL_Rect bands[4] = {
        {0, 0, w, in.y},                             // above the interior (all of it when empty)
        {0, in.y + in.h, w, h - in.y - in.h},        // below
        {0, in.y, in.x, in.h},                       // to its left
        {in.x + in.w, in.y, w - in.x - in.w, in.h},  // to its right
    };
    // Without an interior, a single band spans the whole region.
    const int count = in.w > 0 ? 4 : 1;
    for (int i = 0; i < count; ++i) {
        SDL_Rect band = in.w > 0 ? bands[i] : SDL_Rect{0, 0, w, h};
        if (band.w <= 0 || band.h <= 0) continue;
        Edge edge = edgeOf(cover, w, band, region);
        if (!edge.cover.empty()) out.edges.push_back(std::move(edge));
    }
    return out;
}

}  // namespace engine
