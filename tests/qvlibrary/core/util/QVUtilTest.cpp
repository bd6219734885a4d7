// The utilities' sheet and image helpers, over the generated sprite-sheet descriptions and over
// small fixture descriptions written by the tests, and the small helpers.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/Error.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/display/Display.h"
#include "engine/display/Group.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVUtil.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::Table;
using engine::Value;

// Checks how sheet descriptions, images, backgrounds and sprites keep one size in points whichever
// image variant is in use. Tests pick a variant with `useVariant`, which sets up the display first
// and then the library, and look sheets up by a dotted name. Some read the generated assets below
// this root; the others use a fixture that writes small JSON and PNG pairs into a temporary
// folder. Display, screen dimensions and utilities are global state, so a test must choose its
// variant before it loads a sheet. The last tests cover helpers that need no sheet at all.
const std::string kGeneratedRoot = fs::path(PLIMMETS_ASSETS_DIR).parent_path().string();

// Looks the suffix up in the engine's default variant table, so the tests share its thresholds and
// factors. An unknown suffix, like the empty one when the table does not list it, gives scale 1
// and factor 1.
engine::ImageVariant variantFor(const std::string& suffix) {
    for (const auto& v : engine::ContentSettings{}.variants)
        if (v.suffix == suffix) return v;
    return {"", 1, 1};
}

// Puts the library and the display on one image variant, with assets under `resources`.
void useVariant(const std::string& suffix, const std::string& resources, int windowW = 320,
                int windowH = 480) {
    // The reset comes first because it would undo the settings that follow. The screen dimensions
    // are loaded after the scaling is set, since they are given no scaling of their own here.
    engine::display().reset();
    engine::display().setResourceDirectory(resources);
    engine::display().setImageVariant(variantFor(suffix));
    engine::display().setScaling(engine::ContentScaling::compute(windowW, windowH));
    qv::loadScreenDimensions();
    // The variant's own lowest scale makes the library pick the same suffix the display was given:
    // 1.5 selects "-ipad". The window size plays no part in that choice, so a 320x480 window can
    // be tested with large images.
    const double scale = suffix.empty() ? 1 : variantFor(suffix).minScale;
    // Loading again also drops the descriptions read so far and the record of failed ones. Tests
    // that change files on disk rely on this and call `useVariant` after writing.
    qv::loadUtil({.deviceScale = scale, .seed = 7, .resources = resources});
}

// Gives each test an empty assets/Test folder of its own, where sheets are written under the names
// the library will look for.
class QVUtilFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal check, because the paths below would make no sense without a temporary folder.
        ASSERT_TRUE(tmp_);
        root_ = tmp_.path();
        fs::create_directories(root_ / "assets" / "Test");
    }
    void TearDown() override {
        engine::display().reset();
        // Loads the utilities again without the resources path, so that a later test does not
        // inherit this fixture's folder or variant.
        qv::loadUtil({.deviceScale = 1, .seed = 1});
    }

    // A description of one frame per (name, width, height) in a row, and its sheet image.
    void writeSheet(const std::string& suffix, const std::vector<std::tuple<std::string, int, int>>& frames) {
        Table list, index;
        int x = 0, height = 1;
        // Frames stand side by side from x = 0 and the sheet is as high as its highest frame. For
        // {"wide", 203, 100} and {"small", 6, 6} the second starts at x = 203 and the sheet
        // measures 209 x 100.
        for (const auto& [name, w, h] : frames) {
            list.append(Table{{"x", x}, {"y", 0}, {"width", w}, {"height", h}});
            x += w;
            height = std::max(height, h);
        }
        for (size_t i = 0; i < frames.size(); ++i) {
            const auto& name = std::get<0>(frames[i]);
            // Frame indexes count from 1, in the order the frames were passed.
            index.set(name, static_cast<int>(i + 1));
        }
        const Table description{
            {"sheet", Table{{"frames", list}, {"sheetContentWidth", x}, {"sheetContentHeight", height}}},
            {"frameIndex", index}};
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test reads it.
        std::ofstream(root_ / "assets" / "Test" / ("Sheet" + suffix + ".json"))
            << *engine::json::encode(description).text;
        // At least one pixel wide, so that an empty frame list still gives a valid surface.
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, std::max(1, x), height, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 40, 40, 255));
        IMG_SavePNG(surface, (root_ / "assets" / "Test" / ("Sheet" + suffix + ".png")).c_str());
        SDL_FreeSurface(surface);
    }

    testsupport::TempDir tmp_{"qvutil"};
    fs::path root_;
};

