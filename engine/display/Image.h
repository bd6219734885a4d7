#pragma once
// Image: a picture from a file, from a texture drawn by code, or from a frame of an image sheet.
// Its centre is its local origin.

#include <memory>
#include <string>

#include "engine/display/Color.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/ImageSheet.h"
#include "engine/display/Texture.h"

namespace engine {

class Image : public DisplayObject {
  public:
    // At its natural size in content points: the pixel size of the file found, divided by that
    // variant's factor (so "b-ipad.png" at twice the pixels shows at the size of "b.png").
    // A missing or unreadable file prints one WARNING line and gives nullptr.
    static std::shared_ptr<Image> create(const std::string& path);
    // At the given size in content points.
    static std::shared_ptr<Image> create(const std::string& path, double width, double height);
    static std::shared_ptr<Image> create(TexturePtr texture);
    static std::shared_ptr<Image> create(TexturePtr texture, double width, double height);
    // A frame (numbered from 1) of a sheet, at its natural size in points (the untrimmed pixel
    // size times the sheet's frame scale), or at the given size in points. An unknown frame
    // prints one WARNING line and gives nullptr.
    static std::shared_ptr<Image> create(const std::shared_ptr<ImageSheet>& sheet, int frame);
    static std::shared_ptr<Image> create(const std::shared_ptr<ImageSheet>& sheet, int frame, double width,
                                         double height);

    Color tint{255, 255, 255, 255};  // multiplies the picture's colours

    const TexturePtr& texture() const { return texture_; }
    void drawSelf(DrawContext& context, const Affine& toPixels, double alpha) override;

  private:
    Image() = default;
    TexturePtr texture_;
    std::shared_ptr<ImageSheet> sheet_;  // keeps the sheet of a frame image
    SheetFrame frame_;
};

// Draws one sheet frame (or a whole texture) onto a box of width x height centred on the local
// origin, placing a trimmed frame inside its untrimmed box. Shared by images and sprites.
void drawFrame(DrawContext& context, const Affine& toPixels, TextureData& texture, const SheetFrame& frame,
               double width, double height, Color tint, double alpha);

}  // namespace engine
