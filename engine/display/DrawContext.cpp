#include "engine/display/DrawContext.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/display/DisplayObject.h"
#include "engine/display/Group.h"
#include "engine/display/Mask.h"
#include "engine/display/Texture.h"

namespace engine {

namespace {

const int kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

SDL_Color vertexColor(Color c, double alpha) {
    return SDL_Color{c.r, c.g, c.b, static_cast<Uint8>(std::clamp(c.a * alpha, 0.0, 255.0) + 0.5)};
}

// An axis-aligned rectangle snapped to whole pixels by rounding each edge. SDL's software renderer
// cuts a float rectangle's position and size down separately, which leaves a column of pixels
// between neighbouring tiles and at the window's right and bottom edges; rounded edges make
// rectangles that share an edge meet, on every renderer alike.
SDL_Rect snapped(const Bounds& b) {
    auto edge = [](double v) {
        return static_cast<int>(std::clamp(std::floor(v + 0.5), double(INT_MIN / 2), double(INT_MAX / 2)));
    };
    const int x0 = edge(b.xMin), y0 = edge(b.yMin);
    return SDL_Rect{x0, y0, edge(b.xMax) - x0, edge(b.yMax) - y0};
}

}  // namespace

DrawContext::DrawContext(SDL_Renderer* renderer) : renderer_(renderer) {}

DrawContext::~DrawContext() {
    for (auto& level : levels_) {
        if (level.generation != currentRendererGeneration()) continue;
        if (level.target) SDL_DestroyTexture(level.target);
        if (level.upload) SDL_DestroyTexture(level.upload);
    }
}

void DrawContext::draw(DisplayObject& root, const ContentScaling& scaling) {
    scaling_ = scaling;
    SDL_GetRendererOutputSize(renderer_, &outputW_, &outputH_);
    // Nothing is drawn beyond the visible screen: a resized window keeps its bars empty.
    const PixelRect visible = scaling.visiblePixels();
    SDL_Rect area{visible.x, visible.y, visible.w, visible.h};
    SDL_Rect output{0, 0, outputW_, outputH_};
    if (!SDL_IntersectRect(&area, &output, &area)) return;
    setClip(area);
    depth_ = 0;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    Affine parent = scaling.contentToWindowTransform();
    if (root.parent()) parent = parent * root.parent()->contentTransform();
    drawObject(root, parent, 1.0, true);
}

void DrawContext::drawContents(DisplayObject& object, const Affine& m, double alpha) {
    object.drawSelf(*this, m, alpha);
    if (object.isGroup()) {
        auto& group = static_cast<Group&>(object);
        // Index loop: drawing never changes the tree, and a copy would allocate per group.
        for (size_t i = 0; i < group.numChildren(); ++i) drawObject(*group.child(i), m, alpha, true);
    }
}

void DrawContext::drawObject(DisplayObject& object, const Affine& parentToPixels, double parentAlpha,
                             bool applyMask) {
    if (!object.isVisible) return;
    double alpha = parentAlpha * std::clamp(object.alpha, 0.0, 1.0);
    if (alpha <= 0) return;
    Affine m = parentToPixels * object.localTransform();
    if (applyMask && object.mask()) {
        drawMasked(object, m, alpha);
        return;
    }
    drawContents(object, m, alpha);
}

void DrawContext::setClip(const SDL_Rect& clip) {
    clip_ = clip;
    if (clip.x == 0 && clip.y == 0 && clip.w == outputW_ && clip.h == outputH_)
        SDL_RenderSetClipRect(renderer_, nullptr);
    else
        SDL_RenderSetClipRect(renderer_, &clip);
}

bool DrawContext::visible(const Affine& m, double x0, double y0, double x1, double y1) const {
    Bounds b = m.mapRect(x0, y0, x1, y1);
    return b.xMax > clip_.x && b.yMax > clip_.y && b.xMin < clip_.x + clip_.w && b.yMin < clip_.y + clip_.h;
}

void DrawContext::fillRect(const Affine& m, double x0, double y0, double x1, double y1, Color color,
                           double alpha) {
    SDL_Color c = vertexColor(color, alpha);
    if (c.a == 0 || !visible(m, x0, y0, x1, y1)) return;
    if (m.axisAligned()) {
        SDL_Rect r = snapped(m.mapRect(x0, y0, x1, y1));
        if (r.w <= 0 || r.h <= 0) return;
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(renderer_, &r);
        return;
    }
    Point p[4] = {m.apply({x0, y0}), m.apply({x1, y0}), m.apply({x0, y1}), m.apply({x1, y1})};
    for (int i = 0; i < 4; ++i) quad_[i] = SDL_Vertex{{float(p[i].x), float(p[i].y)}, c, {0, 0}};
    SDL_RenderGeometry(renderer_, nullptr, quad_, 4, kQuadIndices, 6);
}

void DrawContext::drawTexture(const Affine& m, SDL_Texture* texture, const SDL_Rect& src, double x0,
                              double y0, double x1, double y1, Color modulate, double alpha) {
    if (!texture || src.w <= 0 || src.h <= 0) return;
    SDL_Color c = vertexColor(modulate, alpha);
    if (c.a == 0 || !visible(m, x0, y0, x1, y1)) return;
    if (m.axisAligned()) {
        Point p0 = m.apply({x0, y0}), p1 = m.apply({x1, y1});
        int flip = SDL_FLIP_NONE;
        if (p1.x < p0.x) flip |= SDL_FLIP_HORIZONTAL;
        if (p1.y < p0.y) flip |= SDL_FLIP_VERTICAL;
        SDL_Rect dst = snapped(
            Bounds{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::max(p0.x, p1.x), std::max(p0.y, p1.y)});
        if (dst.w <= 0 || dst.h <= 0) return;
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        if (flip == SDL_FLIP_NONE)
            SDL_RenderCopy(renderer_, texture, &src, &dst);
        else
            SDL_RenderCopyEx(renderer_, texture, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }
    if (!m.invertible()) return;
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    if (tw <= 0 || th <= 0) return;
    float u0 = float(src.x) / tw, v0 = float(src.y) / th;
    float u1 = float(src.x + src.w) / tw, v1 = float(src.y + src.h) / th;
    Point p[4] = {m.apply({x0, y0}), m.apply({x1, y0}), m.apply({x0, y1}), m.apply({x1, y1})};
    SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
    for (int i = 0; i < 4; ++i) quad_[i] = SDL_Vertex{{float(p[i].x), float(p[i].y)}, c, uv[i]};
    // The modulation travels in the vertex colours.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_RenderGeometry(renderer_, texture, quad_, 4, kQuadIndices, 6);
}

SDL_Texture* DrawContext::scratchTarget(size_t depth) {
    if (levels_.size() <= depth) levels_.resize(depth + 1);
    Level& level = levels_[depth];
    if (level.generation != currentRendererGeneration())
        level = Level{}, level.generation = currentRendererGeneration();
    int w = 0, h = 0;
    if (level.target) SDL_QueryTexture(level.target, nullptr, nullptr, &w, &h);
    if (!level.target || w != outputW_ || h != outputH_) {
        if (level.target) SDL_DestroyTexture(level.target);
        level.target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                         outputW_, outputH_);
        if (level.target) SDL_SetTextureBlendMode(level.target, SDL_BLENDMODE_BLEND);
    }
    return level.target;
}

SDL_Texture* DrawContext::uploadTexture(size_t depth, int w, int h) {
    Level& level = levels_[depth];
    if (!level.upload || level.uploadW < w || level.uploadH < h) {
        if (level.upload) SDL_DestroyTexture(level.upload);
        level.uploadW = std::max(w, level.uploadW);
        level.uploadH = std::max(h, level.uploadH);
        level.upload = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         level.uploadW, level.uploadH);
        if (level.upload) SDL_SetTextureBlendMode(level.upload, SDL_BLENDMODE_BLEND);
    }
    return level.upload;
}

