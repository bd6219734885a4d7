// The bytes of live textures: counted when a display object's texture is made at its first
// draw, taken off when it is destroyed, and gone with the renderer.

#include "engine/display/TextureMemory.h"

#include <gtest/gtest.h>

#include "engine/backend/Backend.h"
#include "engine/display/Display.h"
#include "engine/display/Shapes.h"

using namespace engine;

TEST(TextureMemory, CountsTheBytesOfLiveTextures) {
    display().reset();
    auto backend = Backend::create({.headless = true, .windowWidth = 640, .windowHeight = 960});
    ASSERT_NE(backend, nullptr);
    backend->drawFrame();
    const uint64_t before = textureMemoryUsed();

    // A rounded rectangle is rasterised at its size in window pixels: 200 x 100 at scale 2.
    auto shape = RoundedRect::create({.x = 160, .y = 240, .width = 100, .height = 50, .cornerRadius = 8});
    backend->stage().insert(shape);
    backend->drawFrame();
    EXPECT_EQ(textureMemoryUsed(), before + 200u * 100u * 4u);

    shape->removeSelf();
    shape.reset();
    EXPECT_EQ(textureMemoryUsed(), before);

    backend->stage().insert(RoundedRect::create({.width = 10, .height = 10, .cornerRadius = 2}));
    backend->drawFrame();
    EXPECT_GT(textureMemoryUsed(), before);
    backend.reset();
    EXPECT_EQ(textureMemoryUsed(), 0u) << "the renderer took its textures with it";
    display().reset();
}
