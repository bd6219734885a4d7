#pragma once
// QVUtil: the utilities the library loads first. Loading seeds the random generator and chooses
// the image variant (file suffix and scale factor) for the screen; the helpers build images,
// backgrounds and sprites at their logical size from sprite-sheet descriptions, and a few small
// tools follow (a debug printer of tables, the smallest element of a list, a point-in-triangle
// test).
//
// A sprite-sheet description is read from JSON: the name "assets.General.General" with the
// suffix "-ipad" is the file "<resources>/assets/General/General-ipad.json", holding
// {"sheet": {"frames": [{x, y, width, height}...], "sheetContentWidth", "sheetContentHeight"},
//  "frameIndex": {name: number}} with frames numbered from 1.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Value.h"
#include "engine/display/ContentScaling.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"
#include "engine/display/ImageSheet.h"
#include "engine/display/Sprite.h"

namespace qv {

// ---------------------------------------------------------------- loading and the image variant

struct UtilParams {
    engine::ContentSettings content = {};  // the image variants (suffix, minimum scale, factor)
    double bgWidth = 512;                  // logical size of full-screen background images
    double bgHeight = 384;
    // Device pixels per content point; absent: the display stage's current scale.
    std::optional<double> deviceScale = std::nullopt;
    // Seed of the random generator; absent: the wall clock's whole seconds.
    std::optional<uint64_t> seed = std::nullopt;
    // The folder that holds assets/; empty: the application's resources folder.
    std::string resources = {};
};

// Seeds the generator (and throws three draws away), chooses the variant and forgets every
// description loaded before. Safe to call again (tests do).
void loadUtil(const UtilParams& params = {});

const std::string& imageSuffix();  // "", "-ipad" or "-ipadhd"
double imageScaleFactor();         // content points per pixel of the chosen variant: 1, 0.5, 0.25
double bgWidth();
double bgHeight();
const std::string& resourcesFolder();

// ---------------------------------------------------------------- sprite-sheet descriptions

struct SheetData {
    std::vector<engine::SheetFrame> frames;  // pixels of the sheet image; frame n is frames[n - 1]
    double sheetContentWidth = 0;
    double sheetContentHeight = 0;
};

class SheetInfo {
  public:
    // Parses a description; nothing (with one WARNING line naming `name`) when the text is not a
    // description: not JSON, frames that are not rectangles, or an index that points past them.
    static std::shared_ptr<const SheetInfo> parse(std::string_view text, std::string name,
                                                  std::string suffix = "", double scaleFactor = 1);

    const SheetData& getSheet() const { return sheet_; }
    // The frame's number, or nothing when the sheet has no frame of that name.
    std::optional<int> getFrameIndex(std::string_view frameName) const;
    const engine::SheetFrame* frame(int index) const;  // null outside 1..frameCount()
    int frameCount() const { return static_cast<int>(sheet_.frames.size()); }
    const std::unordered_map<std::string, int>& frameIndex() const { return index_; }

    const std::string& name() const { return name_; }      // the name it was loaded under
    const std::string& suffix() const { return suffix_; }  // the variant it belongs to
    // Content points per pixel of this description's frames.
    double scaleFactor() const { return scaleFactor_; }

  private:
    SheetData sheet_;
    std::unordered_map<std::string, int> index_;
    std::string name_, suffix_;
    double scaleFactor_ = 1;
};
using SheetInfoRef = std::shared_ptr<const SheetInfo>;

// The description named by `name` with the image suffix appended, loaded once and then shared.
// A variant without a description falls back to the next smaller one (then to the plain one)
// with a WARNING line; nothing when no variant exists.
SheetInfoRef scaledImageSheet(std::string_view name);

// The file a description name maps to, for a suffix: "<resources>/assets/General/General-ipad.json".
// Empty for a name that could leave the resources folder (empty parts, "/" or "\").
std::string descriptionPath(std::string_view name, std::string_view suffix);

// A description given by name or as a loaded object. Anything else raises the caller's error.
class SheetArg {
  public:
    SheetArg(const char* name) : v_(std::string(name)) {}
    SheetArg(std::string name) : v_(std::move(name)) {}
    SheetArg(std::string_view name) : v_(std::string(name)) {}
    SheetArg(SheetInfoRef info) : v_(std::move(info)) {}
    SheetArg(const engine::Value& value);  // a text names a description; any other kind is refused

    // The description (nothing when a named one is missing); QVError with `error` for an
    // argument that is neither a name nor an object.
    SheetInfoRef resolve(const std::string& error) const;

  private:
    std::variant<std::monostate, std::string, SheetInfoRef> v_;
};

// A frame given by name or by number.
class FrameArg {
  public:
    FrameArg(const char* name) : v_(std::string(name)) {}
    FrameArg(std::string name) : v_(std::move(name)) {}
    FrameArg(std::string_view name) : v_(std::string(name)) {}
    FrameArg(int index) : v_(static_cast<int64_t>(index)) {}
    FrameArg(int64_t index) : v_(index) {}
    FrameArg(const engine::Value& value);  // a text or a number; any other kind is refused

    bool valid() const { return !std::holds_alternative<std::monostate>(v_); }
    std::optional<int> indexIn(const SheetInfo& info) const;

