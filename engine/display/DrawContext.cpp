#include "engine/display/DrawContext.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// Drops kept entries that this frame has not drawn, least recently drawn first, until at most
// `budget` bytes and `count` entries are kept. `bytes` counts what the entries hold (bytes()).
template <typename Kept>
void dropLeastRecent(Kept& kept, size_t& bytes, uint64_t frame, size_t budget, size_t count) {
    if (bytes <= budget && kept.size() <= count) return;
    std::vector<std::pair<uint64_t, typename Kept::key_type>> byAge;
    for (const auto& [key, entry] : kept)
        if (entry.usedInFrame != frame) byAge.emplace_back(entry.usedInFrame, key);
    std::sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [used, key] : byAge) {
        if (bytes <= budget && kept.size() <= count) break;
        auto it = kept.find(key);
        bytes -= it->second.bytes();
        kept.erase(it);
    }
}

// Makes room for `need` more bytes within `budget`, dropping as dropLeastRecent does; false when
// the entries this frame drew leave too little.
template <typename Kept>
bool makeRoom(Kept& kept, size_t& bytes, uint64_t frame, size_t budget, size_t need) {
    if (need > budget) return false;
    dropLeastRecent(kept, bytes, frame, budget - need, SIZE_MAX);
    return bytes + need <= budget;
}

// Drops the entries not drawn since the frame `oldest`.
template <typename Kept>
void dropUnusedSince(Kept& kept, size_t& bytes, uint64_t oldest) {
    std::erase_if(kept, [&](const auto& k) {
        const bool old = k.second.usedInFrame < oldest;
        if (old) bytes -= k.second.bytes();
        return old;
    });
}

}  // namespace

DrawContext::DrawContext(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

DrawContext::~DrawContext() = default;

bool DrawContext::begin(const ContentScaling& scaling) {
    scaling_ = scaling;
    SDL_GetRendererOutputSize(renderer_, &outputW_, &outputH_);
    // Nothing is drawn beyond the visible screen: a resized window keeps its bars empty.
    const PixelRect visible = scaling.visiblePixels();
    SDL_Rect area{visible.x, visible.y, visible.w, visible.h};
    SDL_Rect output{0, 0, outputW_, outputH_};
    if (!SDL_IntersectRect(&area, &output, &area)) return false;
    setClip(area);
    depth_ = 0;
    return true;
}

void DrawContext::draw(DisplayObject& root, const ContentScaling& scaling) {
    pass_ = Pass::draw;
    if (!begin(scaling)) return;
    ++frame_;
    // Scaled pictures not drawn for a while go.
    constexpr uint64_t kKeptFrames = 120;
    const uint64_t oldest = frame_ > kKeptFrames ? frame_ - kKeptFrames : 0;
    dropUnusedSince(scaledCopies_, scaledBytes_, oldest);
    dropUnusedSince(across_, acrossBytes_, oldest);
    const Uint32 format = target_ && target_->format ? target_->format->format : 0;
    direct_ = software_ && target_ && !SDL_MUSTLOCK(target_) && target_->w == outputW_ &&
              target_->h == outputH_ && SDL_GetRenderTarget(renderer_) == nullptr &&
              (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888);
    walk(root);
}

uint64_t DrawContext::fingerprint(DisplayObject& root, const ContentScaling& scaling) {
    pass_ = Pass::fingerprint;
    hash_ = 1469598103934665603ull;
    if (begin(scaling)) {
        mix(uint64_t(outputW_) << 32 | uint32_t(outputH_));
        walk(root);
    }
    pass_ = Pass::draw;
    return hash_;
}

void DrawContext::walk(DisplayObject& root) {
    Affine parent = scaling_.contentToWindowTransform();
    if (root.parent()) parent = parent * root.parent()->contentTransform();
    drawObject(root, parent, 1.0, true);
}

void DrawContext::mix(uint64_t v) {
    // FNV-1a over the value's bytes, eight at a time.
    for (int i = 0; i < 8; ++i) {
        hash_ ^= (v >> (i * 8)) & 0xff;
        hash_ *= 1099511628211ull;
    }
}

void DrawContext::mix(const SDL_Rect& r) {
    mix(uint64_t(uint32_t(r.x)) << 32 | uint32_t(r.y));
    mix(uint64_t(uint32_t(r.w)) << 32 | uint32_t(r.h));
}

void DrawContext::mix(SDL_Color c) {
    mix(uint64_t(c.r) << 24 | uint64_t(c.g) << 16 | uint64_t(c.b) << 8 | c.a);
}

void DrawContext::mix(SDL_Texture* texture) {
    // The serial tells the pixels apart; the address, textures made elsewhere (serial 0).
    mix(textureSerial(texture));
    mix(reinterpret_cast<uintptr_t>(texture));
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
    if (pass_ == Pass::fingerprint) {
        mix(clip);
        return;
    }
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
        putFill(r, c);
        return;
    }
    Point p[4] = {m.apply({x0, y0}), m.apply({x1, y0}), m.apply({x0, y1}), m.apply({x1, y1})};
    for (int i = 0; i < 4; ++i) quad_[i] = SDL_Vertex{{float(p[i].x), float(p[i].y)}, c, {0, 0}};
    putGeometry(nullptr, c);
}

