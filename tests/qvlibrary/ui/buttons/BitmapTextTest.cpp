// The bitmap texts behind createBitmapText: layout from a font file and from a font family,
// spacing, alignment and scale, the configBitmapFont spacing and the high-density halving, and
// real drawing on the headless renderer.

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>

#include "UIFixture.h"
#include "engine/backend/Backend.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using engine::BitmapFont;
using engine::BitmapText;

namespace {

// Points the display's resource directory at a temporary directory, so a font name such as
// "fonts/tiny" resolves to files written by the test itself. SetUp makes just the empty fonts
// folder; a test that wants the tiny font calls writeTinyFont() before it asks for the font.
class QVUIBitmapText : public UIFixture {
  protected:
    void SetUp() override {
        UIFixture::SetUp();
        // ASSERT_TRUE returns from SetUp at once, so a temporary directory that could not be made
        // never becomes the resource directory.
        ASSERT_TRUE(tmp);
        dir = tmp.path();
        // An ofstream does not create missing folders, so without this the font files would not be
        // written.
        fs::create_directories(dir / "fonts");
        engine::display().setResourceDirectory(dir.string());
    }
    void TearDown() override { UIFixture::TearDown(); }
    // The stream is a temporary: the file is flushed and closed when the statement ends, so a font
    // loaded right afterwards reads the whole text.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    // A 32 x 16 page, the scaleW and scaleH that the font file declares, filled with opaque white.
    void writePage(const std::string& name) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 16, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
        ASSERT_EQ(IMG_SavePNG(s, (dir / name).string().c_str()), 0);
        SDL_FreeSurface(s);
    }
    // Two glyphs, "A" 6 wide advancing 7 and "B" 5 wide advancing 6, closer by 1 as "AB".
    void writeTinyFont(const std::string& page = "tiny.png") {
        // The page goes to fonts/tiny.png whatever name the parameter puts into the font file, so
        // a test can make the two disagree.
        writePage("fonts/tiny.png");
        write("fonts/tiny.fnt",
              "info face=\"Tiny\" size=10\n"
              "common lineHeight=12 base=9 scaleW=32 scaleH=16 pages=1\n"
              "page id=0 file=\"" +
                  page +
                  "\"\n"
                  "chars count=2\n"
                  "char id=65 x=0 y=0 width=6 height=9 xoffset=0 yoffset=1 xadvance=7 page=0\n"
                  "char id=66 x=8 y=0 width=5 height=9 xoffset=1 yoffset=1 xadvance=6 page=0\n"
                  "kerning first=65 second=66 amount=-1\n");
    }
    testsupport::TempDir tmp{"qvui-bitmap"};
    fs::path dir;
};

