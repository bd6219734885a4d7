#pragma once
// The web pop-up: an HTML page shown in a frame above the game (banner pages, the More Games page).
// One pop-up exists at a time: showing a page replaces the one shown before.
//
// The address listener hears every address the pop-up is about to load: the first one (a local
// page as its "file://" address), each link the player touches, resolved against the page, each
// redirect of a page on its way, and each image and style sheet a page asks for (`load` says
// which). It answers true to let the pop-up load the address, false to refuse it (it may open the
// address elsewhere, or cancel the pop-up, meanwhile, but not for an image or a style sheet). A
// page that cannot be loaded is reported to it with an error code and message; its answer to that
// is not used. An image or a style sheet that cannot be loaded is simply not shown.
//
// What loads: http and https addresses, and the local page the caller showed (a file it wrote
// into its base folder, named relative to that folder); a local page's images and style sheets
// may also come from that folder, a page from the network loads nothing from the disk. Any other
// address a listener lets through (file:, javascript:, a store's own scheme) is not loaded: one
// WARNING line, and the listener hears an "unsupported address" error. No script on a page ever
// runs. Pages too large or too deeply nested to lay out within a frame's budget are refused with
// a WARNING line and a "bad server response" error (HtmlCheck.h has the limits).

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine::native {

// Error codes the listener hears (the platforms' own numbers, which callers test for).
inline constexpr int kWebErrorUnknown = -1;
inline constexpr int kWebErrorTimedOut = -1001;
inline constexpr int kWebErrorUnsupportedAddress = -1002;
inline constexpr int kWebErrorNotConnected = -1009;  // no network connection
inline constexpr int kWebErrorBadServerResponse = -1011;
inline constexpr int kWebErrorFileNotFound = -1100;

// What an address is loaded as.
enum class WebLoad { page, image, styleSheet };

struct WebPopupRequest {
    std::string url{};               // absolute
    std::optional<int> errorCode{};  // present when this is a load error
    std::string errorMessage{};
    bool touched = false;  // the player touched a link to this address (not the first page, not an error)
    WebLoad load = WebLoad::page;
    bool redirect = false;  // a page on its way was redirected to this address
};

// True: load the address.
using AddressListener = std::function<bool(const WebPopupRequest& request)>;
// The listener of a page whose images and style sheets may come only from the web, and whose
// loading them has no effect of its own: it answers those requests itself (true for an http or
// https address) and hands every other one (the page, its links and redirects, load errors) to
// `pages`.
AddressListener withWebResources(AddressListener pages);

struct WebPopupParams {
    // The frame in content points: top-left corner and size.
    double x = 0;
    double y = 0;
    double width = 320;
    double height = 480;
    // An http or https address, or a page's file name relative to baseFolder ("webview.html?123":
    // a query or fragment is kept in its address but does not name the file).
    std::string url{};
    std::string baseFolder{};    // where a local page lies (the temporary folder, as a rule)
    bool hasBackground = true;   // false: the page is transparent where it draws nothing
    AddressListener listener{};  // absent: every address loads
    // A page over the whole game sets it: while the page shows the back key is the page's alone,
    // and its release calls this (which closes the page, as a rule). Absent: the back key goes on
    // to the game (a banner's page).
    std::function<void()> onBackKey{};
};

struct FetchRequest {
    std::string url{};  // http or https
    // Asked on the event thread before each redirect is followed, with the absolute address it
    // leads to; false refuses it, and the fetch fails. Absent: redirects are followed.
    std::function<bool(const std::string& url)> allowRedirect{};
};
// What a resource loader hands back: the bytes of the address, or why there are none (no network:
// kWebErrorNotConnected; a deadline passed: kWebErrorTimedOut; an error status or a bad answer:
// kWebErrorBadServerResponse; a refused redirect: kWebErrorUnsupportedAddress).
struct FetchResult {
    bool ok = false;
    std::string bytes{};
    std::string url{};                 // the address that answered, after redirects; "": the one asked
    int errorCode = kWebErrorUnknown;  // one of the kWebError codes when not ok
    std::string errorMessage{};
};
using FetchDone = std::function<void(const FetchResult& result)>;
// Fetches the bytes of an http or https address; calls done once, on the event thread, at once
// or later. The pop-up ignores an answer that comes after it has gone.
using Fetch = std::function<void(const FetchRequest& request, FetchDone done)>;

class WebPopup {
  public:
    virtual ~WebPopup() = default;
    virtual void show(const WebPopupParams& params) = 0;
    // Removes the page; nothing when none shows.
    virtual void cancel() = 0;
    virtual bool isShowing() const = 0;
};

// The process's web pop-up: a RecordingWebPopup until another is installed. setWebPopup returns
// the one it replaces; nullptr puts a fresh recording one back.
WebPopup& webPopup();
std::unique_ptr<WebPopup> setWebPopup(std::unique_ptr<WebPopup> popup);

}  // namespace engine::native
