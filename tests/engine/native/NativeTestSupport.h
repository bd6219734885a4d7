#pragma once
// A headless window for the native views' tests: a fresh runtime, display and router on the
// backend's stage, a native layer on it, touches routed at once, frames drawn and read back.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/backend/Backend.h"
#include "engine/display/Display.h"
#include "engine/input/Input.h"
#include "engine/native/NativeLayer.h"
#include "engine/runtime/Runtime.h"
#include "tests/engine/display/TestImages.h"
#include "tests/support/Touch.h"

namespace nativetest {

class Screen {
  public:
    explicit Screen(int scale = 2) {
        engine::Runtime::reset();
        engine::display().reset();
        engine::input::router().reset();
        backend = engine::Backend::create(
            {.headless = true, .windowWidth = 320 * scale, .windowHeight = 480 * scale});
        EXPECT_NE(backend, nullptr);
        engine::input::router().setRoot(backend->stageRef());
        layer = engine::native::NativeLayer::create(backend->stageRef());
    }
    ~Screen() {
        layer.reset();
        engine::input::router().reset();
        backend.reset();
        engine::display().reset();
    }

    engine::Stage& stage() { return backend->stage(); }
    // A frame as the game draws it: a runtime frame (the layer goes back on top), then drawing.
    engine::SurfacePtr frame() {
        engine::runtime().advanceFrames(1);
        backend->drawFrame();
        return backend->capture();
    }
    // The pixel at a content point of the last frame (the window is `scale` times larger).
    static uint32_t at(const engine::SurfacePtr& f, double cx, double cy) {
        int scale = f->w / 320;
        return testimages::pixel(f.get(), int(cx * scale), int(cy * scale));
    }
    static void save(const engine::SurfacePtr& f, const std::string& path) {
        IMG_SavePNG(f.get(), path.c_str());
    }

    static void tap(double x, double y) {
        testsupport::touch(engine::input::TouchPhase::began, x, y);
        testsupport::touch(engine::input::TouchPhase::ended, x, y);
    }

    std::unique_ptr<engine::Backend> backend;
    std::shared_ptr<engine::native::NativeLayer> layer;
};

// The text n times over, for pages built to be large or deep.
inline std::string repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

// Near a colour, allowing for blending and rounding.
inline bool near(uint32_t p, int r, int g, int b, int slack = 12) {
    return std::abs(testimages::red(p) - r) <= slack && std::abs(testimages::green(p) - g) <= slack &&
           std::abs(testimages::blue(p) - b) <= slack;
}

}  // namespace nativetest
