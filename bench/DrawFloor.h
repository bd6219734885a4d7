#pragma once
// The floor under a frame's drawing: the same rectangles the frame drew (DrawContext::record),
// done again with the renderer's plain primitives, unscaled and unmodulated: fills as fills,
// copies as copies of a same-size opaque picture, blends as blends of the same pixels at the size
// they were drawn (a scaled picture is scaled beforehand, outside the time). Each rectangle is
// cut to what its clip let through beforehand too, so the replay blits exactly those pixels.

#include <SDL.h>

#include <chrono>
#include <vector>

#include "engine/display/DrawContext.h"

namespace bench {

class DrawFloor {
  public:
    DrawFloor(SDL_Renderer* renderer, int w, int h) : renderer_(renderer), w_(w), h_(h) {
        opaque_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        half_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xff000000u | uint32_t(i * 2654435761u >> 8);
        SDL_UpdateTexture(opaque_, nullptr, pixels.data(), w * 4);
        for (auto& p : pixels) p = (p & 0xffffff) | 0x80000000u;
        SDL_UpdateTexture(half_, nullptr, pixels.data(), w * 4);
        SDL_SetTextureBlendMode(opaque_, SDL_BLENDMODE_NONE);
        SDL_SetTextureBlendMode(half_, SDL_BLENDMODE_BLEND);
    }
    ~DrawFloor() {
        release();
        SDL_DestroyTexture(opaque_);
        SDL_DestroyTexture(half_);
    }
    DrawFloor(const DrawFloor&) = delete;
    DrawFloor& operator=(const DrawFloor&) = delete;

    // Turns the recorded calls into plain ones; untimed.
    void prepare(const std::vector<engine::DrawCall>& calls) {
        release();
        steps_.clear();
        for (const engine::DrawCall& c : calls) {
            SDL_Rect cut;
            if (!SDL_IntersectRect(&c.dest, &c.clip, &cut)) continue;
            const SDL_Rect whole{0, 0, w_, h_};
            if (!SDL_IntersectRect(&cut, &whole, &cut)) continue;
            Step step{c.kind, nullptr, {0, 0, cut.w, cut.h}, cut, c.color};
            const int dx = cut.x - c.dest.x, dy = cut.y - c.dest.y;
            if (c.kind == engine::DrawCall::Kind::copy) {
                step.texture = opaque_;
            } else if (c.kind == engine::DrawCall::Kind::geometry || !c.texture) {
                step.kind = engine::DrawCall::Kind::blend;
                step.texture = half_;
            } else if (c.kind == engine::DrawCall::Kind::blend) {
                if (c.source.w == c.dest.w && c.source.h == c.dest.h) {
                    step.texture = c.texture;
                    step.source = {c.source.x + dx, c.source.y + dy, cut.w, cut.h};
                } else {
                    step.texture = scaled(c.texture, c.source, c.dest.w, c.dest.h);
                    step.source = {dx, dy, cut.w, cut.h};
                }
                SDL_SetTextureColorMod(step.texture, 255, 255, 255);
                SDL_SetTextureAlphaMod(step.texture, 255);
                SDL_SetTextureBlendMode(step.texture, SDL_BLENDMODE_BLEND);
            }
            steps_.push_back(step);
        }
    }

    // Clears as the backend does and draws every step; the time in microseconds.
    double replay() {
        const auto start = std::chrono::steady_clock::now();
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        for (const Step& s : steps_) {
            if (s.kind == engine::DrawCall::Kind::fill) {
                SDL_SetRenderDrawBlendMode(renderer_,
                                           s.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(renderer_, s.color.r, s.color.g, s.color.b, s.color.a);
                SDL_RenderFillRect(renderer_, &s.dest);
            } else {
                SDL_RenderCopy(renderer_, s.texture, &s.source, &s.dest);
            }
        }
        SDL_RenderFlush(renderer_);
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }

  private:
    struct Step {
        engine::DrawCall::Kind kind;
        SDL_Texture* texture;
        SDL_Rect source, dest;
        SDL_Color color;
    };

    // The source rectangle scaled to w x h by the renderer, blended nowhere.
    SDL_Texture* scaled(SDL_Texture* texture, const SDL_Rect& source, int w, int h) {
        SDL_Texture* t =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!t) return half_;
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, t);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        const SDL_Rect whole{0, 0, w, h};
        SDL_RenderCopy(renderer_, texture, &source, &whole);
        SDL_SetRenderTarget(renderer_, previous);
        made_.push_back(t);
        return t;
    }

    void release() {
        for (SDL_Texture* t : made_) SDL_DestroyTexture(t);
        made_.clear();
    }

    SDL_Renderer* renderer_;
    int w_, h_;
    SDL_Texture* opaque_ = nullptr;
    SDL_Texture* half_ = nullptr;
    std::vector<Step> steps_;
    std::vector<SDL_Texture*> made_;
};

}  // namespace bench
