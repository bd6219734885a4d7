/*
 * Turns decoded SDL surfaces into renderer textures, opaque-pixel maps and mask coverage, and
 * caches the results by resolved path. A load runs from the cache through fromSurface(), which
 * measures the image and records its opaque pixels while the surface is at hand. Drawing and mask
 * queries then go through havePixels(), which decodes the file again if needed, and finish with
 * releasePixels(). A renderer generation shared by all RendererTexture objects decides whether a
 * stored pointer may still be used or destroyed, so advanceRendererGeneration() has to run when
 * the renderer changes.
 */
#include "engine/display/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/display/Display.h"
#include "engine/display/TextureMemory.h"

namespace engine {

namespace {
uint64_t generationCounter = 1;
// Incremented before use, so the first serial is 1 and 0 stays free to mean "no serial".
uint64_t serialCounter = 0;

void stampSerial(SDL_Texture* texture) {
    SDL_SetTextureUserData(texture, reinterpret_cast<void*>(static_cast<uintptr_t>(++serialCounter)));
}

// The surface in 32-bit ARGB (the given one is taken over); null when it cannot be converted.
SDL_Surface* toArgb(SDL_Surface* surface) {
    // Null passes straight through, so the result of IMG_Load can be handed in unchecked.
    if (!surface || surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    // Freed even when the conversion failed: the caller then has nothing left to free.
    SDL_FreeSurface(surface);
    return converted;
}

// A bit per pixel, set where the pixel is fully opaque, `words` words a row; true when every
// pixel is.
bool opaquePixels(SDL_Surface* s, std::vector<uint64_t>& bits, size_t words) {
    bits.assign(words * size_t(s->h), 0);
    bool every = true;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        // The pitch is in bytes and may exceed w * 4, so the offset is added before the cast to
        // 32-bit pixels.
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        uint64_t* out = bits.data() + size_t(y) * words;
        for (int x = 0; x < s->w; ++x) {
            // Alpha is the top byte. In a row 100 pixels wide (2 words), an opaque pixel at x = 70
            // sets bit 6 of word 1.
            if ((row[x] >> 24) == 0xff)
                out[size_t(x) / 64] |= uint64_t(1) << (x % 64);
            else
                every = false;
        }
    }
    SDL_UnlockSurface(s);
    return every;
}

}  // namespace

uint64_t currentRendererGeneration() {
    return generationCounter;
}
void advanceRendererGeneration() {
    // From here get() gives null for older textures and reset() skips both the destroy and the
    // byte count. That is why forgetAll() can drop the whole count at once without anything being
    // subtracted again later.
    ++generationCounter;
    textureMemory::forgetAll();
}

uint64_t textureSerial(SDL_Texture* texture) {
    return texture ? static_cast<uint64_t>(reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(texture))) : 0;
}

SDL_Texture* RendererTexture::get() const {
    return texture_ && generation_ == generationCounter ? texture_ : nullptr;
}

void RendererTexture::set(SDL_Texture* texture) {
    // The held texture is destroyed first, so the one passed in must be a different one.
    reset();
    texture_ = texture;
    generation_ = generationCounter;
    if (texture) stampSerial(texture);
    // The size is remembered so that reset() subtracts exactly what was added here.
    bytes_ = textureMemory::bytesOf(texture);
    textureMemory::add(bytes_);
}

void RendererTexture::markChanged() {
    if (SDL_Texture* t = get()) stampSerial(t);
}

void RendererTexture::reset() {
    if (texture_ && generation_ == generationCounter) {
        SDL_DestroyTexture(texture_);
        textureMemory::remove(bytes_);
    }
    texture_ = nullptr;
    bytes_ = 0;
}

