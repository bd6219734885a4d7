// Golden images of the engine test scene, rendered headless at window scales 1 and 2.
// PLIMMETS_UPDATE_GOLDEN=1 rewrites the goldens in tests/golden/ instead of comparing.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/backend/Backend.h"
#include "engine/display/Display.h"
#include "engine/display/Sprite.h"
#include "engine/display/TestScene.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

struct Difference {
    long over = 0;   // pixels differing by more than the small tolerance
    long large = 0;  // pixels differing by more than the large tolerance
    long total = 0;
};

int channelDiff(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s = 0; s < 32; s += 8) d = std::max(d, std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff)));
    return d;
}

// Opaque areas must match to rounding; edges, where blending and antialiasing meet, may move a
// little, so a few pixels may differ more.
Difference compare(SDL_Surface* actual, SDL_Surface* golden) {
    Difference d;
    for (int y = 0; y < actual->h; ++y) {
        auto* ra = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(actual->pixels) +
                                                     y * actual->pitch);
        auto* rg = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(golden->pixels) +
                                                     y * golden->pitch);
        for (int x = 0; x < actual->w; ++x) {
            int diff = channelDiff(ra[x], rg[x]);
            d.total++;
            if (diff > 3) d.over++;
            if (diff > 48) d.large++;
        }
    }
    return d;
}

void checkScene(int scale) {
    display().reset();
    auto backend =
        Backend::create({.headless = true, .windowWidth = 320 * scale, .windowHeight = 480 * scale});
    ASSERT_NE(backend, nullptr);
    display().sprites().advance(1000);
    TestScene scene = TestScene::build(backend->stage());
    // Mid-sequence: 250 ms into a 4-frame pass of 400 ms is the third frame.
    display().sprites().advance(1250);
    ASSERT_EQ(scene.sprite->currentFrame(), 3);
    backend->drawFrame();
    SurfacePtr frame = backend->capture();
    ASSERT_NE(frame, nullptr);

    std::string name = "display_scene_" + std::to_string(scale) + "x.png";
    std::filesystem::path golden = std::filesystem::path(PLIMMETS_SOURCE_DIR) / "tests" / "golden" / name;
    const char* update = std::getenv("PLIMMETS_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        ASSERT_EQ(IMG_SavePNG(frame.get(), golden.c_str()), 0) << IMG_GetError();
        GTEST_SKIP() << "golden rewritten: " << golden;
    }
    SDL_Surface* loaded = IMG_Load(golden.c_str());
    ASSERT_NE(loaded, nullptr) << "missing golden " << golden << " (PLIMMETS_UPDATE_GOLDEN=1 writes it)";
    SurfacePtr expected(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0));
    SDL_FreeSurface(loaded);
    ASSERT_EQ(expected->w, frame->w);
    ASSERT_EQ(expected->h, frame->h);
    Difference d = compare(frame.get(), expected.get());
    bool ok = d.over <= d.total / 500 && d.large <= d.total / 2000;
    if (!ok) {
        testsupport::TempDir kept("plimmets-golden");
        auto out = kept.keep() / ("actual_" + name);
        IMG_SavePNG(frame.get(), out.c_str());
        ADD_FAILURE() << name << ": " << d.over << " pixels off by more than 3, " << d.large
                      << " by more than 48, of " << d.total << "; actual frame written to " << out;
    }
}

}  // namespace

TEST(DisplayGolden, TestSceneAtScaleOne) {
    checkScene(1);
}
TEST(DisplayGolden, TestSceneAtScaleTwo) {
    checkScene(2);
}
