// The kit's gallery: one screen built with the kit on the headless renderer, with a tiled
// background, the border, a title, every kind of button at rest and pressed, and state buttons in
// each of their states: the review board "kit" (tests/support/Review.h).

#include <SDL.h>

#include <filesystem>

#include "engine/backend/Backend.h"
#include "engine/display/Image.h"
#include "engine/display/Text.h"
#include "qvlibrary/ui/QVStateButton.h"
#include "tests/game/style/StyleFixture.h"
#include "tests/support/Review.h"

namespace S = game::Style;
namespace fs = std::filesystem;
using engine::input::TouchPhase;

namespace {

class StyleReview : public Style {
  protected:
    void SetUp() override {
        Style::SetUp();
        // 1280 x 960 pixels at scale 2: the "-ipad" art on a screen of 640 x 480 points.
        backend = engine::Backend::create({.headless = true, .windowWidth = 1280, .windowHeight = 960});
        ASSERT_NE(backend, nullptr);
        prepare(2);
        engine::input::router().setRoot(backend->stageRef());
    }
    void TearDown() override {
        engine::input::router().reset();
        backend.reset();
        Style::TearDown();
    }

    // A caption under a piece, in the game's font.
    void caption(engine::Group& view, const std::string& text, double x, double y) {
        auto t = engine::Text::create({.text = text,
                                       .font = S::defaultFont(),
                                       .size = 13,
                                       .color = {255, 236, 170, 255},
                                       .x = x,
                                       .y = y});
        view.insert(t);
    }
    // Holds a press on whatever lies at (x, y), each press with a finger of its own.
    void press(double x, double y) {
        engine::input::TouchEvent e;
        e.id = ++finger;
        e.phase = TouchPhase::began;
        e.x = x;
        e.y = y;
        engine::input::router().dispatchTouch(e);
    }

