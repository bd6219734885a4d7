// Drawing N sprites of one sheet per frame with the software renderer (the headless backend at
// window scale 2, where the game's 37-point blocks are 74 pixels), beside raw SDL drawing the same
// N frames at the same places in the same run. Ours copies each blob's opaque inside and blends
// only the rim around it, so the anchor does the same in raw SDL calls (raw_sdl_ms, ratio); the
// plain anchor blends every pixel of each sprite (raw_plain_ms, ratio_plain). Before timing, both
// our frame and the anchor's are read back and compared (pixels_differ, which must be 0). The
// benchmark's time is ours.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/core/Random.h"
#include "engine/display/Display.h"
#include "engine/display/Sprite.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrame = 74;  // pixels: 37 points at scale 2
constexpr int kFrames = 4;

// A sheet of round, antialiased blobs: blended like the game's creatures.
engine::TexturePtr blobSheet() {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, kFrame * kFrames, kFrame, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_LockSurface(s);
    for (int y = 0; y < kFrame; ++y)
        for (int x = 0; x < kFrame * kFrames; ++x) {
            double dx = x % kFrame - kFrame / 2.0 + 0.5, dy = y - kFrame / 2.0 + 0.5;
            double d = std::sqrt(dx * dx + dy * dy);
            double a = std::clamp(kFrame / 2.0 - 1 - d, 0.0, 1.0);
            uint32_t shade = 80 + 40 * (x / kFrame);
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] =
                (uint32_t(a * 255) << 24) | (shade << 16) | (200 << 8) | 120;
        }
    SDL_UnlockSurface(s);
    return engine::TextureData::fromSurface(s, 2, "bench-blobs");
}

// Each side's frame in a function of its own, so that a profiler (callgrind) counts them apart.
[[gnu::noinline]] void drawOurs(engine::Backend& backend) {
    backend.drawFrame();
}

void clear(SDL_Renderer* renderer) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
}

// Every pixel of each sprite blended.
[[gnu::noinline]] void drawRawPlain(SDL_Renderer* renderer, SDL_Texture* texture,
                                    const std::vector<SDL_Rect>& src, const std::vector<SDL_Rect>& dst) {
    clear(renderer);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    for (size_t i = 0; i < src.size(); ++i) SDL_RenderCopy(renderer, texture, &src[i], &dst[i]);
    SDL_RenderFlush(renderer);
}

// The same work as ours: each frame's opaque inside copied, the four strips around it blended.
[[gnu::noinline]] void drawRawSame(SDL_Renderer* renderer, SDL_Texture* texture,
                                   const std::vector<SDL_Rect>& src, const std::vector<SDL_Rect>& dst,
                                   const std::vector<engine::CellRect>& inside) {
    clear(renderer);
    for (size_t i = 0; i < src.size(); ++i) {
        const SDL_Rect& s = src[i];
        const engine::CellRect& in = inside[i];
        auto put = [&](SDL_Rect part) {
            if (part.w <= 0 || part.h <= 0) return;
            const SDL_Rect at{dst[i].x + part.x - s.x, dst[i].y + part.y - s.y, part.w, part.h};
            SDL_RenderCopy(renderer, texture, &part, &at);
        };
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        put({in.x, in.y, in.w, in.h});
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        const int right = in.x + in.w, bottom = in.y + in.h;
        put({s.x, s.y, s.w, in.y - s.y});
        put({s.x, bottom, s.w, s.y + s.h - bottom});
        put({s.x, in.y, in.x - s.x, in.h});
        put({right, in.y, s.x + s.w - right, in.h});
    }
    SDL_RenderFlush(renderer);
}

// Pixels that differ between two frames read back.
long differing(const engine::SurfacePtr& a, const engine::SurfacePtr& b) {
    if (!a || !b || a->w != b->w || a->h != b->h) return -1;
    long n = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            n +=
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(a->pixels) + y * a->pitch)[x] !=
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(b->pixels) + y * b->pitch)[x];
    return n;
}

