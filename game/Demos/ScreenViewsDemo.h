#pragma once
// A developer's demo of the library's scrolling views, opened with `plimmets --demo views` and
// never from the game's own screens: a map of creature tiles in a masked window (a lazily
// populated map group under map scrolling with its bars and sliders: drag, flick, pinch) above a
// list view of 1,000 rows, each of which, tapped, moves the map to its tile. The back key quits.

#include <memory>
#include <string>

#include "game/Constants.h"
#include "qvlibrary/views/QVBigMapScroll.h"
#include "qvlibrary/views/QVGroupManager.h"
#include "qvlibrary/views/QVTableView.h"

namespace game {

inline constexpr Name viewsDemoModule = "Demos.ScreenViewsDemo";

// The module path of the demo of that name ("views", "gameover": GameOverDemo.h), registered on
// first use; "" for a name that is no demo.
std::string demoScreenModule(const std::string& name);

namespace ScreenViewsDemo {

inline constexpr int kTiles = 24;        // per side of the map
inline constexpr double kTileSize = 56;  // points
inline constexpr int kRows = 1000;       // of the list
// The map's window.
inline constexpr qv::QVMapScroll::Borders kWindow{.xMin = 7, .xMax = 297, .yMin = 26, .yMax = 226};

struct Parts {
    std::shared_ptr<qv::QVGroupManager::GroupManager> map;
    std::shared_ptr<qv::QVBigMapScroll::BigMapScrolling> scrolling;
    std::shared_ptr<qv::QVTableView::ListView> list;
};
// What the open demo shows; nullptr while it is not in front.
const Parts* parts();

}  // namespace ScreenViewsDemo

}  // namespace game
