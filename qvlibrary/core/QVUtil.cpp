/*
 * Picks the image variant for the device, reads sprite-sheet descriptions for it, and makes images
 * and sprites whose sizes are in points instead of pixels. loadUtil fills one shared state with
 * the variant, background size and resources folder, and the other functions read it, so it has to
 * run before descriptions are asked for. A description name goes through scaledImageSheet, which
 * caches the parsed result or the miss. SheetArg and FrameArg turn loosely typed arguments into a
 * description and a 1-based frame index, and the image functions size the frame from those.
 * Missing files and frames lead to a warning and a null result, while an argument of the wrong
 * kind throws QVError. Independent helpers for printing tables, numbered names, minimums and a
 * triangle test complete it.
 */
#include "qvlibrary/core/QVUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "engine/core/Clock.h"
#include "engine/core/Error.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/display/Display.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "qvlibrary/core/QVScreenDimensions.h"

namespace qv {
namespace {

// Shared by the functions below. The initial values describe the plain variant with factor 1, so
// imageScaleFactor gives 1 even before loadUtil has run.
struct UtilState {
    engine::ContentSettings content;
    engine::ImageVariant variant{"", 1, 1};
    double bgWidth = 512;
    double bgHeight = 384;
    std::string resources;
    // Descriptions by normal name, misses included, so each is read (and warned about) once.
    std::map<std::string, SheetInfoRef, std::less<>> descriptions;
    // The description each opened image sheet was made with, for its sprites.
    std::vector<std::pair<std::weak_ptr<engine::ImageSheet>, SheetInfoRef>> sheets;
};

// A local static is built on the first call, so code that runs during static initialisation
// elsewhere can use it too.
UtilState& state() {
    static UtilState s;
    return s;
}

// frameIndexesFromImageSheetByName throws this same text, so the function named in the message is
// not necessarily the one that was called.
const char* const kIncorrectSheet = "QVUtil : getSheetInfoAndIndex - Incorrect sheetNameOrSheetInfo!";
const char* const kIncorrectFrame = "QVUtil : getSheetInfoAndIndex - Incorrect imageNameOrIndex!";
const char* const kIncorrectSheetForSize =
    "QVUtil : imageFromImageSheetSize - Incorrect sheetNameOrSheetInfo!";

// The variants to try for a description, best first: the chosen one, then each smaller one, then
// the plain one.
std::vector<engine::ImageVariant> fallbackChain() {
    const auto& s = state();
    std::vector<engine::ImageVariant> chain;
    // An empty suffix means the plain variant was chosen, and then the chain is just the plain
    // entry added at the end.
    if (!s.variant.suffix.empty()) {
        chain.push_back(s.variant);
        std::vector<engine::ImageVariant> lower;
        // With variants of minScale 1.5 and 3 and the second one chosen, the chain is 3, then 1.5,
        // then plain. A variant above the chosen one is not tried.
        for (const auto& v : s.content.variants)
            if (!v.suffix.empty() && v.suffix != s.variant.suffix && v.minScale < s.variant.minScale)
                lower.push_back(v);
        // Descending minScale puts the sharpest remaining variant first, because scaledImageSheet
        // stops at the first file it can read.
        std::sort(lower.begin(), lower.end(),
                  [](const auto& a, const auto& b) { return a.minScale > b.minScale; });
        chain.insert(chain.end(), lower.begin(), lower.end());
    }
    chain.push_back({"", 1, 1});
    return chain;
}

// On failure `out` is left untouched, so a caller can pass a field that already holds its default,
// as SheetInfo::parse does for the content size.
bool numberField(const engine::Table& t, const char* key, double& out) {
    engine::Value v = t.get(key);
    if (!v.isNumber() || !std::isfinite(v.asNumber())) return false;
    out = v.asNumber();
    return true;
}

// A whole, non-negative number of pixels.
bool pixelField(const engine::Table& t, const char* key, int& out) {
    engine::Value v = t.get(key);
    // The upper limit keeps the value well inside the range of int, so the cast below cannot
    // overflow.
    if (!v.isInteger() || v.asNumber() < 0 || v.asNumber() > 1e8) return false;
    out = static_cast<int>(v.asInteger());
    return true;
}

std::string numberText(double n) {
    char buffer[40];
    // Whole numbers print without a decimal point or exponent: 3.0 gives "3" and 0.5 gives "0.5".
    // The limit is tested before the cast because converting a double too large for long long is
    // undefined; such values, infinities and NaN take the other branch.
    if (std::floor(n) == n && std::fabs(n) < 1e15)
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(n));
    else
        std::snprintf(buffer, sizeof buffer, "%.14g", n);
    return buffer;
}

std::string pointerText(const char* kind, const void* p) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s: %p", kind, p);
    return buffer;
}

}  // namespace

