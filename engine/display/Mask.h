#pragma once
// A mask image. Where it is set on an object, the object and its children show only where the
// mask lets them through: each mask pixel lets through alpha x luminance (white opaque shows,
// black or transparent hides), and nothing shows outside the mask image. The mask's centre sits
// at the object's (maskX, maskY); maskScaleX, maskScaleY and maskRotation size and turn it.

#include <memory>
#include <string>

#include "engine/display/Texture.h"

namespace engine {

class Mask {
  public:
    // From an image file (resolved to the image variant like any image); a missing or unreadable
    // file prints one WARNING line and gives nullptr.
    static std::shared_ptr<Mask> create(const std::string& path);
    static std::shared_ptr<Mask> create(TexturePtr texture);

    const TexturePtr& texture() const { return texture_; }
    // Size in content points.
    double width() const { return texture_->pixelWidth() / texture_->factor(); }
    double height() const { return texture_->pixelHeight() / texture_->factor(); }

  private:
    explicit Mask(TexturePtr texture) : texture_(std::move(texture)) {}
    TexturePtr texture_;
};

}  // namespace engine
