/*
 * Wraps a texture, loaded from a path or handed in, as a mask, and gives nullptr when there is
 * none.
 */
#include "engine/display/Mask.h"

#include "engine/display/Display.h"

namespace engine {

std::shared_ptr<Mask> Mask::create(const std::string& path) {
    return create(display().textures().load(path, "Mask", "setMask"));
}

std::shared_ptr<Mask> Mask::create(TexturePtr texture) {
    if (!texture) return nullptr;
    return std::shared_ptr<Mask>(new Mask(std::move(texture)));
}

}  // namespace engine