// ---------------------------------------------------------------- generated descriptions

TEST(QVUtilSheets, GeneratedFramesComeOutAtTheirSizeInPointsInEveryVariant) {
    struct Frame {
        const char* sheet;
        const char* name;
        double w, h;
    };
    // Sizes are in points and hold for all three variants, although the pixel sizes differ.
    const Frame frames[] = {{"assets.General.General", "bt_play_notpressed", 131, 93},
                            {"assets.General.General", "logo_back", 320, 121},
                            {"assets.General.General", "0-fill", 1, 1},
                            {"assets.ScreenGame.Game-sheet", "fusion_2", 124, 108},
                            {"assets.ScreenGame.Blocks-sheet", "joker_3", 37, 37},
                            {"assets.ScreenTutorial.Tutorial-sheet", "tutoplim_5", 98, 83}};
    for (const char* suffix : {"", "-ipad", "-ipadhd"}) {
        useVariant(suffix, kGeneratedRoot);
        engine::log::Capture log;
        for (const Frame& f : frames) {
            SCOPED_TRACE(std::string(f.sheet) + suffix + " " + f.name);
            auto info = qv::scaledImageSheet(f.sheet);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->name(), std::string(f.sheet) + suffix);
            // No image sheet is passed: the size comes from the description alone.
            auto [w, h] = qv::imageFromImageSheetSize(nullptr, f.sheet, f.name);
            // One point of tolerance, because frame pixels times the factor are rounded to whole
            // points and may fall to either side.
            EXPECT_NEAR(w, f.w, 1);
            EXPECT_NEAR(h, f.h, 1);
        }
        // Byte order of names: "0-fill" first, "bt_facebook2_..." before "bt_facebook_...".
        auto general = qv::scaledImageSheet("assets.General.General");
        // Sorting by bytes puts the digit 2 (0x32) before the underscore (0x5F), which a
        // locale-aware sort might not do.
        EXPECT_EQ(general->getFrameIndex("0-fill"), 1);
        EXPECT_LT(*general->getFrameIndex("bt_facebook2_notpressed"),
                  *general->getFrameIndex("bt_facebook_notpressed"));
        // An unknown name gives an empty optional and, as the check below shows, no warning.
        EXPECT_FALSE(
            qv::scaledImageSheet("assets.ScreenGame.Blocks-sheet")->getFrameIndex("joker_2").has_value());
        // A quiet log also proves that no variant was served by a fallback, which would have
        // warned.
        EXPECT_TRUE(log.warnings().empty()) << suffix;
    }
}

TEST(QVUtilSheets, DescriptionsAreLoadedOnceAndShared) {
    useVariant("-ipad", kGeneratedRoot);
    auto a = qv::scaledImageSheet("assets.General.General");
    auto b = qv::scaledImageSheet("assets.General.General");
    // Compares the references, not the contents: the second call must hand back the same
    // description.
    EXPECT_EQ(a, b);
    // The image path is given without a suffix; the variant decides which file is opened.
    auto [sheet, info] = qv::newImageSheet("assets/General/General.png", "assets.General.General");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(info, a);
    EXPECT_EQ(sheet->frameCount(), a->frameCount());
    // The image sheet is the variant's file: its frames lie inside it.
    EXPECT_EQ(sheet->texture()->pixelWidth(), a->getSheet().sheetContentWidth);
}

// ---------------------------------------------------------------- fixture descriptions

