/*
 * Keeps one running total of texture bytes, which RendererTexture raises on set and lowers on
 * reset.
 */
#include "engine/display/TextureMemory.h"

#include <SDL.h>

namespace engine {

namespace {
uint64_t& liveBytes() {
    static uint64_t bytes = 0;
    return bytes;
}
}  // namespace

uint64_t textureMemoryUsed() {
    return liveBytes();
}

namespace textureMemory {

uint64_t bytesOf(SDL_Texture* texture) {
    if (!texture) return 0;
    Uint32 format = 0;
    int w = 0, h = 0;
    if (SDL_QueryTexture(texture, &format, nullptr, &w, &h) != 0 || w <= 0 || h <= 0) return 0;
    // A format that reports 0 bytes per pixel is counted as 4.
    uint64_t perPixel = SDL_BYTESPERPIXEL(format);
    return static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * (perPixel ? perPixel : 4);
}

void add(uint64_t bytes) {
    liveBytes() += bytes;
}

void remove(uint64_t bytes) {
    // Stops at zero, as an unsigned total would otherwise wrap round to a huge number.
    liveBytes() -= bytes < liveBytes() ? bytes : liveBytes();
}

void forgetAll() {
    liveBytes() = 0;
}

}  // namespace textureMemory

}  // namespace engine
