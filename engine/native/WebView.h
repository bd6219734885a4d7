#pragma once
// A web page as a display object: a frame of the display tree that shows one HtmlPage, so that it
// draws in a window, headless and in screenshots like everything else. The page is rasterised at
// the window's scale and drawn again only when it changed (loaded, scrolled, an image arrived).
//
// Touches on the frame never reach what lies beneath it. A drag scrolls a page taller (or wider)
// than the frame; a tap activates the link under it, which goes to the address listener. Loading
// follows the rules of the web pop-up (WebPopup.h): the listener first, then only http and https
// addresses and the caller's own local page.

#include <cairo.h>

#include <memory>
#include <string>

#include "engine/display/DisplayObject.h"
#include "engine/display/Texture.h"
#include "engine/input/InputEvents.h"
#include "engine/native/HtmlPage.h"
#include "engine/native/WebPopup.h"
#include "engine/runtime/Connection.h"

namespace engine::native {

// Pages laid out before and no longer shown, for when the same page is shown again (a banner's
// page at each rotation): the same text at the same address (the query aside) from the same
// folder is not parsed or laid out again, nor checked again when it was refused.
class PageCache {
  public:
    static constexpr size_t kPages = 3;
    std::unique_ptr<HtmlPage> take(const std::string& key);
    void put(std::string key, std::unique_ptr<HtmlPage> page);
    // Why the page was refused, when it was ("" otherwise).
    std::string refusal(const std::string& key) const;
    void refuse(std::string key, std::string why);

  private:
    std::vector<std::pair<std::string, std::unique_ptr<HtmlPage>>> pages_;  // the newest last
    std::vector<std::pair<std::string, std::string>> refused_;              // the newest last
};

class WebView : public DisplayObject {
  public:
    struct Params {
        double x = 0;  // top-left corner, content points
        double y = 0;
        double width = 320;
        double height = 480;
        std::string baseFolder{};
        bool hasBackground = true;
        AddressListener listener{};
        Fetch fetch{};  // absent: remote addresses fail as with no network
        std::shared_ptr<PageCache> cache{};
    };
    static std::shared_ptr<WebView> create(const Params& params);
    ~WebView() override;

    // Asks the listener about the address (absolute, or a file name in the base folder), then
    // loads it when it agrees and the address may load.
    void load(const std::string& address);

    // The page shown (nullptr before the first one arrived), and whether one is on its way.
    const HtmlPage* page() const { return page_.get(); }
    bool isLoading() const { return loading_; }
    double scrollX() const { return scrollX_; }
    double scrollY() const { return scrollY_; }
    void scrollTo(double x, double y);

    void drawSelf(DrawContext& context, const Affine& toPixels, double alpha) override;

  private:
    explicit WebView(const Params& params);
    bool onTouch(const input::TouchEvent& event);
    // The address a local name stands for, or the address itself.
    std::string absoluteAddress(const std::string& address) const;
    // Asks the listener, then loads; touched when the player touched a link to it.
    void follow(const std::string& address, bool touched);
    void loadAllowed(const std::string& address);
    void showPage(std::string html, const std::string& address);
    // The rules and the listener, for an image or a style sheet of the page, or a redirect.
    bool mayLoad(const std::string& address, WebLoad load, bool redirect);
    // The page goes back to the cache.
    void releasePage();
    void fail(const std::string& address, int code, const std::string& message);
    void render(int pixelWidth, int pixelHeight);

    Params params_;
    std::string localPage_;  // the local page's file, once one was shown
    std::unique_ptr<HtmlPage> page_;
    std::string pageKey_;
    bool loading_ = false;
    uint64_t generation_ = 0;  // of the latest load: older answers are dropped
    double scrollX_ = 0, scrollY_ = 0;
    bool dirty_ = true;

    // The touch being followed.
    bool touching_ = false, dragging_ = false;
    int touchId_ = 0;
    double startScrollX_ = 0, startScrollY_ = 0;

    RendererTexture texture_;
    int textureW_ = 0, textureH_ = 0;
    double textureScale_ = 0;
    std::vector<uint32_t> pixels_;
    Connection touch_;
};

}  // namespace engine::native
