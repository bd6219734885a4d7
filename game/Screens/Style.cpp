/*
 * Turns parameter records into display groups, drawing on one shared kit that holds the General
 * sheet and its description. Leaving a sheet out leads through generalSheet() or
 * generalSheetInfo() to load(), so the kit fills itself on first need. Tiled images, tiled sprites
 * and tiled border pieces share one layout path: a callback makes a tile, the line builders repeat
 * it until the wanted size is covered, and the result is then resized to fit. Plain and state
 * buttons both go through pushButtonParams(). Composite groups are filled around a local origin
 * first, then get their reference point and position, and are inserted into the caller's group
 * last.
 */
#include "game/Screens/Style.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/runtime/Runtime.h"
#include "game/Sprites/SpriteCoins.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/ui/QVUI.h"

namespace game::Style {

using engine::DisplayObjectRef;
using engine::Group;
using engine::ReferencePoint;

namespace {

// The free rounded face that stands for the game's font.
constexpr const char* kGameFamily = "Comic Neue";

// The state shared by the functions below. The sheet and its description are opened as a pair and
// belong together, since frame indexes looked up in one are used on the other.
struct Kit {
    bool loaded = false;
    std::shared_ptr<engine::ImageSheet> sheet;
    qv::SheetInfoRef info;
};

// The static is built on the first call, so it does not depend on the order in which globals of
// other source files are initialised.
Kit& kit() {
    static Kit k;
    return k;
}

// Opens a new pair on each call and leaves the kit alone; load() stores the result, while
// pushButtonParams() hands it to a single button.
std::pair<std::shared_ptr<engine::ImageSheet>, qv::SheetInfoRef> openGeneralSheet() {
    return qv::newImageSheet(std::string(generalResourcesFolder) + "General.png", generalSheetName);
}

// The scale's sign is dropped so that a mirrored object still has a positive size: width 50 at
// xScale -1 gives 50. The tiling loops rely on this to move forward.
double contentWidthOf(const engine::DisplayObject& o) {
    return o.width() * std::abs(o.xScale);
}
double contentHeightOf(const engine::DisplayObject& o) {
    return o.height() * std::abs(o.yScale);
}

using TileMaker = std::function<DisplayObjectRef()>;

// A row of tiles from x = 0 while x < width, brought to exactly width and centred on `at`.
std::shared_ptr<Group> addNewHorizontalLine(const TileMaker& makeTile, double width, double tileOffsetX,
                                            engine::Point at) {
    // The last tile may overshoot, and the final setWidth() takes that back. For width 300 with
    // 128-wide tiles and no gap, tiles go to 0, 128 and 256, spanning 384, and the row is then
    // squeezed to 300. With a gap of -28 the step is 100, so tiles go to 0, 100 and 200, spanning
    // 328 before the squeeze.
    auto row = Group::create();
    for (double x = 0; x < width;) {
        auto tile = makeTile();
        tile->x = x, tile->y = 0;
        row->insert(tile);
        double step = contentWidthOf(*tile) + tileOffsetX;
        // A step of zero or less would leave x below width for good and the loop would keep adding
        // tiles. A negative gap is fine as long as it is smaller in size than the tile, and zero
        // fails here too.
        engine::qvAssert(step > 0,
                         "ERROR: Style : addNewHorizontalLine - tileOffsetX + tile width is negative");
        x += step;
    }
    row->setReferencePoint(ReferencePoint::center);
    row->x = at.x, row->y = at.y;
    row->setWidth(width);
    return row;
}

// The same scheme as the horizontal line, turned to run down y: the step comes from the tile's
// scaled height plus tileOffsetY, and the overshoot is taken back by setHeight().
std::shared_ptr<Group> addNewVerticalLine(const TileMaker& makeTile, double height, double tileOffsetY,
                                          engine::Point at) {
    auto column = Group::create();
    for (double y = 0; y < height;) {
        auto tile = makeTile();
        tile->x = 0, tile->y = y;
        column->insert(tile);
        double step = contentHeightOf(*tile) + tileOffsetY;
        engine::qvAssert(step > 0,
                         "ERROR: Style : addNewVerticalLine - tileOffsetY + tile height is negative");
        y += step;
    }
    column->setReferencePoint(ReferencePoint::center);
    column->x = at.x, column->y = at.y;
    column->setHeight(height);
    return column;
}

std::shared_ptr<Group> addNewBlock(const TileMaker& makeTile, double width, double height, double tileOffsetX,
                                   double tileOffsetY) {
    // Stacks complete rows. Each row already has the exact width, so only the height is corrected
    // at the end: for height 200 and rows 128 high, rows go to 0 and 128, and their 256 is brought
    // to 200.
    auto block = Group::create();
    for (double y = 0; y < height;) {
        auto row = addNewHorizontalLine(makeTile, width, tileOffsetX, {0, y});
        block->insert(row);
        // The advance is measured from the finished row, because the tile height is not known
        // here; the callback decides it.
        double step = contentHeightOf(*row) + tileOffsetY;
        engine::qvAssert(step > 0, "ERROR: Style : addNewBlock - tileOffsetY + line height is negative");
        y += step;
    }
    block->setReferencePoint(ReferencePoint::center);
    block->x = 0, block->y = 0;
    block->setHeight(height);
    return block;
}

std::shared_ptr<Group> tile(const TileMaker& makeTile, double width, double height, double tileOffsetX,
                            double tileOffsetY) {
    std::shared_ptr<Group> out;
    // The area's sizes choose the layout: 300 x 200 gives a block, 300 x 0 a single row, 0 x 200 a
    // single column. In the single-line cases the tile keeps its own size across the line.
    if (width > 0 && height > 0)
        out = addNewBlock(makeTile, width, height, tileOffsetX, tileOffsetY);
    else if (width > 0)
        out = addNewHorizontalLine(makeTile, width, tileOffsetX, {0, 0});
    else
        out = addNewVerticalLine(makeTile, height, tileOffsetY, {0, 0});
    out->setReferencePoint(ReferencePoint::center);
    return out;
}

// A transparent stand-in for a picture that could not be made (its WARNING line is printed),
// so that layouts keep their shape.
DisplayObjectRef standIn(double w, double h) {
    return engine::Rect::create({.width = w, .height = h, .fill = {0, 0, 0, 0}});
}

// Text is passed through as it is, and a value that is neither text, number nor boolean gives an
// empty string.
std::string valueText(const engine::Value& v) {
    if (v.isText()) return v.asText();
    if (v.isNumber()) {
        double n = v.asNumber();
        char buf[64];
        // Whole numbers below 1e15 in size are printed digit by digit, which a double holds
        // exactly and a long long has room for, so 1234567 stays "1234567". Other numbers use %g
        // with its six significant digits: 2.5 stays "2.5", but 1234567.5 becomes "1.23457e+06".
        if (v.isInteger() && std::abs(n) < 1e15)
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(n));
        else
            std::snprintf(buf, sizeof buf, "%g", n);
        return buf;
    }
    if (v.isBoolean()) return v.asBoolean() ? "true" : "false";
    return {};
}

// Names the kind of source for the error text in pushButtonParams(). An empty pointer is reported
// as "nil", which tells it apart from a source that was left out.
const char* kindOf(const SheetSource& s) {
    if (std::holds_alternative<std::string>(s)) return "string";
    if (auto p = std::get_if<std::shared_ptr<engine::ImageSheet>>(&s)) return *p ? "table" : "nil";
    return "table";  // absent: the kit's own sheet
}

const char* kindOf(const SheetInfoSource& s) {
    if (std::holds_alternative<std::string>(s)) return "string";
    if (auto p = std::get_if<qv::SheetInfoRef>(&s)) return *p ? "table" : "nil";
    return "table";
}

}  // namespace

