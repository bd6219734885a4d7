// Labels placed in their rectangle by alignment, their colours and shadows; paragraphs broken
// into lines and anchored by alignment; the full-screen image of each device class; the global
// font names.

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>
#include <vector>

#include "UIFixture.h"
#include "qvlibrary/core/QVDevices.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using qv::QVUI::Label;

namespace {

// One row of the table: the rectangle and alignment to use, and which part of the text must then
// lie at which x.
struct Placement {
    const char* align;
    double left, top, width;  // the bounds
    // Where the text's left edge, or right edge, or centre lies.
    enum { leftEdge, rightEdge, centre } what;
    // The x expected for the part named by what, in the same coordinates as left.
    double at;
};

class LabelPlacement : public UIFixture, public ::testing::WithParamInterface<Placement> {};

// The text and its shadow must share the same horizontal anchor and differ by shadowOffSetY in y.
// The check runs again after a longer text is set, because a label that kept its old position
// would then be off by the change in width.
TEST_P(LabelPlacement, PutsTheTextWhereItsAlignmentSays) {
    const Placement& p = GetParam();
    auto label = qv::QVUI::newLabel({.bounds = qv::QVUI::LabelBounds{p.left, p.top, p.width, 30},
                                     .text = "Score",
                                     .align = p.align,
                                     .shadow = true,
                                     .shadowOffSetY = 2});
    // Measures from the real bounds of the text, so the rows need no knowledge of how wide the
    // font draws "Score".
    auto check = [&](const engine::Text& t) {
        engine::Bounds b = t.contentBounds();
        double value = p.what == Placement::leftEdge    ? b.xMin
                       : p.what == Placement::rightEdge ? b.xMax
                                                        : b.center().x;
        // A tolerance, because the edges are worked out from a measured width and may carry a
        // rounding error.
        EXPECT_NEAR(value, p.at, 1e-9) << p.align;
    };
    ASSERT_NE(label->text(), nullptr);
    ASSERT_NE(label->shadowText(), nullptr);
    check(*label->text());
    check(*label->shadowText());
    EXPECT_DOUBLE_EQ(label->text()->y, p.top);  // vertical centre on the top of the bounds
    EXPECT_DOUBLE_EQ(label->shadowText()->y, p.top + 2);
    // The same rule after a change of text.
    label->setText("Highscore");
    check(*label->text());
    check(*label->shadowText());
    EXPECT_EQ(label->shadowText()->text(), "Highscore");
}

// For the rectangle from 10 with width 200, the right edge is 10 + 200 = 210 and the centre 10 +
// 200 / 2 = 110. An unknown alignment word is treated as centre. The last row has an empty
// rectangle, whose centre is its own origin.
INSTANTIATE_TEST_SUITE_P(QVUI, LabelPlacement,
                         ::testing::Values(Placement{"left", 10, 50, 200, Placement::leftEdge, 10},
                                           Placement{"right", 10, 50, 200, Placement::rightEdge, 210},
                                           Placement{"center", 10, 50, 200, Placement::centre, 110},
                                           Placement{"anything", 10, 50, 200, Placement::centre, 110},
                                           Placement{"center", 0, 0, 0, Placement::centre, 0}));

// The shadow's strength follows the text colour: alpha 128 under the default colour, 20 under a
// dark text, where a strong shadow would blur the letters.
TEST_F(QVUI, LabelShadowAndColours) {
    auto light = qv::QVUI::newLabel({.bounds = qv::QVUI::LabelBounds{}, .text = "A", .shadow = true});
    EXPECT_EQ(light->shadowText()->color, (engine::Color{0, 0, 0, 128}));
    auto dark = qv::QVUI::newLabel(
        {.bounds = qv::QVUI::LabelBounds{}, .text = "A", .textColor = {20, 20, 20, 255}, .shadow = true});
    EXPECT_EQ(dark->shadowText()->color, (engine::Color{0, 0, 0, 20}));
    // The shadow lies under the text.
    EXPECT_EQ(dark->child(0), dark->shadowText());
    EXPECT_EQ(dark->child(1), dark->text());

    // Channels that are left out count as 255, so (10, 20) becomes (10, 20, 255, 255).
    light->setTextColor(10, 20);
    EXPECT_EQ(light->text()->color, (engine::Color{10, 20, 255, 255}));
    // A value that is not a number counts as 255 too, here for green.
    light->setTextColor(1, "green", 3, 4);
    EXPECT_EQ(light->text()->color, (engine::Color{1, 255, 3, 4}));

    light->setText(std::nullopt);  // absent text changes nothing
    EXPECT_EQ(light->text()->text(), "A");

    // Without bounds the label stays an empty group. Both setters must cope with having no text
    // object, and setText() does not create one later.
    auto empty = qv::QVUI::newLabel({.text = "ignored"});
    EXPECT_EQ(empty->numChildren(), 0u);
    empty->setText("still nothing");
    empty->setTextColor(1, 2, 3);
    EXPECT_EQ(empty->numChildren(), 0u);
}

// One wrapping case. The expected lines include the blank that follows each word, the last word's
// as well.
struct Wrap {
    const char* text;
    int maxChars;
    std::vector<std::string> lines;
};

class ParagraphWrap : public UIFixture, public ::testing::WithParamInterface<Wrap> {};

TEST_P(ParagraphWrap, BreaksIntoLines) {
    EXPECT_EQ(qv::QVUI::wrapParagraph(GetParam().text, GetParam().maxChars), GetParam().lines)
        << '"' << GetParam().text << '"';
}

// With a limit of 6, "aaa " and "bbb" do not fit together and each word gets its line; with 8,
// "aaa bbb " fills the line exactly and "ccc" moves down. A word over the limit is never split,
// but as the first word it leaves an empty line before it. A newline ends the line, the blank
// after it is dropped, and two newlines with just a blank between them give an empty line.
INSTANTIATE_TEST_SUITE_P(
    QVUI, ParagraphWrap,
    ::testing::Values(Wrap{"aaa bbb ccc", 6, {"aaa ", "bbb ", "ccc "}},
                      Wrap{"aaa bbb ccc", 8, {"aaa bbb ", "ccc "}},
                      Wrap{"abcdefgh ij", 6, {"", "abcdefgh ", "ij "}},  // a long first word
                      Wrap{" aa bb", 10, {"aa bb "}},                    // a leading blank is dropped
                      Wrap{"aa  bb", 10, {"aa  bb "}},                   // two blanks keep an empty word
                      Wrap{"aa bb ", 10, {"aa bb "}}, Wrap{"aa \n bb", 10, {"aa ", "bb "}},
                      Wrap{"aa \n \n bb", 10, {"aa ", "", "bb "}}, Wrap{"", 10, {""}},
                      Wrap{"héllo wörld", 6, {"héllo ", "wörld "}}));  // characters, not bytes

// The lines hang on x = 0: their left edge, right edge or centre lies there, and "centered" and
// "middle" mean the same as "center". Vertically the step is size times lineHeight, 10 * 1.5 = 15,
// and the first line already sits one step down, so the centres are at 15, 30 and 45.
TEST_F(QVUI, ParagraphAnchorsEachLineByItsAlignment) {
    for (const char* align : {"left", "right", "center", "centered", "middle"}) {
        auto p = qv::QVUI::newParagraph("aaa bbb ccc", 6, {.size = 10, .lineHeight = 1.5, .align = align});
        ASSERT_EQ(p->numChildren(), 3u);
        // The paragraph keeps the unbroken text, with the blank added after the last word.
        EXPECT_EQ(p->text, "aaa bbb ccc ");
        for (size_t i = 0; i < 3; ++i) {
            auto line = std::static_pointer_cast<engine::Text>(p->child(i));
            engine::Bounds b = line->contentBounds();
            EXPECT_DOUBLE_EQ(b.center().y, 10 * 1.5 * double(i + 1)) << align;
            std::string a = align;
            double anchorX = a == "left" ? b.xMin : a == "right" ? b.xMax : b.center().x;
            EXPECT_NEAR(anchorX, 0, 1e-9) << align;
        }
    }
}

// The last argument may be a bare size or a set of options. When both colours are given, color
// wins over textColor, and the lines take the same colour as the paragraph.
TEST_F(QVUI, ParagraphColourAndSizeOnly) {
    EXPECT_EQ(qv::QVUI::newParagraph("a", 5, 12)->color, (engine::Color{255, 255, 255, 255}));
    EXPECT_EQ(qv::QVUI::newParagraph("a", 5, {.textColor = engine::Color{1, 2, 3, 255}})->color,
              (engine::Color{1, 2, 3, 255}));
    auto both = qv::QVUI::newParagraph(
        "a", 5, {.color = engine::Color{9, 9, 9, 255}, .textColor = engine::Color{1, 2, 3, 255}});
    EXPECT_EQ(both->color, (engine::Color{9, 9, 9, 255}));
    EXPECT_EQ(std::static_pointer_cast<engine::Text>(both->child(0))->color, (engine::Color{9, 9, 9, 255}));
    auto sized = qv::QVUI::newParagraph("a b", 1, 12);
    EXPECT_DOUBLE_EQ(std::static_pointer_cast<engine::Text>(sized->child(0))->size(), 12);
    EXPECT_EQ(qv::QVUI::newParagraph("", 5, 12)->numChildren(), 1u);  // one empty line
}

// The suffix goes before the last dot, so "bg.v2.png" keeps its "v2" and a dot in the folder name
// is left alone. A name without a dot gets the suffix at its end.
TEST_F(QVUI, AllRectFileNameSuffixesOnlyTheExtensionsDot) {
    struct Case {
        const char *file, *name;
    };
    for (Case c : {Case{"bg.png", "bg_960x540.png"}, Case{"bg.v2.png", "bg.v2_960x540.png"},
                   Case{"assets.hd/bg.png", "assets.hd/bg_960x540.png"}, Case{"bg", "bg_960x540"}})
        EXPECT_EQ(qv::QVUI::allRectFileName(c.file, "_960x540"), c.name) << c.file;
}

// Supplies the plain picture and two suffixed variants in a temporary resource directory, and puts
// the device settings back after the test.
class QVUIImageAllRect : public UIFixture {
  protected:
    void SetUp() override {
        UIFixture::SetUp();
        ASSERT_TRUE(tmp);
        dir = tmp.path();
        // The dot in the folder name makes sure the suffix is put into the file name and not into
        // the folder's.
        fs::create_directories(dir / "art.v2");
        engine::display().setResourceDirectory(dir.string());
        // Each variant a different size, so the size tells which file was loaded.
        writePng("art.v2/bg.png", 32, 48);
        writePng("art.v2/bg_960x540.png", 54, 96);
        writePng("art.v2/bg_1024x768.png", 64, 128);
    }
    void TearDown() override {
        // The override and the loaded devices are not members of the fixture and would outlast the
        // test. The override is set first because loadDevices() works from it.
        qv::setPlatformOverride("");
        qv::loadDevices();
        UIFixture::TearDown();
    }
    // The colour plays no part in the test; the size of the picture is what identifies the file.
    void writePng(const std::string& name, int w, int h) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 120, 200, 255));
        ASSERT_EQ(IMG_SavePNG(s, (dir / name).string().c_str()), 0);
        SDL_FreeSurface(s);
    }
    testsupport::TempDir tmp{"qvui-allrect"};
    fs::path dir;
};

