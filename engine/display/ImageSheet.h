#pragma once
// ImageSheet: one image holding many frames, with each frame's rectangle in the image's pixels.
// A trimmed frame also gives where its rectangle sits in the untrimmed picture (sourceX,
// sourceY) and that picture's size (sourceWidth, sourceHeight); images and sprites of it take the
// untrimmed size. Frames are numbered from 1.
//
// Frames are in the image's pixels; the sheet's frame scale (content points per pixel) turns them
// into points, so images and sprites cut from an "-ipad" sheet show at the size of the plain
// one and their own xScale and yScale stay logical (1 = natural size in points).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/display/Texture.h"

namespace engine {

struct SheetFrame {
    int x = 0, y = 0, width = 0, height = 0;
    bool trimmed = false;
    int sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;

    int fullWidth() const { return trimmed ? sourceWidth : width; }
    int fullHeight() const { return trimmed ? sourceHeight : height; }
};

class ImageSheet {
  public:
    // The image file is resolved to the image variant like any image; the frames are in the
    // pixels of the file that is found. A missing or unreadable image prints one WARNING line and
    // gives nullptr. Frames reaching outside the image are kept (so the numbering holds) but
    // draw nothing, with one WARNING line for the sheet.
    static std::shared_ptr<ImageSheet> create(const std::string& path, std::vector<SheetFrame> frames);
    // From a sheet record: {frames = {{x=, y=, width=, height=[, sourceX=, sourceY=, sourceWidth=,
    // sourceHeight=]}, ...}, sheetContentWidth=, sheetContentHeight=}. Entries that are not frame
    // records become empty frames, with the same WARNING.
    static std::shared_ptr<ImageSheet> create(const std::string& path, const Table& sheet);
    static std::shared_ptr<ImageSheet> create(TexturePtr texture, std::vector<SheetFrame> frames);

    int frameCount() const { return int(frames_.size()); }
    bool hasFrame(int number) const { return number >= 1 && number <= frameCount(); }
    // The frame with that number (1-based); callers check hasFrame first.
    const SheetFrame& frame(int number) const { return frames_[size_t(number - 1)]; }
    const TexturePtr& texture() const { return texture_; }

    // Content points per pixel of the frames: at first the inverse of the variant factor of the
    // image file found (0.5 for an "-ipad" file), which suits a sheet opened by its plain name.
    // A caller that knows better (a file named with its suffix, a texture drawn at some scale)
    // sets it; it applies to images and sprites cut afterwards. A value that is not a finite
    // number above 0 is refused with a QVError.
    double frameScale() const { return frameScale_; }
    void setFrameScale(double pointsPerPixel);

  private:
    ImageSheet(TexturePtr texture, std::vector<SheetFrame> frames);
    TexturePtr texture_;
    std::vector<SheetFrame> frames_;
    double frameScale_ = 1;
};

}  // namespace engine
