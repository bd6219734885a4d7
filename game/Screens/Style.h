#pragma once
// Style: the game's kit for assembling screens. It gives every screen the game's one font and
// builds the common look from parameter records whose absent fields take the defaults below: a
// tiled background, a border of corner and edge pieces, a title banner and buttons made from
// sheet frames; also a colour background, a parallax group of moving backgrounds, tiling with
// animated sprites and a coin counter. Each add... operation inserts its result into the group
// it is given and returns it; the two tiling operations return a free group the caller places.
//
//   auto bg = Style::newTiledImage({.imageName = "assets/General/back_tile.png", .imageWidth = 128,
//                                   .imageHeight = 128, .width = qv::screenWidth(),
//                                   .height = qv::screenHeight()});
//   bg->x = qv::centerX(), bg->y = qv::centerY();
//   view->insert(bg);
//   Style::addButton(*view, {.id = "btPlay", .defaultImage = "bt_play_notpressed",
//                            .overImage = "bt_play_pressed", .onRelease = play});

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Value.h"
#include "engine/display/Color.h"
#include "engine/display/Group.h"
#include "engine/display/ImageSheet.h"
#include "engine/display/Shapes.h"
#include "engine/display/Sprite.h"
#include "engine/display/Text.h"
#include "engine/runtime/Connection.h"
#include "engine/widget/PushButton.h"
#include "game/Constants.h"
#include "qvlibrary/core/QVUtil.h"
#include "qvlibrary/ui/QVMovingBackground.h"
#include "qvlibrary/ui/QVStateButton.h"

namespace game::Style {

// ---------------------------------------------------------------- the kit and its font

// The game's one font, by the name its records use.
inline constexpr const char* kDefaultFontName = "winniethehoop";
// The family the engine draws the game's font with, for screens that make their own texts.
const std::string& defaultFont();
// The family for a font name of a record: the game's font name gives defaultFont(); other names
// pass through.
std::string fontFamily(const std::string& font);

// Opens the General sheet, loads the coin sprites and registers the game's font; every
// operation does it on first use. unload forgets it (tests).
void load();
void unload();
const std::shared_ptr<engine::ImageSheet>& generalSheet();
const qv::SheetInfoRef& generalSheetInfo();

// ---------------------------------------------------------------- colour background

struct ColorBackgroundParams {
    engine::Color color{255, 255, 255, 255};
    std::optional<double> width{};   // screenWidth
    std::optional<double> height{};  // screenHeight
};

// A rectangle filled with the colour, centred on the screen.
std::shared_ptr<engine::Rect> addColorBackground(engine::Group& group,
                                                 const ColorBackgroundParams& params = {});

// ---------------------------------------------------------------- parallax

struct ParallaxLayer {
    std::vector<qv::QVMovingBackground::ImageInfo> images{};
    double offsetX = 0;  // shift of the layer's group
    double offsetY = 0;
    double velocity = 1;
    engine::Point sense{-1, 0};
    int zIndex = 1;  // drawing position, 1 = bottom
};

struct ParallaxParams {
    std::vector<ParallaxLayer> layers{};
};

// Moving-background layers that move together while started. Removing the group stops it.
class ParallaxGroup : public engine::Group {
  public:
    static std::shared_ptr<ParallaxGroup> create(const ParallaxParams& params);
    ~ParallaxGroup() override;

    // The layers, in the order of the layer records.
    const std::vector<std::shared_ptr<qv::QVMovingBackground::MovingBackground>>& images() const {
        return images_;
    }
    // Moves every layer once per frame from now on; a second start changes nothing.
    void start();
    void stop();
    bool isStarted() const { return frame_.connected(); }
    void removeSelf() override;

