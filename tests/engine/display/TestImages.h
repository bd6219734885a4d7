#pragma once
// Test pictures written as real PNG files into a temporary folder, and the headless backend that
// drawing tests draw with.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/backend/Backend.h"
#include "engine/display/Display.h"
#include "tests/support/TempDir.h"

namespace testimages {

// A fresh folder under the system's temporary folder, removed when the object goes.
class TempDir : public testsupport::TempDir {
  public:
    TempDir() : testsupport::TempDir("plimmets-display") {}
};

// A w x h PNG of one ARGB colour.
inline bool writePng(const std::string& path, int w, int h, uint32_t argb) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    SDL_FillRect(s, nullptr, argb);
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline uint32_t pixel(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
}
inline int red(uint32_t p) {
    return (p >> 16) & 0xff;
}
inline int green(uint32_t p) {
    return (p >> 8) & 0xff;
}
inline int blue(uint32_t p) {
    return p & 0xff;
}

// A drawing test: a fresh display, and a headless backend of the size asked for.
class DrawingTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::display().reset(); }
    void TearDown() override {
        backend.reset();
        engine::display().reset();
    }
    engine::Stage& start(int w, int h) {
        backend = engine::Backend::create({.headless = true, .windowWidth = w, .windowHeight = h});
        EXPECT_NE(backend, nullptr);
        return backend->stage();
    }
    engine::SurfacePtr frame() {
        backend->drawFrame();
        return backend->capture();
    }
    std::unique_ptr<engine::Backend> backend;
};

}  // namespace testimages
