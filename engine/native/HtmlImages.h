#pragma once
// The images of one web page, by absolute address. Images inside the page's base folder are read
// from disk; http and https images come through the resource loader, and the page hears when
// each one arrives (its layout may change). Anything else is never loaded, and nothing loads that
// the page's gate refuses.
//
// Only PNG, JPEG, GIF and BMP images are decoded, and only after their header said how large they
// are: one over kMaxImageSide on a side, or one that would take the page past its budget of
// decoded pixels, is refused unread (one WARNING line per page).

#include <cairo.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/native/WebPopup.h"

namespace engine::native {

// Asked about each address a page would load beyond itself; true lets it load.
using LoadGate = std::function<bool(const std::string& address, WebLoad load)>;

class HtmlImages : public std::enable_shared_from_this<HtmlImages> {
  public:
    static constexpr int kMaxImageSide = 4096;
    // A page's decoded images together: the pop-up's largest frame, the whole screen at four
    // times 320 x 480, is 1280 x 1920 pixels (9.4 MiB), and no page needs more than that in
    // pictures to fill it; decoding this much takes some tens of milliseconds.
    static constexpr size_t kMaxPixelBytes = 16 * 1024 * 1024;
    // Requests one page may make for images: an ad has one, the More Games page a few dozen.
    static constexpr size_t kMaxImages = 64;

    struct Params {
        std::string baseFolder{};          // local images must lie inside it; "" allows none
        Fetch fetch{};                     // absent: remote images never load
        LoadGate mayLoad{};                // absent: every image the rules allow loads
        std::function<void()> onArrive{};  // an image became ready
    };
    static std::shared_ptr<HtmlImages> create(Params params);
    ~HtmlImages();
    HtmlImages(const HtmlImages&) = delete;
    HtmlImages& operator=(const HtmlImages&) = delete;

    // Starts loading the image once; later calls for the same address do nothing.
    void load(const std::string& address);
    // The decoded image (premultiplied ARGB), nullptr while it loads or when it failed.
    cairo_surface_t* get(const std::string& address) const;

    struct Header {
        const char* format;  // "PNG", "JPG", "GIF" or "BMP", as the decoder names them
        int width, height;
    };
    // The format and size an image's header gives; nothing when the bytes are none of the four.
    static std::optional<Header> readHeader(std::string_view bytes);
    // Bytes of a PNG, JPEG, GIF or BMP file whose header readHeader read to a cairo surface;
    // nullptr when they do not decode to a picture within that size, or it is larger on a side
    // than kMaxImageSide (refused before it is decoded).
    static cairo_surface_t* decode(std::string_view bytes, const Header& header);

  private:
    explicit HtmlImages(Params params) : params_(std::move(params)) {}
    void arrived(const std::string& address, const std::string& bytes);
    void warnOnce(const std::string& why);

    Params params_;
    // nullptr: loading or failed.
    std::unordered_map<std::string, cairo_surface_t*> images_;
    size_t pixelBytes_ = 0;
    bool warned_ = false;
};

}  // namespace engine::native
