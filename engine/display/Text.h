#pragma once
// Text in a font family found through fontconfig. It is measured in content points at its size
// and rasterised sharp at the window's scale (size x scale pixels); the picture is kept until the
// text, font, size or scale changes. Colour changes cost nothing: the picture is white, tinted
// when drawn. A line break starts a new line.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/display/Color.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Texture.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

inline constexpr const char* kSystemFont = "DejaVu Sans";
inline constexpr const char* kSystemFontBold = "DejaVu Sans:bold";

// Font files by family name ("DejaVu Sans", "Comic Neue", "DejaVu Sans:bold" for a style) and
// open fonts by pixel size.
class FontLibrary {
  public:
    FontLibrary() = default;
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The file of the family. An unknown family prints one WARNING line (once per family) and
    // gives the system font's file; "" when not even that is found.
    std::string fileFor(const std::string& family);
    // Whether fontconfig knows the family (no warning).
    static bool hasFamily(const std::string& family);
    // The font at a pixel size; nullptr when it cannot be opened.
    TTF_Font* font(const std::string& family, int pixelSize);
    void clear();

  private:
    std::unordered_map<std::string, std::string> files_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

struct TextParams {
    std::string text{};
    std::string font = kSystemFont;
    double size = 20;  // font size in content points
    Color color{255, 255, 255, 255};
    double x = 0;
    double y = 0;
    ReferencePoint referencePoint = ReferencePoint::center;
};

class Text : public DisplayObject {
  public:
    static std::shared_ptr<Text> create(const TextParams& params);

    void setText(const std::string& text);
    const std::string& text() const { return text_; }
    void setFont(const std::string& family);
    const std::string& font() const { return font_; }
    void setSize(double size);
    double size() const { return size_; }

    Color color{255, 255, 255, 255};

    // Width and height are measured; setting them scales the text.
    void setWidth(double w) override;
    void setHeight(double h) override;

    void drawSelf(DrawContext& context, const Affine& toPixels, double alpha) override;

  private:
    Text() = default;
    void measure();

    std::string text_;
    std::string font_ = kSystemFont;
    double size_ = 20;
    RendererTexture texture_;
    int textureW_ = 0, textureH_ = 0;
    double rasterScale_ = 0;  // 0: nothing rasterised yet
    bool dirty_ = true;
    // The colour the glyphs were drawn in: the text's own, so that drawing them blends without
    // modulating (the renderer's modulated blending is much slower), or white to be tinted when
    // the colour keeps changing.
    Color rasterColor_{255, 255, 255, 255};
    int colourChanges_ = 0;
};

}  // namespace engine