std::shared_ptr<TextureData> TextureData::fromSurface(SDL_Surface* surface, double factor, std::string name) {
    surface = toArgb(surface);
    if (!surface) return nullptr;
    std::shared_ptr<TextureData> data(new TextureData());
    data->surface_ = surface;
    data->width_ = surface->w;
    data->height_ = surface->h;
    // Zero, negative and NaN factors all become 1; mask placement divides by this value.
    data->factor_ = factor > 0 ? factor : 1;
    // Rounded up to whole words: 64 pixels take 1 word, 65 take 2.
    data->rowWords_ = (size_t(surface->w) + 63) / 64;
    data->opaque_ = opaquePixels(surface, data->opaqueBits_, data->rowWords_);
    if (data->opaque_) data->opaqueBits_.clear();
    static uint64_t lastId = 0;
    data->id_ = ++lastId;
    data->name_ = std::move(name);
    return data;
}

std::shared_ptr<TextureData> TextureData::fromFile(const std::string& path, int maxSide) {
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) return nullptr;
    if (surface->w <= 0 || surface->h <= 0 || surface->w > maxSide || surface->h > maxSide) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    // No source file is set here, so releasePixels() keeps the surface and a file that changes
    // later is not read again.
    return fromSurface(surface, 1, path);
}

bool TextureData::havePixels() {
    if (surface_) return true;
    if (sourceFile_.empty()) return false;
    SDL_Surface* s = toArgb(IMG_Load(sourceFile_.c_str()));
    // The size must match the first decode, because the opaque bits and the loops over width_ and
    // height_ rely on it.
    if (!s || s->w != width_ || s->h != height_) {
        if (s) SDL_FreeSurface(s);
        log::warning("WARNING : Image : load - cannot read image \"" + sourceFile_ + "\" again");
        sourceFile_.clear();  // said once; the image stays as it is
        return false;
    }
    surface_ = s;
    return true;
}

// Results are remembered per source rectangle, rejected ones included, so the search runs once for
// each.
CellRect TextureData::opaqueInterior(const CellRect& source) {
    if (opaque_ || opaqueBits_.empty()) return {};
    for (const auto& [from, inside] : interiors_)
        if (from.x == source.x && from.y == source.y && from.w == source.w && from.h == source.h)
            return inside;
    // Both edges are clamped, not the width: x = -10 with w = 30 becomes x0 = 0 and w = 20. This
    // keeps the bit lookups below inside the image.
    const int x0 = std::clamp(source.x, 0, width_), y0 = std::clamp(source.y, 0, height_);
    const int w = std::clamp(source.x + source.w, 0, width_) - x0,
              h = std::clamp(source.y + source.h, 0, height_) - y0;
    CellRect inside = largestRectangle(w, h, [&](int x, int y) {
        const size_t px = size_t(x0 + x);
        return (opaqueBits_[size_t(y0 + y) * rowWords_ + px / 64] >> (px % 64)) & 1;
    });
    // For a 100 x 100 source, 50 x 50 is just kept (2500 * 4 = 10000) and 40 x 60 is dropped
    // (9600). A kept rectangle is shifted from the clamped corner back to image coordinates.
    if (inside.area() * 4 < source.area())
        inside = {};
    else
        inside.x += x0, inside.y += y0;
    interiors_.emplace_back(source, inside);
    return inside;
}

void TextureData::releasePixels() {
    // Without a source file the surface may be the sole copy of the pixels, so it stays.
    if (!surface_ || sourceFile_.empty()) return;
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

TextureData::~TextureData() {
    texture_.reset();
    if (surface_) SDL_FreeSurface(surface_);
}

SDL_Texture* TextureData::texture() {
    if (SDL_Texture* t = texture_.get()) return t;
    SDL_Renderer* renderer = display().renderer();
    // The renderer is tested first, so no file is decoded when there is nothing to draw with.
    if (!renderer || !havePixels()) return nullptr;
    // On the software renderer a texture is a surface in memory: a streaming one can be read in
    // place (SDL_LockTexture), so drawing can scale and blend it without the renderer's detours.
    SDL_RendererInfo info{};
    SDL_Texture* t = nullptr;
    if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) {
        t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width_,
                              height_);
        // A failed upload falls through to the general path below, as does a failed creation.
        if (t && SDL_UpdateTexture(t, nullptr, surface_->pixels, surface_->pitch) != 0) {
            SDL_DestroyTexture(t);
            t = nullptr;
        }
    }
    if (!t) t = SDL_CreateTextureFromSurface(renderer, surface_);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    texture_.set(t);
    // Must come after the texture is made, since both ways of making it read surface_.
    releasePixels();
    return t;
}