void BM_DrawSprites(benchmark::State& state) {
    const int n = int(state.range(0));
    engine::display().reset();
    auto backend = engine::Backend::create({.headless = true, .windowWidth = 640, .windowHeight = 960});
    if (!backend) {
        state.SkipWithError("no headless backend");
        return;
    }
    std::vector<engine::SheetFrame> frames;
    for (int i = 0; i < kFrames; ++i) frames.push_back({i * kFrame, 0, kFrame, kFrame});
    auto sheet = engine::ImageSheet::create(blobSheet(), frames);
    sheet->setFrameScale(0.5);  // 74 pixels of the 2x sheet are 37 points
    engine::Random random(42);
    std::vector<SDL_Rect> src(n), dst(n);
    engine::display().sprites().advance(0);
    for (int i = 0; i < n; ++i) {
        auto sprite =
            engine::Sprite::create(sheet, {{.name = "wobble", .frames = {1, 2, 3, 4}, .time = 500}});
        sprite->x = double(random.integer(20, 300));
        sprite->y = double(random.integer(20, 460));
        sprite->play();
        backend->stage().insert(sprite);
    }

    SDL_Renderer* renderer = backend->renderer();
    engine::TextureData& sheetTexture = *sheet->texture();
    SDL_Texture* texture = sheetTexture.texture();
    std::vector<engine::CellRect> inside(n);
    // The same frames at the same pixels, straight through SDL.
    auto place = [&] {
        const auto& children = backend->stage().children();
        for (int i = 0; i < n; ++i) {
            auto* sprite = static_cast<engine::Sprite*>(children[size_t(i)].get());
            const engine::SheetFrame& f = sheet->frame(sprite->sheetFrame());
            src[size_t(i)] = {f.x, f.y, f.width, f.height};
            dst[size_t(i)] = {int(sprite->x * 2) - kFrame / 2, int(sprite->y * 2) - kFrame / 2, kFrame,
                              kFrame};
            inside[size_t(i)] = sheetTexture.opaqueInterior({f.x, f.y, f.width, f.height});
        }
    };
    drawOurs(*backend);
    const engine::SurfacePtr ours = backend->capture();
    place();
    drawRawSame(renderer, texture, src, dst, inside);
    const long differ = differing(ours, backend->capture());
    if (differ != 0) state.SkipWithError("the raw anchor does not draw our pixels");

    double engineMs = 0, rawMs = 0, plainMs = 0, advanceMs = 0;
    double now = 0;
    for (auto _ : state) {
        now += 1000.0 / 60;
        auto t0 = Clock::now();
        engine::display().sprites().advance(now);
        auto t1 = Clock::now();
        drawOurs(*backend);
        auto t2 = Clock::now();
        place();
        auto t3 = Clock::now();
        drawRawSame(renderer, texture, src, dst, inside);
        auto t4 = Clock::now();
        drawRawPlain(renderer, texture, src, dst);
        auto t5 = Clock::now();

        advanceMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        engineMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        rawMs += std::chrono::duration<double, std::milli>(t4 - t3).count();
        plainMs += std::chrono::duration<double, std::milli>(t5 - t4).count();
    }
    double frames_ = double(state.iterations());
    state.counters["engine_ms"] = engineMs / frames_;
    state.counters["raw_sdl_ms"] = rawMs / frames_;
    state.counters["ratio"] = rawMs > 0 ? engineMs / rawMs : 0;
    state.counters["raw_plain_ms"] = plainMs / frames_;
    state.counters["ratio_plain"] = plainMs > 0 ? engineMs / plainMs : 0;
    state.counters["pixels_differ"] = double(differ);
    state.counters["sprite_clock_ms"] = advanceMs / frames_;
    backend.reset();
    engine::display().reset();
}

}  // namespace

BENCHMARK(BM_DrawSprites)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