TEST_F(QVUtilFixture, ImagesAreTheFramePixelsTimesTheFactorRounded) {
    // The pixel sizes are chosen so that a quarter of them is not whole: 203 x 0.25 = 50.75
    // becomes 51 and 6 x 0.25 = 1.5 becomes 2.
    writeSheet("-ipadhd", {{"wide", 203, 100}, {"small", 6, 6}});
    useVariant("-ipadhd", root_.string());
    auto [sheet, info] = qv::newImageSheet("assets/Test/Sheet.png", "assets.Test.Sheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_DOUBLE_EQ(info->scaleFactor(), 0.25);
    auto image = qv::imageFromImageSheet(sheet, "assets.Test.Sheet", "wide");
    ASSERT_NE(image, nullptr);
    EXPECT_DOUBLE_EQ(image->width(), 51);  // 50.75
    EXPECT_DOUBLE_EQ(image->height(), 25);
    auto byIndex = qv::imageFromImageSheet(sheet, info, 2);
    ASSERT_NE(byIndex, nullptr);
    EXPECT_DOUBLE_EQ(byIndex->width(), 2);  // 1.5 rounds up
    // The size helper rounds as the image does, so a layout computed from it matches what is
    // drawn.
    EXPECT_EQ(qv::imageFromImageSheetSize(sheet, info, "small"), (std::pair<double, double>{2, 2}));

    engine::log::Capture log;
    EXPECT_EQ(qv::imageFromImageSheet(sheet, info, "absent"), nullptr);
    // The sheet has two frames, so index 9 is out of range. It is treated like an unknown name:
    // one warning and no image.
    EXPECT_EQ(qv::imageFromImageSheet(sheet, info, 9), nullptr);
    EXPECT_EQ(log.warnings().size(), 2u);
    // An unknown frame has size 0 x 0, so the caller gets numbers to work with rather than an
    // error.
    EXPECT_EQ(qv::imageFromImageSheetSize(sheet, info, "absent"), (std::pair<double, double>{0, 0}));
}

// The generator makes every variant, but a missing description must not break a screen whose
// scale asks for it: the next smaller variant serves, with its own factor.
TEST_F(QVUtilFixture, MissingVariantFallsBackToTheNextSmallerWithAWarning) {
    // Only the "-ipad" and plain files exist while "-ipadhd" is asked for, so the search has to
    // step down once.
    writeSheet("-ipad", {{"tile", 40, 20}});
    writeSheet("", {{"tile", 20, 10}});
    useVariant("-ipadhd", root_.string());
    engine::log::Capture log;
    auto [sheet, info] = qv::newImageSheet("assets/Test/Sheet.png", "assets.Test.Sheet");
    ASSERT_NE(info, nullptr);
    // The whole list is compared: loading the description and then its image must give this one
    // warning and no second one.
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"WARNING : QVUtil : scaledImageSheet - description "
                                                       "'assets.Test.Sheet-ipadhd' not found, using "
                                                       "'assets.Test.Sheet-ipad'!"});
    EXPECT_EQ(info->suffix(), "-ipad");
    // The factor belongs to the variant that was found. With the 0.25 of "-ipadhd", the 40-pixel
    // tile would come out 10 points wide instead of 20.
    EXPECT_DOUBLE_EQ(info->scaleFactor(), 0.5);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->texture()->pixelWidth(), 40);  // the "-ipad" image that matches it
    auto image = qv::imageFromImageSheet(sheet, info, "tile");
    ASSERT_NE(image, nullptr);
    EXPECT_DOUBLE_EQ(image->width(), 20);
    EXPECT_DOUBLE_EQ(image->height(), 10);

    // Only the description goes; the "-ipad" image stays on disk. The search goes by descriptions,
    // so it now passes "-ipad" as well and ends at the plain one.
    fs::remove(root_ / "assets" / "Test" / "Sheet-ipad.json");
    // Needed to forget the "-ipad" description loaded above; otherwise the removed file would not
    // be noticed.
    useVariant("-ipadhd", root_.string());
    log.clear();
    auto plain = qv::scaledImageSheet("assets.Test.Sheet");
    ASSERT_NE(plain, nullptr);
    EXPECT_DOUBLE_EQ(plain->scaleFactor(), 1);
    // Two variants were skipped, but there is still a single warning.
    EXPECT_EQ(log.warnings().size(), 1u);
}

