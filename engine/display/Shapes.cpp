/*
 * Draws plain rectangles as filled quads and rounded ones through a cached texture. Rect sends its
 * fill and four stroke bands straight to the draw context. RoundedRect does the same when it has
 * no radius; otherwise it works out a pixel size from the transform and rasterises only if that
 * size or its looks differ from the cached key. The rasteriser turns the distance to the outline
 * into fill and stroke coverage and blends the two into each pixel.
 */
#include "engine/display/Shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/display/Display.h"
#include "engine/display/DrawContext.h"

namespace engine {

void Rect::apply(const RectParams& p) {
    setSize(p.width, p.height);
    fill = p.fill;
    stroke = p.stroke;
    strokeWidth = p.strokeWidth;
    initReferencePoint(p.referencePoint);
    x = p.x;
    y = p.y;
}

std::shared_ptr<Rect> Rect::create(const RectParams& params) {
    std::shared_ptr<Rect> r(new Rect());
    r->apply(params);
    return r;
}

void Rect::drawSelf(DrawContext& ctx, const Affine& m, double alpha) {
    double hw = width() / 2, hh = height() / 2;
    if (fill.a) ctx.fillRect(m, -hw, -hh, hw, hh, fill, alpha);
    if (stroke.a && strokeWidth > 0) {
        // Half the stroke lies on either side of the outline. For a 100 x 50 rectangle with stroke
        // width 4, the top band covers y -27 to -23 and x -52 to 52, and the side bands run from y
        // -23 to 23 between the top and bottom ones.
        double s = strokeWidth / 2;
        // Four bands that do not overlap, so a translucent stroke blends once everywhere.
        ctx.fillRect(m, -hw - s, -hh - s, hw + s, -hh + s, stroke, alpha);
        ctx.fillRect(m, -hw - s, hh - s, hw + s, hh + s, stroke, alpha);
        ctx.fillRect(m, -hw - s, -hh + s, -hw + s, hh - s, stroke, alpha);
        ctx.fillRect(m, hw - s, -hh + s, hw + s, hh - s, stroke, alpha);
    }
}

std::shared_ptr<RoundedRect> RoundedRect::create(const RoundedRectParams& p) {
    std::shared_ptr<RoundedRect> r(new RoundedRect());
    // The values are matched by position, so their order must follow the fields of RectParams.
    r->apply({p.x, p.y, p.width, p.height, p.fill, p.stroke, p.strokeWidth, p.referencePoint});
    r->cornerRadius = p.cornerRadius;
    return r;
}

namespace {

// Signed distance from a point (relative to the centre) to a rounded rectangle's outline.
double roundedDistance(double px, double py, double hw, double hh, double r) {
    // Negative inside, 0 on the outline, positive outside. With hw 50, hh 20 and r 10, the point
    // (50, 0) gives qx 10 and qy -10, so 10 + 0 - 10 = 0; the centre gives 0 - 10 - 10 = -20.
    double qx = std::fabs(px) - (hw - r), qy = std::fabs(py) - (hh - r);
    double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - r;
}

// Lays a colour over an ARGB pixel whose channels are not multiplied by alpha. On an empty pixel
// the colour comes through unchanged and its alpha becomes sa.
uint32_t over(uint32_t dst, Color c, double coverage) {
    double sa = c.a / 255.0 * coverage;
    // Leaving here also keeps oa above 0 for the division below.
    if (sa <= 0) return dst;
    double da = (dst >> 24) / 255.0;
    double oa = sa + da * (1 - sa);
    auto channel = [&](int shift, uint8_t sc) {
        double dc = ((dst >> shift) & 0xff) / 255.0;
        double v = (sc / 255.0 * sa + dc * da * (1 - sa)) / oa;
        return uint32_t(std::clamp(v * 255 + 0.5, 0.0, 255.0));
    };
    return (uint32_t(oa * 255 + 0.5) << 24) | (channel(16, c.r) << 16) | (channel(8, c.g) << 8) |
           channel(0, c.b);
}

}  // namespace

void RoundedRect::rasterise(int pw, int ph, double unitsX, double unitsY) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    double hw = width() / 2, hh = height() / 2;
    // A corner cannot be rounder than half the shorter side: radius 30 on a 100 x 40 rectangle
    // becomes 20.
    double r = std::clamp(cornerRadius, 0.0, std::min(hw, hh));
    double s = (stroke.a && strokeWidth > 0) ? strokeWidth / 2 : 0;
    double ext = s;
    // One pixel of the texture, in local points, for smooth edges.
    double px = std::max(1.0 / unitsX, 1.0 / unitsY);
    SDL_LockSurface(surface);
    for (int j = 0; j < ph; ++j) {
        // Rows are stepped by the surface's pitch in bytes, since SDL may pad them.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + j * surface->pitch);
        // Samples at the pixel's centre. The texture begins at the stroke's outer edge, ext beyond
        // the outline.
        double ly = -hh - ext + (j + 0.5) / unitsY;
        for (int i = 0; i < pw; ++i) {
            double lx = -hw - ext + (i + 0.5) / unitsX;
            double d = roundedDistance(lx, ly, hw, hh, r);
            uint32_t p = 0;
            // Coverage is 0.5 on the outline, reaching 1 half a pixel inside and 0 half a pixel
            // outside.
            double fillCov = std::clamp(0.5 - d / px, 0.0, 1.0);
            if (fill.a) p = over(p, fill, fillCov);
            if (s > 0) {
                // The same ramp, measured from the stroke's edges: it is full near the outline and
                // fades where the distance on either side reaches s.
                double strokeCov = std::clamp(0.5 - (std::fabs(d) - s) / px, 0.0, 1.0);
                p = over(p, stroke, strokeCov);
            }
            row[i] = p;
        }
    }
    SDL_UnlockSurface(surface);
    SDL_Texture* t = SDL_CreateTextureFromSurface(display().renderer(), surface);
    // The texture has its own copy of the pixels, so the surface is freed before the result is
    // checked.
    SDL_FreeSurface(surface);
    if (!t) return;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    texture_.set(t);
}