    std::unique_ptr<engine::Backend> backend;
    int finger = 0;
};

std::shared_ptr<engine::Image> frame(const std::string& name) {
    return qv::imageFromImageSheet(S::generalSheet(), S::generalSheetInfo(), name);
}

TEST_F(StyleReview, DrawsEveryPieceOfTheKit) {
    auto& stage = backend->stage();
    auto view = engine::Group::create();
    stage.insert(view);
    const double left = qv::screenLeft(), right = qv::screenRight();
    ASSERT_DOUBLE_EQ(qv::screenWidth(), 640);

    // Background, parallax band of creatures along the bottom, border and title.
    auto bg = S::newTiledImage({.imageName = kBackTile,
                                .imageWidth = 128,
                                .imageHeight = 128,
                                .width = qv::screenWidth(),
                                .height = qv::screenHeight()});
    bg->x = qv::centerX(), bg->y = qv::centerY();
    view->insert(bg);

    auto [blocks, blocksInfo] = qv::newImageSheet(std::string(game::gameResourcesFolder) + "Blocks-sheet.png",
                                                  std::string(game::gameResourcesPath) + "Blocks-sheet");
    ASSERT_NE(blocks, nullptr);
    auto creature = [&](const char* name, double gap) {
        return qv::QVMovingBackground::ImageInfo{
            .imageSheet = blocks, .sheetInfo = blocksInfo, .imageName = name, .offsetX = gap};
    };
    auto band = S::addParallaxGroup(
        *view,
        {.layers = {{.images = {creature("red_0", 14), creature("orange_0", 14), creature("green_0", 14),
                                creature("blue_0", 14), creature("purple_0", 14), creature("aqua_0", 14)},
                     .offsetY = 218,
                     .velocity = 1},
                    {.images = {creature("white_0", 60), creature("black_0", 60), creature("gold_0", 60)},
                     .offsetY = 198,
                     .velocity = 0.5}}});
    band->images()[1]->alpha = 0.55;
    band->start();

    auto border = S::addBorder(*view, {.topLeftCorner = S::BorderPiece{.imageName = "corner_topleft"},
                                       .topRightCorner = S::BorderPiece{.imageName = "corner_topright"},
                                       .bottomRightCorner = S::BorderPiece{.imageName = "corner_botright"},
                                       .bottomLeftCorner = S::BorderPiece{.imageName = "corner_botleft"}});
    border->alpha = 0.5;
    S::addScreenTitle(*view, {.title = "THE KIT"});
    S::addCoinsHolder(
        *view, {.value = 1250, .fontColor = {255, 236, 170, 255}, .x = right - 8, .y = qv::screenTop() + 8});

    // Columns of the two halves of the screen.
    const double c1 = left + 85, c2 = left + 200, c3 = 160 + 30, c4 = 160 + 145, c5 = right - 85;
    double row1 = 110, row2 = 228, row3 = 345;

    // Push buttons of the kit: at rest and pressed.
    auto yellow = S::ButtonParams{.defaultImage = "bt_yellow_notpressed",
                                  .overImage = "bt_yellow_pressed",
                                  .label = "PLAY",
                                  .fontSize = 26};
    yellow.x = c1, yellow.y = row1;
    S::addButton(*view, yellow);
    yellow.x = c2;
    S::addButton(*view, yellow);
    press(c2, row1);
    caption(*view, "push button", (c1 + c2) / 2, row1 + 52);

    // State buttons: a yes/no switch in both states, the yes face pressed too.
    auto yesNo = [&](bool initial, double x) {
        return S::addStateButton(
            *view,
            {.states = {{.state = true,
                         .button = {.defaultImage = "bt_yes_notpressed", .overImage = "bt_yes_pressed"}},
                        {.state = false,
                         .button = {.defaultImage = "bt_no_notpressed", .overImage = "bt_no_pressed"}}},
             .initialState = initial,
             .x = x,
             .y = row1});
    };
    yesNo(true, c3);
    yesNo(false, c4);
    yesNo(true, c5);
    press(c5, row1);
    caption(*view, "yes / no / yes pressed", c4, row1 + 52);

    // The joker's three states, from the game sheet.
    auto [gameSheet, gameInfo] = qv::newImageSheet(std::string(game::gameResourcesFolder) + "Game-sheet.png",
                                                   std::string(game::gameResourcesPath) + "Game-sheet");
    ASSERT_NE(gameSheet, nullptr);
    auto face = [&](const char* state, const char* rest, const char* pressed) {
        return S::StateRecord{
            .state = state,
            .button = {
                .defaultImage = rest, .overImage = pressed, .imageSheet = gameSheet, .sheetInfo = gameInfo}};
    };
    const char* states[] = {"default", "selected", "disabled"};
    for (int i = 0; i < 3; ++i) {
        auto joker = S::addStateButton(
            *view, {.states = {face("default", "bt_item_notpressed", "bt_item_pressed"),
                               face("selected", "bt_item_pressed", "bt_item_notpressed"),
                               face("disabled", "bt_getitem_notpressed", "bt_getitem_pressed")},
                    .initialState = states[i],
                    .x = c3 - 20 + 70.0 * i,
                    .y = row2});
        EXPECT_EQ(joker->currentStateIndex(), i + 1);
    }
    caption(*view, "default / selected / disabled", c3 + 50, row2 + 54);

    // Image buttons of the library: a system-font label, an embossed one and a bitmap-font one,
    // each at rest and pressed.
    auto imageButton = [&](const char* color, qv::QVUI::ButtonParams p, double x, double y) {
        p.defaultSrc = engine::DisplayObjectRef(frame(std::string("bt_") + color + "_notpressed"));
        p.overSrc = engine::DisplayObjectRef(frame(std::string("bt_") + color + "_pressed"));
        p.font = S::kDefaultFontName;
        p.x = x, p.y = y;
        auto b = qv::QVUI::newButton(std::move(p));
        view->insert(b);
        return b;
    };
    for (double x : {c1, c2}) {
        imageButton("red", {.text = "ACHIEV", .size = 20, .offsetY = 4}, x, row2);
        if (x == c2) press(x, row2);
    }
    caption(*view, "image button", (c1 + c2) / 2, row2 + 50);
    for (double x : {c1, c2}) {
        imageButton(
            "blue",
            {.text = "BACK", .size = 24, .textColor = {255, 250, 230, 255}, .offsetY = 6, .emboss = true}, x,
            row3);
        if (x == c2) press(x, row3);
    }
    caption(*view, "embossed label", (c1 + c2) / 2, row3 + 50);
    for (double x : {c3 - 5, c3 + 103}) {
        auto b = imageButton("yellow", {.text = "HARD", .isBitmapFont = true, .offsetY = 6, .fontScale = 1.1},
                             x, row3);
        b->getBitmapText()->color = {120, 60, 20, 255};
        if (x != c3 - 5) press(x, row3);
    }
    caption(*view, "bitmap-font label", c3 + 49, row3 + 50);

    // A cycle button of the two option faces: it shows YES; pressed, its over image.
    auto cycle =
        qv::QVStateButton::newCycleButton({.buttons = {frame("bt_yes_notpressed"), frame("bt_no_notpressed")},
                                           .buttonsOver = {frame("bt_yes_pressed"), frame("bt_no_pressed")},
                                           .defaultVisible = 1});
    cycle->x = c5 + 15, cycle->y = row3;
    view->insert(cycle);
    press(c5 + 15, row3);
    caption(*view, "cycle (pressed)", c5 + 15, row3 + 50);

    // A label and a paragraph of the library.
    auto label = qv::QVUI::newLabel({.bounds = qv::QVUI::LabelBounds{c5 - 45, row2 - 20, 120, 0},
                                     .text = "Level 12",
                                     .size = 20,
                                     .font = S::kDefaultFontName,
                                     .textColor = {255, 255, 255, 255},
                                     .align = "left",
                                     .shadow = true});
    view->insert(label);
    auto paragraph = qv::QVUI::newParagraph(
        "Join three blocks of one colour to make a double one.", 18,
        {.size = 12, .font = S::kDefaultFontName, .color = engine::Color{235, 220, 255, 255}});
    paragraph->x = c5 - 45, paragraph->y = row2 - 10;
    view->insert(paragraph);

    engine::runtime().advanceFrames(40);
    ASSERT_TRUE(testsupport::drawReviewBoard(*backend, "kit"));

    // The band moved while the frames ran, and every pressed piece still shows its press.
    EXPECT_TRUE(band->isStarted());
    EXPECT_EQ(engine::input::router().activeTouchCount(), size_t(finger));

    // The picture is the whole window, drawn to its edges (the tiled background covers it).
    auto shot = backend->capture();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 1280);
    EXPECT_EQ(shot->h, 960);
    SDL_LockSurface(shot.get());
    auto pixel = [&](int x, int y) { return static_cast<uint32_t*>(shot->pixels)[y * shot->pitch / 4 + x]; };
    for (auto [x, y] : {std::pair{2, 2}, std::pair{1277, 2}, std::pair{2, 957}, std::pair{640, 480}})
        EXPECT_NE(pixel(x, y) & 0xffffff, 0u) << x << "," << y;
    SDL_UnlockSurface(shot.get());
}

}  // namespace