// Text comes back bare, without quotes; printEntries adds them itself. Tables, functions and
// objects are shown by address, so their text differs from run to run and is unfit for comparing
// or storing.
std::string textForm(const engine::Value& v) {
    using K = engine::Value::Kind;
    switch (v.kind()) {
        case K::Nil:
            return "nil";
        case K::Boolean:
            return v.asBoolean() ? "true" : "false";
        case K::Number:
            return numberText(v.asNumber());
        case K::Text:
            return v.asText();
        case K::Table:
            return pointerText("table", v.asTable().identity());
        case K::Function:
            return pointerText("function", v.asFunction().get());
        case K::Object:
            return pointerText("displayObject", v.asObject().get());
    }
    return "?";
}

namespace {

// Appends one line per plain entry and recurses into nested tables. `seen` is shared by the whole
// walk and never shrinks, so a table reached a second time, through a cycle or just through
// another key, is printed as a starred reference. That is what ends the recursion on cyclic data.
void printEntries(const engine::Table& t, const std::string& indent, std::set<const void*>& seen,
                  std::vector<std::string>& out) {
    t.forEach([&](const engine::Value& key, const engine::Value& value) {
        const std::string k = textForm(key);
        if (value.isTable()) {
            engine::Table child = value.asTable();
            // insert reports whether the identity was new, so the test and the marking are one
            // step, made before the recursion.
            if (!seen.insert(child.identity()).second) {
                out.push_back(indent + "*" + textForm(value));
                return;
            }
            out.push_back(indent + "[" + k + "] => " + textForm(value) + " {");
            // "[key] => " takes the key's length plus 6 characters after the indent. The closing
            // brace therefore lines up with the start of the table's text, and the children stand
            // two columns further in: for key "ab" the offsets are 8 and 10.
            printEntries(child, indent + std::string(k.size() + 8, ' '), seen, out);
            out.push_back(indent + std::string(k.size() + 6, ' ') + "}");
        } else if (value.isText()) {
            out.push_back(indent + "[" + k + "] => \"" + value.asText() + "\"");
        } else {
            out.push_back(indent + "[" + k + "] => " + textForm(value));
        }
    });
}

// Checks a name format: at most one integer conversion, which is returned widened to long long
// ("%03d" becomes "%03lld"); nothing for any other conversion.
std::optional<std::string> integerFormat(std::string_view format) {
    // The result is handed to snprintf with exactly one long long argument, so a conversion that
    // expects another type or a second argument must be refused here.
    std::string out;
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        // The escaped percent sign stays doubled because snprintf still has to process it; it does
        // not count as a conversion.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += "%%";
            ++i;
            continue;
        }
        size_t j = i + 1;
        std::string spec = "%";
        while (j < format.size() && std::string_view("-+ 0#").find(format[j]) != std::string_view::npos)
            spec += format[j++];
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) spec += format[j++];
        if (j < format.size() && format[j] == '.') {
            spec += format[j++];
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
                spec += format[j++];
        }
        // A star for the width, a length modifier such as the l in "%ld", and a percent sign at
        // the very end all fail here, since none of them is followed directly by one of the
        // accepted letters.
        if (j >= format.size() || std::string_view("diuxXo").find(format[j]) == std::string_view::npos)
            return {};
        if (++conversions > 1) return {};
        spec += "ll";
        spec += format[j];
        out += spec;
        // Moves to the conversion letter; the loop's own increment then steps past it.
        i = j;
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- loading and the image variant