// ---------------------------------------------------------------- the kit and its font

const std::string& defaultFont() {
    // Being static, the string outlives every caller, so the returned reference can be kept.
    static const std::string family = kGameFamily;
    return family;
}

std::string fontFamily(const std::string& font) {
    // The game's own name is answered here without asking QVUI, so the result does not depend on
    // load() having registered the font.
    if (font == kDefaultFontName) return defaultFont();
    return qv::QVUI::resolveFont(font);
}

void load() {
    Kit& k = kit();
    if (k.loaded) return;
    // Set before the work starts, so a call that comes back into load() during the steps below
    // returns at once instead of recursing. It also means that a failed opening is not tried again
    // until unload() clears the flag.
    k.loaded = true;
    std::tie(k.sheet, k.info) = openGeneralSheet();
    SpriteCoins::load();
    // Library texts made in the game's font name draw in its family too.
    qv::QVUI::registerGlobalFont(kGameFamily, kDefaultFontName);
}

void unload() {
    // Replacing the whole record drops the kit's share of the sheet and clears the flag, so the
    // next accessor opens it again. Objects holding their own pointer keep the old sheet alive.
    // The coin sprites and the font registration are not undone here.
    kit() = Kit{};
}

// Returns a reference into the kit, not a copy: one kept across unload() reads as empty until the
// next load(). Copy the pointer to hold on to the sheet.
const std::shared_ptr<engine::ImageSheet>& generalSheet() {
    load();
    return kit().sheet;
}