void DrawContext::drawTexture(const Affine& m, SDL_Texture* texture, const SDL_Rect& src, double x0,
                              double y0, double x1, double y1, Color modulate, double alpha) {
    drawTextureOf(m, texture, nullptr, src, x0, y0, x1, y1, modulate, alpha);
}

void DrawContext::drawImage(const Affine& m, TextureData& image, const SDL_Rect& src, double x0, double y0,
                            double x1, double y1, Color modulate, double alpha) {
    drawTextureOf(m, image.texture(), &image, src, x0, y0, x1, y1, modulate, alpha);
}

void DrawContext::drawTextureOf(const Affine& m, SDL_Texture* texture, TextureData* image, SDL_Rect src,
                                double x0, double y0, double x1, double y1, Color modulate, double alpha) {
    if (!texture || src.w <= 0 || src.h <= 0) return;
    SDL_Color c = vertexColor(modulate, alpha);
    if (c.a == 0 || !visible(m, x0, y0, x1, y1)) return;
    const bool opaque = image && image->opaque();
    if (m.axisAligned()) {
        Point p0 = m.apply({x0, y0}), p1 = m.apply({x1, y1});
        int flip = SDL_FLIP_NONE;
        if (p1.x < p0.x) flip |= SDL_FLIP_HORIZONTAL;
        if (p1.y < p0.y) flip |= SDL_FLIP_VERTICAL;
        SDL_Rect dst = snapped(
            Bounds{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::max(p0.x, p1.x), std::max(p0.y, p1.y)});
        if (dst.w <= 0 || dst.h <= 0) return;
        if (pass_ == Pass::fingerprint) {
            mix(texture);
            mix(src);
            mix(dst);
            mix(c);
            mix(uint64_t(flip));
            return;
        }
        if (image && software_ && flip == SDL_FLIP_NONE) {
            CellRect inside;
            const bool scaled = dst.w != src.w || dst.h != src.h;
            // The software renderer scales a blended picture into a surface of its own on every
            // draw, then blends that in a second pass: here both happen in one, and an opaque
            // picture is scaled just as its blended twin.
            if (scaled && stretchOntoTarget(*image, texture, src, dst, c)) return;
            if (scaled && opaque) {
                // Where the renderer's surface is out of reach: the software renderer scales the
                // picture anew on every draw, so a picture drawn at one size again is scaled once.
                if (const ScaledCopy* copy = scaledCopy(*image, texture, src, dst.w, dst.h)) {
                    texture = copy->texture.get();
                    src = {0, 0, dst.w, dst.h};
                }
            } else if (!scaled && !opaque && c.a == 255) {
                inside = image->opaqueInterior({src.x, src.y, src.w, src.h});
            }
            // Drawn pixel for pixel: the picture's opaque inside is copied, only the rest blended.
            if (inside.w > 0 && src.w == dst.w && src.h == dst.h && c.a == 255) {
                drawAroundInterior(texture, src, dst.x, dst.y, inside, c);
                return;
            }
        }
        // Blending an opaque pixel gives that pixel; a copy, scaled straight into the output, skips
        // the software renderer's blending and its intermediate surface for scaled blends.
        putTexture(texture, src, dst, c, opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND,
                   flip);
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
    putGeometry(texture, c);
}

void DrawContext::note(DrawCall::Kind kind, SDL_Texture* texture, const SDL_Rect& source,
                       const SDL_Rect& dest, SDL_Color color) {
    if (recorded_) recorded_->push_back({kind, texture, source, dest, clip_, color});
}

void DrawContext::putFill(const SDL_Rect& r, SDL_Color c) {
    if (pass_ == Pass::fingerprint) {
        mix(r);
        mix(c);
        return;
    }
    note(DrawCall::Kind::fill, nullptr, {0, 0, 0, 0}, r, c);
    // An opaque colour blended gives that colour: filled plainly, the software renderer skips
    // its blending arithmetic.
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(renderer_, &r);
}

void DrawContext::putTexture(SDL_Texture* texture, const SDL_Rect& src, const SDL_Rect& dst, SDL_Color c,
                             SDL_BlendMode mode, int flip) {
    note(mode == SDL_BLENDMODE_NONE ? DrawCall::Kind::copy : DrawCall::Kind::blend, texture, src, dst, c);
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    SDL_SetTextureBlendMode(texture, mode);
    if (flip == SDL_FLIP_NONE)
        SDL_RenderCopy(renderer_, texture, &src, &dst);
    else
        SDL_RenderCopyEx(renderer_, texture, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
}

void DrawContext::putGeometry(SDL_Texture* texture, const SDL_Color& c) {
    if (pass_ == Pass::fingerprint) {
        mix(texture);
        for (const SDL_Vertex& v : quad_) {
            uint32_t bits[4];
            std::memcpy(bits, &v.position, 8);
            std::memcpy(bits + 2, &v.tex_coord, 8);
            mix(uint64_t(bits[0]) << 32 | bits[1]);
            mix(uint64_t(bits[2]) << 32 | bits[3]);
        }
        mix(c);
        return;
    }
    if (recorded_) {
        float x0 = quad_[0].position.x, x1 = x0, y0 = quad_[0].position.y, y1 = y0;
        for (const SDL_Vertex& v : quad_) {
            x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
            y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
        }
        const SDL_Rect box{int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1) - std::floor(x0)),
                           int(std::ceil(y1) - std::floor(y0))};
        note(DrawCall::Kind::geometry, texture, box, box, c);
    }
    // A quad of one colour blends by the renderer's draw mode, which opaque fills set to none.
    if (!texture) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (texture) {
        // The modulation travels in the vertex colours.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(renderer_, texture, quad_, 4, kQuadIndices, 6);
}

void DrawContext::drawAroundInterior(SDL_Texture* texture, const SDL_Rect& src, int x, int y,
                                     const CellRect& inside, SDL_Color c) {
    // The software renderer fills the same whole pixels as for the whole picture: (x, y) is where
    // it puts the source's corner.
    auto put = [&](SDL_Rect part, SDL_BlendMode mode) {
        if (part.w <= 0 || part.h <= 0) return;
        const SDL_Rect at{x + part.x - src.x, y + part.y - src.y, part.w, part.h};
        putTexture(texture, part, at, c, mode);
    };
    put({inside.x, inside.y, inside.w, inside.h}, SDL_BLENDMODE_NONE);
    const int right = inside.x + inside.w, bottom = inside.y + inside.h;
    put({src.x, src.y, src.w, inside.y - src.y}, SDL_BLENDMODE_BLEND);             // above
    put({src.x, bottom, src.w, src.y + src.h - bottom}, SDL_BLENDMODE_BLEND);      // below
    put({src.x, inside.y, inside.x - src.x, inside.h}, SDL_BLENDMODE_BLEND);       // to the left
    put({right, inside.y, src.x + src.w - right, inside.h}, SDL_BLENDMODE_BLEND);  // to the right
}

size_t DrawContext::ScaledKeyHash::operator()(const ScaledKey& k) const {
    uint64_t h = k.image * 0x9e3779b97f4a7c15ull;
    for (int v : {k.source.x, k.source.y, k.source.w, k.source.h, k.w, k.h})
        h = (h ^ uint32_t(v)) * 0x100000001b3ull;
    return size_t(h ^ (h >> 29));
}

bool DrawContext::stretchOntoTarget(TextureData& image, SDL_Texture* texture, const SDL_Rect& src,
                                    const SDL_Rect& dst, SDL_Color c) {
    if (!direct_ || !softblit::canStretch(src.w, src.h)) return false;
    SDL_Rect clip = clip_;
    const SDL_Rect whole{0, 0, target_->w, target_->h};
    bool sampledWhole = true;
    SDL_Rect from = src, onto = dst;
    if (!SDL_IntersectRect(&clip, &whole, &clip) ||
        !softblit::placeScaled(src, image.pixelWidth(), image.pixelHeight(), dst, target_->w, target_->h,
                               clip, sampledWhole, from, onto))
        return true;  // nothing of it shows
    if (!softblit::canStretch(from.w, from.h)) return false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
    // What the renderer still holds goes onto the target first.
    SDL_RenderFlush(renderer_);
    note(DrawCall::Kind::blend, texture, src, dst, c);
    const softblit::Pixels at{
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) + int64_t(from.y) * pitch) +
            from.x,
        pitch, from.w, from.h};
    const softblit::Target surface{static_cast<uint32_t*>(target_->pixels), target_->pitch};
    // A draw cut by its clip samples its part anew, at a size that comes once: that is not kept.
    if (const softblit::Rows* rows = sampledWhole ? scaledAcross(image, at, src, dst.w) : nullptr)
        softblit::stretchBlend(*rows, surface, onto, clip, c);
    else
        softblit::stretchBlend(at, surface, onto, sampledWhole ? clip : onto, c, scratch_);
    SDL_UnlockTexture(texture);
    return true;
}

