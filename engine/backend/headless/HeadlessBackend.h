#pragma once
// The headless backend: SDL's software renderer drawing onto a surface of any size, no window and
// no display needed. Input comes only from events pushed onto SDL's queue.

#include "engine/backend/Backend.h"

namespace engine {

class HeadlessBackend : public Backend {
  public:
    static std::unique_ptr<HeadlessBackend> create(const BackendParams& params);
    ~HeadlessBackend() override;

    bool headless() const override { return true; }
    using Backend::drawFrame;
    void drawFrame(Stage& stage) override;
    SurfacePtr capture() override;
    SDL_Surface* surface() const { return surface_; }

  private:
    HeadlessBackend() = default;
    SDL_Surface* drawingSurface() override { return surface_; }
    SDL_Surface* surface_ = nullptr;
    bool eventsInit_ = false;
};

}  // namespace engine