void loadUtil(const UtilParams& params) {
    // Can be called again to change settings. The variant is chosen from the content settings
    // stored just before it, so that order matters.
    auto& s = state();
    const uint64_t seed =
        params.seed ? *params.seed : static_cast<uint64_t>(engine::wallClock().nowSeconds());
    engine::random().seed(seed);
    // Three draws are discarded after seeding. Changing their number shifts every later random
    // result for a given seed.
    for (int i = 0; i < 3; ++i) engine::random().next();

    s.content = params.content;
    const double scale = params.deviceScale ? *params.deviceScale : engine::display().scaling().scale;
    s.variant = engine::chooseImageVariant(scale, s.content);
    // The factor is used as a divisor in imageScaleFactor and scaledImageSheet, so zero or a
    // negative value is replaced by 1.
    if (s.variant.factor <= 0) s.variant.factor = 1;
    s.bgWidth = params.bgWidth;
    s.bgHeight = params.bgHeight;
    s.resources = params.resources.empty() ? engine::paths().resources() : params.resources;
    // Cached descriptions, and cached misses, depend on the folder and variant just replaced.
    // Clearing the sheet list also means that sheets opened earlier are no longer matched by
    // descriptionOf; their sprites need the description passed explicitly.
    s.descriptions.clear();
    s.sheets.clear();
}

const std::string& imageSuffix() {
    return state().variant.suffix;
}
double imageScaleFactor() {
    // Points per pixel of the chosen variant: a factor of 2 gives 0.5.
    return 1.0 / state().variant.factor;
}
double bgWidth() {
    return state().bgWidth;
}
double bgHeight() {
    return state().bgHeight;
}
const std::string& resourcesFolder() {
    return state().resources;
}

// ---------------------------------------------------------------- sprite-sheet descriptions

std::shared_ptr<const SheetInfo> SheetInfo::parse(std::string_view text, std::string name, std::string suffix,
                                                  double scaleFactor) {
    auto fail = [&](const std::string& why) {
        engine::log::warning("WARNING : QVUtil : scaledImageSheet - description '" + name + "' " + why + "!");
        return nullptr;
    };
    auto decoded = engine::json::decode(text);
    if (!decoded.value || !decoded.value->isTable()) return fail("is not JSON");
    engine::Table root = decoded.value->asTable();
    auto sheet = root.table("sheet");
    auto index = root.table("frameIndex");
    if (!sheet || !index) return fail("lacks sheet or frameIndex");
    auto frames = sheet->table("frames");
    if (!frames) return fail("lacks frames");

    auto info = std::make_shared<SheetInfo>();
    info->name_ = std::move(name);
    info->suffix_ = std::move(suffix);
    info->scaleFactor_ = scaleFactor;
    // Frames are numbered from 1 here and in the frame index, but stored from 0 in the vector;
    // frame() does the conversion. One bad rectangle rejects the whole description, since skipping
    // it would shift the indexes after it.
    for (int64_t i = 1; i <= frames->length(); ++i) {
        auto rect = frames->get(i).tableOrNone();
        engine::SheetFrame f;
        if (!rect || !pixelField(*rect, "x", f.x) || !pixelField(*rect, "y", f.y) ||
            !pixelField(*rect, "width", f.width) || !pixelField(*rect, "height", f.height))
            return fail("has a bad frame " + std::to_string(i));
        info->sheet_.frames.push_back(f);
    }
    // length() counts the list part that the loop has read, and size() counts all entries. A
    // difference means extra keys or gaps that the loop did not see.
    if (frames->size() != static_cast<size_t>(frames->length()))
        return fail("has frames that are not a list");
    // Both sizes are optional: a missing or non-numeric one leaves the field's default in place.
    numberField(*sheet, "sheetContentWidth", info->sheet_.sheetContentWidth);
    numberField(*sheet, "sheetContentHeight", info->sheet_.sheetContentHeight);

    bool indexOk = true;
    // Runs after the frames are read because it checks against frameCount(). The return inside the
    // lambda ends just that entry, so a flag carries the failure out of the walk.
    index->forEach([&](const engine::Value& key, const engine::Value& value) {
        if (!key.isText() || !value.isInteger() || value.asInteger() < 1 ||
            value.asInteger() > info->frameCount()) {
            indexOk = false;
            return;
        }
        info->index_.emplace(key.asText(), static_cast<int>(value.asInteger()));
    });
    if (!indexOk) return fail("has a frame index outside its frames");
    return info;
}

std::optional<int> SheetInfo::getFrameIndex(std::string_view frameName) const {
    auto it = index_.find(std::string(frameName));
    if (it == index_.end()) return std::nullopt;
    return it->second;
}