const softblit::Rows* DrawContext::scaledAcross(TextureData& image, const softblit::Pixels& pixels,
                                                const SDL_Rect& src, int w) {
    // Breathing pieces pass through a few widths again and again, each at many heights.
    constexpr size_t kBudget = size_t(16) << 20, kLargest = size_t(2) << 20;
    const ScaledKey key{image.id(), src, w, 0};
    if (auto found = across_.find(key); found != across_.end()) {
        found->second.usedInFrame = frame_;
        return &found->second.rows;
    }
    const size_t bytes = size_t(w) * size_t(src.h) * sizeof(uint64_t);
    if (bytes > kLargest || !makeRoom(across_, acrossBytes_, frame_, kBudget, bytes)) return nullptr;
    Across& made = across_[key];
    softblit::scaleAcross(pixels, w, made.rows, scratch_);
    made.usedInFrame = frame_;
    acrossBytes_ += made.rows.bytes();
    return &made.rows;
}

const DrawContext::ScaledCopy* DrawContext::scaledCopy(TextureData& image, SDL_Texture* texture,
                                                       const SDL_Rect& src, int w, int h) {
    const ScaledKey key{image.id(), src, w, h};
    auto found = scaledCopies_.find(key);
    if (found == scaledCopies_.end()) {
        // Only noted the first time: a picture whose size changes every frame gets no copies.
        constexpr size_t kNoted = 4096;
        dropLeastRecent(scaledCopies_, scaledBytes_, frame_, SIZE_MAX, kNoted - 1);
        if (scaledCopies_.size() < kNoted) scaledCopies_[key].usedInFrame = frame_;
        return nullptr;
    }
    ScaledCopy& kept = found->second;
    const bool again = kept.usedInFrame != frame_;
    kept.usedInFrame = frame_;
    if (kept.texture.get()) return &kept;
    if (!again) return nullptr;
    // Enough for the breathing pieces of a screen at every size they pass through.
    constexpr size_t kBudget = size_t(16) << 20;
    const size_t bytes = size_t(w) * size_t(h) * 4;
    if (!makeRoom(scaledCopies_, scaledBytes_, frame_, kBudget, bytes) || !makeScaledCopy(kept, key, texture))
        return nullptr;
    kept.textureBytes = bytes;
    scaledBytes_ += bytes;
    return &kept;
}

