/*
 * Runs the backend without a window: create() makes an ARGB surface and a software renderer on it,
 * drawFrame() leaves the finished picture in that surface, and capture() copies it out.
 */
#include "engine/backend/headless/HeadlessBackend.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<HeadlessBackend> HeadlessBackend::create(const BackendParams& params) {
    std::unique_ptr<HeadlessBackend> b(new HeadlessBackend());
    b->content_ = params.content;
    b->clock_ = params.clock;
    // Each side falls back on its own: a width of 640 with a height of 0 gives 640 by the content
    // height.
    int w = params.windowWidth > 0 ? params.windowWidth : int(params.content.width);
    int h = params.windowHeight > 0 ? params.windowHeight : int(params.content.height);
    // Only the event queue: drawing on a surface needs no video driver.
    b->eventsInit_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    b->surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = b->surface_ ? SDL_CreateSoftwareRenderer(b->surface_) : nullptr;
    // Also reached when the surface could not be made. Returning destroys b, which undoes whatever
    // had started.
    if (!renderer) {
        log::warning(std::string("WARNING : Backend : create - cannot start the headless renderer: ") +
                     SDL_GetError());
        return nullptr;
    }
    b->attach(renderer, w, h);
    return b;
}

HeadlessBackend::~HeadlessBackend() {
    // The renderer draws into surface_ without owning it, so it must go first.
    release();
    if (surface_) SDL_FreeSurface(surface_);
    if (eventsInit_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void HeadlessBackend::drawFrame(Stage& stage) {
    render(stage);
    // The software renderer queues its work; flush so the surface holds the frame.
    SDL_RenderFlush(renderer_);
    countShown();
}

SurfacePtr HeadlessBackend::capture() {
    if (!surface_) return nullptr;
    // Converting makes a new surface, so the caller's picture is unaffected by later frames.
    return SurfacePtr(SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_ARGB8888, 0));
}

}  // namespace engine
