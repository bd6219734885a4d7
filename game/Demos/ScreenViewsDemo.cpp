/*
 * Builds a screen with a map of creature tiles above a scrolling list, and turns a demo's name
 * into its screen module. demoScreenModule hands build and leave to the screen system; build fills
 * one Visit, held in visit(), which the tile and row makers, the tap handler and parts() all read,
 * until leave destroys it. The Visit and its image sheet are set up before the list and the map,
 * because their content callbacks draw from that sheet. The order of insertion matters as well:
 * the list goes in before the strip that hides its upper rows.
 */
#include "game/Demos/ScreenViewsDemo.h"

#include <array>
#include <string>
#include <vector>

#include "engine/display/Shapes.h"
#include "engine/display/Text.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/Demos/GameOverDemo.h"
#include "game/Screens/ScreenSupport.h"
#include "game/Screens/Style.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVUtil.h"

namespace game {

namespace ScreenViewsDemo {

namespace {

using engine::DisplayObjectRef;

const engine::Color kBackground{34, 40, 62, 255};
constexpr std::array<const char*, 6> kCreatures{"red_0",  "orange_0", "green_0",
                                                "blue_0", "purple_0", "aqua_0"};
constexpr std::array<engine::Color, 4> kTileColors{
    engine::Color{250, 226, 170, 255}, engine::Color{200, 232, 190, 255}, engine::Color{190, 214, 244, 255},
    engine::Color{238, 200, 224, 255}};
constexpr double kListTop = 270;  // the first row's centre: its background is centred on its origin

// All that one showing of the screen owns. The sheet and its info come as a pair from one load and
// are used together to pick a creature's image.
struct Visit {
    Parts parts;
    std::shared_ptr<engine::ImageSheet> sheet;
    qv::SheetInfoRef info;
    engine::Connection backKey;
};

// Holds a Visit only between build and leave. Callbacks that may run outside that span test it
// first.
std::unique_ptr<Visit>& visit() {
    static std::unique_ptr<Visit> v;
    return v;
}

// Turns a 0-based index, counted along the rows, into 1-based "row, column": with 24 tiles a side,
// index 25 gives "2, 2".
std::string tileName(int index) {
    return std::to_string(index / kTiles + 1) + ", " + std::to_string(index % kTiles + 1);
}

// Spreads the creatures so that neighbours differ: indexes 0, 1, 2 and 3 give 0, 7, 3 and 10 after
// the % 11, and so names 0, 1, 3 and 4. The pattern repeats every 11 tiles. Gives nullptr without
// a sheet, and callers then leave the image out.
DisplayObjectRef creature(int index) {
    auto& v = visit();
    if (!v || !v->sheet) return nullptr;
    return qv::imageFromImageSheet(v->sheet, v->info, kCreatures[size_t(index * 7 % 11) % kCreatures.size()]);
}

DisplayObjectRef makeTile(int index) {
    auto tile = engine::Group::create();
    int row = index / kTiles, column = index % kTiles;
    // The colour index joins two checkerboards: single tiles choose within a pair of colours,
    // blocks of 4 by 4 choose the pair. Row 1, column 4 gives 5 % 2 + 1 * 2 = 3, the last colour.
    // The 4 points taken off the size leave a gap between tiles.
    tile->insert(engine::RoundedRect::create(
        {.x = kTileSize / 2,
         .y = kTileSize / 2,
         .width = kTileSize - 4,
         .height = kTileSize - 4,
         .cornerRadius = 9,
         .fill = kTileColors[size_t((row + column) % 2 + (row / 4 + column / 4) % 2 * 2)]}));
    if (auto image = creature(index)) {
        image->x = kTileSize / 2;
        image->y = kTileSize / 2 - 4;
        image->xScale = image->yScale = 0.9;
        tile->insert(image);
    }
    auto label = engine::Text::create({.text = tileName(index),
                                       .font = Style::defaultFont(),
                                       .size = 9,
                                       .color = {70, 60, 90, 255},
                                       .x = kTileSize / 2,
                                       .y = kTileSize - 9});
    tile->insert(label);
    return tile;
}

std::vector<qv::QVGroupManager::Element> tiles() {
    std::vector<qv::QVGroupManager::Element> elements;
    // Positions are in the map's own coordinates, so element 25 stands at 56, 56. The index is
    // captured by value because the maker can run after this loop has ended.
    for (int i = 0; i < kTiles * kTiles; ++i)
        elements.push_back({.x = (i % kTiles) * kTileSize,
                            .y = (i / kTiles) * kTileSize,
                            .width = kTileSize,
                            .height = kTileSize,
                            .create = [i](qv::QVGroupManager::Element&) { return makeTile(i); }});
    return elements;
}

// The row's data is its 0-based number. There are more rows than the 576 tiles, so numbers wrap:
// 600 shows "Row 601" with tile 600 % 576 = 24, named "2, 1".
DisplayObjectRef rowContent(const engine::Value& data) {
    int index = int(data.asNumber());
    auto content = engine::Group::create();
    if (auto image = creature(index % (kTiles * kTiles))) {
        image->x = 36;
        image->xScale = image->yScale = 0.65;
        content->insert(image);
    }
    auto text = engine::Text::create(
        {.text = "Row " + std::to_string(index + 1) + "   tile " + tileName(index % (kTiles * kTiles)),
         .font = Style::defaultFont(),
         .size = 17,
         .color = {255, 236, 160, 255},
         .referencePoint = engine::ReferencePoint::centerLeft});
    text->x = 62;
    content->insert(text);
    return content;
}

// A tapped row moves the map until its tile is in the middle of the window.
bool onRowRelease(const engine::input::TouchEvent& e) {
    auto& v = visit();
    auto row = std::dynamic_pointer_cast<qv::QVTableView::ListItem>(e.target);
    // The list is made before the scrolling, so the scrolling can still be null here. The touch
    // counts as handled in either case.
    if (!v || !row || !v->parts.scrolling) return true;
    // Row ids count from 1, the tile indexes from 0.
    int index = (row->id - 1) % (kTiles * kTiles);
    auto& map = *v->parts.map;
    // Adding 0.5 aims at the tile's middle: tile 24 (row 1, column 0) has its centre at 28, 84 in
    // the map. The conversion to content coordinates takes in where the map has been moved or
    // zoomed to.
    engine::Point centre =
        map.localToContent((index % kTiles + 0.5) * kTileSize, (index / kTiles + 0.5) * kTileSize);
    v->parts.scrolling->focusOnPoint(centre.x, centre.y);
    return true;
}

// Replaces any former Visit. The reference v names the static holder, so it stays valid across the
// assignment.
void build(engine::Group& view) {
    auto& v = visit();
    v = std::make_unique<Visit>();
    std::tie(v->sheet, v->info) = qv::newImageSheet(std::string(gameResourcesFolder) + "Blocks-sheet.png",
                                                    std::string(gameResourcesPath) + "Blocks-sheet");
    auto fill = [&](double top, double bottom) {
        view.insert(engine::Rect::create({.x = qv::screenLeft(),
                                          .y = top,
                                          .width = qv::screenWidth(),
                                          .height = bottom - top,
                                          .fill = kBackground,
                                          .referencePoint = engine::ReferencePoint::topLeft}));
    };
    fill(qv::screenTop(), qv::screenBottom());

    std::vector<engine::Value> rows;
    for (int i = 0; i < kRows; ++i) rows.push_back(i);
    v->parts.list =
        qv::QVTableView::newList({.data = rows,
                                  .defaultFile = std::string(generalResourcesFolder) + "bg_coin_holder.png",
                                  .over = std::string(generalResourcesFolder) + "mask_level_fill.png",
                                  .bgWidth = 300,
                                  .bgHeight = 54,
                                  .onRelease = onRowRelease,
                                  .top = kListTop,
                                  .bottom = 10,
                                  .offsetX = 10,
                                  .callback = rowContent});
    // The first row's background reaches from 243 to 297, 27 points either side of its centre. The
    // strip inserted next ends at 241, so it hides rows scrolled above the list without cutting
    // into the first one at rest.
    view.insert(v->parts.list);
    // Rows scrolled up pass under the map's part of the screen.
    fill(qv::screenTop(), kListTop - 29);
    view.insert(engine::Text::create({.text = "drag, flick or pinch the map; tap a row",
                                      .font = Style::defaultFont(),
                                      .size = 12,
                                      .color = {200, 210, 235, 255},
                                      .x = qv::centerX(),
                                      .y = 13}));

    v->parts.map = qv::QVGroupManager::create({.elements = tiles()});
    v->parts.map->x = kWindow.xMin;
    v->parts.map->y = kWindow.yMin;
    view.insert(v->parts.map);
    const auto& w = kWindow;
    v->parts.scrolling = qv::QVBigMapScroll::addMapScrolling(
        v->parts.map, w, {.width = 8},
        qv::QVMapScroll::MaskParams{.maskFile = std::string(gameResourcesFolder) + "mask_grid.png",
                                    .centerX = (w.xMin + w.xMax) / 2,
                                    .centerY = (w.yMin + w.yMax) / 2},
        2.0, v->parts.map->movementCallbacks());
    // The board's mask, stretched over this window.
    v->parts.scrolling->maskScaleX = (w.xMax - w.xMin) / 306;
    // With the window 290 by 200 points, the two scales come to about 0.95 and 0.66.
    v->parts.scrolling->maskScaleY = (w.yMax - w.yMin) / 305;
    v->parts.map->onMoving();  // the tiles for where the map now stands

    // The connection is kept in the Visit, so it goes when leave resets that.
    v->backKey = onBackKeyRelease([] { engine::runtime().exit(); });
}

// The list is cleaned up while the Visit still exists; resetting first would lose the pointer
// needed for it.
void leave() {
    auto& v = visit();
    if (!v) return;
    if (v->parts.list) v->parts.list->cleanUp();
    v.reset();
}

}  // namespace

// The pointer leads into the current Visit, so it must not be kept past leave or another build.
const Parts* parts() {
    return visit() ? &visit()->parts : nullptr;
}

}  // namespace ScreenViewsDemo

// An unknown name registers nothing and gives the empty string.
std::string demoScreenModule(const std::string& name) {
    if (name == "gameover") return registerGameOverDemo();
    if (name != "views") return {};
    registerScreen(viewsDemoModule, {.created = ScreenViewsDemo::build, .willExit = ScreenViewsDemo::leave});
    return viewsDemoModule;
}

}  // namespace game