// On android the 54 x 96 variant is loaded, so its 54 pixels cover 54 * 320 / 540 = 32 units; on
// ipad the 64 x 128 one covers 64 * 0.46875 = 30. On ios the image gets the 200 x 300 passed in
// the call, at scale 1, instead of the plain file's own 32 x 48.
TEST_F(QVUIImageAllRect, ChoosesTheFileAndScaleOfTheDeviceClass) {
    struct Case {
        const char* platform;
        double width, height, scale;
    };
    for (Case c :
         {Case{"android", 54, 96, 320.0 / 540.0}, Case{"ipad", 64, 128, 0.46875}, Case{"ios", 200, 300, 1}}) {
        ASSERT_TRUE(qv::setPlatformOverride(c.platform));
        // Has to follow the override, so that the image is chosen for the new platform and not for
        // the previous round's.
        qv::loadDevices();
        auto parent = engine::Group::create();
        auto image = qv::QVUI::newImageAllRect(*parent, "art.v2/bg.png", 200, 300);
        ASSERT_NE(image, nullptr) << c.platform;
        EXPECT_EQ(image->parent(), parent.get());
        EXPECT_DOUBLE_EQ(image->width(), c.width) << c.platform;
        EXPECT_DOUBLE_EQ(image->height(), c.height) << c.platform;
        EXPECT_DOUBLE_EQ(image->xScale, c.scale) << c.platform;
        EXPECT_DOUBLE_EQ(image->yScale, c.scale) << c.platform;
        // Placed by its centre, so the middle of the picture is on the middle of the screen
        // whatever its scale.
        EXPECT_DOUBLE_EQ(image->x, qv::centerX());
        EXPECT_DOUBLE_EQ(image->y, qv::centerY());
    }
}

TEST_F(QVUI, GlobalFontsNameAFamily) {
    // Relies on no earlier test having registered this name.
    EXPECT_EQ(qv::QVUI::globalFont("gameFont"), std::nullopt);
    // The family comes first and the global name second.
    qv::QVUI::registerGlobalFont("Comic Neue", "gameFont");
    EXPECT_EQ(qv::QVUI::globalFont("gameFont"), "Comic Neue");
    EXPECT_EQ(qv::QVUI::resolveFont("gameFont"), "Comic Neue");
    // A name that was not registered is passed through unchanged, so callers can hand over family
    // names and global names alike.
    EXPECT_EQ(qv::QVUI::resolveFont("DejaVu Sans"), "DejaVu Sans");
    auto label = qv::QVUI::newLabel({.bounds = qv::QVUI::LabelBounds{}, .text = "A", .font = "gameFont"});
    // The label resolves the name when it is made, so its text reports the family and not
    // "gameFont".
    EXPECT_EQ(label->text()->font(), "Comic Neue");
}

}  // namespace
