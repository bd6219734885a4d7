#pragma once
// DrawContext: draws a display tree with an SDL renderer. It composes transforms (content points
// to window pixels through the letterbox), multiplies alpha down, skips hidden subtrees and
// objects wholly outside the output, and draws masked objects straight onto the output within the
// mask's reach, mending afterwards only the pixels the mask does not wholly let through. One
// context per renderer; it keeps its buffers, the masks' coverage and the images' scaled pictures
// from frame to frame, so a frame allocates nothing per object.
//
// The same walk without drawing gives the frame's fingerprint: what the frame would hand the
// renderer (rectangles, colours, textures and their pixels' serials). Two frames with the same
// fingerprint show the same picture, so a window need not draw the second.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/display/Color.h"
#include "engine/display/ContentScaling.h"
#include "engine/display/Geometry.h"
#include "engine/display/MaskCoverage.h"
#include "engine/display/SoftwareBlit.h"
#include "engine/display/Texture.h"

namespace engine {

class DisplayObject;

// One call that drawing handed the renderer, for measuring it against the same work done with the
// renderer's plain primitives.
struct DrawCall {
    enum class Kind : uint8_t {
        fill,      // a rectangle of one colour (blended when its alpha is below 255)
        copy,      // pixels put in place, nothing blended
        blend,     // pixels blended onto what lies beneath
        geometry,  // a turned or sheared quad; `dest` is its bounding box
    };
    Kind kind = Kind::fill;
    SDL_Texture* texture = nullptr;  // none for fills
    SDL_Rect source{0, 0, 0, 0};     // texture pixels; as large as `dest` when drawn unscaled
    SDL_Rect dest{0, 0, 0, 0};
    SDL_Rect clip{0, 0, 0, 0};            // the area drawing could reach
    SDL_Color color{255, 255, 255, 255};  // a fill's colour, else the modulation
};

class DrawContext {
  public:
    explicit DrawContext(SDL_Renderer* renderer);
    ~DrawContext();
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;

    // Draws the tree rooted at `root` (normally the stage) with the scaling's letterbox. Does not
    // clear or present.
    void draw(DisplayObject& root, const ContentScaling& scaling);
    // What draw() would draw, as a number, without drawing (objects still make their textures).
    uint64_t fingerprint(DisplayObject& root, const ContentScaling& scaling);
    // While set, every call that draw() hands the renderer is appended to `calls`.
    void record(std::vector<DrawCall>* calls) { recorded_ = calls; }
    // The surface the software renderer draws onto (32-bit), or null: with it, scaled and tinted
    // blended images are drawn onto it directly.
    void setTarget(SDL_Surface* surface) { target_ = surface; }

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
    enum class Pass { draw, fingerprint };
    struct ScaledCopy;

    // Sets up a pass over the tree; false when nothing of the output is visible.
    bool begin(const ContentScaling& scaling);
    // Walks the tree from `root`, placed as the stage places it, with the pass's scaling.
    void walk(DisplayObject& root);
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
    const ScaledCopy* scaledCopy(TextureData& image, SDL_Texture* texture, const SDL_Rect& source, int w,
                                 int h);
    struct ScaledKey;
    bool makeScaledCopy(ScaledCopy& copy, const ScaledKey& key, SDL_Texture* texture);
    // Scales and blends the texture's source rectangle onto the target surface itself; false when
    // its pixels or the target cannot be reached.
    bool stretchOntoTarget(TextureData& image, SDL_Texture* texture, const SDL_Rect& source,
                           const SDL_Rect& dest, SDL_Color color);
    // The image's source rectangle scaled across to w, kept while that width comes again; null when
    // it does not fit the budget.
    const softblit::Rows* scaledAcross(TextureData& image, const softblit::Pixels& pixels,
                                       const SDL_Rect& source, int w);
    // The renderer calls, each noted while recording.
    void putFill(const SDL_Rect& rect, SDL_Color color);
    void putTexture(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& dest, SDL_Color color,
                    SDL_BlendMode mode, int flip = 0);
    void putGeometry(SDL_Texture* texture, const SDL_Color& color);
    void note(DrawCall::Kind kind, SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& dest,
              SDL_Color color);
    // Mixes values into the fingerprint.
    void mix(uint64_t value);
    void mix(const SDL_Rect& r);
    void mix(SDL_Color c);
    void mix(SDL_Texture* texture);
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

    // An image's source rectangle at one size in pixels.
    struct ScaledKey {
        uint64_t image = 0;
        SDL_Rect source{0, 0, 0, 0};
        int w = 0, h = 0;
        bool operator==(const ScaledKey& o) const {
            return image == o.image && source.x == o.source.x && source.y == o.source.y &&
                   source.w == o.source.w && source.h == o.source.h && w == o.w && h == o.h;
        }
    };
    struct ScaledKeyHash {
        size_t operator()(const ScaledKey& k) const;
    };
    struct ScaledCopy {
        RendererTexture texture;  // none until the size comes again
        size_t textureBytes = 0;
        uint64_t usedInFrame = 0;
        size_t bytes() const { return textureBytes; }
    };

    SDL_Renderer* renderer_;
    bool software_ = false;  // SDL's software renderer, which scales on the processor
    Pass pass_ = Pass::draw;
    uint64_t hash_ = 0;
    std::vector<DrawCall>* recorded_ = nullptr;
    SDL_Surface* target_ = nullptr;
    bool direct_ = false;  // drawing onto target_ this frame
    softblit::Scratch scratch_;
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
    std::unordered_map<ScaledKey, ScaledCopy, ScaledKeyHash> scaledCopies_;
    size_t scaledBytes_ = 0;
    struct Across {
        softblit::Rows rows;
        uint64_t usedInFrame = 0;
        size_t bytes() const { return rows.bytes(); }
    };
    std::unordered_map<ScaledKey, Across, ScaledKeyHash> across_;  // keyed with h = 0
    size_t acrossBytes_ = 0;
    SDL_Vertex quad_[4];
};

}  // namespace engine
