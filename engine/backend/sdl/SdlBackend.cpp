/*
 * Opens a window and draws the stage in it, preferring an accelerated renderer and falling back to
 * SDL's software one. create() starts the video system, the window and the renderer in that order,
 * and the destructor undoes them in reverse, also after a start that failed halfway. Each
 * drawFrame() picks up the current output size, renders, remembers the stage and presents.
 * capture() uses the remembered stage to draw the picture again and read it back.
 */
#include "engine/backend/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

namespace {

// The largest of 3, 2 and 1 times the content size that fits the desktop's usable area.
void defaultWindowSize(const ContentSettings& content, int& w, int& h) {
    SDL_Rect usable{0, 0, int(content.width), int(content.height)};
    // When the desktop can't be measured, the content size stands in for it. No multiple then
    // passes the height test, and the function ends with the plain content size.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, int(content.width), int(content.height)};
    for (int k = 3; k >= 1; --k) {
        // For 320 x 480 content and a usable area of 1920 x 1080, the height limit is about 1015:
        // 3 times is 1440 high and too tall, 2 times is 960 and fits, so the window is 640 x 960.
        w = int(content.width) * k, h = int(content.height) * k;
        // Leave room for the window's frame.
        if (w <= usable.w && h <= usable.h * 0.94) return;
    }
    w = int(content.width), h = int(content.height);
}

// Whether the renderer draws through a GL driver that rasterises on the processor.
bool softwareRasteriser(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // Comparing six characters also matches SDL's GL ES renderers, whose names begin the same way.
    // Wherever the driver can't be identified the answer is false, which keeps the accelerated
    // renderer.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    // The GL renderer leaves its context current.
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
    if (!name) return false;
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strstr(name, word)) return true;
    return false;
}

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::create(const BackendParams& params) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log::warning(std::string("WARNING : Backend : create - cannot start the video system: ") +
                     SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    // Set as soon as the object exists, so that each early return below shuts the video system
    // down through the destructor.
    b->videoInit_ = true;
    b->content_ = params.content;
    b->clock_ = params.clock;
    int w = params.windowWidth, h = params.windowHeight;
    // One missing side replaces both, because the default is a multiple of the whole content size:
    // 800 by 0 does not keep the 800.
    if (w <= 0 || h <= 0) defaultWindowSize(params.content, w, h);
    b->window_ = SDL_CreateWindow(params.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!b->window_) {
        log::warning(std::string("WARNING : Backend : create - cannot open a window: ") + SDL_GetError());
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // The dummy driver has no display to wait for.
    bool vsync = params.vsync && !(driver && std::strcmp(driver, "dummy") == 0);
    Uint32 flags =
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_Renderer* renderer = SDL_CreateRenderer(b->window_, -1, flags);
    if (renderer && softwareRasteriser(renderer)) {
        // A GL driver that rasterises on the processor costs more than SDL's own software
        // renderer, and so would showing the window's surface through it.
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // Recorded before the fallback fills renderer in again; drawingSurface() depends on it to tell
    // the two kinds apart.
    b->accelerated_ = renderer != nullptr;
    if (!renderer)
        renderer = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) {
        log::warning(std::string("WARNING : Backend : create - cannot start a renderer: ") + SDL_GetError());
        return nullptr;
    }
    int pw = w, ph = h;
    // On a high-DPI display the output has more pixels than the window has units, for example 1280
    // x 1920 for a 640 x 960 window, and the scaling must be based on the pixels.
    SDL_GetRendererOutputSize(renderer, &pw, &ph);
    b->attach(renderer, pw, ph);
    return b;
}

SDL_Surface* SdlBackend::drawingSurface() {
    return accelerated_ ? nullptr : SDL_GetWindowSurface(window_);
}

SdlBackend::~SdlBackend() {
    // The renderer belongs to the window, so it goes first. The checks below cover a create() that
    // stopped before the window was opened.
    release();
    if (window_) SDL_DestroyWindow(window_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Point SdlBackend::windowToPixels(double wx, double wy) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    // In a window 640 units wide with 1280 output pixels, a mouse x of 100 becomes 200. The lower
    // limit of 1 prevents a division by zero when the window reports no size.
    return {wx * scaling_.pixelWidth / std::max(ww, 1), wy * scaling_.pixelHeight / std::max(wh, 1)};
}

bool SdlBackend::updateOutputSize() {
    int pw = 0, ph = 0;
    // A failed query counts as no change, so the last good scaling stays in force.
    if (SDL_GetRendererOutputSize(renderer_, &pw, &ph) != 0) return false;
    if (pw == scaling_.pixelWidth && ph == scaling_.pixelHeight) return false;
    // Only the scaling follows the new size; the image variant chosen in attach() stays.
    setScaling(scaling_.resized(pw, ph));
    return true;
}

void SdlBackend::drawFrame(Stage& stage) {
    // Checked on every frame too, so a size change whose event has not been handled yet does not
    // give a frame in the old scaling.
    updateOutputSize();
    render(stage);
    // Kept for capture(), since the stage passed in need not be the backend's own.
    lastStage_ = std::static_pointer_cast<Stage>(stage.self());
    SDL_RenderPresent(renderer_);
    countShown();
}

SurfacePtr SdlBackend::capture() {
    // The remembered stage may have been destroyed since, in which case the backend's own is
    // drawn.
    auto stage = lastStage_.lock();
    if (!stage) stage = stage_;
    // Rendered anew because the back buffer's contents are undefined after SDL_RenderPresent. This
    // pass is neither presented nor counted in framesDrawn().
    render(*stage);
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, scaling_.pixelWidth, scaling_.pixelHeight, 32,
                                                  SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch) != 0)
        return nullptr;
    return out;
}

}  // namespace engine