void TextureData::buildCoverage() {
    // A filled coverage_ marks the work as done. When the pixels cannot be had it stays empty, and
    // coverage() answers 0.
    if (!coverage_.empty() || width_ == 0 || height_ == 0 || !havePixels()) return;
    coverage_.resize(static_cast<size_t>(width_) * height_);
    SDL_LockSurface(surface_);
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) +
                                                      y * surface_->pitch);
        for (int x = 0; x < width_; ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // The weights add up to 256, so the shift brings the sum back to 0..255: white gives
            // 255, pure red 53.
            uint32_t lum = (r * 54 + g * 183 + b * 19) >> 8;  // Rec. 709 weights
            uint8_t c = static_cast<uint8_t>(a * lum / 255);
            coverage_[static_cast<size_t>(y) * width_ + x] = c;
            // Both corners of the pixel are added, so a single covered pixel at (3, 5) spans 3 to
            // 4 by 5 to 6 rather than a point.
            if (c)
                coverageBounds_.add(Point{double(x), double(y)}),
                    coverageBounds_.add(Point{x + 1.0, y + 1.0});
        }
    }
    SDL_UnlockSurface(surface_);
    // A mask needs only its coverage from now on.
    releasePixels();
}

uint8_t TextureData::coverage(int x, int y) {
    buildCoverage();
    // Points outside the image count as masked out, which makes maskContains() reject them.
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage_.empty()) return 0;
    return coverage_[static_cast<size_t>(y) * width_ + x];
}

Bounds TextureData::coverageBounds() {
    buildCoverage();
    return coverageBounds_;
}

TexturePtr TextureCache::load(const std::string& path, const char* component, const char* function) {
    ResolvedImage resolved = display().resolveImage(path);
    // Looked up before the existence check, so a cached image is served without touching its file.
    // Failures are not cached: each later call tries and warns again.
    if (auto it = entries_.find(resolved.path); it != entries_.end()) return it->second;
    if (!resolved.exists) {
        log::warning(std::string("WARNING : ") + component + " : " + function +
                     " - image file not found: \"" + path + "\"");
        return nullptr;
    }
    SDL_Surface* surface = IMG_Load(resolved.path.c_str());
    if (!surface) {
        log::warning(std::string("WARNING : ") + component + " : " + function + " - cannot read image \"" +
                     path + "\": " + IMG_GetError());
        return nullptr;
    }
    TexturePtr data = TextureData::fromSurface(surface, resolved.factor, resolved.path);
    if (!data) {
        log::warning(std::string("WARNING : ") + component + " : " + function + " - cannot convert image \"" +
                     path + "\"");
        return nullptr;
    }
    // From now on the first texture() or coverage build may let the pixels go.
    data->setSourceFile(resolved.path);
    entries_.emplace(resolved.path, data);
    return data;
}

void TextureCache::purgeUnused() {
    // A count of 1 means the cache is the last holder; erasing the entry then frees the image and
    // its texture.
    for (auto it = entries_.begin(); it != entries_.end();)
        it = it->second.use_count() == 1 ? entries_.erase(it) : std::next(it);
}

void TextureCache::forget(const std::string& path) {
    // The path is resolved as in load(), since entries are keyed by the resolved path. Holders
    // keep their image, while a later load() decodes the file into a new one with a new id.
    entries_.erase(display().resolveImage(path).path);
}

void TextureCache::clear() {
    entries_.clear();
}

}  // namespace engine