// Widths are written out as sums of the advances and kerning in the font file, so a failing line
// shows which part is missing. The first text is changed step by step, so the order of its checks
// matters.
TEST_F(QVUIBitmapText, LaysOutAFontFileWithKerningSpacingAndLines) {
    writeTinyFont();
    auto font = BitmapFont::get("fonts/tiny");
    ASSERT_NE(font, nullptr);
    EXPECT_DOUBLE_EQ(font->lineHeight(), 12);
    EXPECT_DOUBLE_EQ(font->base(), 9);
    ASSERT_NE(font->glyph(U'A'), nullptr);
    EXPECT_EQ(font->glyph(U'Z'), nullptr);  // no replacement glyph in this font
    EXPECT_DOUBLE_EQ(font->kerning(U'A', U'B'), -1);

    auto t = BitmapText::create({.font = "fonts/tiny", .text = "AB", .x = 50, .y = 20});
    // The width adds advances and kerning: A 7, kerning -1, B 6, in all 12.
    EXPECT_DOUBLE_EQ(t->width(), 7 - 1 + 6);
    EXPECT_DOUBLE_EQ(t->height(), 12);
    ASSERT_EQ(t->placed().size(), 2u);
    EXPECT_DOUBLE_EQ(t->placed()[1].x, 7 - 1 + 1);  // pen, kerning, the glyph's own offset
    EXPECT_DOUBLE_EQ(t->placed()[1].y, 1);
    // Centred on its position.
    EXPECT_DOUBLE_EQ(t->contentBounds().center().x, 50);
    EXPECT_DOUBLE_EQ(t->contentBounds().center().y, 20);

    // Two characters have one gap, so the spacing counts once; nothing is added after the last
    // character.
    t->setCharSpacing(3);
    EXPECT_DOUBLE_EQ(t->width(), 12 + 3);
    // Takes the spacing back out before the scale is set: the next width is 12 * 2 = 24, not 15 *
    // 2 = 30.
    t->setCharSpacing(std::nullopt);
    t->setTextScale(2);
    EXPECT_DOUBLE_EQ(t->width(), 24);
    EXPECT_DOUBLE_EQ(t->height(), 24);

    // Lines of different widths are centred on the widest.
    auto lines = BitmapText::create({.font = "fonts/tiny", .text = "A\nABAB"});
    EXPECT_DOUBLE_EQ(lines->height(), 24);
    double widest = 24;  // A (7), B kerned by -1 (6), A (7), B kerned by -1 (6)
    EXPECT_DOUBLE_EQ(lines->width(), widest);
    // The single A takes its advance of 7, not its glyph width of 6, so its line starts at (24 -
    // 7) / 2 = 8.5. Its xoffset is 0, so the glyph sits exactly there.
    EXPECT_DOUBLE_EQ(lines->placed()[0].x, (widest - 7) / 2);
    auto left =
        BitmapText::create({.font = "fonts/tiny", .text = "A\nABAB", .align = engine::BitmapTextAlign::left});
    EXPECT_DOUBLE_EQ(left->placed()[0].x, 0);

    // At resolution 2 without a doubled file, the glyphs count twice the units.
    auto doubled = BitmapText::create({.font = "fonts/tiny", .text = "AB", .resolution = 2});
    EXPECT_DOUBLE_EQ(doubled->width(), 24);
}

// No outside.png is written, so a null font alone could not tell a refused path from a missing
// file; the wording of the warning does.
TEST_F(QVUIBitmapText, RefusesAPageOutsideTheFontsFolder) {
    writeTinyFont("../../outside.png");
    // Has to exist before create(), because the font is loaded, and the warning logged, in that
    // call.
    engine::log::Capture capture;
    auto t = BitmapText::create({.font = "fonts/tiny", .text = "AB"});
    // create() still returns an object when its font is refused, one with a null font and no
    // width.
    EXPECT_EQ(t->font(), nullptr);
    EXPECT_DOUBLE_EQ(t->width(), 0);
    ASSERT_EQ(capture.warnings().size(), 1u);
    EXPECT_NE(capture.warnings()[0].find("outside its folder"), std::string::npos);
}

// The glyph sizes depend on the installed face, so the checks use a tolerance or compare a text
// with its own earlier width instead of fixed numbers.
TEST_F(QVUIBitmapText, AFamilyFontHasItsGlyphsAndSpacing) {
    auto t = BitmapText::create({.font = "DejaVu Sans", .text = "AA"});
    ASSERT_NE(t->font(), nullptr);
    EXPECT_NEAR(t->font()->lineHeight(), BitmapFont::kFamilyFontSize, BitmapFont::kFamilyFontSize * 0.3);
    double plain = t->width();
    EXPECT_GT(plain, 0);
    t->setCharSpacing(5);
    EXPECT_DOUBLE_EQ(t->width(), plain + 5);

    auto spaced = BitmapText::create({.font = "DejaVu Sans", .text = "A A", .spaceWidth = 10});
    double narrow = spaced->width();
    spaced->setSpaceWidth(30);
    // The text has one space, so going from 10 to 30 adds exactly 20, however wide an A is.
    EXPECT_DOUBLE_EQ(spaced->width(), narrow + 20);
    // A character the font lacks shows its replacement glyph, so the text keeps its length.
    auto unknown = BitmapText::create({.font = "DejaVu Sans", .text = "A\u4E00"});
    EXPECT_EQ(unknown->placed().size(), 2u);
}