const qv::SheetInfoRef& generalSheetInfo() {
    load();
    return kit().info;
}

// ---------------------------------------------------------------- colour background

std::shared_ptr<engine::Rect> addColorBackground(Group& group, const ColorBackgroundParams& params) {
    // Only an absent size falls back to the screen's; a given 0 is used as 0.
    auto rect = engine::Rect::create({.x = qv::centerX(),
                                      .y = qv::centerY(),
                                      .width = params.width.value_or(qv::screenWidth()),
                                      .height = params.height.value_or(qv::screenHeight()),
                                      .fill = params.color});
    group.insert(rect);
    return rect;
}

// ---------------------------------------------------------------- parallax

std::shared_ptr<ParallaxGroup> ParallaxGroup::create(const ParallaxParams& params) {
    // The constructor is private, so std::make_shared cannot reach it and the object is created
    // with new.
    std::shared_ptr<ParallaxGroup> g(new ParallaxGroup());
    for (const ParallaxLayer& layer : params.layers) {
        auto band = qv::QVMovingBackground::create(
            {.images = layer.images, .sense = layer.sense, .velocity = layer.velocity});
        // Added to the position the band was created with, so the offsets are shifts and not
        // absolute coordinates.
        band->x += layer.offsetX;
        band->y += layer.offsetY;
        // zIndex counts from 1 and the group position from 0, so 1 goes to position 0. The clamp
        // also sends 0 and negative values there; without it they would turn into a huge size_t.
        g->insert(size_t(std::max(0, layer.zIndex - 1)), band);
        // Kept in record order, whatever the drawing order is, so images()[i] belongs to
        // layers[i].
        g->images_.push_back(band);
    }
    g->setReferencePoint(ReferencePoint::center);
    return g;
}

ParallaxGroup::~ParallaxGroup() = default;

void ParallaxGroup::start() {
    // A second listener would move the layers twice per frame, and a removed group must not begin
    // listening again.
    if (isStarted() || !isAlive()) return;
    // The listener holds the group weakly. A strong pointer in the callback would let the listener
    // keep alive the very group whose end should release it.
    std::weak_ptr<ParallaxGroup> weak = std::static_pointer_cast<ParallaxGroup>(self());
    // Owned by the group: once it (or a group holding it) is removed, the listener goes.
    frame_ = engine::runtime().addFrameListener(
        [weak](const engine::Table&) {
            if (auto g = weak.lock())
                for (auto& layer : g->images_) layer->moveBackground();
        },
        engine::WeakOwner(self()));
}

void ParallaxGroup::stop() {
    // isStarted() reads this same connection, so after a stop start() can connect again; the
    // layers stay where they were and go on from there.
    frame_.disconnect();
}

void ParallaxGroup::removeSelf() {
    // Disconnects before the group is taken apart, so no later frame moves the layers of a removed
    // group.
    stop();
    Group::removeSelf();
}

std::shared_ptr<ParallaxGroup> addParallaxGroup(Group& group, const ParallaxParams& params) {
    auto g = ParallaxGroup::create(params);
    group.insert(g);
    return g;
}

// ---------------------------------------------------------------- tiling