TEST_F(QVUtilFixture, MissingOrBrokenDescriptionsWarnOnceAndGiveNothing) {
    useVariant("", root_.string());
    engine::log::Capture log;
    EXPECT_EQ(qv::scaledImageSheet("assets.Test.Nothing"), nullptr);
    // The failure is remembered, so asking again gives nothing without another warning. A screen
    // that asks repeatedly does not fill the log.
    EXPECT_EQ(qv::scaledImageSheet("assets.Test.Nothing"), nullptr);
    EXPECT_EQ(log.warnings(),
              std::vector<std::string>{
                  "WARNING : QVUtil : scaledImageSheet - description 'assets.Test.Nothing' not found!"});
    EXPECT_EQ(qv::newImageSheet("assets/Test/Nothing.png", "assets.Test.Nothing").first, nullptr);

    // Four ways to be broken: text that is not JSON, a frame without y, width and height, a name
    // that points to frame 5 of a sheet with one frame, and a list where an object is expected.
    // Each is refused as a whole.
    for (const char* text :
         {"{not json", R"({"sheet": {"frames": [{"x": 0}]}, "frameIndex": {}})",
          R"({"sheet": {"frames": [{"x": 0, "y": 0, "width": 2, "height": 2}]}, "frameIndex": {"a": 5}})",
          R"([1, 2])"}) {
        std::ofstream(root_ / "assets" / "Test" / "Broken.json") << text;
        // The same name is reused in each round, so the remembered failure must be dropped, or the
        // new text would not be read and no warning would come.
        useVariant("", root_.string());
        log.clear();
        EXPECT_EQ(qv::scaledImageSheet("assets.Test.Broken"), nullptr) << text;
        EXPECT_EQ(log.warnings().size(), 1u) << text;
    }
    // Names that would leave the resources folder map to no file.
    EXPECT_EQ(qv::descriptionPath("assets..secret", ""), "");
    EXPECT_EQ(qv::descriptionPath("assets./etc.passwd", ""), "");
    // Dots in the name become folder separators, and the suffix goes between the name and the
    // extension.
    EXPECT_EQ(qv::descriptionPath("assets.General.General", "-ipad"),
              root_.string() + "/assets/General/General-ipad.json");
}

TEST_F(QVUtilFixture, ArgumentsOfTheWrongKindRaiseTheHelpersErrors) {
    writeSheet("", {{"tile", 20, 10}});
    useVariant("", root_.string());
    // Runs the call and compares the error text in full. Only QVError is caught, so an exception
    // of another type leaves the test body and fails the test.
    auto expectError = [](auto call, const std::string& message) {
        try {
            call();
            // Reached when the call returned normally. It records a failure without throwing, so
            // the handler below does not run.
            ADD_FAILURE() << "no error for " << message;
        } catch (const engine::QVError& e) {
            EXPECT_EQ(e.what(), message);
        }
    };
    // A table is neither a sheet name nor a loaded description.
    expectError([] { qv::getSheetInfoAndIndex(Value(Table()), "tile"); },
                "QVUtil : getSheetInfoAndIndex - Incorrect sheetNameOrSheetInfo!");
    // A description that failed to load (already warned about) is nothing, not a misuse.
    auto [missing, missingIndex] = qv::getSheetInfoAndIndex(qv::SheetInfoRef(), "tile");
    EXPECT_EQ(missing, nullptr);
    EXPECT_FALSE(missingIndex);
    expectError([] { qv::getSheetInfoAndIndex("assets.Test.Sheet", Value(true)); },
                "QVUtil : getSheetInfoAndIndex - Incorrect imageNameOrIndex!");
    // The message names getSheetInfoAndIndex, because the check is made there. The size helper
    // further down raises the error under its own name.
    expectError([] { qv::imageFromImageSheet(nullptr, Value(7), "tile"); },
                "QVUtil : getSheetInfoAndIndex - Incorrect sheetNameOrSheetInfo!");
    expectError([] { qv::imageFromImageSheetSize(nullptr, Value(Table()), "tile"); },
                "QVUtil : imageFromImageSheetSize - Incorrect sheetNameOrSheetInfo!");
    // A name and a number wrapped in values are accepted, and a valid index comes back unchanged.
    auto [info, index] = qv::getSheetInfoAndIndex(Value("assets.Test.Sheet"), Value(1));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(index, 1);
}

