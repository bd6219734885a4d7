#include "qvlibrary/services/QVMoreGames.h"

#include "engine/core/Log.h"
#include "engine/display/Text.h"
#include "engine/native/Alert.h"
#include "engine/native/UrlOpener.h"
#include "engine/native/WebAddress.h"
#include "engine/native/WebPopup.h"
#include "engine/net/Services.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/ui/QVScreenBlocker.h"

namespace qv::QVMoreGames {

namespace {

using engine::Table;
using engine::native::WebPopupRequest;

struct Page {
    Parts parts;
    ScreenLayer layer;
};

std::unique_ptr<Page>& current() {
    static std::unique_ptr<Page> page;
    return page;
}

Table config() {
    return qvConfig(kConfigName).value_or(Table());
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

bool isWebAddress(const std::string& url) {
    const std::string scheme = engine::native::schemeOf(url);
    return scheme == "http" || scheme == "https";
}

// The platform's bold Helvetica where it is installed; the system's bold face elsewhere.
std::string titleFont() {
    return engine::FontLibrary::hasFamily("Helvetica") ? "Helvetica:bold" : engine::kSystemFontBold;
}

// Decides each address the page is about to load.
bool allowAddress(const WebPopupRequest& request) {
    if (request.errorCode) {
        if (*request.errorCode == engine::native::kWebErrorNotConnected)
            engine::native::showAlert({.title = "Error", .message = request.errorMessage, .buttons = {"Ok"}});
        close();
        return false;
    }
    const Table c = config();
    if (startsWith(request.url, c.text("closeLink"))) {
        close();
        return false;
    }
    // The store's own application opens only through its https page here.
    if (startsWith(request.url, c.text("appStoreURL"))) {
        engine::native::openURL(request.url);
        close();
        return false;
    }
    if (!isWebAddress(request.url)) {
        engine::log::warning("WARNING : QVMoreGames : open - " + engine::native::describeScheme(request.url) +
                             " is not loaded: only http and https addresses are");
        return false;
    }
    return true;
}

}  // namespace

void open(const std::string& requested) {
    std::string url = requested.empty() ? config().text("url") : requested;
    if (url.empty()) {
        engine::log::warning(
            "WARNING : QVMoreGames : open - no address given and configQVMoreGames has none");
        return;
    }
    if (!isWebAddress(url)) {
        engine::log::warning("WARNING : QVMoreGames : open - " + engine::native::describeScheme(url) +
                             " is not opened: only http and https addresses are");
        return;
    }
    if (!engine::net::serviceAddress("QVMoreGames", url)) return;
    auto stage = modalStage("WARNING : QVMoreGames : open - there is no stage to show the page on");
    if (!stage) return;
    close();

    auto page = std::make_unique<Page>();
    Parts& p = page->parts;
    p.url = url;
    page->layer = newScreenLayer("QVMoreGames", {45, 45, 45, 255});
    p.group = page->layer.group;
    p.background = page->layer.blocker.rect;

    p.title = QVUI::newLabel({.bounds = QVUI::LabelBounds{0, 0, 0, 0},
                              .text = "More Games",
                              .size = 20,
                              .font = titleFont(),
                              .textColor = {255, 255, 255, 255},
                              .shadow = true,
                              .shadowOffSetY = -1});
    p.title->x = centerX();
    p.title->y = screenTop() + 23;
    p.group->insert(p.title);

    const std::string closeImage = closeButtonImage();
    p.closeButton = QVUI::newButton({.defaultSrc = closeImage,
                                     .defaultX = kCloseButtonSize,
                                     .defaultY = kCloseButtonSize,
                                     .overSrc = closeImage,
                                     .overX = kCloseButtonSize,
                                     .overY = kCloseButtonSize,
                                     .emboss = true,
                                     .onPress = [](const auto&) { return true; },
                                     .onRelease =
                                         [](const auto&) {
                                             close();
                                             return true;
                                         },
                                     .x = closeButtonX(),
                                     .y = closeButtonY(),
                                     .id = "closeBtn"});
    p.group->insert(p.closeButton);
    stage->insert(p.group);
    current() = std::move(page);

    engine::native::webPopup().show({.x = screenLeft(),
                                     .y = screenTop() + kTitleBarHeight,
                                     .width = screenWidth(),
                                     .height = screenHeight() - kTitleBarHeight,
                                     .url = url,
                                     .hasBackground = true,
                                     // The page's own images and style sheets: from the web only,
                                     // and nothing closes for them.
                                     .listener = engine::native::withWebResources(allowAddress),
                                     .onBackKey = close});
}

void close() {
    auto page = std::move(current());
    if (!page) return;
    page->layer.remove();
    engine::native::webPopup().cancel();
}

bool isOpen() {
    return current() != nullptr;
}

const Parts* parts() {
    return current() ? &current()->parts : nullptr;
}

}  // namespace qv::QVMoreGames
