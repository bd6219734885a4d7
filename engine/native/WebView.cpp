/*
 * Takes an address past the listener and the scheme rules to a fetch or a file read, shows the
 * HTML as a page, draws it with Cairo into a texture and turns touches into scrolling and followed
 * links. load and follow ask the listener, loadAllowed picks the source, and showPage or fail ends
 * the attempt. generation_ ties an answer to the latest load, and dirty_ tells drawSelf that the
 * texture is stale. Fetch callbacks and the page's load gate hold the view weakly, while methods
 * that call the listener keep a strong pointer until they return.
 */
#include "engine/native/WebView.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/display/DrawContext.h"
#include "engine/input/Input.h"
#include "engine/native/WebAddress.h"
#include "engine/storage/Files.h"

namespace engine::native {

namespace {

// Limit for either side of the texture: a side of 3000 points at scale 2 is rasterised at 4096
// pixels, not 6000, and stretched when drawn.
constexpr int kMaxTextureSide = 4096;

// Gives different spellings of one file the same text, so that paths can be compared with ==; on
// an error the path stays as given.
std::string canonicalPath(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : p.string();
}

void refuse(const std::string& address) {
    log::warning("WARNING : WebPopup : load - refused " + describeScheme(address) +
                 ": a web pop-up loads only http and https addresses and its own local page");
}

}  // namespace

std::shared_ptr<WebView> WebView::create(const Params& params) {
    std::shared_ptr<WebView> view(new WebView(params));
    // Captured weakly, since a strong pointer would let the listener keep its own view alive. The
    // view must already be shared here, so the constructor cannot do this.
    std::weak_ptr<WebView> weak = view;
    view->touch_ = input::router().addTouchListener(view, [weak](const input::TouchEvent& e) {
        auto self = weak.lock();
        return self && self->onTouch(e);
    });
    return view;
}

WebView::WebView(const Params& params) : params_(params) {
    name = "webView";
    setSize(std::max(0.0, params.width), std::max(0.0, params.height));
    // Only the position refers to the top-left corner; local coordinates stay centred, as drawSelf
    // and onTouch show.
    initReferencePoint(ReferencePoint::topLeft);
    x = params.x;
    y = params.y;
}

WebView::~WebView() {
    releasePage();
}

// Moves the page out, so a page is either shown or cached, never both. Of two pages under one key
// the older leaves first.
std::unique_ptr<HtmlPage> PageCache::take(const std::string& key) {
    for (auto it = pages_.begin(); it != pages_.end(); ++it) {
        if (it->first != key) continue;
        auto page = std::move(it->second);
        pages_.erase(it);
        return page;
    }
    return nullptr;
}

// The page must not be null. Beyond kPages entries the oldest is destroyed.
void PageCache::put(std::string key, std::unique_ptr<HtmlPage> page) {
    page->detach();
    pages_.emplace_back(std::move(key), std::move(page));
    if (pages_.size() > kPages) pages_.erase(pages_.begin());
}

std::string PageCache::refusal(const std::string& key) const {
    for (const auto& [k, why] : refused_)
        if (k == key) return why;
    return {};
}

// The reason must not be empty, because refusal() returns "" for a key it does not know.
void PageCache::refuse(std::string key, std::string why) {
    refused_.emplace_back(std::move(key), std::move(why));
    if (refused_.size() > kPages) refused_.erase(refused_.begin());
}

// Moves the key out along with the page, so a caller that shows another page sets pageKey_
// afterwards. Without a cache the page is destroyed.
void WebView::releasePage() {
    if (page_ && params_.cache) params_.cache->put(std::move(pageKey_), std::move(page_));
    page_.reset();
}

std::string WebView::absoluteAddress(const std::string& address) const {
    if (!schemeOf(address).empty() || params_.baseFolder.empty()) return address;
    size_t cut = address.find_first_of("?#");
    std::string name = address.substr(0, cut);
    std::string rest = cut == std::string::npos ? std::string() : address.substr(cut);
    std::string folder = params_.baseFolder;
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    return fileAddressOf(folder + "/" + name) + rest;
}

void WebView::load(const std::string& address) {
    auto keep = self();  // the listener may cancel the pop-up
    std::string absolute = absoluteAddress(address);
    // Set once, before the listener answers; from then on another file, even in the same folder,
    // ends as an unsupported address.
    if (localPage_.empty()) {
        // The first local address shown is the caller's own page: the one file this view loads.
        if (auto path = filePathOf(absolute);
            path && !params_.baseFolder.empty() && isInsideFolder(*path, params_.baseFolder))
            localPage_ = canonicalPath(*path);
    }
    follow(absolute, false);
}

// When the listener says no, nothing is reported and the page shown stays.
void WebView::follow(const std::string& address, bool touched) {
    auto keep = self();  // the listener may cancel the pop-up
    if (params_.listener && !params_.listener({.url = address, .touched = touched})) return;
    if (isAlive()) loadAllowed(address);
}

void WebView::loadAllowed(const std::string& address) {
    std::string scheme = schemeOf(address);
    if (isWebAddress(address)) {
        if (!params_.fetch) {
            fail(address, kWebErrorNotConnected, "No network connection");
            return;
        }
        // If load 1 is still out when load 2 starts, generation_ is 2, and the callbacks of load
        // 1, which captured 1, do nothing.
        uint64_t generation = ++generation_;
        // Set before the fetch, which may answer at once and clear it.
        loading_ = true;
        std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(self());
        FetchRequest request{.url = address, .allowRedirect = [weak, generation](const std::string& to) {
                                 auto self = weak.lock();
                                 return self && self->isAlive() && generation == self->generation_ &&
                                        self->mayLoad(to, WebLoad::page, true);
                             }};
        params_.fetch(request, [weak, generation, address](const FetchResult& result) {
            auto self = weak.lock();
            // A stale answer must leave loading_ alone, as the flag now belongs to the newer load.
            if (!self || !self->isAlive() || generation != self->generation_) return;
            self->loading_ = false;
            if (result.ok)
                self->showPage(result.bytes, result.url.empty() ? address : result.url);
            else
                self->fail(
                    address, result.errorCode,
                    result.errorMessage.empty() ? "The page could not be loaded" : result.errorMessage);
        });
        return;
    }
    if (scheme == "file") {
        auto path = filePathOf(address);
        // Canonical paths are compared, so a link to the same page with another query loads, while
        // other files fall through to the refusal.
        if (path && !localPage_.empty() && canonicalPath(*path) == localPage_) {
            // A remote page still on its way must not replace this one when it arrives.
            ++generation_;
            loading_ = false;
            if (auto html = files::read(*path))
                showPage(*html, address);
            else
                fail(address, kWebErrorFileNotFound, "The requested file does not exist");
            return;
        }
    }
    refuse(address);
    fail(address, kWebErrorUnsupportedAddress, "Unsupported address");
}

void WebView::fail(const std::string& address, int code, const std::string& message) {
    auto keep = self();
    if (params_.listener) params_.listener({.url = address, .errorCode = code, .errorMessage = message});
}

// The scheme rules come before the listener, so an address they refuse gives a warning line and
// the listener does not hear of it.
bool WebView::mayLoad(const std::string& address, WebLoad load, bool redirect) {
    auto keep = self();  // the listener may cancel the pop-up
    // A local file only as the page's own image or style sheet (its folder was checked).
    if (!isWebAddress(address) && (load == WebLoad::page || schemeOf(address) != "file")) {
        refuse(address);
        return false;
    }
    bool allowed =
        !params_.listener || params_.listener({.url = address, .load = load, .redirect = redirect});
    return allowed && isAlive();
}

void WebView::showPage(std::string html, const std::string& address) {
    // A page from the network loads nothing from the disk.
    std::string folder = schemeOf(address) == "file" ? params_.baseFolder : std::string();
    // The text is part of the key, so changed content at the same address misses the cache. The
    // folder keeps apart pages that may read from the disk and pages that may not.
    std::string key = folder + '\n' + withoutQuery(address) + '\n' + html;
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(self());
    LoadGate gate = [weak](const std::string& to, WebLoad load) {
        auto self = weak.lock();
        return self && self->isAlive() && self->mayLoad(to, load, false);
    };
    std::unique_ptr<HtmlPage> page = params_.cache ? params_.cache->take(key) : nullptr;
    std::string refusal = params_.cache && !page ? params_.cache->refusal(key) : std::string();
    if (!page) {
        // A reason found in the cache skips both the check and the parsing; one from checkHtml
        // skips the parsing.
        CheckedHtml checked = refusal.empty() ? checkHtml(html) : CheckedHtml{};
        if (refusal.empty()) refusal = checked.refusal;
        if (refusal.empty()) {
            page = HtmlPage::create({.html = std::move(checked.html),
                                     .address = address,
                                     .baseFolder = folder,
                                     .fetch = params_.fetch,
                                     .mayLoad = gate},
                                    &refusal);
        }
        if (!page) {
            if (params_.cache) params_.cache->refuse(key, refusal);
            log::warning("WARNING : WebPopup : load - a page " + refusal + " is not shown");
            fail(address, kWebErrorBadServerResponse,
                 "The page is too large or nested too deeply to be shown");
            return;
        }
    }
    // The old page goes back only after the new one is in hand: a put before the take could push
    // the wanted page out of a full cache.
    releasePage();
    // The key leaves out the query, so a cached page may have been made for a slightly different
    // address; it gets this one, with this view's callback and gate.
    page->reuse(
        address, [this] { dirty_ = true; }, std::move(gate));
    page_ = std::move(page);
    pageKey_ = std::move(key);
    scrollX_ = scrollY_ = 0;
    dirty_ = true;
}

// The limits come from the layout, so that runs first. Content 1000 points high in a 480-point
// frame scrolls to 520 at most, and content smaller than the frame, or no page, stays at 0.
void WebView::scrollTo(double sx, double sy) {
    double maxX = 0, maxY = 0;
    if (page_) {
        page_->layout(int(std::lround(width())), int(std::lround(height())));
        maxX = std::max(0.0, page_->contentWidth() - width());
        maxY = std::max(0.0, page_->contentHeight() - height());
    }
    sx = std::clamp(std::round(sx), 0.0, maxX);
    sy = std::clamp(std::round(sy), 0.0, maxY);
    // drawSelf calls this at each draw, so an unchanged position must not mark the picture stale.
    if (sx == scrollX_ && sy == scrollY_) return;
    scrollX_ = sx, scrollY_ = sy;
    dirty_ = true;
}

bool WebView::onTouch(const input::TouchEvent& e) {
    auto keep = self();
    if (touching_ && e.id != touchId_) return true;  // one finger at a time; the others are swallowed
    Point local = contentToLocal(e.x, e.y);
    // Local coordinates start at the centre and the page's at the top left: in a 320 by 480 frame
    // (0, 0) becomes (160, 240).
    int vx = int(std::floor(local.x + width() / 2)), vy = int(std::floor(local.y + height() / 2));
    if (e.isBegan()) {
        touching_ = true;
        dragging_ = false;
        touchId_ = e.id;
        startScrollX_ = scrollX_, startScrollY_ = scrollY_;
        input::router().setFocus(keep, e.id);
        if (page_) {
            page_->layout(int(std::lround(width())), int(std::lround(height())));
            page_->press(vx, vy, int(scrollX_), int(scrollY_));
            dirty_ = true;
        }
        return true;
    }
    if (!touching_) return true;
    if (e.isMoved()) {
        // Once past the slop the touch stays a drag, even if the finger returns to its start, so
        // it cannot end as a tap.
        if (!dragging_ && std::hypot(e.x - e.xStart, e.y - e.yStart) > input::kTapSlop) {
            dragging_ = true;
            if (page_) page_->cancelPress(), dirty_ = true;
        }
        // Measured from the start of the touch, so nothing accumulates: from scroll 100, a finger
        // 30 points higher gives 130.
        if (dragging_) scrollTo(startScrollX_ - (e.x - e.xStart), startScrollY_ - (e.y - e.yStart));
        return true;
    }
    touching_ = false;
    input::router().setFocus(nullptr, e.id);
    if (!page_) return true;
    dirty_ = true;
    // Only a touch that ended normally and never became a drag may follow a link.
    if (e.phase != input::TouchPhase::ended || dragging_) {
        page_->cancelPress();
        return true;
    }
    // Followed once the page is done with the touch, as loading replaces the page.
    std::string link = page_->release(vx, vy, int(scrollX_), int(scrollY_));
    if (!link.empty()) follow(link, true);
    return true;
}

void WebView::drawSelf(DrawContext& context, const Affine& toPixels, double alpha) {
    const double w = width(), h = height();
    // With a background the frame is drawn white even before the first page arrives.
    if (w <= 0 || h <= 0 || (!page_ && !params_.hasBackground)) return;
    if (!context.visible(toPixels, -w / 2, -h / 2, w / 2, h / 2)) return;
    const double scale = context.scaling().scale;
    int pw = std::clamp(int(std::ceil(w * scale)), 1, kMaxTextureSide);
    int ph = std::clamp(int(std::ceil(h * scale)), 1, kMaxTextureSide);
    if (page_) {
        page_->layout(int(std::lround(w)), int(std::lround(h)));
        scrollTo(scrollX_, scrollY_);  // the page may have shrunk
    }
    // Tested after scrollTo, which may set dirty_. The scale is compared separately because at the
    // size limit it can change while pw and ph do not.
    if (dirty_ || !texture_.get() || pw != textureW_ || ph != textureH_ || scale != textureScale_) {
        SDL_Renderer* renderer = context.renderer();
        if (!texture_.get() || pw != textureW_ || ph != textureH_) {
            SDL_Texture* t =
                SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pw, ph);
            // The recorded size is unchanged, so the next draw tries again.
            if (!t) return;
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
            texture_.set(t);
            textureW_ = pw, textureH_ = ph;
        }
        render(pw, ph);
        textureScale_ = scale;
        dirty_ = false;
    }
    context.drawTexture(toPixels, texture_.get(), SDL_Rect{0, 0, pw, ph}, -w / 2, -h / 2, w / 2, h / 2,
                        Color{255, 255, 255, 255}, alpha);
}