  private:
    std::variant<std::monostate, std::string, int64_t> v_;
};

// The description and the frame's number; raises "QVUtil : getSheetInfoAndIndex - Incorrect
// sheetNameOrSheetInfo!" or "... - Incorrect imageNameOrIndex!" for arguments of the wrong kind.
std::pair<SheetInfoRef, std::optional<int>> getSheetInfoAndIndex(const SheetArg& sheet,
                                                                 const FrameArg& frame);

// ---------------------------------------------------------------- images and sprites

// An image sheet of the image file over the suffixed description's frames, and that description.
// The sheet's frame scale is the description's factor, so what is cut from it shows in points.
// The image file is named without suffix; the display picks the variant's file. Both null (with a
// WARNING line) when the description or the image is missing.
std::pair<std::shared_ptr<engine::ImageSheet>, SheetInfoRef> newImageSheet(std::string_view imageFile,
                                                                           std::string_view descriptionName);

// An image of the frame at its logical size: the frame's pixels times the description's factor,
// each rounded to whole points. Null (with a WARNING line) for a frame the sheet lacks.
std::shared_ptr<engine::Image> imageFromImageSheet(const std::shared_ptr<engine::ImageSheet>& sheet,
                                                   const SheetArg& description, const FrameArg& frame);
// That rounded size without making the image; {0, 0} for a frame the sheet lacks.
std::pair<double, double> imageFromImageSheetSize(const std::shared_ptr<engine::ImageSheet>& sheet,
                                                  const SheetArg& description, const FrameArg& frame);
// The frame scaled to cover the visible screen (rounded to whole points), not positioned.
std::shared_ptr<engine::Image> bgImageFromImageSheet(const std::shared_ptr<engine::ImageSheet>& sheet,
                                                     const SheetArg& description, const FrameArg& frame);
// The image file at bgWidth x bgHeight scaled to cover the visible screen, centred on it.
std::shared_ptr<engine::Image> bgImageFromImageName(std::string_view imageFile);

// The scale by which a picture of w x h covers the visible screen: it fills the screen in one
// direction and overflows it in the other.
double coverScale(double w, double h);

// A sprite over the sheet whose frames show at their size in points whatever the variant: its
// frame scale is the description's, so its xScale and yScale are logical (1 = frames at their
// size in points) and may be set directly. The description defaults to the one newImageSheet
// last returned for that sheet; without one the sheet's own frame scale holds.
std::shared_ptr<engine::Sprite> newSprite(const std::shared_ptr<engine::ImageSheet>& sheet,
                                          std::vector<engine::SpriteSequence> sequences,
                                          const SheetInfoRef& description = nullptr);
// The same with sequences prepared once for the sheet (engine::SpriteSequences::prepare).
std::shared_ptr<engine::Sprite> newSprite(const std::shared_ptr<engine::ImageSheet>& sheet,
                                          std::shared_ptr<const engine::SpriteSequences> sequences,
                                          const SheetInfoRef& description = nullptr);
// Kept for older callers: a sprite's scales are logical already, so these read and set xScale
// and yScale as they are, and the factor is always 1.
double spriteXScale(const engine::DisplayObject& sprite);
double spriteYScale(const engine::DisplayObject& sprite);
void setSpriteXScale(engine::DisplayObject& sprite, double xScale);
void setSpriteYScale(engine::DisplayObject& sprite, double yScale);
inline void setSpriteScale(engine::DisplayObject& sprite, double xScale, double yScale) {
    setSpriteXScale(sprite, xScale);
    setSpriteYScale(sprite, yScale);
}
double spriteScaleFactor(const engine::DisplayObject& sprite);

// ---------------------------------------------------------------- frame lookups

// The frame numbers of a name or a list of names, in their order (names the sheet lacks are left
// out); any other value gives an empty list.
std::vector<int> frameIndexesFromImageSheetByName(const SheetArg& description, const engine::Value& names);
std::vector<int> frameIndexesFromImageSheetByName(const SheetArg& description,
                                                  const std::vector<std::string>& names);
// The format applied to each whole number from first to last by step: ("gold_%d", 0, 3) gives
// gold_0 to gold_3. The format takes one integer conversion (%d with flags and width, %i, %u, %x,
// %o) and "%%"; another format, or a step of 0, gives an empty list with a WARNING line.
std::vector<std::string> numberedImageNames(std::string_view format, int64_t first, int64_t last,
                                            int64_t step = 1);
std::vector<int> frameIndexesFromImageSheetByFormat(const SheetArg& description, std::string_view format,
                                                    int64_t first, int64_t last, int64_t step = 1);

// ---------------------------------------------------------------- small helpers

// Prints a value for debugging, a table with its nested tables indented (each table once).
void printTable(const engine::Value& value);
// The text a value prints as: whole numbers without a fraction, others with up to 14 digits,
// "true" or "false", a text as it is, "table: 0x..." and the like for the rest.
std::string textForm(const engine::Value& value);
// The lines printTable prints.
std::vector<std::string> printTableLines(const engine::Value& value);

// The smallest element, starting from 10000.
double minElement(const std::vector<double>& numbers);
double minElement(const engine::Table& numbers);  // non-numbers are skipped

bool isDisplayObject(const engine::Value& value);

struct TrianglePoint {
    double x = 0, y = 0;
};
// True when p lies strictly inside the triangle a, b, c; points on an edge or a corner, and every
// point of a triangle whose corners lie on one line, are outside.
bool pPointInTriangle(TrianglePoint p, TrianglePoint a, TrianglePoint b, TrianglePoint c);

}  // namespace qv