// Takes a 1-based index and returns null outside the list. The pointer refers into this
// description, so it must not outlive it.
const engine::SheetFrame* SheetInfo::frame(int index) const {
    if (index < 1 || index > frameCount()) return nullptr;
    return &sheet_.frames[static_cast<size_t>(index - 1)];
}

std::string descriptionPath(std::string_view name, std::string_view suffix) {
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos) return {};
    std::string relative;
    size_t start = 0;
    while (true) {
        size_t dot = name.find('.', start);
        std::string_view part =
            name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Refuses a leading, trailing or doubled dot. As slashes are refused too, a name cannot
        // step up out of the resources folder.
        if (part.empty()) return {};
        if (!relative.empty()) relative += '/';
        relative += part;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    std::string path = state().resources;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + relative + std::string(suffix) + ".json";
}

SheetInfoRef scaledImageSheet(std::string_view name) {
    auto& s = state();
    // The key is the plain name without a suffix, and a stored null counts as a hit, so a missing
    // file is not looked for again until loadUtil clears the map.
    if (auto it = s.descriptions.find(name); it != s.descriptions.end()) return it->second;

    SheetInfoRef found;
    bool read = false;  // a file that does not parse has been warned about already
    const std::string wanted = std::string(name) + s.variant.suffix;
    for (const auto& variant : fallbackChain()) {
        const std::string path = descriptionPath(name, variant.suffix);
        if (path.empty()) break;
        auto text = engine::files::read(path);
        if (!text) continue;
        read = true;
        const std::string loadedName = std::string(name) + variant.suffix;
        // The scale factor comes from the variant that was actually read, not from the chosen one,
        // so sizes in points stay right after a fallback.
        found = SheetInfo::parse(*text, loadedName, variant.suffix, 1.0 / variant.factor);
        if (found && loadedName != wanted)
            engine::log::warning("WARNING : QVUtil : scaledImageSheet - description '" + wanted +
                                 "' not found, using '" + loadedName + "'!");
        // The first file that can be read ends the search, even if it did not parse; a smaller
        // variant does not stand in for a broken description.
        break;
    }
    if (!read)
        engine::log::warning("WARNING : QVUtil : scaledImageSheet - description '" + wanted + "' not found!");
    s.descriptions.emplace(std::string(name), found);
    return found;
}

SheetArg::SheetArg(const engine::Value& value) {
    if (value.isText()) v_ = value.asText();
}

// A name is loaded through the cache and may give null; a given description is returned as it is,
// null included. An argument that is neither throws QVError with the caller's message.
SheetInfoRef SheetArg::resolve(const std::string& error) const {
    if (const auto* name = std::get_if<std::string>(&v_)) return scaledImageSheet(*name);
    // A description that could not be loaded was warned about when it was asked for; what is cut
    // from it then is nothing, not a failed check: missing files never stop the game.
    if (const auto* info = std::get_if<SheetInfoRef>(&v_)) return *info;
    throw engine::QVError(error);
}

FrameArg::FrameArg(const engine::Value& value) {
    if (value.isText())
        v_ = value.asText();
    else if (value.isNumber() && std::isfinite(value.asNumber()))
        v_ = engine::toInteger(std::floor(value.asNumber()));
}

// A name that is unknown and a number outside 1 to frameCount() both give nothing, so an index
// returned from here can be used with frame().
std::optional<int> FrameArg::indexIn(const SheetInfo& info) const {
    if (const auto* name = std::get_if<std::string>(&v_)) return info.getFrameIndex(*name);
    if (const auto* index = std::get_if<int64_t>(&v_)) {
        if (*index < 1 || *index > info.frameCount()) return std::nullopt;
        return static_cast<int>(*index);
    }
    return std::nullopt;
}

std::pair<SheetInfoRef, std::optional<int>> getSheetInfoAndIndex(const SheetArg& sheet,
                                                                 const FrameArg& frame) {
    // The sheet is checked first, then the frame, and both checks come before the null test. A
    // wrongly typed frame argument therefore throws even when the description could not be loaded.
    SheetInfoRef info = sheet.resolve(kIncorrectSheet);
    if (!frame.valid()) throw engine::QVError(kIncorrectFrame);
    if (!info) return {nullptr, std::nullopt};
    return {info, frame.indexIn(*info)};
}

// ---------------------------------------------------------------- images and sprites