std::shared_ptr<Group> newTiledImage(const TiledImageParams& p) {
    std::optional<int> frame;
    // Looked up once for all tiles. When a sheet or description is missing, or the name is not a
    // frame, this stays empty and imageName is loaded as an image file instead.
    if (p.imageSheet && p.sheetInfo) frame = p.sheetInfo->getFrameIndex(p.imageName);
    // Runs once per tile, since each position needs its own display object. Capturing by reference
    // is fine because tile() finishes with the callback before this function returns.
    TileMaker make = [&]() -> DisplayObjectRef {
        if (frame) {
            auto image = qv::imageFromImageSheet(p.imageSheet, p.sheetInfo, *frame);
            if (!image) return standIn(p.imageWidth, p.imageHeight);
            // The frame is resized only when both sizes are given; with just one of them it keeps
            // its natural size.
            if (p.imageWidth > 0 && p.imageHeight > 0)
                image->setWidth(p.imageWidth), image->setHeight(p.imageHeight);
            return image;
        }
        if (auto image = engine::Image::create(p.imageName, p.imageWidth, p.imageHeight)) return image;
        return standIn(p.imageWidth, p.imageHeight);
    };
    return tile(make, p.width, p.height, p.tileOffsetX, p.tileOffsetY);
}

void TiledSpriteGroup::play() {
    // sprites() returns a fresh list of strong pointers, so the loop does not walk the member list
    // itself. The same holds for pause() and setSequence().
    for (auto& s : sprites()) s->play();
}

void TiledSpriteGroup::pause() {
    for (auto& s : sprites()) s->pause();
}

void TiledSpriteGroup::setSequence(const std::string& name) {
    for (auto& s : sprites()) s->setSequence(name);
}

std::vector<std::shared_ptr<engine::Sprite>> TiledSpriteGroup::sprites() const {
    std::vector<std::shared_ptr<engine::Sprite>> out;
    // Sprites that were destroyed fail to lock, and ones removed but still held elsewhere fail
    // isAlive(), so both kinds drop out of the result. The stored list itself is not pruned.
    for (auto& w : sprites_)
        if (auto s = w.lock(); s && s->isAlive()) out.push_back(s);
    return out;
}

std::shared_ptr<TiledSpriteGroup> newTiledSprite(const TiledSpriteParams& p) {
    std::shared_ptr<TiledSpriteGroup> out(new TiledSpriteGroup());
    // Collects the sprites as they are made, because in a block they sit inside row groups and are
    // not direct children of the result.
    std::vector<std::weak_ptr<engine::Sprite>> made;
    TileMaker make = [&]() -> DisplayObjectRef {
        auto sprite = qv::newSprite(p.imageSheet, p.sequenceData, p.sheetInfo);
        if (!sprite) return standIn(0, 0);
        sprite->setSequence(p.sequenceName);
        made.push_back(sprite);
        return sprite;
    };
    auto laid = tile(make, p.width, p.height, p.tileOffsetX, p.tileOffsetY);
    // The layout group's placement carries over to the returned group, which holds its tiles.
    out->xScale = laid->xScale, out->yScale = laid->yScale;
    // Copied first, so that moving the objects into the new group cannot disturb the list being
    // walked. For a block the children are whole rows, which keep their own scale as they move.
    std::vector<DisplayObjectRef> children = laid->children();
    for (auto& c : children) out->insert(c);
    out->setReferencePoint(ReferencePoint::center);
    out->x = laid->x, out->y = laid->y;
    out->sprites_ = std::move(made);
    return out;
}

std::shared_ptr<TiledSpriteGroup> newTiledSprite(const std::string& sequenceName,
                                                 const std::vector<engine::SpriteSequence>& sequenceData,
                                                 const std::shared_ptr<engine::ImageSheet>& imageSheet,
                                                 double tileOffsetX, double tileOffsetY, double width,
                                                 double height) {
    // sheetInfo stays empty in this form.
    return newTiledSprite({.sequenceName = sequenceName,
                           .sequenceData = sequenceData,
                           .imageSheet = imageSheet,
                           .tileOffsetX = tileOffsetX,
                           .tileOffsetY = tileOffsetY,
                           .width = width,
                           .height = height});
}

// ---------------------------------------------------------------- border