bool DrawContext::makeScaledCopy(ScaledCopy& kept, const ScaledKey& key, SDL_Texture* texture) {
    const int w = key.w, h = key.h;
    SDL_Texture* copy =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!copy) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, copy) != 0) {
        SDL_DestroyTexture(copy);
        return false;
    }
    // Scaled as the renderer scales any draw, into a surface of its own: the same pixels, made once.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    const SDL_Rect whole{0, 0, w, h};
    SDL_RenderCopy(renderer_, texture, &key.source, &whole);
    SDL_SetRenderTarget(renderer_, previous);
    setClip(clip_);
    kept.texture.set(copy);
    return true;
}

SDL_Texture* DrawContext::uploadTexture(int w, int h) {
    if (!upload_.get() || uploadW_ < w || uploadH_ < h) {
        uploadW_ = upload_.get() ? std::max(w, uploadW_) : w;
        uploadH_ = upload_.get() ? std::max(h, uploadH_) : h;
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           uploadW_, uploadH_);
        // The mended pixels replace what is there: they already hold what lay beneath.
        if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        upload_.set(t);
    }
    return upload_.get();
}

std::shared_ptr<const MaskCoverage> DrawContext::coverageFor(const TexturePtr& mask,
                                                             const Affine& maskToPixels,
                                                             const SDL_Rect& region) {
    auto same = [&](const KeptCoverage& k) {
        const Affine& a = k.maskToPixels;
        const SDL_Rect& r = k.coverage->region;
        return k.mask.lock() == mask && a.a == maskToPixels.a && a.b == maskToPixels.b &&
               a.c == maskToPixels.c && a.d == maskToPixels.d && a.tx == maskToPixels.tx &&
               a.ty == maskToPixels.ty && r.x == region.x && r.y == region.y && r.w == region.w &&
               r.h == region.h;
    };
    for (auto& k : coverages_)
        if (same(k)) {
            k.usedInFrame = frame_;
            return k.coverage;
        }
    // A mask that moves gets a new placement every frame: the least recently used one makes way.
    constexpr size_t kKept = 8;
    KeptCoverage* slot = nullptr;
    if (coverages_.size() < kKept) {
        slot = &coverages_.emplace_back();
    } else {
        slot = &*std::min_element(coverages_.begin(), coverages_.end(),
                                  [](const auto& a, const auto& b) { return a.usedInFrame < b.usedInFrame; });
    }
    *slot = KeptCoverage{
        mask, maskToPixels,
        std::make_shared<const MaskCoverage>(MaskCoverage::build(*mask, maskToPixels, region)), frame_};
    return slot->coverage;
}

