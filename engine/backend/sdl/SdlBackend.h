#pragma once
// The window backend: an SDL window (resizable, high-DPI aware) with the accelerated renderer and
// vsync, or the software renderer when no accelerated one starts or when the GL driver itself
// rasterises on the processor (llvmpipe and its kin), which costs more. Resizing keeps the
// letterbox.

#include <memory>

#include "engine/backend/Backend.h"

struct SDL_Window;

namespace engine {

class SdlBackend : public Backend {
  public:
    static std::unique_ptr<SdlBackend> create(const BackendParams& params);
    ~SdlBackend() override;

    bool headless() const override { return false; }
    using Backend::drawFrame;
    void drawFrame(Stage& stage) override;
    // Draws the last stage again and reads it back before presenting.
    SurfacePtr capture() override;
    SDL_Window* window() const { return window_; }
    bool accelerated() const { return accelerated_; }

  private:
    SdlBackend() = default;
    Point windowToPixels(double wx, double wy) const override;
    SDL_Surface* drawingSurface() override;
    bool updateOutputSize() override;

    SDL_Window* window_ = nullptr;
    bool accelerated_ = false;
    std::weak_ptr<Stage> lastStage_;
    bool videoInit_ = false;
};

}  // namespace engine