TEST_F(QVUIBitmapText, CreateBitmapTextTakesTheConfiguredSpacingAndHalvesOnHighDensity) {
    writeTinyFont();
    // The 2x values are not twice the plain ones (10 against 2, 20 against 4), so the widths below
    // show which pair was read.
    qv::setQVConfig("configBitmapFont", engine::Table{{"fonts/tiny", engine::Table{{"charSpacing", 2},
                                                                                   {"spaceWidth", 4},
                                                                                   {"charSpacing2x", 10},
                                                                                   {"spaceWidth2x", 20}}}});
    auto normal = qv::QVUI::createBitmapText({.fontName = "fonts/tiny", .x = 30, .y = 40, .text = "A A"});
    // Three characters have two gaps: 7 + 2 + 4 + 2 + 7 = 22. The tiny font has no glyph for the
    // space, so its 4 comes from the configuration.
    EXPECT_DOUBLE_EQ(normal->width(), 7 + 2 + 4 + 2 + 7);
    EXPECT_DOUBLE_EQ(normal->xScale, 1);
    EXPECT_DOUBLE_EQ(normal->x, 30);
    EXPECT_DOUBLE_EQ(normal->y, 40);

    useScale(2);
    auto sharp = qv::QVUI::createBitmapText({.fontName = "fonts/tiny", .text = "A A"});
    // The halving lies on the display object, while width() stays in the text's own units: an A
    // counts 14 there and covers 7 on screen.
    EXPECT_DOUBLE_EQ(sharp->xScale, 0.5);
    EXPECT_DOUBLE_EQ(sharp->yScale, 0.5);
    // Doubled units (no doubled file) with the doubled spacing: the same size on screen.
    EXPECT_DOUBLE_EQ(sharp->width(), 14 + 10 + 20 + 10 + 14);

    // A font without an entry keeps the font's own spacing.
    auto plain = qv::QVUI::createBitmapText({.fontName = "DejaVu Sans", .text = "A A"});
    EXPECT_DOUBLE_EQ(plain->xScale, 0.5);
}

TEST_F(QVUIBitmapText, DrawsItsGlyphsInItsColour) {
    auto backend = engine::Backend::create({.headless = true, .windowWidth = 320, .windowHeight = 480});
    ASSERT_NE(backend, nullptr);
    // Cleared once the backend exists, so the font is loaded anew with this renderer in place and
    // not taken from an earlier test.
    engine::BitmapFont::clearCache();
    auto t = BitmapText::create(
        {.font = "DejaVu Sans:bold", .text = "HELLO", .x = 160, .y = 240, .color = {255, 40, 40, 255}});
    backend->stage().insert(t);
    backend->drawFrame();
    auto shot = backend->capture();
    ASSERT_NE(shot, nullptr);
    // These bounds are compared with pixel positions as they are, so the test counts on one stage
    // unit per captured pixel.
    engine::Bounds inside = t->contentBounds();
    int red = 0, strayed = 0;
    SDL_LockSurface(shot.get());
    for (int y = 0; y < shot->h; ++y)
        for (int x = 0; x < shot->w; ++x) {
            // The pitch is in bytes and may include padding, so the row offset is y * pitch / 4 in
            // 32-bit pixels and not y * w.
            uint32_t p = static_cast<uint32_t*>(shot->pixels)[y * shot->pitch / 4 + x];
            // Green has to be low as well, or white would count as red. Faint edge pixels, with
            // red at 150 or less, are left out.
            bool isRed = ((p >> 16) & 0xff) > 150 && ((p >> 8) & 0xff) < 100;
            if (!isRed) continue;
            // Tests the middle of the pixel: pixel (10, 5) is looked up as (10.5, 5.5), which
            // keeps pixels on the border from being ambiguous.
            if (inside.contains({x + 0.5, y + 0.5}))
                ++red;
            else
                ++strayed;
        }
    SDL_UnlockSurface(shot.get());
    EXPECT_GT(red, 100);
    EXPECT_EQ(strayed, 0);
    backend.reset();
}

}  // namespace