bool DrawContext::readEdges(const MaskCoverage& coverage, std::vector<uint32_t>& into) {
    size_t total = 0;
    for (const auto& e : coverage.edges) total += e.cover.size();
    into.resize(total);
    size_t at = 0;
    for (const auto& e : coverage.edges) {
        if (SDL_RenderReadPixels(renderer_, &e.rect, SDL_PIXELFORMAT_ARGB8888, into.data() + at,
                                 e.rect.w * 4) != 0)
            return false;
        at += e.cover.size();
    }
    return true;
}

void DrawContext::mendEdges(const MaskCoverage& coverage, const std::vector<uint32_t>& before) {
    int w = 0, h = 0;
    for (const auto& e : coverage.edges) w = std::max(w, e.rect.w), h += e.rect.h;
    SDL_Texture* upload = uploadTexture(w, h);
    size_t at = 0;
    int row = 0;  // the edges lie one below the other in the upload texture
    for (const auto& e : coverage.edges) {
        const size_t n = e.cover.size();
        after_.resize(n);
        if (!upload || SDL_RenderReadPixels(renderer_, &e.rect, SDL_PIXELFORMAT_ARGB8888, after_.data(),
                                            e.rect.w * 4) != 0)
            return;
        // Each channel, alpha too, goes from what lay beneath towards what was drawn by the share
        // the mask lets through: the same as blending the drawing, its alpha scaled by the mask.
        for (size_t i = 0; i < n; ++i) {
            const float c = e.cover[i];
            uint32_t& p = after_[i];
            if (c >= MaskCoverage::kWhole) continue;
            const uint32_t b = before[at + i];
            if (c < MaskCoverage::kNone) {
                p = b;
                continue;
            }
            const double k = c / 255.0;
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const double from = (b >> shift) & 0xff, to = (p >> shift) & 0xff;
                out |= uint32_t(from + (to - from) * k + 0.5) << shift;
            }
            p = out;
        }
        const SDL_Rect src{0, row, e.rect.w, e.rect.h};
        SDL_UpdateTexture(upload, &src, after_.data(), e.rect.w * 4);
        putTexture(upload, src, e.rect, SDL_Color{255, 255, 255, 255}, SDL_BLENDMODE_NONE);
        at += n;
        row += e.rect.h;
    }
}

void DrawContext::drawMasked(DisplayObject& object, const Affine& m, double alpha) {
    const TexturePtr& maskTexture = object.mask()->texture();
    TextureData& mask = *maskTexture;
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
    if (pass_ == Pass::fingerprint) {
        // The mask's place and reach; the mended edges follow from them and what is drawn.
        mix(mask.id());
        for (double v : {maskToPixels.a, maskToPixels.b, maskToPixels.c, maskToPixels.d, maskToPixels.tx,
                         maskToPixels.ty}) {
            uint64_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            mix(bits);
        }
        const SDL_Rect previousClip = clip_;
        setClip(region);
        drawContents(object, m, alpha);
        setClip(previousClip);
        return;
    }

    const std::shared_ptr<const MaskCoverage> kept = coverageFor(maskTexture, maskToPixels, region);
    const MaskCoverage& coverage = *kept;
    const SDL_Rect previousClip = clip_;
    const size_t depth = depth_;
    if (before_.size() <= depth) before_.resize(depth + 1);
    // Without the pixels beneath, the mask clips to the area it reaches at least.
    const bool mend = readEdges(coverage, before_[depth]);
    setClip(region);
    ++depth_;
    // The object draws as usual (its own transform and alpha included), onto the output itself.
    drawContents(object, m, alpha);
    --depth_;
    setClip(previousClip);
    if (mend) mendEdges(coverage, before_[depth]);
}

}  // namespace engine
