/*
 * Loads a page's images and turns their bytes into cairo surfaces. load claims a slot for the
 * address, applies the folder, address and gate rules, and passes the bytes to arrived, at once
 * for a file and from the fetch callback otherwise. arrived reads the header, checks the side and
 * the pixel budget, and then decodes, stores the surface and tells the page. The fetch callbacks
 * hold weak pointers, so an answer that comes after the page has gone is dropped.
 */
#include "engine/native/HtmlImages.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/core/Log.h"
#include "engine/native/WebAddress.h"
#include "engine/storage/Files.h"

namespace engine::native {

namespace {

// Takes up to four bytes, and the caller checks that they exist: 01 00 reads as 256 here and as 1
// in littleEndian.
uint32_t bigEndian(std::string_view b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | uint8_t(b[at + i]);
    return v;
}

uint32_t littleEndian(std::string_view b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(b[at + i]);
    return v;
}

std::optional<HtmlImages::Header> pngHeader(std::string_view b) {
    // IHDR is the first chunk, so its fields have fixed places: the name at 12, the width at 16
    // and the height at 20, ending at byte 24.
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    uint32_t w = bigEndian(b, 16, 4), h = bigEndian(b, 20, 4);
    // A larger value would turn negative as an int.
    if (w > INT32_MAX || h > INT32_MAX) return std::nullopt;
    return HtmlImages::Header{"PNG", int(w), int(h)};
}

// The size is in the frame header (SOFn) that comes before the first scan.
std::optional<HtmlImages::Header> jpegHeader(std::string_view b) {
    if (b.size() < 4 || uint8_t(b[0]) != 0xff || uint8_t(b[1]) != 0xd8) return std::nullopt;
    size_t i = 2;
    // Each pass starts at a marker and needs four bytes: 0xff, the code and a two-byte length.
    while (i + 4 <= b.size()) {
        if (uint8_t(b[i]) != 0xff) return std::nullopt;
        uint8_t marker = uint8_t(b[i + 1]);
        if (marker == 0xff) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {  // no length
            i += 2;
            continue;
        }
        if (marker == 0xd9 || marker == 0xda) return std::nullopt;  // end, or a scan before any frame
        size_t length = bigEndian(b, i + 2, 2);
        // The length counts its own two bytes. A segment of length 16 therefore moves i by 18,
        // past its marker too.
        if (length < 2) return std::nullopt;
        // C4, C8 and CC lie in the range of the frame headers but are tables or reserved, and hold
        // no size.
        bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            // After the marker come the length (2), the precision (1), the height (2) and the
            // width (2): seven bytes, ending at i + 9.
            if (length < 7 || i + 9 > b.size()) return std::nullopt;
            return HtmlImages::Header{"JPG", int(bigEndian(b, i + 7, 2)), int(bigEndian(b, i + 5, 2))};
        }
        i += 2 + length;
    }
    return std::nullopt;
}

// The decoder makes its picture the size of the first image in the file, which may differ from
// the screen size the header gives: the larger of each counts.
std::optional<HtmlImages::Header> gifHeader(std::string_view b) {
    if (b.size() < 13 || (b.compare(0, 6, "GIF87a") != 0 && b.compare(0, 6, "GIF89a") != 0))
        return std::nullopt;
    int w = int(littleEndian(b, 6, 2)), h = int(littleEndian(b, 8, 2));
    uint8_t flags = uint8_t(b[10]);
    // The 13 bytes of header and screen descriptor may be followed by a colour table of three
    // bytes an entry; low bits of 7 mean 256 entries, 768 bytes.
    size_t i = 13 + ((flags & 0x80) ? 3u * (2u << (flags & 7)) : 0);
    while (i < b.size()) {
        uint8_t block = uint8_t(b[i]);
        if (block == 0x2c) {  // the first image
            if (i + 10 > b.size()) return std::nullopt;
            w = std::max(w, int(littleEndian(b, i + 5, 2)));
            h = std::max(h, int(littleEndian(b, i + 7, 2)));
            return HtmlImages::Header{"GIF", w, h};
        }
        if (block != 0x21 || i + 2 > b.size()) return std::nullopt;
        i += 2;  // an extension: its sub-blocks up to an empty one
        while (i < b.size() && b[i] != 0) i += 1 + uint8_t(b[i]);
        // Steps over the empty sub-block, to the next block.
        ++i;
    }
    return std::nullopt;
}

std::optional<HtmlImages::Header> bmpHeader(std::string_view b) {
    // 26 bytes reach the end of the size fields in both forms: the 14-byte file header with a
    // 12-byte info header, or a longer one whose height ends at 26.
    if (b.size() < 26 || b.compare(0, 2, "BM") != 0) return std::nullopt;
    uint32_t info = littleEndian(b, 14, 4);
    if (info == 12)
        return HtmlImages::Header{"BMP", int(littleEndian(b, 18, 2)), int(littleEndian(b, 20, 2))};
    int32_t w = int32_t(littleEndian(b, 18, 4)), h = int32_t(littleEndian(b, 22, 4));  // h < 0: top-down
    // INT32_MIN has no positive counterpart, so abs would overflow on it.
    if (info < 40 || w == INT32_MIN || h == INT32_MIN) return std::nullopt;
    return HtmlImages::Header{"BMP", std::abs(w), std::abs(h)};
}

bool withinSide(const HtmlImages::Header& h) {
    return h.width > 0 && h.height > 0 && h.width <= HtmlImages::kMaxImageSide &&
           h.height <= HtmlImages::kMaxImageSide;
}

// Called after withinSide, which rules out negative sides and keeps the product at 64 MiB or less.
size_t pixelBytesOf(const HtmlImages::Header& h) {
    return size_t(h.width) * size_t(h.height) * 4;
}

// The decoder follows from the header that was read, so the bytes are decoded as the format whose
// size was checked. The caller still closes rw.
SDL_Surface* decodeAs(const HtmlImages::Header& header, SDL_RWops* rw) {
    if (!std::strcmp(header.format, "PNG")) return IMG_LoadPNG_RW(rw);
    if (!std::strcmp(header.format, "JPG")) return IMG_LoadJPG_RW(rw);
    if (!std::strcmp(header.format, "GIF")) return IMG_LoadGIF_RW(rw);
    return IMG_LoadBMP_RW(rw);
}

}  // namespace

