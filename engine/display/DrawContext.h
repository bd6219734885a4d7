#pragma once
// DrawContext: draws a display tree with an SDL renderer. It composes transforms (content points
// to window pixels through the letterbox), multiplies alpha down, skips hidden subtrees and
// objects wholly outside the output, and composes masked objects through an off-screen target.
// One context per renderer; it keeps its scratch textures and buffers from frame to frame, so a
// frame allocates nothing per object.

#include <cstdint>
#include <vector>

#include <SDL.h>

#include "engine/display/Color.h"
#include "engine/display/ContentScaling.h"
#include "engine/display/Geometry.h"

namespace engine {

class DisplayObject;
class TextureData;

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
    // Whether the local rectangle can show in the current output area at all.
    bool visible(const Affine& toPixels, double x0, double y0, double x1, double y1) const;

  private:
    void drawObject(DisplayObject& object, const Affine& parentToPixels, double parentAlpha, bool applyMask);
    void drawContents(DisplayObject& object, const Affine& toPixels, double alpha);
    void drawMasked(DisplayObject& object, const Affine& toPixels, double alpha);
    void setClip(const SDL_Rect& clip);
    SDL_Texture* scratchTarget(size_t depth);
    SDL_Texture* uploadTexture(size_t depth, int w, int h);

    struct Level {
        SDL_Texture* target = nullptr;  // scratch target of this nesting depth
        SDL_Texture* upload = nullptr;  // streaming texture of the composed result
        int uploadW = 0, uploadH = 0;
        uint64_t generation = 0;
    };

    SDL_Renderer* renderer_;
    ContentScaling scaling_;
    int outputW_ = 0, outputH_ = 0;
    SDL_Rect clip_{0, 0, 0, 0};  // the area drawing can reach at the current depth
    std::vector<Level> levels_;
    size_t depth_ = 0;
    std::vector<uint32_t> pixels_;
    SDL_Vertex quad_[4];
};

}  // namespace engine