std::shared_ptr<Group> addBorder(Group& group, const BorderParams& p) {
    // An absent sheet means the kit's, while the description is always found by name. A caller
    // passing its own sheet therefore has to name the matching description as well.
    auto sheet = p.imageSheet ? p.imageSheet : generalSheet();
    auto info = qv::scaledImageSheet(p.sheetInfoName);
    double W = p.width.value_or(qv::screenWidth()), H = p.height.value_or(qv::screenHeight());
    auto border = Group::create();
    // Fixes the border's extent at W x H even if few pieces are given, so that the centre set at
    // the end is the frame's centre. The pieces are placed in coordinates from -W/2 to W/2 and
    // -H/2 to H/2.
    border->insert(engine::Rect::create({.width = W, .height = H, .fill = {0, 0, 0, 0}}));

    enum class Side { horizontal, vertical, corner };
    // For a tiled piece, the side decides which dimension receives the length. The other one comes
    // from the piece, or is 0, which makes newTiledImage() lay a single row or column. An untiled
    // piece is simply its frame.
    auto make = [&](const BorderPiece& piece, Side side, double length) -> DisplayObjectRef {
        if (piece.tiled)
            return newTiledImage({.imageName = piece.imageName,
                                  .imageWidth = piece.imageWidth,
                                  .imageHeight = piece.imageHeight,
                                  .imageSheet = sheet,
                                  .sheetInfo = info,
                                  .tileOffsetX = piece.tileOffsetX,
                                  .tileOffsetY = piece.tileOffsetY,
                                  .width = side == Side::horizontal ? length : piece.width.value_or(0),
                                  .height = side == Side::vertical ? length : piece.height.value_or(0)});
        return qv::imageFromImageSheet(sheet, info, piece.imageName);
    };
    auto edge = [&](const std::optional<BorderPiece>& piece, bool top, bool horizontal) {
        if (!piece) return;
        double length = horizontal ? piece->width.value_or(W) : piece->height.value_or(H);
        auto o = make(*piece, horizontal ? Side::horizontal : Side::vertical, length);
        if (!o) return;
        if (horizontal) {
            // Stretches an untiled frame to the full length as well. It comes before the height is
            // measured, so the placement below uses the piece as it will be shown.
            o->setWidth(length);
            double h = contentHeightOf(*o);
            // Half the piece's height keeps it inside the frame: with H 480 and a piece 20 high,
            // the top edge goes to y -230 and the bottom edge to 230.
            o->y = top ? -H / 2 + h / 2 : H / 2 - h / 2;
            // The left inset wins when both are set, and with neither the edge is centred. With W
            // 320 and length 280, insetLeft 20 gives -160 + 140 + 20 = 0, while insetRight 30
            // alone gives 160 - 140 - 30 = -10.
            o->x = piece->insetLeft != 0    ? -W / 2 + length / 2 + piece->insetLeft
                   : piece->insetRight != 0 ? W / 2 - length / 2 - piece->insetRight
                                            : 0;
        } else {
            o->setHeight(length);
            double w = contentWidthOf(*o);
            o->x = top ? -W / 2 + w / 2 : W / 2 - w / 2;  // `top` stands for the left edge here
            o->y = piece->insetTop != 0      ? -H / 2 + length / 2 + piece->insetTop
                   : piece->insetBottom != 0 ? H / 2 - length / 2 - piece->insetBottom
                                             : 0;
        }
        border->insert(o);
    };
    edge(p.topBorder, true, true);
    edge(p.bottomBorder, false, true);
    edge(p.leftBorder, true, false);
    edge(p.rightBorder, false, false);

    auto corner = [&](const std::optional<BorderPiece>& piece, bool left, bool top) {
        if (!piece) return;
        auto o = make(*piece, Side::corner, 0);
        if (!o) return;
        double w = contentWidthOf(*o), h = contentHeightOf(*o);
        // A corner uses the insets of the two sides it touches. With W 320, a left corner 40 wide
        // and insetLeft 5 stands at -160 + 20 + 5 = -135, so its outer side is 5 inside the frame.
        o->x = left ? -W / 2 + w / 2 + piece->insetLeft : W / 2 - w / 2 - piece->insetRight;
        o->y = top ? -H / 2 + h / 2 + piece->insetTop : H / 2 - h / 2 - piece->insetBottom;
        border->insert(o);
    };
    // Corners are inserted after the edges, so they are drawn over the edge ends they meet.
    corner(p.topLeftCorner, true, true);
    corner(p.topRightCorner, false, true);
    corner(p.bottomRightCorner, false, false);
    corner(p.bottomLeftCorner, true, false);

    border->setReferencePoint(ReferencePoint::center);
    border->x = p.x.value_or(qv::centerX());
    border->y = p.y.value_or(qv::centerY());
    group.insert(border);
    return border;
}

// ---------------------------------------------------------------- buttons