TEST_F(QVUtilFixture, FrameIndexesByNameAndByFormat) {
    // The names are written in sorted order, so the indexes are 1 to 4 and "zed" is 4.
    writeSheet("", {{"red_1", 4, 4}, {"red_2", 4, 4}, {"red_3", 4, 4}, {"zed", 4, 4}});
    useVariant("", root_.string());
    const char* sheet = "assets.Test.Sheet";
    // A single name is accepted as well as a list, and gives a list of one.
    EXPECT_EQ(qv::frameIndexesFromImageSheetByName(sheet, Value("zed")), std::vector<int>{4});
    // The result follows the order of the request, not of the sheet, and the unknown "nope" is
    // left out without leaving a gap: {4, 1}.
    EXPECT_EQ(qv::frameIndexesFromImageSheetByName(sheet, Value(Table::list({"zed", "nope", "red_1"}))),
              (std::vector<int>{4, 1}));
    // A value that is neither a name nor a list, and an empty value, select no frames and raise no
    // error.
    EXPECT_TRUE(qv::frameIndexesFromImageSheetByName(sheet, Value(3)).empty());
    EXPECT_TRUE(qv::frameIndexesFromImageSheetByName(sheet, Value()).empty());
    // First 3, last 1 and step -1 build red_3, red_2, red_1, which are then looked up in that
    // order.
    EXPECT_EQ(qv::frameIndexesFromImageSheetByFormat(sheet, "red_%d", 3, 1, -1), (std::vector<int>{3, 2, 1}));
}