namespace {

double roundPoints(double v) {
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
    // -3.
    return std::floor(v + 0.5);
}

// Finds sheets opened through newImageSheet since the last loadUtil, by comparing the objects
// themselves. A sheet made any other way gives null.
SheetInfoRef descriptionOf(const std::shared_ptr<engine::ImageSheet>& sheet) {
    for (const auto& [weak, info] : state().sheets)
        if (auto known = weak.lock(); known && known == sheet) return info;
    return nullptr;
}

// The frame's rounded size in points; nothing for a frame the description lacks.
std::optional<std::pair<double, double>> frameSize(const SheetInfo& info, std::optional<int> index) {
    if (!index) return std::nullopt;
    const engine::SheetFrame* f = info.frame(*index);
    if (!f) return std::nullopt;
    // A frame 101 pixels wide with a scale factor of 0.5 is 50.5 points, rounded to 51.
    return std::pair{roundPoints(f->fullWidth() * info.scaleFactor()),
                     roundPoints(f->fullHeight() * info.scaleFactor())};
}

std::shared_ptr<engine::Image> frameImage(const std::shared_ptr<engine::ImageSheet>& sheet,
                                          const SheetInfo& info, std::optional<int> index, double width,
                                          double height, const char* function) {
    if (!sheet) {
        engine::log::warning(std::string("WARNING : QVUtil : ") + function + " - no image sheet for '" +
                             info.name() + "'!");
        return nullptr;
    }
    if (!index || !sheet->hasFrame(*index)) {
        engine::log::warning(std::string("WARNING : QVUtil : ") + function + " - frame not found in '" +
                             info.name() + "'!");
        return nullptr;
    }
    return engine::Image::create(sheet, *index, width, height);
}

}  // namespace

// The smallest scale at which a w by h picture fills the whole screen, with the excess hanging
// over in one direction. On a 480 by 320 screen, 512 by 384 gives 1.067 against 1.2, so the width
// decides: 480 / 512 = 0.9375, for 480 by 360. An empty size gives 1 and avoids dividing by zero.
double coverScale(double w, double h) {
    const auto& d = screen();
    if (w <= 0 || h <= 0) return 1;
    return w / d.screenWidth >= h / d.screenHeight ? d.screenHeight / h : d.screenWidth / w;
}

// Returns either both parts or two nulls, so testing one of them is enough.
std::pair<std::shared_ptr<engine::ImageSheet>, SheetInfoRef> newImageSheet(std::string_view imageFile,
                                                                           std::string_view descriptionName) {
    SheetInfoRef info = scaledImageSheet(descriptionName);
    if (!info) return {nullptr, nullptr};
    // The image of the variant the description belongs to: the display resolves the plain name
    // to its own variant, so a description that fell back to another variant names its file.
    std::string file(imageFile);
    if (info->suffix() != engine::display().imageSuffix()) file = engine::suffixedPath(file, info->suffix());
    auto sheet = engine::ImageSheet::create(file, info->getSheet().frames);
    if (!sheet) return {nullptr, nullptr};
    // The description knows its variant even where the file was named with its suffix, which the
    // display would take for a plain image.
    if (std::isfinite(info->scaleFactor()) && info->scaleFactor() > 0)
        sheet->setFrameScale(info->scaleFactor());
    auto& sheets = state().sheets;
    // Entries of released sheets are dropped whenever a new one is opened, which stops the list
    // from growing with sheets that no longer exist. The list holds them weakly and does not keep
    // them alive.
    std::erase_if(sheets, [](const auto& entry) { return entry.first.expired(); });
    sheets.emplace_back(sheet, info);
    return {sheet, info};
}

std::shared_ptr<engine::Image> imageFromImageSheet(const std::shared_ptr<engine::ImageSheet>& sheet,
                                                   const SheetArg& description, const FrameArg& frame) {
    auto [info, index] = getSheetInfoAndIndex(description, frame);
    if (!info) return nullptr;
    auto size = frameSize(*info, index);
    // The zero sizes do not reach the engine: a size is missing when the index is, and frameImage
    // returns null in that case.
    return frameImage(sheet, *info, index, size ? size->first : 0, size ? size->second : 0,
                      "imageFromImageSheet");
}

