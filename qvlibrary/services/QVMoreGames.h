#pragma once
// QVMoreGames: the maker's games page in a full-screen web view, below a title bar ("More Games")
// with a close button. "configQVMoreGames" gives the page (`url`), the page's own close link
// (`closeLink`, a custom-scheme address its close control leads to) and the app store's web
// address (`appStoreURL`): a link to the store opens in the browser and closes the page.
//
// Only http and https addresses load: the page itself and every link it leads to.

#include <memory>
#include <string>

#include "engine/display/Group.h"
#include "engine/display/Shapes.h"
#include "qvlibrary/ui/QVUI.h"

namespace qv::QVMoreGames {

inline constexpr const char* kConfigName = "configQVMoreGames";
inline constexpr double kTitleBarHeight = 44;

// Opens the page on url, or on the configured one when url is empty. An address that is not http
// or https, or a placeholder, is not opened (one WARNING line).
void open(const std::string& url = "");
// Removes the page and cancels the web view; nothing when none is open.
void close();
bool isOpen();

// What shows; nullptr while the page is closed.
struct Parts {
    std::shared_ptr<engine::Group> group;
    std::shared_ptr<engine::Rect> background;
    std::shared_ptr<QVUI::Label> title;
    std::shared_ptr<QVUI::ImageButton> closeButton;
    std::string url;  // the page opened
};
const Parts* parts();

}  // namespace qv::QVMoreGames
