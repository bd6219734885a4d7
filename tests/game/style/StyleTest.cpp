// The screen kit: tiling layouts and their refusals, border placement, buttons and state
// buttons from sheet frames and their errors, the title banner, parallax layers and their frame
// listener, the coins holder and the game's font.

#include <cmath>
#include <functional>

#include "StyleFixture.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/display/Text.h"

namespace S = game::Style;
using engine::Bounds;
using engine::DisplayObjectRef;
using engine::Group;

namespace {

// Runs make and passes only if it throws a QVError whose text equals message in full. If nothing
// is thrown, the line after the call records a failure without stopping the test; an exception of
// another type is not caught here and leaves the function.
void expectError(const std::function<void()>& make, const std::string& message) {
    try {
        make();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const engine::QVError& e) {
        EXPECT_EQ(e.what(), message);
    }
}

// ---------------------------------------------------------------- tiling

struct Tiling {
    // Shown by PrintTo in place of the raw bytes of the parameter.
    const char* name;
    double width, height, tileOffsetX, tileOffsetY;
    // The shape of the group that is expected back: a block holds one child group per row, while a
    // row or a column holds its tiles directly.
    enum { block, row, column } layout;
    std::vector<double> tileSteps;  // positions of the tiles in a row (or column)
    // Read for a block alone; the other layouts leave it at 0.
    size_t rows;                    // rows of a block
    // Size of the whole group after fitting, which can be smaller than the tiles laid end to end.
    double contentW, contentH;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Tiling.
void PrintTo(const Tiling& t, std::ostream* os) {
    *os << t.name;
}

class StyleTiling : public Style, public ::testing::WithParamInterface<Tiling> {};

// Tile widths and steps are read in the coordinates of their line and stay as laid out, while
// contentBounds gives the fitted size. In the first case three tiles of 128 would reach 384, yet
// the group measures 320; four rows would reach 512, yet it measures 480.
TEST_P(StyleTiling, LaysTheTilesOutAndBringsThemToTheArea) {
    const Tiling& t = GetParam();
    auto g = S::newTiledImage({.imageName = kBackTile,
                               .imageWidth = 128,
                               .imageHeight = 128,
                               .tileOffsetX = t.tileOffsetX,
                               .tileOffsetY = t.tileOffsetY,
                               .width = t.width,
                               .height = t.height});
    // The tiled group is handed back without a parent, so inserting it is left to the caller.
    EXPECT_EQ(g->parent(), nullptr);
    std::vector<std::shared_ptr<Group>> lines;
    if (t.layout == Tiling::block) {
        ASSERT_EQ(g->numChildren(), t.rows);
        // A child that is no Group becomes null here and is caught by the ASSERT_NE in the loop
        // below.
        for (auto& c : g->children()) lines.push_back(std::dynamic_pointer_cast<Group>(c));
    } else {
        // A row or column is its own single line, so the same loop can check all three layouts.
        lines.push_back(g);
    }
    for (auto& line : lines) {
        ASSERT_NE(line, nullptr);
        std::vector<double> steps;
        for (auto& tile : line->children()) {
            EXPECT_DOUBLE_EQ(tile->width(), 128);
            steps.push_back(t.layout == Tiling::column ? tile->y : tile->x);
        }
        // Exact comparison works because the steps are sums of whole numbers. It also checks the
        // number of tiles, since vectors of different length are unequal.
        EXPECT_EQ(steps, t.tileSteps);
    }
    Bounds b = g->contentBounds();
    EXPECT_NEAR(b.width(), t.contentW, 1e-9);
    EXPECT_NEAR(b.height(), t.contentH, 1e-9);
    // Without tiles there is nothing to centre, so the empty case stops at its zero size.
    if (!t.tileSteps.empty()) {
        // Centred on its own origin until the caller moves it.
        EXPECT_NEAR(b.center().x, 0, 1e-9);
        EXPECT_NEAR(b.center().y, 0, 1e-9);
    }
}

// The step is tile size plus offset, and a tile is expected wherever a step starts short of the
// length. With 128 and -28 the step is 100: tiles at 0, 100, 200 and 300 for a width of 320, and
// rows at 0 to 400, five of them, for a height of 480. A zero width asks for a column, a zero
// height for a row, and both zero for an empty group.
INSTANTIATE_TEST_SUITE_P(
    Style, StyleTiling,
    ::testing::Values(
        Tiling{"screen of 128 tiles", 320, 480, 0, 0, Tiling::block, {0, 128, 256}, 4, 320, 480},
        Tiling{"gaps between tiles and rows",
               320,
               480,
               -28,
               -28,
               Tiling::block,
               {0, 100, 200, 300},
               5,
               320,
               480},
        Tiling{"one column", 0, 300, 0, 0, Tiling::column, {0, 128, 256}, 0, 128, 300},
        Tiling{"one row", 300, 0, 0, 0, Tiling::row, {0, 128, 256}, 0, 300, 128},
        Tiling{"a row with gaps", 320, 0, 10, 0, Tiling::row, {0, 138, 276}, 0, 320, 128},
        Tiling{"nothing to cover", 0, 0, 0, 0, Tiling::column, {}, 0, 0, 0}));

// A layout that steps by zero or backwards could never reach its length, so it has to be refused
// before any tile is placed. A step of exactly zero gets the same message as a negative one.
TEST_F(Style, TilingRefusesTilesThatWouldNeverAdvance) {
    auto tiles = [](double w, double h, double ox, double oy, double width, double height) {
        // Returns the call unmade, so that it runs inside the try block of expectError. The copies
        // are needed because the parameters are gone once the outer lambda returns.
        return [=] {
            S::newTiledImage({.imageName = kBackTile,
                              .imageWidth = w,
                              .imageHeight = h,
                              .tileOffsetX = ox,
                              .tileOffsetY = oy,
                              .width = width,
                              .height = height});
        };
    };
    // 30 - 30 gives a step of 0.
    expectError(tiles(30, 30, -30, 0, 300, 0),
                "ERROR: Style : addNewHorizontalLine - tileOffsetX + tile width is negative");
    // 30 - 40 gives a step of -10.
    expectError(tiles(30, 30, -40, 0, 300, 0),
                "ERROR: Style : addNewHorizontalLine - tileOffsetX + tile width is negative");
    expectError(tiles(30, 30, 0, -30, 0, 300),
                "ERROR: Style : addNewVerticalLine - tileOffsetY + tile height is negative");
    // Across, the step is 30 and passes; down, it is 30 - 30 = 0. A block names itself and the
    // line height in its message, unlike a single column.
    expectError(tiles(30, 30, 0, -30, 300, 300),
                "ERROR: Style : addNewBlock - tileOffsetY + line height is negative");
    // A tile without size fails too, even with no offset, since 0 + 0 is no step.
    expectError(tiles(0, 0, 0, 0, 300, 0),
                "ERROR: Style : addNewHorizontalLine - tileOffsetX + tile width is negative");
}

TEST_F(Style, TilesMayComeFromSheetFrames) {
    // No tile size is given here, so the step has to come from the size of the frame in the sheet.
    auto g = S::newTiledImage({.imageName = "lvlup_bar",
                               .imageSheet = S::generalSheet(),
                               .sheetInfo = S::generalSheetInfo(),
                               .width = 300});
    ASSERT_EQ(g->numChildren(), 3u);  // 146 points each: at 0, 146 and 292
    EXPECT_DOUBLE_EQ(g->child(1)->x, 146);
    EXPECT_NE(std::dynamic_pointer_cast<engine::Image>(g->child(0)), nullptr);
    // Three tiles of 146 would reach 438 points; the group is fitted to the 300 asked for.
    EXPECT_NEAR(g->contentBounds().width(), 300, 1e-9);
}

TEST_F(Style, TiledSpritesPlayPauseAndChangeSequenceTogether) {
    auto [sheet, info] = qv::newImageSheet(std::string(game::generalResourcesFolder) + "Coins.png",
                                           std::string(game::generalResourcesPath) + "Coins");
    ASSERT_NE(sheet, nullptr);
    const auto& spin = game::SpriteCoins::coinSequence();
    // A second sequence under its own name, made of the first spin frame, gives setSequence
    // something to change to.
    auto still = engine::SpriteSequence{.name = "still", .frames = {spin.frames.front()}, .time = 100};
    auto g = S::newTiledSprite(spin.name, {spin, still}, sheet, 4, 0, 100, 0);
    auto sprites = g->sprites();
    // At least two sprites are needed to show that they act together, and the later sprites[0]
    // relies on the list not being empty.
    ASSERT_GE(sprites.size(), 2u);
    EXPECT_EQ(g->numChildren(), sprites.size());
    EXPECT_NEAR(g->contentBounds().width(), 100, 1e-9);
    for (auto& s : sprites) EXPECT_EQ(s->sequence(), spin.name);
    // A call on the group has to reach its sprites, so the state is read from the sprites and not
    // from the group.
    g->play();
    for (auto& s : sprites) EXPECT_TRUE(s->isPlaying());
    g->pause();
    for (auto& s : sprites) EXPECT_FALSE(s->isPlaying());
    g->setSequence("still");
    for (auto& s : sprites) EXPECT_EQ(s->sequence(), "still");
    // The list does not own the tiles: one removed is gone from it.
    sprites[0]->removeSelf();
    // The local list was copied before the removal and still counts the removed tile, hence the
    // minus one.
    EXPECT_EQ(g->sprites().size(), sprites.size() - 1);
}

// ---------------------------------------------------------------- border

using PieceSlot = std::optional<S::BorderPiece> S::BorderParams::*;
// NaN is unequal to everything, itself included, so a test for it must use std::isnan and not ==.
constexpr double kAny = NAN;

struct CornerCase {
    const char* name;
    // A pointer to the member of BorderParams to fill, which lets one test body serve the four
    // corners.
    PieceSlot slot;
    const char* frame;
    double insetTop, insetRight, insetBottom, insetLeft;
    double left, top, right, bottom;  // where the corner's edges lie on screen; NAN: not checked
};

void PrintTo(const CornerCase& c, std::ostream* os) {
    *os << c.name;
}

class StyleBorderCorner : public Style, public ::testing::WithParamInterface<CornerCase> {};

// The default frame covers the screen, 320 x 480, centred on (160, 240).
TEST_P(StyleBorderCorner, TucksTheCornerIntoItsCornerByItsInsets) {
    const CornerCase& c = GetParam();
    S::BorderParams params;
    // Writes through the member pointer, so just the slot of this case is set and the other pieces
    // stay absent.
    params.*c.slot = S::BorderPiece{.imageName = c.frame,
                                    .insetTop = c.insetTop,
                                    .insetRight = c.insetRight,
                                    .insetBottom = c.insetBottom,
                                    .insetLeft = c.insetLeft};
    auto border = S::addBorder(*stage, params);
    // The frame rectangle comes first and the single corner second; absent pieces take up no
    // child.
    ASSERT_EQ(border->numChildren(), 2u);
    Bounds b = border->child(1)->contentBounds();
    if (!std::isnan(c.left)) {
        EXPECT_DOUBLE_EQ(b.xMin, c.left);
    }
    if (!std::isnan(c.top)) {
        EXPECT_DOUBLE_EQ(b.yMin, c.top);
    }
    if (!std::isnan(c.right)) {
        EXPECT_DOUBLE_EQ(b.xMax, c.right);
    }
    if (!std::isnan(c.bottom)) {
        EXPECT_DOUBLE_EQ(b.yMax, c.bottom);
    }
}

// The flush cases follow from the frame sizes: the top-left picture is 186 x 111 and the top-right
// one 111 x 186, so the latter starts at 320 - 111 = 209. Insets count inward from the edges the
// corner touches: insetRight 5 and insetBottom 7 put the bottom-right corner's far edges at 320 -
// 5 = 315 and 480 - 7 = 473. An inset for an edge the corner does not touch has no effect, as the
// insetTop of the bottom-left case shows.
INSTANTIATE_TEST_SUITE_P(
    Style, StyleBorderCorner,
    ::testing::Values(CornerCase{"top left flush", &S::BorderParams::topLeftCorner, "corner_topleft", 0, 0, 0,
                                 0, 0, 0, 186, 111},
                      CornerCase{"top right flush", &S::BorderParams::topRightCorner, "corner_topright", 0, 0,
                                 0, 0, 209, 0, 320, 186},
                      CornerCase{"bottom right flush", &S::BorderParams::bottomRightCorner, "corner_botright",
                                 0, 0, 0, 0, 134, 369, 320, 480},
                      CornerCase{"bottom left flush", &S::BorderParams::bottomLeftCorner, "corner_botleft", 0,
                                 0, 0, 0, 0, 294, 111, 480},
                      CornerCase{"a top corner moves down by insetTop", &S::BorderParams::topLeftCorner,
                                 "corner_topleft", 10, 0, 0, 0, 0, 10, kAny, kAny},
                      CornerCase{"a bottom corner ignores insetTop", &S::BorderParams::bottomLeftCorner,
                                 "corner_botleft", 10, 0, 0, 0, 0, kAny, kAny, 480},
                      CornerCase{"insetRight and insetBottom move inward",
                                 &S::BorderParams::bottomRightCorner, "corner_botright", 0, 5, 7, 0, kAny,
                                 kAny, 315, 473},
                      CornerCase{"insetLeft moves a left corner right", &S::BorderParams::topLeftCorner,
                                 "corner_topleft", 0, 0, 0, 20, 20, 0, kAny, kAny}));

// An edge starts at its inset and runs for its length. The top one goes from 20 to 20 + 100 = 120.
// The bottom one is held by insetRight, so it ends at 320 - 30 = 290 and starts at 190. The left
// one runs from 40 to 40 + 200 = 240.
TEST_F(Style, BorderEdgesSpanTheirLengthFromTheirInsets) {
    auto border = S::addBorder(
        *stage, {.topBorder = S::BorderPiece{.imageName = "gridbar", .width = 100, .insetLeft = 20},
                 .bottomBorder = S::BorderPiece{.imageName = "gridbar", .width = 100, .insetRight = 30},
                 .leftBorder = S::BorderPiece{.imageName = "gridbar", .height = 200, .insetTop = 40},
                 .rightBorder = S::BorderPiece{.imageName = "gridbar"}});
    ASSERT_EQ(border->numChildren(), 5u);
    // Edges are added in the order top, bottom, left, right, which differs from the clockwise
    // order of the corners.
    Bounds top = border->child(1)->contentBounds(), bottom = border->child(2)->contentBounds();
    Bounds left = border->child(3)->contentBounds(), right = border->child(4)->contentBounds();
    EXPECT_DOUBLE_EQ(top.xMin, 20);
    EXPECT_DOUBLE_EQ(top.xMax, 120);
    EXPECT_DOUBLE_EQ(top.yMin, 0);
    EXPECT_DOUBLE_EQ(bottom.xMin, 190);
    EXPECT_DOUBLE_EQ(bottom.xMax, 290);
    EXPECT_DOUBLE_EQ(bottom.yMax, 480);
    EXPECT_DOUBLE_EQ(left.xMin, 0);
    EXPECT_DOUBLE_EQ(left.yMin, 40);
    EXPECT_DOUBLE_EQ(left.yMax, 240);
    EXPECT_DOUBLE_EQ(right.xMax, 320);  // without a length it spans the whole frame
    EXPECT_DOUBLE_EQ(right.yMin, 0);
    EXPECT_DOUBLE_EQ(right.yMax, 480);

    // The horizontal counterpart of the right edge above: without a width the piece takes the 320
    // of the frame.
    auto full = S::addBorder(*stage, {.topBorder = S::BorderPiece{.imageName = "gridbar"}});
    EXPECT_DOUBLE_EQ(full->child(1)->contentBounds().width(), 320);
}

// x and y give the centre of the frame, not a corner. With 400 x 600 around (100, 300) it spans
// 100 - 200 = -100 to 300 across and 300 - 300 = 0 to 600 down, and so it may reach past the
// screen.
TEST_F(Style, BorderOfFourCornersAtItsSizeAndPlace) {
    auto border = S::addBorder(*stage, {.topLeftCorner = S::BorderPiece{.imageName = "corner_topleft"},
                                        .topRightCorner = S::BorderPiece{.imageName = "corner_topright"},
                                        .bottomRightCorner = S::BorderPiece{.imageName = "corner_botright"},
                                        .bottomLeftCorner = S::BorderPiece{.imageName = "corner_botleft"},
                                        .x = 100,
                                        .y = 300,
                                        .width = 400,
                                        .height = 600});
    ASSERT_EQ(border->numChildren(), 5u);
    auto frame = std::dynamic_pointer_cast<engine::Rect>(border->child(0));
    ASSERT_NE(frame, nullptr);  // the invisible rectangle gives the frame its size
    // Zero alpha keeps the rectangle unseen while its size still counts in the bounds of the
    // group.
    EXPECT_EQ(frame->fill.a, 0);
    // The bounds match the frame exactly, so this also shows that no corner sticks out of it.
    Bounds b = border->contentBounds();
    EXPECT_DOUBLE_EQ(b.xMin, -100);
    EXPECT_DOUBLE_EQ(b.yMin, 0);
    EXPECT_DOUBLE_EQ(b.xMax, 300);
    EXPECT_DOUBLE_EQ(b.yMax, 600);
    // Drawn in the order top-left, top-right, bottom-right, bottom-left.
    EXPECT_DOUBLE_EQ(border->child(1)->contentBounds().xMin, -100);
    EXPECT_DOUBLE_EQ(border->child(2)->contentBounds().xMax, 300);
    EXPECT_DOUBLE_EQ(border->child(3)->contentBounds().yMax, 600);
    EXPECT_DOUBLE_EQ(border->child(4)->contentBounds().xMin, -100);
    EXPECT_DOUBLE_EQ(border->child(4)->contentBounds().yMax, 600);
}

// For a tiled edge the image size sets the tile, not the length: the top needs 320 / 40 = 8 tiles
// and the left 480 / 40 = 12. The other dimension, 10, becomes the thickness of the edge.
TEST_F(Style, TiledBorderEdges) {
    auto border = S::addBorder(
        *stage,
        {.topBorder =
             S::BorderPiece{.imageName = "lvlup_bar", .tiled = true, .imageWidth = 40, .imageHeight = 10},
         .leftBorder =
             S::BorderPiece{.imageName = "lvlup_bar", .tiled = true, .imageWidth = 10, .imageHeight = 40}});
    // The left edge is child 2 here, not 3, because the bottom one is absent.
    Bounds top = border->child(1)->contentBounds(), left = border->child(2)->contentBounds();
    EXPECT_NEAR(top.xMin, 0, 1e-9);
    EXPECT_NEAR(top.xMax, 320, 1e-9);
    EXPECT_NEAR(top.yMin, 0, 1e-9);
    EXPECT_NEAR(top.height(), 10, 1e-9);
    EXPECT_NEAR(left.yMin, 0, 1e-9);
    EXPECT_NEAR(left.yMax, 480, 1e-9);
    EXPECT_NEAR(left.width(), 10, 1e-9);
}

// ---------------------------------------------------------------- buttons

TEST_F(Style, ButtonFromTwoFramesOfTheGeneralSheet) {
    // Without x and y the button lands in the middle of the 320 x 480 screen, which is where the
    // touches further down aim.
    auto b = S::addButton(*stage, {.id = "btPlay",
                                   .defaultImage = "bt_play_notpressed",
                                   .overImage = "bt_play_pressed",
                                   .label = "GO",
                                   .labelColor = {.defaultColor = engine::Color{0, 0, 0, 255}}});
    EXPECT_EQ(b->parent(), stage.get());
    EXPECT_EQ(b->id(), "btPlay");
    EXPECT_DOUBLE_EQ(b->x, 160);
    EXPECT_DOUBLE_EQ(b->y, 240);
    EXPECT_DOUBLE_EQ(b->defaultLook()->width(), 131);
    EXPECT_DOUBLE_EQ(b->defaultLook()->height(), 93);
    EXPECT_DOUBLE_EQ(b->overLook()->width(), 131);
    ASSERT_NE(b->labelText(), nullptr);
    EXPECT_EQ(b->labelText()->font(), "Comic Neue");
    EXPECT_DOUBLE_EQ(b->labelText()->size(), 24);
    // The label is placed relative to the button, so these are the small default shifts and not
    // screen positions.
    EXPECT_DOUBLE_EQ(b->labelText()->x, -1);
    EXPECT_DOUBLE_EQ(b->labelText()->y, 2);
    EXPECT_EQ(b->labelText()->color, (engine::Color{0, 0, 0, 255}));

    // The same description resolved into widget parameters, where the frame indices chosen from
    // the sheet can be read directly.
    auto p = S::pushButtonParams({.defaultImage = "bt_play_notpressed",
                                  .overImage = "bt_play_pressed",
                                  .labelColor = {.defaultColor = engine::Color{0, 0, 0, 255}}});
    EXPECT_EQ(p.defaultFrame, *S::generalSheetInfo()->getFrameIndex("bt_play_notpressed"));
    EXPECT_EQ(p.overFrame, *S::generalSheetInfo()->getFrameIndex("bt_play_pressed"));
    // A colour record given in part is completed from the defaults.
    EXPECT_EQ(p.labelColor.overColor, (engine::Color{30, 15, 25, 255}));

    // Pressing shows the over frame.
    touch(engine::input::TouchPhase::began, 160, 240);
    // The two looks swap visibility instead of lying over each other, so both have to be checked.
    EXPECT_TRUE(b->overLook()->isVisible);
    EXPECT_FALSE(b->defaultLook()->isVisible);
    // Pairs the began phase with its end, so that the press does not stay open.
    touch(engine::input::TouchPhase::ended, 160, 240);
}

// When both sources are strings their content does not matter: neither "any" nor "text" names a
// sheet, yet the frames and the 82 x 70 size come from the general sheet.
TEST_F(Style, ButtonNamingItsSheetsByTextUsesTheGeneralSheet) {
    auto p = S::pushButtonParams({.defaultImage = "bt_yes_notpressed",
                                  .overImage = "bt_yes_pressed",
                                  .imageSheet = std::string("any"),
                                  .sheetInfo = std::string("text")});
    ASSERT_NE(p.sheet, nullptr);
    EXPECT_EQ(p.defaultFrame, *S::generalSheetInfo()->getFrameIndex("bt_yes_notpressed"));
    EXPECT_DOUBLE_EQ(p.width, 82);
    EXPECT_DOUBLE_EQ(p.height, 70);
}

// Two strings or two objects are accepted, but a mixture is not, and neither is an explicit null.
// The message reports what was passed: a string as "string", a real sheet or info as "table", a
// null pointer as "nil". A sheet left unset with {} counts as "table", unlike a null pointer.
TEST_F(Style, ButtonWithSheetsOfTheWrongKindFails) {
    auto sheet = S::generalSheet();
    auto info = S::generalSheetInfo();
    struct Case {
        S::SheetSource sheet;
        S::SheetInfoSource info;
        const char* kinds;
    };
    for (const Case& c : {Case{std::string("General"), info, "string and table"},
                          Case{sheet, std::string("General"), "table and string"},
                          Case{std::shared_ptr<engine::ImageSheet>(), info, "nil and table"},
                          Case{{}, qv::SheetInfoRef(), "table and nil"}})
        expectError(
            [&] { S::addButton(*stage, {.imageSheet = c.sheet, .sheetInfo = c.info}); },
            std::string(
                "Style : addButton - Incorrect imageSheet or sheetInfo (table or string expected, got ") +
                c.kinds + " instead)!");
}

TEST_F(Style, ButtonWhoseFramesTheSheetLacksWarnsAndStillWorks) {
    // Has to exist before the button is made, because the warnings come while addButton runs.
    engine::log::Capture capture;
    int released = 0;
    auto b = S::addButton(
        *stage, {.onRelease = [&](const auto&) { ++released; }});  // "bt_notpressed" and "bt_pressed"
    EXPECT_EQ(capture.count("WARNING : Style : addButton - frame \"bt_notpressed\" not found"), 1u);
    EXPECT_EQ(capture.count("WARNING : Style : addButton - frame \"bt_pressed\" not found"), 1u);
    // The default place is the centre of the screen, so a press and release there must reach the
    // button even though its frames were not found.
    touch(engine::input::TouchPhase::began, 160, 240);
    touch(engine::input::TouchPhase::ended, 160, 240);
    EXPECT_EQ(released, 1);
}

// Builds one state whose frame names share a stem: true gives "bt_yes_notpressed" and
// "bt_yes_pressed", false gives the "bt_no" pair.
S::StateRecord yesNo(bool state) {
    const char* face = state ? "bt_yes" : "bt_no";
    return {.state = state,
            .button = {.defaultImage = std::string(face) + "_notpressed",
                       .overImage = std::string(face) + "_pressed"}};
}

TEST_F(Style, StateButtonDefaultsToTheOriginAndItsFirstState) {
    auto b = S::addStateButton(*stage, {.states = {yesNo(true), yesNo(false)}});
    EXPECT_EQ(b->parent(), stage.get());
    // Unlike a plain button, which defaults to the middle of the screen, a state button defaults
    // to 0, 0.
    EXPECT_DOUBLE_EQ(b->x, 0);
    EXPECT_DOUBLE_EQ(b->y, 0);
    // currentStateIndex counts from 1 while buttons() is a vector counted from 0, so state 1 is
    // buttons()[0].
    EXPECT_EQ(b->currentStateIndex(), 1);
    EXPECT_TRUE(b->buttons()[0]->isVisible);
    EXPECT_FALSE(b->buttons()[1]->isVisible);
    for (auto& button : b->buttons()) {
        EXPECT_DOUBLE_EQ(button->x, 0);  // the state's faces sit on the state button's origin
        EXPECT_DOUBLE_EQ(button->defaultLook()->width(), 82);
    }
    // initialState is matched against the state values and is not an index: false picks the second
    // record, hence index 2.
    auto off = S::addStateButton(
        *stage, {.states = {yesNo(true), yesNo(false)}, .initialState = false, .x = 50, .y = 60});
    EXPECT_EQ(off->currentStateIndex(), 2);
    EXPECT_TRUE(off->currentState() == engine::Value(false));
    EXPECT_DOUBLE_EQ(off->x, 50);
}

TEST_F(Style, StateButtonFacesShowTheirPressedFrame) {
    auto b = S::addStateButton(*stage, {.states = {yesNo(true), yesNo(false)}, .x = 160, .y = 240});
    touch(engine::input::TouchPhase::began, 160, 240);
    // The face is fetched while the finger is down and kept, so the check after the release looks
    // at the face that was pressed, whatever state the button is in by then.
    auto yes = b->currentStateButton();
    EXPECT_TRUE(yes->isPressed());
    EXPECT_TRUE(yes->overLook()->isVisible);
    touch(engine::input::TouchPhase::ended, 160, 240);
    EXPECT_FALSE(yes->isPressed());
}

// ---------------------------------------------------------------- title, colour, coins, font

TEST_F(Style, TitleBannerHangsFromTheTopOfTheScreen) {
    auto title = S::addScreenTitle(*stage);
    ASSERT_NE(title->banner(), nullptr);
    Bounds banner = title->banner()->contentBounds();
    // The banner begins 4 points above the top edge of the screen. The whole title has the same
    // top, so the text does not rise above the banner.
    EXPECT_DOUBLE_EQ(banner.yMin, -4);
    EXPECT_DOUBLE_EQ(banner.center().x, 160);
    EXPECT_DOUBLE_EQ(banner.width(), 274);
    EXPECT_DOUBLE_EQ(title->contentBounds().yMin, -4);
    EXPECT_EQ(title->title()->text(), "Title");
    EXPECT_DOUBLE_EQ(title->title()->size(), 28);
    EXPECT_EQ(title->title()->color, (engine::Color{25, 15, 30, 255}));
    // The text sits 8 points above the middle of the banner, so it is measured against the banner
    // and not against the screen.
    EXPECT_DOUBLE_EQ(title->title()->contentBounds().center().y, banner.center().y - 8);
    EXPECT_DOUBLE_EQ(title->title()->contentBounds().center().x, 160);

    // With the centre as reference point, x and y place the middle of the banner.
    auto placed = S::addScreenTitle(
        *stage, {.title = "OPTIONS", .x = 100, .y = 200, .referencePoint = engine::ReferencePoint::center});
    EXPECT_DOUBLE_EQ(placed->banner()->contentBounds().center().x, 100);
    EXPECT_DOUBLE_EQ(placed->banner()->contentBounds().center().y, 200);
}

TEST_F(Style, ColorBackgroundCoversTheScreen) {
    auto bg = S::addColorBackground(*stage, {.color = {10, 20, 30, 255}});
    EXPECT_EQ(bg->fill, (engine::Color{10, 20, 30, 255}));
    Bounds b = bg->contentBounds();
    EXPECT_DOUBLE_EQ(b.xMin, 0);
    EXPECT_DOUBLE_EQ(b.yMax, 480);
    // A smaller background keeps the default position, so it stays centred on the screen and does
    // not move to the top left.
    auto small = S::addColorBackground(*stage, {.width = 100, .height = 50});
    EXPECT_DOUBLE_EQ(small->contentBounds().center().x, 160);
    EXPECT_DOUBLE_EQ(small->contentBounds().width(), 100);
}

TEST_F(Style, CoinsHolderShowsItsValueRightOfTheCoin) {
    auto holder = S::addCoinsHolder(*stage);
    ASSERT_NE(holder->coin(), nullptr);
    ASSERT_NE(holder->holder(), nullptr);
    Bounds b = holder->contentBounds();
    EXPECT_NEAR(b.xMax, 320, 1e-9);  // top-right corner on the screen's
    EXPECT_NEAR(b.yMin, 0, 1e-9);
    EXPECT_EQ(holder->text()->text(), "0");
    EXPECT_TRUE(holder->coin()->isPlaying());
    EXPECT_EQ(holder->coin()->sequence(), game::SpriteCoins::kCoinSequence);

    // setValue takes a number or a text; both end up as the string shown.
    holder->setValue(42);
    EXPECT_EQ(holder->text()->text(), "42");
    // Bounds are read after the change, since a longer value has another width. The text must
    // still begin 5 points right of the coin, with its middle 4 points below that of the coin.
    Bounds coin = holder->coin()->contentBounds(), text = holder->text()->contentBounds();
    EXPECT_NEAR(text.xMin, coin.xMax + 5, 1e-9);
    EXPECT_NEAR(text.center().y, coin.center().y + 4, 1e-9);
    holder->setValue("many");
    EXPECT_EQ(holder->text()->text(), "many");
}

TEST_F(Style, TheGamesFontIsItsRoundedFace) {
    // A plain C string, so its characters are compared and not its address.
    EXPECT_STREQ(S::kDefaultFontName, "winniethehoop");
    EXPECT_EQ(S::defaultFont(), "Comic Neue");
    EXPECT_TRUE(engine::FontLibrary::hasFamily(S::defaultFont()));
    // The game's own name is translated to the installed family, while a name without a
    // translation, as in the next line, passes through unchanged.
    EXPECT_EQ(S::fontFamily("winniethehoop"), "Comic Neue");
    EXPECT_EQ(S::fontFamily("DejaVu Sans"), "DejaVu Sans");
    S::load();
    // Library texts named by the game's font draw in it too.
    EXPECT_EQ(qv::QVUI::resolveFont("winniethehoop"), "Comic Neue");
}

// ---------------------------------------------------------------- parallax

qv::QVMovingBackground::ImageInfo tile(double w) {
    // Layers use the same picture and differ by the width they ask for.
    return {.file = kBackTile, .width = w, .height = 64};
}

// The first layer gives no velocity and is expected to move 1 point a frame. Two frames therefore
// shift the layers left by 2, 4 and 6 points, which is the 2.0 * (i + 1) in the loops.
TEST_F(Style, ParallaxLayersStackByZIndexAndMoveWhileStarted) {
    auto g = S::addParallaxGroup(*stage, {.layers = {{.images = {tile(128)}, .offsetY = -100},
                                                     {.images = {tile(100)}, .velocity = 2},
                                                     {.images = {tile(80)}, .offsetX = 7, .velocity = 3}}});
    ASSERT_EQ(g->images().size(), 3u);
    // With the default zIndex each layer goes beneath the ones before: the first is in front.
    EXPECT_EQ(g->child(2), g->images()[0]);
    EXPECT_EQ(g->child(1), g->images()[1]);
    EXPECT_EQ(g->child(0), g->images()[2]);
    EXPECT_DOUBLE_EQ(g->images()[0]->y, -100);
    EXPECT_DOUBLE_EQ(g->images()[2]->x, 7);

    // Despite its name this returns an image, not a coordinate. It takes one from the middle of
    // the layer: the division drops the remainder, so 5 slots give slot 3.
    auto firstX = [&](int layer) {
        return g->images()[size_t(layer)]->slotImage(g->images()[size_t(layer)]->slotCount() / 2 + 1);
    };
    // The images themselves are kept, so the later checks follow the same objects and do not look
    // the slots up again.
    std::vector<DisplayObjectRef> watched = {firstX(0), firstX(1), firstX(2)};
    std::vector<double> before;
    for (auto& w : watched) before.push_back(w->x);
    g->start();
    g->start();  // a second start changes nothing
    // One listener serves the three layers, and the repeated start must not add another, or they
    // would move twice a frame.
    EXPECT_EQ(engine::runtime().events().listenerCount("enterFrame"), 1u);
    engine::runtime().advanceFrames(2);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(watched[i]->x, before[i] - 2.0 * double(i + 1)) << "layer " << i;
    g->stop();
    // The expected positions are unchanged from the first loop, so any movement after stop would
    // show.
    engine::runtime().advanceFrames(2);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(watched[i]->x, before[i] - 2.0 * double(i + 1)) << "layer " << i;

    // A zIndex of 2 lifts the second layer to the front; by default it would be child 0, beneath
    // the first.
    auto under = S::addParallaxGroup(
        *stage, {.layers = {{.images = {tile(128)}}, {.images = {tile(128)}, .zIndex = 2}}});
    EXPECT_EQ(under->child(1), under->images()[1]);
}

TEST_F(Style, ParallaxGroupStopsItsFrameListenerWhenRemoved) {
    // Counting from a baseline keeps the test independent of listeners that were there before.
    size_t baseline = engine::runtime().events().listenerCount("enterFrame");
    auto g = S::addParallaxGroup(*stage, {.layers = {{.images = {tile(128)}}}});
    g->start();
    ASSERT_EQ(engine::runtime().events().listenerCount("enterFrame"), baseline + 1);
    g->removeSelf();
    // The local reference keeps the group alive after its removal, so it can still be asked.
    EXPECT_FALSE(g->isStarted());
    EXPECT_EQ(engine::runtime().events().listenerCount("enterFrame"), baseline);

    // Removed with the group that holds it, it stops by the next frame and moves nothing more.
    auto holder = Group::create();
    stage->insert(holder);
    auto inner = S::addParallaxGroup(*holder, {.layers = {{.images = {tile(128)}}}});
    inner->start();
    // Holding the image itself allows its position to be read after its layer has left the stage.
    auto image = inner->images()[0]->slotImage(2);
    double x = image->x;
    holder->removeSelf();
    // The first frame gives the group its chance to notice that it is off the stage; the further
    // ones would reveal a listener still moving the image.
    engine::runtime().advanceFrames(3);
    EXPECT_DOUBLE_EQ(image->x, x);
    EXPECT_FALSE(inner->isStarted());
    EXPECT_EQ(engine::runtime().events().listenerCount("enterFrame"), baseline);
}

}  // namespace