TEST(QVUtilNames, NumberedImageNames) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* format;
        int64_t first, last, step;
        Names expected;
    };
    // Both ends are included, the sign of the step gives the direction, and a step may pass over
    // the last number: 1 to 6 by 2 ends at 5. A range that runs against its step is empty. A
    // format without a number repeats the same name once per step.
    const Case cases[] = {
        {"gold_%d", 0, 3, 1, {"gold_0", "gold_1", "gold_2", "gold_3"}},
        {"gold_%d", 3, 0, 1, {}},
        {"x%d", 1, 6, 2, {"x1", "x3", "x5"}},
        {"x%d", 3, 1, -1, {"x3", "x2", "x1"}},
        {"coin%02d", 1, 2, 1, {"coin01", "coin02"}},
        {"%d%%", 5, 5, 1, {"5%"}},
        {"same", 1, 2, 1, {"same", "same"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::numberedImageNames(c.format, c.first, c.last, c.step), c.expected) << c.format;

    // Formats that would read other arguments, and a step that never ends, give nothing.
    engine::log::Capture log;
    // The format must have no more than one %d. "%s" and "%n" would make a printf-style function
    // read an integer as a pointer, and "%d_%d" would read an argument that was not passed.
    for (const char* bad : {"%s", "%d_%d", "%n", "%"})
        EXPECT_TRUE(qv::numberedImageNames(bad, 1, 2).empty()) << bad;
    EXPECT_TRUE(qv::numberedImageNames("a%d", 1, 2, 0).empty());
    // Four formats and the zero step, with one warning for each.
    EXPECT_EQ(log.warnings().size(), 5u);
}

// ---------------------------------------------------------------- backgrounds and sprites

TEST_F(QVUtilFixture, BackgroundsCoverTheVisibleScreen) {
    // The image is 4:3 and the default screen 2:3, so the height decides: 480 / 384 = 1.25, which
    // makes the width 512 x 1.25 = 640. Scaling by the width, 320 / 512, would leave bands above
    // and below.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 512, 384, 32, SDL_PIXELFORMAT_RGBA32);
    IMG_SavePNG(surface, (root_ / "assets" / "Test" / "bg.png").c_str());
    SDL_FreeSurface(surface);

    useVariant("", root_.string());
    auto bg = qv::bgImageFromImageName("assets/Test/bg.png");
    ASSERT_NE(bg, nullptr);
    EXPECT_DOUBLE_EQ(bg->width(), 640);
    EXPECT_DOUBLE_EQ(bg->height(), 480);
    // The image is centred on the content, so the extra width runs over equally on both sides.
    EXPECT_DOUBLE_EQ(bg->x, 160);
    EXPECT_DOUBLE_EQ(bg->y, 240);

    // A tall phone: the height fills 568.9 points, the width overflows.
    useVariant("", root_.string(), 1080, 1920);
    bg = qv::bgImageFromImageName("assets/Test/bg.png");
    ASSERT_NE(bg, nullptr);
    EXPECT_NEAR(bg->height(), qv::screenHeight(), 1e-9);
    // The proportions are kept: about 568.9 / 384 x 512 = 758.5 points wide on a screen of 320.
    EXPECT_NEAR(bg->width(), 512 * qv::screenHeight() / 384, 1e-9);

    writeSheet("", {{"back", 300, 100}});
    useVariant("", root_.string(), 768, 1024);  // 359.375 x 480 visible
    auto [sheet, info] = qv::newImageSheet("assets/Test/Sheet.png", "assets.Test.Sheet");
    auto frame = qv::bgImageFromImageSheet(sheet, info, "back");
    ASSERT_NE(frame, nullptr);
    EXPECT_DOUBLE_EQ(frame->height(), 480);
    // A frame from a sheet follows the same rule: 480 / 100 = 4.8 is more than the width needs,
    // and 300 x 4.8 = 1440.
    EXPECT_DOUBLE_EQ(frame->width(), 1440);
}

TEST_F(QVUtilFixture, SpritesHaveLogicalScalesAndShowFramesAtTheirSizeInPoints) {
    // The same two frames in three resolutions. Times the factors 0.5, 0.25 and 1, all of them
    // measure 40 x 20 points.
    writeSheet("-ipad", {{"a_1", 80, 40}, {"a_2", 80, 40}});
    writeSheet("-ipadhd", {{"a_1", 160, 80}, {"a_2", 160, 80}});
    writeSheet("", {{"a_1", 40, 20}, {"a_2", 40, 20}});
    for (const char* suffix : {"", "-ipad", "-ipadhd"}) {
        useVariant(suffix, root_.string());
        auto [sheet, info] = qv::newImageSheet("assets/Test/Sheet.png", "assets.Test.Sheet");
        ASSERT_NE(sheet, nullptr) << suffix;
        // The factor is kept on the sheet, not in the sprite's scales. That is why the scales can
        // start at 1 and be overwritten without losing the size in points.
        EXPECT_DOUBLE_EQ(sheet->frameScale(), info->scaleFactor()) << suffix;
        auto sprite = qv::newSprite(sheet, {{.name = "a", .frames = {1, 2}, .time = 100}});
        ASSERT_NE(sprite, nullptr);
        // Its own scales are the logical ones: game code sets them directly.
        EXPECT_DOUBLE_EQ(sprite->xScale, 1) << suffix;
        EXPECT_DOUBLE_EQ(sprite->yScale, 1) << suffix;
        EXPECT_DOUBLE_EQ(sprite->width(), 40) << suffix;
        EXPECT_DOUBLE_EQ(sprite->height(), 20) << suffix;
        auto bounds = sprite->contentBounds();
        EXPECT_NEAR(bounds.width(), 40, 1e-9) << suffix;
        EXPECT_NEAR(bounds.height(), 20, 1e-9) << suffix;

        sprite->xScale = 1.2;
        // 40 x 1.2 = 48 in all variants. If the factor were mixed into xScale, setting it directly
        // would give a different size for each suffix.
        EXPECT_NEAR(sprite->contentBounds().width(), 48, 1e-9) << suffix;
        sprite->xScale = sprite->yScale = 0;
        EXPECT_NEAR(sprite->contentBounds().width(), 0, 1e-9) << suffix;
        // The old helpers pass straight through.
        qv::setSpriteScale(*sprite, 0.5, 2);
        EXPECT_DOUBLE_EQ(sprite->xScale, 0.5) << suffix;
        EXPECT_DOUBLE_EQ(qv::spriteYScale(*sprite), 2) << suffix;
        // No correction is left for the sprite to carry, so this is 1 even where the sheet's
        // factor is 0.25.
        EXPECT_DOUBLE_EQ(qv::spriteScaleFactor(*sprite), 1) << suffix;
        // 20 points times the yScale of 2 set through the helper.
        EXPECT_NEAR(sprite->contentBounds().height(), 40, 1e-9) << suffix;
    }
}

// A description that fell back to a smaller variant names its image with the suffix, which the
// display takes for a plain file; the sheet still shows its frames in points.
TEST_F(QVUtilFixture, FallbackSheetsAndTheirSpritesKeepTheDescriptionsFactor) {
    // Only the "-ipad" pair exists while "-ipadhd" is in use, so the sheet comes from a fallback.
    writeSheet("-ipad", {{"tile", 40, 20}});
    useVariant("-ipadhd", root_.string());
    engine::log::Capture log;
    auto [sheet, info] = qv::newImageSheet("assets/Test/Sheet.png", "assets.Test.Sheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_DOUBLE_EQ(sheet->texture()->factor(), 1);  // what the file name alone tells
    // Taken from the description. With the texture's factor of 1, the 40-pixel tile would be shown
    // at 40 points instead of 20.
    EXPECT_DOUBLE_EQ(sheet->frameScale(), 0.5);
    auto sprite = qv::newSprite(sheet, {{.name = "t", .frames = {1}}});
    ASSERT_NE(sprite, nullptr);
    EXPECT_DOUBLE_EQ(sprite->width(), 20);
    // An image made directly from the sheet gets the same size, so the factor does not depend on
    // the library's own helpers.
    EXPECT_DOUBLE_EQ(engine::Image::create(sheet, 1)->width(), 20);
}

// ---------------------------------------------------------------- small helpers

TEST(QVUtilHelpers, MinElementStartsFrom10000) {
    EXPECT_EQ(qv::minElement(std::vector<double>{}), 10000);
    // The start value is also a ceiling: when all elements are larger, 10000 comes back although
    // it is not in the list.
    EXPECT_EQ(qv::minElement(std::vector<double>{20000, 30000}), 10000);
    EXPECT_EQ(qv::minElement(std::vector<double>{5, -2, 7}), -2);
    // Elements that are not numbers are passed over, so "x" does not affect the result.
    EXPECT_EQ(qv::minElement(Table::list({12, "x", 3})), 3);
}

TEST(QVUtilHelpers, PointInTriangleIsStrict) {
    const qv::TrianglePoint a{0, 0}, b{10, 0}, c{0, 10};
    struct Case {
        qv::TrianglePoint p;
        bool inside;
    };
    // The long side runs along x + y = 10, so (5, 5) lies on it and (6, 6) beyond it. Corners and
    // points on an edge count as outside.
    for (const Case& k : {Case{{2, 2}, true}, Case{{0, 0}, false}, Case{{10, 0}, false}, Case{{5, 0}, false},
                          Case{{5, 5}, false}, Case{{6, 6}, false}, Case{{-1, 2}, false}})
        EXPECT_EQ(qv::pPointInTriangle(k.p, a, b, c), k.inside) << k.p.x << "," << k.p.y;
    // Corners on one line enclose nothing.
    EXPECT_FALSE(qv::pPointInTriangle({1, 1}, {0, 0}, {2, 2}, {4, 4}));
}

TEST(QVUtilHelpers, IsDisplayObject) {
    EXPECT_TRUE(qv::isDisplayObject(Value(engine::Group::create())));
    EXPECT_FALSE(qv::isDisplayObject(Value(Table())));
    // A value made from an empty reference is no display object, even though its type would fit.
    EXPECT_FALSE(qv::isDisplayObject(Value(engine::DisplayObjectRef())));
}

TEST(QVUtilHelpers, PrintTableIndentsNestedTablesAndShowsARepeatOnce) {
    Table inner{{"k", 1}};
    Table root = Table::list({"one", 2.5});
    root.set("flag", true);
    root.set("inner", inner);
    root.set("again", inner);
    // The table holds itself, so printing ends only because a table already shown is not entered
    // again.
    root.set("self", root);
    // Addresses change from run to run, so the expected header lines are built from the tables'
    // identities instead of written out.
    auto text = [](const Table& t) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "table: %p", t.identity());
        return std::string(buffer);
    };
    // List items come first, then the keys in the order they were set. A nested table is indented
    // to where its value begins: "  [inner] => " is 13 characters, so its entries start at column
    // 15 and its brace at 13. A repeated table is shown as a star and its address, without its
    // key.
    EXPECT_EQ(qv::printTableLines(root), (std::vector<std::string>{
                                             text(root) + " {",
                                             "  [1] => \"one\"",
                                             "  [2] => 2.5",
                                             "  [flag] => true",
                                             "  [inner] => " + text(inner) + " {",
                                             "               [k] => 1",
                                             "             }",
                                             "  *" + text(inner),
                                             "  *" + text(root),
                                             "}",
                                         }));
    EXPECT_EQ(qv::printTableLines(Value("word")), std::vector<std::string>{"  word"});
    root.set("self", Value());  // break the cycle
}

}  // namespace
