/*
 * Loads, decodes and keeps the images of a page, keyed by address. load starts the work, arrived
 * stores the decoded surface and tells the owner, and get hands it out. The surfaces stay owned
 * here, so a pointer from get must not be destroyed by the caller.
 */
#include "engine/native/HtmlImages.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/native/WebAddress.h"
#include "engine/storage/Files.h"

namespace engine::native {

std::shared_ptr<HtmlImages> HtmlImages::create(Params params) {
    return std::shared_ptr<HtmlImages>(new HtmlImages(std::move(params)));
}

HtmlImages::~HtmlImages() {
    for (auto& [address, surface] : images_)
        if (surface) cairo_surface_destroy(surface);
}

cairo_surface_t* HtmlImages::decode(const std::string& bytes) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return nullptr;
    // The 1 makes SDL_image close the stream, also when loading fails.
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (!loaded) return nullptr;
    if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > kMaxImageSide || loaded->h > kMaxImageSide) {
        SDL_FreeSurface(loaded);
        return nullptr;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return nullptr;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, argb->w, argb->h);
    if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(out);
        SDL_FreeSurface(argb);
        return nullptr;
    }
    // Cairo must be flushed before its pixels are written directly, and told with mark_dirty
    // afterwards. Rows are found through pitch and stride because either may be padded.
    cairo_surface_flush(out);
    unsigned char* dst = cairo_image_surface_get_data(out);
    int stride = cairo_image_surface_get_stride(out);
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
        auto* from =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        auto* to = reinterpret_cast<uint32_t*>(dst + y * stride);
        for (int x = 0; x < argb->w; ++x) {
            // Cairo keeps colours premultiplied by alpha.
            uint32_t p = from[x], a = p >> 24;
            // Red 200 at alpha 128 is stored as 200 * 128 / 255, or 100.
            uint32_t r = ((p >> 16) & 0xff) * a / 255, g = ((p >> 8) & 0xff) * a / 255,
                     b = (p & 0xff) * a / 255;
            to[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    cairo_surface_mark_dirty(out);
    return out;
}

void HtmlImages::load(const std::string& address) {
    if (address.empty() || images_.count(address)) return;
    // The empty entry goes in before the work starts, so a second call returns early while the
    // first is still loading. It also stays after a failure, which means a failed address is not
    // tried again.
    images_.emplace(address, nullptr);
    std::string scheme = schemeOf(address);
    if (scheme == "file") {
        auto path = filePathOf(address);
        if (!path || params_.baseFolder.empty() || !isInsideFolder(*path, params_.baseFolder)) return;
        if (auto bytes = files::read(*path)) arrived(address, *bytes);
        return;
    }
    if ((scheme != "http" && scheme != "https") || !params_.fetch) return;
    // A download may end after the page is gone; the weak pointer then fails to lock and the
    // answer is dropped.
    std::weak_ptr<HtmlImages> weak = weak_from_this();
    params_.fetch(address, [weak, address](const FetchResult& result) {
        auto self = weak.lock();
        if (self && result.ok) self->arrived(address, result.bytes);
    });
}

void HtmlImages::arrived(const std::string& address, const std::string& bytes) {
    cairo_surface_t* surface = decode(bytes);
    // Bytes that are no image leave the entry at nullptr, and the owner is not told.
    if (!surface) return;
    auto& slot = images_[address];
    if (slot) cairo_surface_destroy(slot);
    slot = surface;
    if (params_.onArrive) params_.onArrive();
}

cairo_surface_t* HtmlImages::get(const std::string& address) const {
    auto it = images_.find(address);
    return it == images_.end() ? nullptr : it->second;
}

}  // namespace engine::native