// The object must be owned by a shared_ptr, or weak_from_this in load would give an empty pointer.
std::shared_ptr<HtmlImages> HtmlImages::create(Params params) {
    return std::shared_ptr<HtmlImages>(new HtmlImages(std::move(params)));
}

HtmlImages::~HtmlImages() {
    for (auto& [address, surface] : images_)
        if (surface) cairo_surface_destroy(surface);
}

std::optional<HtmlImages::Header> HtmlImages::readHeader(std::string_view bytes) {
    for (auto reader : {pngHeader, jpegHeader, gifHeader, bmpHeader})
        if (auto header = reader(bytes)) return header;
    return std::nullopt;
}

// The caller owns the returned surface.
cairo_surface_t* HtmlImages::decode(std::string_view bytes, const Header& header) {
    if (!withinSide(header) || bytes.size() > size_t(INT32_MAX)) return nullptr;
    // SDL reads the bytes in place, so they must stay alive until the stream is closed.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return nullptr;
    SDL_Surface* loaded = decodeAs(header, rw);
    SDL_RWclose(rw);
    if (!loaded) return nullptr;
    // The decoder's picture is the size its header gave; anything else is refused all the same.
    if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > header.width || loaded->h > header.height) {
        SDL_FreeSurface(loaded);
        return nullptr;
    }
    // Both this format and cairo's ARGB32 are 32-bit values in native byte order, so pixels can be
    // handled as whole integers.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return nullptr;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, argb->w, argb->h);
    if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(out);
        SDL_FreeSurface(argb);
        return nullptr;
    }
    cairo_surface_flush(out);
    unsigned char* dst = cairo_image_surface_get_data(out);
    int stride = cairo_image_surface_get_stride(out);
    SDL_LockSurface(argb);
    // Each row is found by its own pitch or stride, since either may be longer than the pixels
    // need.
    for (int y = 0; y < argb->h; ++y) {
        auto* from =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        auto* to = reinterpret_cast<uint32_t*>(dst + y * stride);
        for (int x = 0; x < argb->w; ++x) {
            // Cairo keeps colours premultiplied by alpha.
            uint32_t p = from[x], a = p >> 24;
            // Red 200 at alpha 128 becomes 100. Rounding down keeps each colour at or below alpha,
            // as cairo requires.
            uint32_t r = ((p >> 16) & 0xff) * a / 255, g = ((p >> 8) & 0xff) * a / 255,
                     b = (p & 0xff) * a / 255;
            to[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    // Cairo must be told of pixels written behind its back, as it was told to flush before them.
    cairo_surface_mark_dirty(out);
    return out;
}

void HtmlImages::warnOnce(const std::string& why) {
    // One flag serves all reasons, so the first warning is the page's last.
    if (warned_) return;
    warned_ = true;
    log::warning("WARNING : WebPopup : image - " + why);
}

void HtmlImages::load(const std::string& address) {
    if (address.empty() || images_.count(address)) return;
    if (images_.size() >= kMaxImages) {
        warnOnce("a page asked for more than " + std::to_string(kMaxImages) +
                 " images: the rest are not shown");
        return;
    }
    // Claimed before any check, so an address that is refused or fails is not tried again, and
    // counts towards kMaxImages.
    images_.emplace(address, nullptr);
    std::string scheme = schemeOf(address);
    bool local = scheme == "file";
    bool remote = isWebAddress(address) && params_.fetch;
    if (!local && !remote) return;
    if (local) {
        auto path = filePathOf(address);
        if (!path || params_.baseFolder.empty() || !isInsideFolder(*path, params_.baseFolder)) return;
    }
    if (params_.mayLoad && !params_.mayLoad(address, WebLoad::image)) return;
    if (local) {
        // A file arrives within this call, so onArrive may run before load returns.
        if (auto bytes = files::read(*filePathOf(address))) arrived(address, *bytes);
        return;
    }
    std::weak_ptr<HtmlImages> weak = weak_from_this();
    FetchRequest request{.url = address};
    if (params_.mayLoad)
        request.allowRedirect = [weak](const std::string& to) {
            auto self = weak.lock();
            return self && self->params_.mayLoad && isWebAddress(to) &&
                   self->params_.mayLoad(to, WebLoad::image);
        };
    params_.fetch(request, [weak, address](const FetchResult& result) {
        auto self = weak.lock();
        if (self && result.ok) self->arrived(address, result.bytes);
    });
}

void HtmlImages::arrived(const std::string& address, const std::string& bytes) {
    auto header = readHeader(bytes);
    if (!header) return;
    if (!withinSide(*header)) {
        warnOnce("an image of " + std::to_string(header->width) + " x " + std::to_string(header->height) +
                 " pixels is not shown (at most " + std::to_string(kMaxImageSide) + " on a side)");
        return;
    }
    // Judged by the header's size, before memory is spent: with 12 MiB held, an image of 5 MiB is
    // refused.
    if (pixelBytes_ + pixelBytesOf(*header) > kMaxPixelBytes) {
        warnOnce("the page's images need more than " + std::to_string(kMaxPixelBytes >> 20) +
                 " MiB: the rest are not shown");
        return;
    }
    cairo_surface_t* surface = decode(bytes, *header);
    if (!surface) return;
    auto& slot = images_[address];
    if (slot) {
        pixelBytes_ -= size_t(cairo_image_surface_get_stride(slot)) * cairo_image_surface_get_height(slot);
        cairo_surface_destroy(slot);
    }
    slot = surface;
    // The budget is charged with the real surface, which can be smaller than the header's size, as
    // with a GIF whose first image is smaller than its screen.
    pixelBytes_ += size_t(cairo_image_surface_get_stride(surface)) * cairo_image_surface_get_height(surface);
    // Comes last, so that a page that looks the image up from this callback finds it.
    if (params_.onArrive) params_.onArrive();
}

// The surface stays owned by the map; the caller must not destroy it.
cairo_surface_t* HtmlImages::get(const std::string& address) const {
    auto it = images_.find(address);
    return it == images_.end() ? nullptr : it->second;
}

}  // namespace engine::native
