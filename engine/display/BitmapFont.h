#pragma once
// Bitmap fonts and the texts drawn with them. A bitmap font is a set of glyph pictures on one or
// more page images with their metrics; a text lays its glyphs out line by line and draws each
// from its page, tinted by the text's colour.
//
// A font is found by name: "<name>.fnt" under the resource folder (the common text form of glyph
// descriptions: "common", "page", "char" and "kerning" lines), or else the font family of that
// name, whose glyphs are drawn once into an atlas. Layout units are the font's pixels for a font
// file and points for a family font (kFamilyFontSize high).
//
//   auto t = BitmapText::create({.font = "DejaVu Sans:bold", .text = "PLAY", .x = 160, .y = 240});

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/display/Color.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Texture.h"

namespace engine {

struct BitmapGlyph {
    int page = 0;
    int x = 0, y = 0, width = 0, height = 0;  // rectangle on the page, in its pixels
    double xOffset = 0, yOffset = 0;          // where the picture sits from the pen and the line's top
    double drawWidth = 0, drawHeight = 0;     // size of the picture in layout units
    double xAdvance = 0;                      // how far the pen moves after the glyph
};

class BitmapFont {
  public:
    // Height in points of the glyphs drawn from a font family.
    static constexpr double kFamilyFontSize = 24;

    // The font of that name at a resolution: 1 normally; 2 for a text shown at half scale, which
    // then gets twice the units so that it keeps its size and stays sharp (a font file's
    // "<name>@2x.fnt" when there is one). Fonts are made once and shared. An unknown name falls
    // back to the system font with one WARNING line; nullptr only when nothing can be drawn.
    static std::shared_ptr<BitmapFont> get(const std::string& name, int resolution = 1);
    // Parses the text form of a font file; the pages are loaded from `folder`. nullptr (with one
    // WARNING line naming `name`) when the text holds no glyphs or a page cannot be loaded.
    static std::shared_ptr<BitmapFont> parse(const std::string& text, const std::string& folder,
                                             const std::string& name, double unitsPerPixel = 1);
    // A font drawn from a family at `size` layout units, rasterised at `pixelsPerUnit`.
    static std::shared_ptr<BitmapFont> fromFamily(const std::string& family, double size,
                                                  double pixelsPerUnit);
    // Forgets every shared font (tests).
    static void clearCache();

    const std::string& name() const { return name_; }
    double lineHeight() const { return lineHeight_; }
    double base() const { return base_; }
    // The glyph of a character; the font's replacement glyph ('?') for one it lacks, or null.
    const BitmapGlyph* glyph(char32_t c) const;
    double kerning(char32_t first, char32_t second) const;
    const std::vector<TexturePtr>& pages() const { return pages_; }

  private:
    BitmapFont() = default;
    std::string name_;
    double lineHeight_ = 0, base_ = 0;
    std::unordered_map<char32_t, BitmapGlyph> glyphs_;
    std::unordered_map<uint64_t, double> kerning_;
    std::vector<TexturePtr> pages_;
};

enum class BitmapTextAlign { left, center, right };

struct BitmapTextParams {
    std::string font = "DejaVu Sans";
    std::string text{};
    double x = 0;  // the text's centre
    double y = 0;
    BitmapTextAlign align = BitmapTextAlign::center;  // how lines of different widths line up
    std::optional<double> charSpacing{};              // extra units between characters (the font's own: 0)
    std::optional<double> spaceWidth{};               // advance of a blank (the font's own blank)
    int resolution = 1;                               // see BitmapFont::get
    Color color{255, 255, 255, 255};
};

// A text in a bitmap font. Its centre is its local origin; glyphs hang from the top of their
// line. The text scale enlarges the glyph layout itself, apart from xScale and yScale.
class BitmapText : public DisplayObject {
  public:
    static std::shared_ptr<BitmapText> create(const BitmapTextParams& params);

    void setText(const std::string& text);
    const std::string& text() const { return text_; }
    void setTextScale(double scale);
    double textScale() const { return textScale_; }
    void setCharSpacing(std::optional<double> spacing);
    void setSpaceWidth(std::optional<double> width);
    const std::shared_ptr<BitmapFont>& font() const { return font_; }
    // Lines laid out (for tests): each glyph's rectangle in unscaled layout units from the
    // block's top-left corner.
    struct Placed {
        const BitmapGlyph* glyph;
        double x, y;
    };
    const std::vector<Placed>& placed() const { return placed_; }

    Color color{255, 255, 255, 255};

    void drawSelf(DrawContext& context, const Affine& toPixels, double alpha) override;

  private:
    BitmapText() = default;
    void layout();

    std::shared_ptr<BitmapFont> font_;
    std::string text_;
    BitmapTextAlign align_ = BitmapTextAlign::center;
    std::optional<double> charSpacing_, spaceWidth_;
    double textScale_ = 1;
    double layoutW_ = 0, layoutH_ = 0;
    std::vector<Placed> placed_;
};

// The code points of a UTF-8 text; a malformed byte counts as one U+FFFD.
std::u32string decodeUtf8(const std::string& text);

}  // namespace engine