// Needs texture_ to be pw by ph already and the frame's size to be above zero; drawSelf sees to
// both.
void WebView::render(int pw, int ph) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(surface);
    // A new image surface starts transparent, so without a background the parts the page leaves
    // unpainted stay clear.
    if (params_.hasBackground) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    // The ratio is taken from the real pixel size, not the window's scale, so the whole frame fits
    // after rounding up or clamping.
    cairo_scale(cr, pw / width(), ph / height());
    if (page_) page_->draw(cr, int(scrollX_), int(scrollY_));
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // Cairo's pixels are premultiplied; the renderer blends straight colours.
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo may pad its rows, so they are found by stride; pixels_ is packed, hence the pitch of
    // pw * 4 in the upload.
    int stride = cairo_image_surface_get_stride(surface);
    pixels_.resize(size_t(pw) * ph);
    for (int row = 0; row < ph; ++row) {
        auto* from = reinterpret_cast<const uint32_t*>(data + size_t(row) * stride);
        uint32_t* to = pixels_.data() + size_t(row) * pw;
        for (int col = 0; col < pw; ++col) {
            uint32_t p = from[col], a = p >> 24;
            // Clear and opaque pixels need no conversion, and an alpha of 0 must not reach the
            // divisions below.
            if (a == 0 || a == 255) {
                to[col] = a ? p : 0;
                continue;
            }
            // With alpha 128, a stored 64 becomes 64 * 255 / 128 = 127. The min caps a channel
            // larger than its alpha, which would spill into the next channel's bits.
            uint32_t r = std::min(255u, ((p >> 16) & 0xff) * 255 / a);
            uint32_t g = std::min(255u, ((p >> 8) & 0xff) * 255 / a);
            uint32_t b = std::min(255u, (p & 0xff) * 255 / a);
            to[col] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_destroy(surface);
    SDL_UpdateTexture(texture_.get(), nullptr, pixels_.data(), pw * 4);
    texture_.markChanged();  // a window shows the new page, not the picture it showed
}

}  // namespace engine::native