// The sheet argument is ignored; the size comes from the description alone. An invalid frame gives
// zeros here instead of throwing, but a description of the wrong kind still throws because it is
// resolved first.
std::pair<double, double> imageFromImageSheetSize(const std::shared_ptr<engine::ImageSheet>&,
                                                  const SheetArg& description, const FrameArg& frame) {
    SheetInfoRef info = description.resolve(kIncorrectSheetForSize);
    if (!frame.valid() || !info) return {0, 0};
    return frameSize(*info, frame.indexIn(*info)).value_or(std::pair{0.0, 0.0});
}

std::shared_ptr<engine::Image> bgImageFromImageSheet(const std::shared_ptr<engine::ImageSheet>& sheet,
                                                     const SheetArg& description, const FrameArg& frame) {
    auto [info, index] = getSheetInfoAndIndex(description, frame);
    if (!info) return nullptr;
    const engine::SheetFrame* f = index ? info->frame(*index) : nullptr;
    double w = 0, h = 0;
    if (f) {
        // Works from the frame's pixels without the variant's scale factor: the cover scale
        // already maps them to the screen size, so the factor would cancel out.
        const double s = coverScale(f->fullWidth(), f->fullHeight());
        w = roundPoints(f->fullWidth() * s);
        h = roundPoints(f->fullHeight() * s);
    }
    return frameImage(sheet, *info, index, w, h, "bgImageFromImageSheet");
}

std::shared_ptr<engine::Image> bgImageFromImageName(std::string_view imageFile) {
    // The size comes from the background size given to loadUtil, not from the file, so an image
    // with other proportions is stretched to it.
    const double s = coverScale(bgWidth(), bgHeight());
    auto image = engine::Image::create(std::string(imageFile), bgWidth() * s, bgHeight() * s);
    if (!image) return nullptr;
    image->x = centerX();
    image->y = centerY();
    return image;
}

std::shared_ptr<engine::Sprite> newSprite(const std::shared_ptr<engine::ImageSheet>& sheet,
                                          std::vector<engine::SpriteSequence> sequences,
                                          const SheetInfoRef& description) {
    // Handled before the preparation below, which dereferences the sheet.
    if (!sheet) return engine::Sprite::create(sheet, std::move(sequences));  // says why
    return newSprite(sheet, engine::SpriteSequences::prepare(*sheet, std::move(sequences)), description);
}

std::shared_ptr<engine::Sprite> newSprite(const std::shared_ptr<engine::ImageSheet>& sheet,
                                          std::shared_ptr<const engine::SpriteSequences> sequences,
                                          const SheetInfoRef& description) {
    auto sprite = engine::Sprite::create(sheet, std::move(sequences));
    if (!sprite) return nullptr;
    // An explicit description wins; without one, the description remembered by newImageSheet is
    // used. If neither exists, frameScale keeps the value the engine gave it.
    SheetInfoRef info = description ? description : descriptionOf(sheet);
    if (info && std::isfinite(info->scaleFactor()) && info->scaleFactor() > 0)
        sprite->frameScale = info->scaleFactor();
    return sprite;
}

double spriteScaleFactor(const engine::DisplayObject&) {
    // newSprite puts the variant's scale into frameScale and leaves xScale and yScale alone, so
    // the accessors below have no factor to multiply or divide by.
    return 1;
}

double spriteXScale(const engine::DisplayObject& sprite) {
    return sprite.xScale;
}
double spriteYScale(const engine::DisplayObject& sprite) {
    return sprite.yScale;
}
void setSpriteXScale(engine::DisplayObject& sprite, double xScale) {
    sprite.xScale = xScale;
}
void setSpriteYScale(engine::DisplayObject& sprite, double yScale) {
    sprite.yScale = yScale;
}

// ---------------------------------------------------------------- frame lookups

std::vector<int> frameIndexesFromImageSheetByName(const SheetArg& description,
                                                  const std::vector<std::string>& names) {
    SheetInfoRef info = description.resolve(kIncorrectSheet);
    std::vector<int> out;
    if (!info) return out;
    // Unknown names are dropped without a warning, so the result can be shorter than `names` and
    // positions need not correspond.
    for (const auto& name : names)
        if (auto index = info->getFrameIndex(name)) out.push_back(*index);
    return out;
}

