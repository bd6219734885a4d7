#pragma once
// Decoded images and their textures. A TextureData holds the pixels of one image file (or of a
// surface drawn by code) and makes its SDL texture on first draw with the current renderer; the
// texture cache shares one TextureData per resolved file path for the whole run. The decoded
// pixels of a file are let go once its texture exists (the texture holds them) and are read from
// the file again only when they are needed once more: for a mask's coverage, or a new renderer.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/display/Geometry.h"
#include "engine/display/LargestRectangle.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

// A texture of the current renderer. When that renderer goes away SDL frees its textures, so a
// texture of an earlier renderer is forgotten, never destroyed twice.
// Counts renderers attached and detached; a texture remembers the count it was made under.
uint64_t currentRendererGeneration();
void advanceRendererGeneration();

class RendererTexture {
  public:
    RendererTexture() = default;
    ~RendererTexture() { reset(); }
    RendererTexture(const RendererTexture&) = delete;
    RendererTexture& operator=(const RendererTexture&) = delete;

    SDL_Texture* get() const;        // nullptr when absent or made for an earlier renderer
    void set(SDL_Texture* texture);  // takes ownership; made with the current renderer
    void reset();
    // The texture's pixels were changed in place: a frame that shows it shows a new picture.
    void markChanged();

  private:
    SDL_Texture* texture_ = nullptr;
    uint64_t generation_ = 0;
    uint64_t bytes_ = 0;  // counted in textureMemoryUsed() while the texture lives
};

// Tells the pixels of one texture made through RendererTexture from every other of the run (a
// new texture at a freed one's address included, and a texture changed in place); 0 for others.
uint64_t textureSerial(SDL_Texture* texture);

class TextureData {
  public:
    // Takes ownership of the surface (converted to 32-bit ARGB when needed). `factor` is the
    // variant's pixels per content point; `name` is the path or a label for messages.
    static std::shared_ptr<TextureData> fromSurface(SDL_Surface* surface, double factor = 1,
                                                    std::string name = {});
    // A file read now, past the texture cache (for files that change during a run, such as
    // downloads); nullptr when it is not an image or larger than maxSide pixels on a side.
    static std::shared_ptr<TextureData> fromFile(const std::string& path, int maxSide = 4096);
    ~TextureData();
    TextureData(const TextureData&) = delete;
    TextureData& operator=(const TextureData&) = delete;

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    double factor() const { return factor_; }
    const std::string& name() const { return name_; }
    // Every pixel is fully opaque.
    bool opaque() const { return opaque_; }
    // The largest fully opaque rectangle within the source rectangle (pixels), when it is worth
    // copying apart from the rest: a quarter of the source at least. Empty otherwise, and for an
    // opaque image (all of it is).
    CellRect opaqueInterior(const CellRect& source);
    // Tells this image from every other of the run; the pixels of one id never change.
    uint64_t id() const { return id_; }
    // The pixels came from this image file and can be read from it again, so they need not be kept.
    void setSourceFile(std::string path) { sourceFile_ = std::move(path); }
    // Whether the decoded pixels are held now.
    bool holdsPixels() const { return surface_ != nullptr; }

    // The SDL texture for the current renderer, made on first use; nullptr without a renderer.
    SDL_Texture* texture();

    // How much a pixel lets through when the image is used as a mask: alpha times luminance,
    // 0 to 255, so both white-on-transparent and white-on-black masks work.
    uint8_t coverage(int x, int y);
    // Pixel bounds of the pixels with some coverage; empty when there is none.
    Bounds coverageBounds();
    // Every pixel's coverage, row by row (pixelWidth() a row); empty for an empty image.
    const std::vector<uint8_t>& coverageMap() {
        buildCoverage();
        return coverage_;
    }

  private:
    TextureData() = default;
    void buildCoverage();
    // The decoded pixels, read from the source file again when they were let go; false when
    // they cannot be had.
    bool havePixels();
    // Lets the decoded pixels go when the file can give them back.
    void releasePixels();

    SDL_Surface* surface_ = nullptr;
    int width_ = 0, height_ = 0;
    double factor_ = 1;
    bool opaque_ = false;
    // A bit per pixel, set where it is fully opaque, rowWords_ words a row; empty for an opaque
    // image. Kept when the pixels are let go.
    std::vector<uint64_t> opaqueBits_;
    size_t rowWords_ = 0;
    std::vector<std::pair<CellRect, CellRect>> interiors_;  // source rectangle, its interior
    uint64_t id_ = 0;
    std::string name_;
    std::string sourceFile_;
    RendererTexture texture_;
    std::vector<uint8_t> coverage_;
    Bounds coverageBounds_;
};

using TexturePtr = std::shared_ptr<TextureData>;

// A resolved image file: the variant's file when it exists, else a lower variant's, else the
// plain file.
struct ResolvedImage {
    std::string path;
    double factor = 1;
    bool exists = false;
};

class TextureCache {
  public:
    // The image at `path` (relative paths are under the resource directory), resolved to the
    // active image variant. A missing or unreadable file prints one WARNING line naming
    // `component` and `function` and gives nullptr.
    TexturePtr load(const std::string& path, const char* component = "Image",
                    const char* function = "newImage");
    // Drops images no one holds any more.
    void purgeUnused();
    // Drops the entry of that image file (a downloaded file that is about to be deleted), so that
    // its pixels go once the last image showing them goes.
    void forget(const std::string& path);
    void clear();
    size_t size() const { return entries_.size(); }

  private:
    std::unordered_map<std::string, TexturePtr> entries_;
};

}  // namespace engine
