#pragma once
// The images of one web page, by absolute address. Images inside the page's base folder are read
// from disk; http and https images come through the resource loader, and the page hears when
// each one arrives (its layout may change). Anything else is never loaded. Decoded images larger
// than kMaxImageSide on a side are refused.

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/native/WebPopup.h"

namespace engine::native {

class HtmlImages : public std::enable_shared_from_this<HtmlImages> {
  public:
    static constexpr int kMaxImageSide = 4096;

    struct Params {
        std::string baseFolder{};          // local images must lie inside it; "" allows none
        Fetch fetch{};                     // absent: remote images never load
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

    // Bytes of a PNG, JPEG, GIF or BMP file to a cairo surface; nullptr when they are not an
    // image or it is too large.
    static cairo_surface_t* decode(const std::string& bytes);

  private:
    explicit HtmlImages(Params params) : params_(std::move(params)) {}
    void arrived(const std::string& address, const std::string& bytes);

    Params params_;
    // nullptr: loading or failed.
    std::unordered_map<std::string, cairo_surface_t*> images_;
};

}  // namespace engine::native
