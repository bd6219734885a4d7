#pragma once
// DrawContext: draws a display tree with an SDL renderer. It composes transforms (content points
// to window pixels through the letterbox), multiplies alpha down, skips hidden subtrees and
// objects wholly outside the output, and draws masked objects straight onto the output within the
// mask's reach, mending afterwards only the pixels the mask does not wholly let through. One
// context per renderer; it keeps its buffers and the masks' coverage from frame to frame, so a
// frame allocates nothing per object.

#include <cstdint>
#include <memory>
#include <vector>

#include <SDL.h>

#include "engine/display/Color.h"
#include "engine/display/ContentScaling.h"
#include "engine/display/Geometry.h"
#include "engine/display/MaskCoverage.h"
#include "engine/display/Texture.h"

namespace engine {

class DisplayObject;

class DrawContext {
  public:
    explicit DrawContext(SDL_Renderer* renderer);
    ~DrawContext();
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;

    // Draws the tree rooted at `root` (normally the stage) with the scaling's letterbox. Does not
    // clear or present.
    void draw(DisplayObject& root, const ContentScaling& scaling);

    SDL_Renderer* renderer() const { return renderer_; }
    const ContentScaling& scaling() const { return scaling_; }

    // Primitives for the objects' drawSelf. Rectangles are given in local coordinates and mapped
    // by `toPixels`; `alpha` is the object's accumulated alpha.
    void fillRect(const Affine& toPixels, double x0, double y0, double x1, double y1, Color color,
                  double alpha);
    // Draws the source rectangle (texture pixels) of the texture onto the local rectangle.
    void drawTexture(const Affine& toPixels, SDL_Texture* texture, const SDL_Rect& source, double x0,
                     double y0, double x1, double y1, Color modulate, double alpha);
    // The same for a rectangle of an image, with the same pixels drawn sooner on the software
    // renderer: blending an opaque pixel gives that pixel, so an opaque image that does not fade is
    // copied rather than blended and its scaled pictures are kept while it is drawn at one size,
    // and a mostly opaque one drawn pixel for pixel copies its opaque inside.
    void drawImage(const Affine& toPixels, TextureData& image, const SDL_Rect& source, double x0, double y0,
                   double x1, double y1, Color modulate, double alpha);
    // Whether the local rectangle can show in the current output area at all.
    bool visible(const Affine& toPixels, double x0, double y0, double x1, double y1) const;

  private:
    void drawObject(DisplayObject& object, const Affine& parentToPixels, double parentAlpha, bool applyMask);
    void drawContents(DisplayObject& object, const Affine& toPixels, double alpha);
    void drawTextureOf(const Affine& toPixels, SDL_Texture* texture, TextureData* image, SDL_Rect source,
                       double x0, double y0, double x1, double y1, Color modulate, double alpha);
    // Draws the source rectangle pixel for pixel with its corner at (x, y): the opaque inside
    // copied, the rest around it blended.
    void drawAroundInterior(SDL_Texture* texture, const SDL_Rect& source, int x, int y,
                            const CellRect& inside, SDL_Color color);
    // The image's source rectangle scaled to w x h pixels, made when it is drawn at that size in a
    // second frame; null before, and when the renderer cannot draw into a texture.
    SDL_Texture* scaledCopy(TextureData& image, SDL_Texture* texture, const SDL_Rect& source, int w, int h);
    void drawMasked(DisplayObject& object, const Affine& toPixels, double alpha);
    void setClip(const SDL_Rect& clip);
    // The coverage of the mask at this placement, kept while it is in use. Shared: a nested mask
    // may push it out of the kept ones while the outer one still draws.
    std::shared_ptr<const MaskCoverage> coverageFor(const TexturePtr& mask, const Affine& maskToPixels,
                                                    const SDL_Rect& region);
    // Reads the pixels under the edges into `into`, edge after edge; false when they cannot be read.
    bool readEdges(const MaskCoverage& coverage, std::vector<uint32_t>& into);
    // Puts back into the edges what the mask lets through of what was drawn over `before`.
    void mendEdges(const MaskCoverage& coverage, const std::vector<uint32_t>& before);
    SDL_Texture* uploadTexture(int w, int h);

    struct KeptCoverage {
        std::weak_ptr<TextureData> mask;
        Affine maskToPixels;
        std::shared_ptr<const MaskCoverage> coverage;
        uint64_t usedInFrame = 0;
    };

    struct ScaledCopy {
        uint64_t image = 0;
        SDL_Rect source{0, 0, 0, 0};
        int w = 0, h = 0;
        RendererTexture texture;  // none until the size comes again
        uint64_t usedInFrame = 0;
    };

    SDL_Renderer* renderer_;
    bool software_ = false;  // SDL's software renderer, which scales on the processor
    ContentScaling scaling_;
    int outputW_ = 0, outputH_ = 0;
    SDL_Rect clip_{0, 0, 0, 0};  // the area drawing can reach now
    uint64_t frame_ = 0;
    std::vector<KeptCoverage> coverages_;
    // The pixels under the edges of each mask being drawn, one list per nesting depth.
    std::vector<std::vector<uint32_t>> before_;
    size_t depth_ = 0;
    std::vector<uint32_t> after_;
    RendererTexture upload_;  // streaming texture of the mended edges
    int uploadW_ = 0, uploadH_ = 0;
    std::vector<std::unique_ptr<ScaledCopy>> scaledCopies_;
    SDL_Vertex quad_[4];
};

}  // namespace engine