engine::widget::PushButton::Params pushButtonParams(const ButtonParams& p) {
    std::shared_ptr<engine::ImageSheet> sheet;
    qv::SheetInfoRef info;
    bool sheetIsText = std::holds_alternative<std::string>(p.imageSheet);
    bool infoIsText = std::holds_alternative<std::string>(p.sheetInfo);
    // The text itself is not read; what counts is that both sources are text. Every such call
    // opens the sheet again, so a caller making many buttons shares one sheet by leaving the
    // sources out.
    if (sheetIsText && infoIsText) {
        // Sheets named by text are always the General sheet, opened afresh.
        std::tie(sheet, info) = openGeneralSheet();
    } else {
        auto givenSheet = std::get_if<std::shared_ptr<engine::ImageSheet>>(&p.imageSheet);
        auto givenInfo = std::get_if<qv::SheetInfoRef>(&p.sheetInfo);
        // Text for one source and not the other is refused, and so is a pointer given explicitly
        // but empty. A source left out is valid and takes the kit's object below.
        if (sheetIsText || infoIsText || (givenSheet && !*givenSheet) || (givenInfo && !*givenInfo))
            throw engine::QVError(
                std::string("Style : addButton - Incorrect imageSheet or sheetInfo (table or string "
                            "expected, got ") +
                kindOf(p.imageSheet) + " and " + kindOf(p.sheetInfo) + " instead)!");
        sheet = givenSheet ? *givenSheet : generalSheet();
        info = givenInfo ? *givenInfo : generalSheetInfo();
    }
    // A missing frame does not stop the button from being built: it is logged and becomes index 0,
    // which the size lookup below treats as no frame.
    auto frameOf = [&](const std::string& name) {
        std::optional<int> index = info ? info->getFrameIndex(name) : std::nullopt;
        if (!index)
            engine::log::warning("WARNING : Style : addButton - frame \"" + name +
                                 "\" not found in the sheet");
        return index.value_or(0);
    };
    engine::widget::PushButton::Params out;
    out.id = p.id;
    out.sheet = sheet;
    out.defaultFrame = frameOf(p.defaultImage);
    out.overFrame = frameOf(p.overImage);
    // The button's size follows the frame shown at rest. Without that frame, width and height keep
    // the defaults of the parameter record.
    if (info && out.defaultFrame > 0)
        std::tie(out.width, out.height) = qv::imageFromImageSheetSize(sheet, info, out.defaultFrame);
    out.label = p.label;
    out.fontSize = p.fontSize;
    out.font = fontFamily(p.font);
    out.labelColor = {p.labelColor.defaultColor.value_or(engine::Color{30, 15, 25, 255}),
                      p.labelColor.over.value_or(engine::Color{30, 15, 25, 255})};
    out.labelXOffset = p.xOffset;
    out.labelYOffset = p.yOffset;
    out.onPress = p.onPress;
    out.onRelease = p.onRelease;
    out.emboss = p.emboss;
    return out;
}

std::shared_ptr<engine::widget::PushButton> addButton(Group& group, const ButtonParams& params) {
    // The record's x and y are not part of what pushButtonParams() returns, so the position is
    // applied to the finished button.
    auto button = engine::widget::PushButton::create(pushButtonParams(params));
    button->x = params.x.value_or(qv::centerX());
    button->y = params.y.value_or(qv::centerY());
    group.insert(button);
    return button;
}

std::shared_ptr<qv::QVStateButton::StateButton> addStateButton(Group& group,
                                                               const StateButtonParams& params) {
    // Each state's record is converted just as for a plain button, including its errors and
    // warnings. The x and y inside those records are not used; the position comes from params and
    // defaults to 0, 0 rather than the screen's centre.
    qv::QVStateButton::StateButtonParams states{.initialState = params.initialState};
    for (const StateRecord& record : params.states)
        states.states.push_back({.state = record.state, .button = pushButtonParams(record.button)});
    auto button = qv::QVStateButton::newButton(std::move(states));
    button->x = params.x;
    button->y = params.y;
    group.insert(button);
    return button;
}

// ---------------------------------------------------------------- title banner