  private:
    ParallaxGroup() = default;
    std::vector<std::shared_ptr<qv::QVMovingBackground::MovingBackground>> images_;
    engine::Connection frame_;
};

std::shared_ptr<ParallaxGroup> addParallaxGroup(engine::Group& group, const ParallaxParams& params);

// ---------------------------------------------------------------- tiling

struct TiledImageParams {
    // A tile: the image file at imageWidth x imageHeight points, or, when imageSheet and
    // sheetInfo are given and name imageName as a frame, that frame (at imageWidth x imageHeight,
    // or at its own size when those are 0).
    std::string imageName{};
    double imageWidth = 0;
    double imageHeight = 0;
    std::shared_ptr<engine::ImageSheet> imageSheet{};
    qv::SheetInfoRef sheetInfo{};
    double tileOffsetX = 0;  // gap between the tiles of a row (may be negative)
    double tileOffsetY = 0;  // gap between rows, or between the tiles of a column
    double width = 0;        // the area; both above 0: rows; only width: one row; else a column
    double height = 0;
};

// Copies of one image covering width x height, brought to exactly that size; the group's centre
// is its reference point. Fails when a tile and its gap would never advance.
std::shared_ptr<engine::Group> newTiledImage(const TiledImageParams& params);

struct TiledSpriteParams {
    std::string sequenceName{};
    std::vector<engine::SpriteSequence> sequenceData{};
    std::shared_ptr<engine::ImageSheet> imageSheet{};
    qv::SheetInfoRef sheetInfo{};  // the sheet's description; none: the one it was opened with
    double tileOffsetX = 0;
    double tileOffsetY = 0;
    double width = 0;
    double height = 0;
};

// Tiles that are sprites, laid out like a tiled image, played and paused together.
class TiledSpriteGroup : public engine::Group {
  public:
    void play();
    void pause();
    void setSequence(const std::string& name);
    // The tile sprites still in the group.
    std::vector<std::shared_ptr<engine::Sprite>> sprites() const;

  private:
    friend std::shared_ptr<TiledSpriteGroup> newTiledSprite(const TiledSpriteParams&);
    TiledSpriteGroup() = default;
    std::vector<std::weak_ptr<engine::Sprite>> sprites_;  // the group owns them, not the list
};

std::shared_ptr<TiledSpriteGroup> newTiledSprite(const TiledSpriteParams& params);
std::shared_ptr<TiledSpriteGroup> newTiledSprite(const std::string& sequenceName,
                                                 const std::vector<engine::SpriteSequence>& sequenceData,
                                                 const std::shared_ptr<engine::ImageSheet>& imageSheet,
                                                 double tileOffsetX = 0, double tileOffsetY = 0,
                                                 double width = 0, double height = 0);

// ---------------------------------------------------------------- border

struct BorderPiece {
    std::string imageName{};  // the piece's frame
    // A tiled piece is the piece's frame (or image file) tiled along its edge, see newTiledImage.
    bool tiled = false;
    double imageWidth = 0;
    double imageHeight = 0;
    double tileOffsetX = 0;
    double tileOffsetY = 0;
    std::optional<double> width{};   // length of a top or bottom edge (the frame's width)
    std::optional<double> height{};  // length of a left or right edge (the frame's height)
    double insetTop = 0;
    double insetRight = 0;
    double insetBottom = 0;
    double insetLeft = 0;
};

struct BorderParams {
    std::optional<BorderPiece> topBorder{}, bottomBorder{}, leftBorder{}, rightBorder{};
    std::optional<BorderPiece> topLeftCorner{}, topRightCorner{}, bottomRightCorner{}, bottomLeftCorner{};
    std::shared_ptr<engine::ImageSheet> imageSheet{};  // the kit's General sheet
    std::string sheetInfoName = generalSheetName;      // a description name, of the active variant
    std::optional<double> x{};                         // centerX
    std::optional<double> y{};                         // centerY
    std::optional<double> width{};                     // screenWidth
    std::optional<double> height{};                    // screenHeight
};

// A frame of width x height: an invisible rectangle of the full size, then the top, bottom,
// left and right edges and the top-left, top-right, bottom-right and bottom-left corners, each
// flush with its side and moved inward by its insets; centred on (x, y).
std::shared_ptr<engine::Group> addBorder(engine::Group& group, const BorderParams& params);

// ---------------------------------------------------------------- buttons

// A sheet given by name (any text: the kit opens the General sheet afresh) or as an object.
// Absent: the kit's General sheet.
using SheetSource = std::variant<std::monostate, std::string, std::shared_ptr<engine::ImageSheet>>;
using SheetInfoSource = std::variant<std::monostate, std::string, qv::SheetInfoRef>;

struct LabelColors {
    std::optional<engine::Color> defaultColor{};  // {30, 15, 25, 255}
    std::optional<engine::Color> over{};          // {30, 15, 25, 255}
};

struct ButtonParams {
    std::string id = "bt";
    std::string defaultImage = "bt_notpressed";  // frame shown at rest
    std::string overImage = "bt_pressed";        // frame shown while pressed
    SheetSource imageSheet{};
    SheetInfoSource sheetInfo{};
    std::string label{};
    double fontSize = 24;
    std::string font = kDefaultFontName;
    LabelColors labelColor{};
    engine::widget::ButtonCallback onPress{};
    engine::widget::ButtonCallback onRelease{};
    std::optional<double> x{};  // centerX
    std::optional<double> y{};  // centerY
    double xOffset = -1;        // the label's shift from the button's centre
    double yOffset = 2;
    bool emboss = false;
};

// The push-button record the kit builds from a button record: the sheet, the two frames, the
// default frame's size in points, the label and its colours, offsets and callbacks.
engine::widget::PushButton::Params pushButtonParams(const ButtonParams& params);

// A push button of two sheet frames at (x, y).
std::shared_ptr<engine::widget::PushButton> addButton(engine::Group& group, const ButtonParams& params);

struct StateRecord {
    engine::Value state{};  // the state's name
    ButtonParams button{};
};

struct StateButtonParams {
    std::vector<StateRecord> states{};
    engine::Value initialState = 1;  // an index, or a state's name
    double x = 0;
    double y = 0;
};

// A state button whose states are push buttons built as by addButton.
std::shared_ptr<qv::QVStateButton::StateButton> addStateButton(engine::Group& group,
                                                               const StateButtonParams& params);

// ---------------------------------------------------------------- title banner

struct ScreenTitleParams {
    std::shared_ptr<engine::ImageSheet> imageSheet{};  // the kit's General sheet
    qv::SheetInfoRef sheetInfo{};                      // the General description
    std::string imageName = "bg_title";
    std::string title = "Title";
    double fontSize = 28;
    std::string font = kDefaultFontName;
    engine::Color titleColor{25, 15, 30, 255};
    double xOffset = 0;  // the title's centre from the banner's centre
    double yOffset = -8;
    std::optional<double> x{};  // centerX
    std::optional<double> y{};  // screenTop - 4
    engine::ReferencePoint referencePoint = engine::ReferencePoint::topCenter;
};

class ScreenTitle : public engine::Group {
  public:
    const engine::DisplayObjectRef& banner() const { return banner_; }
    const std::shared_ptr<engine::Text>& title() const { return title_; }