void DrawContext::drawMasked(DisplayObject& object, const Affine& m, double alpha) {
    TextureData& mask = *object.mask()->texture();
    Bounds covered = mask.coverageBounds();
    if (covered.empty()) return;
    double f = mask.factor();
    // Mask pixels to local points: centred on (maskX, maskY), then scaled and turned.
    Affine maskToLocal = Affine::translation(object.maskX, object.maskY) *
                         Affine::rotationDegrees(object.maskRotation) *
                         Affine::scaling(object.maskScaleX / f, object.maskScaleY / f) *
                         Affine::translation(-mask.pixelWidth() / 2.0, -mask.pixelHeight() / 2.0);
    Affine maskToPixels = m * maskToLocal;
    if (!maskToPixels.invertible()) return;
    Bounds area = maskToPixels.mapRect(covered.xMin, covered.yMin, covered.xMax, covered.yMax);
    int ax0 = std::max(clip_.x, int(std::floor(area.xMin)));
    int ay0 = std::max(clip_.y, int(std::floor(area.yMin)));
    int ax1 = std::min(clip_.x + clip_.w, int(std::ceil(area.xMax)));
    int ay1 = std::min(clip_.y + clip_.h, int(std::ceil(area.yMax)));
    if (ax1 <= ax0 || ay1 <= ay0) return;
    SDL_Rect region{ax0, ay0, ax1 - ax0, ay1 - ay0};

    SDL_Texture* previousTarget = SDL_GetRenderTarget(renderer_);
    SDL_Rect previousClip = clip_;
    size_t depth = depth_;
    SDL_Texture* target = scratchTarget(depth);
    if (!target || SDL_SetRenderTarget(renderer_, target) != 0) {
        // No off-screen target: clip to the mask's covered area at least.
        setClip(region);
        drawContents(object, m, alpha);
        setClip(previousClip);
        return;
    }
    setClip(region);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderFillRect(renderer_, &region);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    ++depth_;
    // The object draws as usual into the cleared area (its own transform and alpha included).
    drawContents(object, m, alpha);
    --depth_;

    pixels_.resize(size_t(region.w) * region.h);
    SDL_RenderReadPixels(renderer_, &region, SDL_PIXELFORMAT_ARGB8888, pixels_.data(), region.w * 4);
    // The target holds colours blended over transparent black: premultiplied. Scale alpha by the
    // mask and store straight colours again for the ordinary blend onto the screen.
    Affine toMask = maskToPixels.inverse();
    const std::vector<uint8_t>& map = mask.coverageMap();
    const int mw = mask.pixelWidth(), mh = mask.pixelHeight();
    auto cover = [&](int x, int y) -> double {
        return x < 0 || y < 0 || x >= mw || y >= mh ? 0.0 : map[size_t(y) * mw + x];
    };
    for (int py = 0; py < region.h; ++py) {
        Point q = toMask.apply({region.x + 0.5, region.y + py + 0.5});
        for (int px = 0; px < region.w; ++px, q.x += toMask.a, q.y += toMask.b) {
            uint32_t& p = pixels_[size_t(py) * region.w + px];
            uint32_t a = p >> 24;
            if (a == 0) {
                p = 0;
                continue;
            }
            // Bilinear coverage so scaled masks keep soft edges.
            double fx = q.x - 0.5, fy = q.y - 0.5;
            int ix = int(std::floor(fx)), iy = int(std::floor(fy));
            double tx = fx - ix, ty = fy - iy;
            double cov = (cover(ix, iy) * (1 - tx) + cover(ix + 1, iy) * tx) * (1 - ty) +
                         (cover(ix, iy + 1) * (1 - tx) + cover(ix + 1, iy + 1) * tx) * ty;
            uint32_t na = uint32_t(a * cov / 255.0 + 0.5);
            if (na == 0) {
                p = 0;
                continue;
            }
            uint32_t r = std::min(255u, ((p >> 16) & 0xff) * 255 / a);
            uint32_t g = std::min(255u, ((p >> 8) & 0xff) * 255 / a);
            uint32_t b = std::min(255u, (p & 0xff) * 255 / a);
            p = (na << 24) | (r << 16) | (g << 8) | b;
        }
    }

    SDL_SetRenderTarget(renderer_, previousTarget);
    setClip(previousClip);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_Texture* upload = uploadTexture(depth, region.w, region.h);
    if (!upload) return;
    SDL_Rect src{0, 0, region.w, region.h};
    SDL_UpdateTexture(upload, &src, pixels_.data(), region.w * 4);
    SDL_RenderCopy(renderer_, upload, &src, &region);
}

}  // namespace engine