std::vector<int> frameIndexesFromImageSheetByName(const SheetArg& description, const engine::Value& names) {
    std::vector<std::string> list;
    if (names.isText()) {
        list.push_back(names.asText());
    } else if (names.isTable()) {
        for (const auto& item : names.asTable().items())
            if (item.isText()) list.push_back(item.asText());
    } else {
        // Returns before the description is looked at, so a wrong description throws only when
        // `names` is text or a table, even an empty one.
        return {};
    }
    return frameIndexesFromImageSheetByName(description, list);
}

// Both ends are included and a negative step counts down: "%02d" from 1 to 5 with step 2 gives
// "01", "03", "05". A range that runs against the step gives an empty list.
std::vector<std::string> numberedImageNames(std::string_view format, int64_t first, int64_t last,
                                            int64_t step) {
    std::vector<std::string> out;
    auto safe = integerFormat(format);
    if (!safe) {
        engine::log::warning("WARNING : QVUtil : numberedImageNames - format '" + std::string(format) +
                             "' must hold one integer conversion!");
        return out;
    }
    // With a step of 0 the loop below would never move past `first`.
    if (step == 0) {
        engine::log::warning("WARNING : QVUtil : numberedImageNames - step must not be 0!");
        return out;
    }
    for (int64_t n = first; step > 0 ? n <= last : n >= last; n += step) {
        char buffer[256];
        const int written = std::snprintf(buffer, sizeof buffer, safe->c_str(), static_cast<long long>(n));
        // snprintf returns the length the full text would have had, not what it stored. The limit
        // keeps the copy inside the buffer, so longer names are cut to 255 characters.
        if (written >= 0)
            out.emplace_back(buffer, std::min<size_t>(static_cast<size_t>(written), sizeof buffer - 1));
    }
    return out;
}

std::vector<int> frameIndexesFromImageSheetByFormat(const SheetArg& description, std::string_view format,
                                                    int64_t first, int64_t last, int64_t step) {
    return frameIndexesFromImageSheetByName(description, numberedImageNames(format, first, last, step));
}

// ---------------------------------------------------------------- small helpers

std::vector<std::string> printTableLines(const engine::Value& value) {
    std::vector<std::string> out;
    if (!value.isTable()) {
        out.push_back("  " + textForm(value));
        return out;
    }
    // The outermost table counts as seen from the start, so a reference back to it prints as a
    // starred line.
    std::set<const void*> seen{value.asTable().identity()};
    out.push_back(textForm(value) + " {");
    printEntries(value.asTable(), "  ", seen, out);
    out.push_back("}");
    return out;
}

void printTable(const engine::Value& value) {
    for (const auto& line : printTableLines(value)) engine::log::print(line);
}

double minElement(const std::vector<double>& numbers) {
    // The search starts from 10000, which is the result for an empty list and the upper limit for
    // any other.
    double smallest = 10000;
    for (double n : numbers) smallest = std::min(smallest, n);
    return smallest;
}

double minElement(const engine::Table& numbers) {
    double smallest = 10000;
    for (const auto& item : numbers.items())
        if (item.isNumber()) smallest = std::min(smallest, item.asNumber());
    return smallest;
}

bool isDisplayObject(const engine::Value& value) {
    return value.isObject() && value.asObject() != nullptr;
}

// Writes p - a as u * (c - a) + w * (b - a) and solves for u and w from dot products. The order of
// the corners, clockwise or not, makes no difference.
bool pPointInTriangle(TrianglePoint p, TrianglePoint a, TrianglePoint b, TrianglePoint c) {
    const double ex = c.x - a.x, ey = c.y - a.y;
    const double fx = b.x - a.x, fy = b.y - a.y;
    const double px = p.x - a.x, py = p.y - a.y;
    const double ee = ex * ex + ey * ey, ef = ex * fx + ey * fy, ep = ex * px + ey * py;
    const double ff = fx * fx + fy * fy, fp = fx * px + fy * py;
    const double d = ee * ff - ef * ef;
    if (d == 0 || !std::isfinite(d)) return false;  // corners on one line: no inside
    const double u = (ff * ep - ef * fp) / d;
    const double w = (ee * fp - ef * ep) / d;
    // The comparisons are strict, so points on an edge or corner count as outside. For a (0,0), b
    // (4,0), c (0,4), the point (1,1) gives u = w = 64 / 256 = 0.25 and is inside; (2,2) gives 0.5
    // each, a sum of 1, and is not.
    return u > 0 && w > 0 && u + w < 1;
}

}  // namespace qv