  private:
    friend std::shared_ptr<ScreenTitle> addScreenTitle(engine::Group&, const ScreenTitleParams&);
    ScreenTitle() = default;
    engine::DisplayObjectRef banner_;
    std::shared_ptr<engine::Text> title_;
};

// The banner frame with the title over it; by default hanging from the top of the screen.
std::shared_ptr<ScreenTitle> addScreenTitle(engine::Group& group, const ScreenTitleParams& params = {});

// ---------------------------------------------------------------- coins holder

struct CoinsHolderParams {
    engine::Value value = 0;
    std::string font = kDefaultFontName;
    double fontSize = 20;
    engine::Color fontColor{80, 40, 25, 255};
    double xOffset = 5;         // the number's left edge from the coin's right edge
    double yOffset = 4;         // the number's centre below the coin's centre
    std::optional<double> x{};  // screenRight
    std::optional<double> y{};  // screenTop
    engine::ReferencePoint referencePoint = engine::ReferencePoint::topRight;
};

class CoinsHolder : public engine::Group {
  public:
    // Shows the value (a number or a text) right of the coin.
    void setValue(const engine::Value& value);
    const engine::DisplayObjectRef& holder() const { return holder_; }
    const std::shared_ptr<engine::Sprite>& coin() const { return coin_; }
    const std::shared_ptr<engine::Text>& text() const { return text_; }

  private:
    friend std::shared_ptr<CoinsHolder> addCoinsHolder(engine::Group&, const CoinsHolderParams&);
    CoinsHolder() = default;
    CoinsHolderParams params_;
    engine::DisplayObjectRef holder_;
    std::shared_ptr<engine::Sprite> coin_;
    std::shared_ptr<engine::Text> text_;
};

// A holder frame, a spinning coin at (-25, 0) and the value; by default in the top-right corner
// of the screen.
std::shared_ptr<CoinsHolder> addCoinsHolder(engine::Group& group, const CoinsHolderParams& params = {});

}  // namespace game::Style