std::shared_ptr<ScreenTitle> addScreenTitle(Group& group, const ScreenTitleParams& p) {
    std::shared_ptr<ScreenTitle> title(new ScreenTitle());
    // Sheet and description fall back separately, so a custom sheet passed without its description
    // would be searched with the General one. Pass both together.
    auto sheet = p.imageSheet ? p.imageSheet : generalSheet();
    auto info = p.sheetInfo ? p.sheetInfo : generalSheetInfo();
    title->banner_ = qv::imageFromImageSheet(sheet, info, p.imageName);
    // If the banner could not be made, the group holds just the text, and banner() returns an
    // empty pointer.
    if (title->banner_) title->insert(title->banner_);
    title->title_ = engine::Text::create({.text = p.title,
                                          .font = fontFamily(p.font),
                                          .size = p.fontSize,
                                          .color = p.titleColor,
                                          .x = p.xOffset,
                                          .y = p.yOffset});
    // Inserted after the banner so that the text is drawn on top of it.
    title->insert(title->title_);
    title->setReferencePoint(p.referencePoint);
    title->x = p.x.value_or(qv::centerX());
    title->y = p.y.value_or(qv::screenTop() - 4);
    group.insert(title);
    return title;
}

// ---------------------------------------------------------------- coins holder

void CoinsHolder::setValue(const engine::Value& value) {
    // Needs text_ to exist already. The text is placed anew on each call from the coin's current
    // position and width, so it follows a coin that has been moved.
    params_.value = value;
    text_->setText(valueText(value));
    double coinX = coin_ ? coin_->x : -25, coinY = coin_ ? coin_->y : 0;
    // With a coin 30 wide at -25 and the default xOffset of 5, the right edge is -10 and the text
    // starts at -5. Without a coin the width counts as 0, so the text starts at -20.
    double coinRight = coinX + (coin_ ? contentWidthOf(*coin_) / 2 : 0);
    text_->x = coinRight + params_.xOffset;  // the text's left edge
    text_->y = coinY + params_.yOffset;
}

std::shared_ptr<CoinsHolder> addCoinsHolder(Group& group, const CoinsHolderParams& p) {
    // Loads the coin sprites before SpriteCoins::coin() is asked for one below.
    load();
    std::shared_ptr<CoinsHolder> holder(new CoinsHolder());
    holder->params_ = p;
    // The holder frame stands in the General sheet where it has one, else in the coins sheet
    // beside it, else as a loose image.
    const std::string frame = "bg_coin_holder";
    if (generalSheetInfo() && generalSheetInfo()->getFrameIndex(frame)) {
        holder->holder_ = qv::imageFromImageSheet(generalSheet(), generalSheetInfo(), frame);
    } else {
        auto coins = std::string(generalResourcesPath) + "Coins";
        // The description is checked before the sheet is opened, so the coins image is not opened
        // here when it lacks the frame.
        if (auto info = qv::scaledImageSheet(coins); info && info->getFrameIndex(frame)) {
            auto [sheet, opened] =
                qv::newImageSheet(std::string(generalResourcesFolder) + "Coins.png", coins);
            if (sheet) holder->holder_ = qv::imageFromImageSheet(sheet, opened, frame);
        }
        if (!holder->holder_)
            holder->holder_ = engine::Image::create(std::string(generalResourcesFolder) + frame + ".png");
    }
    if (holder->holder_) holder->insert(holder->holder_);
    holder->coin_ = SpriteCoins::coin();
    if (holder->coin_) {
        holder->coin_->x = -25, holder->coin_->y = 0;
        holder->insert(holder->coin_);
    }
    // Anchored at its left centre, so a longer number grows to the right, away from the coin.
    holder->text_ = engine::Text::create({.font = fontFamily(p.font),
                                          .size = p.fontSize,
                                          .color = p.fontColor,
                                          .referencePoint = ReferencePoint::centerLeft});
    holder->insert(holder->text_);
    // Has to follow the creation of both coin and text, since it measures the one and writes to
    // the other.
    holder->setValue(p.value);
    if (holder->coin_) {
        // The name of the spin sequence is read from the coin's own fields, where it is stored
        // under SpriteCoins' key, so it is not repeated here.
        holder->coin_->setSequence(holder->coin_->fields.text(SpriteCoins::kAnimationSpinField));
        holder->coin_->play();
    }
    holder->setReferencePoint(p.referencePoint);
    holder->x = p.x.value_or(qv::screenRight());
    holder->y = p.y.value_or(qv::screenTop());
    group.insert(holder);
    return holder;
}

}  // namespace game::Style