void RoundedRect::drawSelf(DrawContext& ctx, const Affine& m, double alpha) {
    if (cornerRadius <= 0) {
        Rect::drawSelf(ctx, m, alpha);
        return;
    }
    double s = (stroke.a && strokeWidth > 0) ? strokeWidth / 2 : 0;
    double hw = width() / 2 + s, hh = height() / 2 + s;
    if (hw <= 0 || hh <= 0 || !ctx.visible(m, -hw, -hh, hw, hh)) return;
    // Pixels per local point along each axis, rasterised at the window's scale as a minimum.
    double unitsX = std::max(std::hypot(m.a, m.b), ctx.scaling().scale);
    double unitsY = std::max(std::hypot(m.c, m.d), ctx.scaling().scale);
    // A box 100 points wide at 1.5 pixels per point gets 150 pixels. Beyond 4096 the texture stops
    // growing and is stretched when drawn.
    int pw = std::clamp(int(std::ceil(2 * hw * unitsX)), 1, 4096);
    int ph = std::clamp(int(std::ceil(2 * hh * unitsY)), 1, 4096);
    // Moving the shape leaves the key alone, while scaling it can change pw or ph. The object's
    // alpha is not part of the key because it is applied when drawing.
    Key key{pw, ph, width(), height(), cornerRadius, strokeWidth, fill, stroke};
    if (!texture_.get() || !(key == key_)) {
        // Passes the density after rounding and clamping, so the pixels span the box exactly.
        rasterise(pw, ph, pw / (2 * hw), ph / (2 * hh));
        key_ = key;
    }
    SDL_Texture* t = texture_.get();
    if (!t) return;
    // The colours are already in the texture, so the tint is plain white.
    ctx.drawTexture(m, t, SDL_Rect{0, 0, pw, ph}, -hw, -hh, hw, hh, Color{255, 255, 255, 255}, alpha);
}

}  // namespace engine
