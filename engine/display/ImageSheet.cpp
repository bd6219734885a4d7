/*
 * Builds image sheets from frame lists or from records, and weeds out frames that cannot be drawn.
 * The record version turns table entries into SheetFrames, marking unusable ones with a width of
 * -1. The path versions then load the texture, and the constructor checks the frames against its
 * pixel size. Frames that fail are blanked in place, so later frames keep their numbers.
 */
#include "engine/display/ImageSheet.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/display/Display.h"

namespace engine {

// Needs a texture that is not null, which create checks before it gets here.
ImageSheet::ImageSheet(TexturePtr texture, std::vector<SheetFrame> frames)
    : texture_(std::move(texture)), frames_(std::move(frames)) {
    if (texture_->factor() > 0) frameScale_ = 1 / texture_->factor();
    int bad = 0;
    for (auto& f : frames_) {
        bool inside = f.width > 0 && f.height > 0 && f.x >= 0 && f.y >= 0 &&
                      f.x + f.width <= texture_->pixelWidth() && f.y + f.height <= texture_->pixelHeight();
        // drawFrame divides by the source sizes, so a trimmed frame must have both above 0.
        bool trimOk = !f.trimmed || (f.sourceWidth > 0 && f.sourceHeight > 0);
        if (!inside || !trimOk) {
            ++bad;
            // Blanked rather than erased: if frame 2 of 5 is bad, frame 3 is still frame 3. The
            // zero size makes drawFrame skip it.
            f = SheetFrame{};
        }
    }
    if (bad)
        log::warning("WARNING : ImageSheet : newImageSheet - " + std::to_string(bad) + " of " +
                     std::to_string(frames_.size()) + " frames of \"" + texture_->name() +
                     "\" lie outside the image or are malformed");
}

void ImageSheet::setFrameScale(double pointsPerPixel) {
    // The finite test also turns away NaN and infinity.
    qvAssert(std::isfinite(pointsPerPixel) && pointsPerPixel > 0,
             "ERROR : ImageSheet : setFrameScale - points per pixel must be a number above 0");
    frameScale_ = pointsPerPixel;
}

std::shared_ptr<ImageSheet> ImageSheet::create(TexturePtr texture, std::vector<SheetFrame> frames) {
    if (!texture) return nullptr;
    return std::shared_ptr<ImageSheet>(new ImageSheet(std::move(texture), std::move(frames)));
}

std::shared_ptr<ImageSheet> ImageSheet::create(const std::string& path, std::vector<SheetFrame> frames) {
    return create(display().textures().load(path, "ImageSheet", "newImageSheet"), std::move(frames));
}

std::shared_ptr<ImageSheet> ImageSheet::create(const std::string& path, const Table& sheet) {
    std::vector<SheetFrame> frames;
    // Without a frames list the sheet is still created, with no frames in it.
    if (auto list = sheet.table("frames")) {
        for (const Value& entry : list->items()) {
            SheetFrame f;
            auto record = entry.tableOrNone();
            // Reads a number as an int, held within the range of int, or gives nothing when the
            // value is not a number. It reads through record, so it may be called only once record
            // is known to exist.
            auto whole = [&](const char* key) -> std::optional<int> {
                Value v = record->get(key);
                if (!v.isNumber()) return std::nullopt;
                return static_cast<int>(std::clamp<int64_t>(toInteger(v.asNumber()), INT_MIN, INT_MAX));
            };
            if (record) {
                auto x = whole("x"), y = whole("y"), w = whole("width"), h = whole("height");
                if (x && y && w && h)
                    f = SheetFrame{*x, *y, *w, *h};
                else
                    f.width = -1;  // marked malformed
                auto sw = whole("sourceWidth"), sh = whole("sourceHeight");
                // One source size is enough to mark the frame trimmed. The other then becomes 0,
                // and the constructor rejects the frame. A missing sourceX or sourceY simply
                // counts as 0.
                if (sw || sh) {
                    f.trimmed = true;
                    f.sourceX = whole("sourceX").value_or(0);
                    f.sourceY = whole("sourceY").value_or(0);
                    f.sourceWidth = sw.value_or(0);
                    f.sourceHeight = sh.value_or(0);
                }
            } else {
                f.width = -1;
            }
            frames.push_back(f);
        }
    }
    return create(path, std::move(frames));
}

}  // namespace engine
