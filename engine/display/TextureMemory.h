#pragma once
// The bytes of pixels held in the renderer's textures for display objects (images, texts,
// rounded shapes), counted as they are made and destroyed. Textures of a renderer that went away
// are gone with it and no longer count.

#include <cstdint>

struct SDL_Texture;

namespace engine {

uint64_t textureMemoryUsed();

namespace textureMemory {

// The size of a texture's pixels: width x height x bytes per pixel; 0 for none.
uint64_t bytesOf(SDL_Texture* texture);
void add(uint64_t bytes);
void remove(uint64_t bytes);
// The renderer changed: every texture counted so far went with the old one.
void forgetAll();

}  // namespace textureMemory

}  // namespace engine
