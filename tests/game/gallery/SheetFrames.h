#pragma once
// Every sheet of the game and its frames in order, at any window scale through the build's assets
// (so through the "", "-ipad" and "-ipadhd" variants).

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/display/Display.h"
#include "engine/storage/Paths.h"
#include "qvlibrary/core/QVUtil.h"

namespace sheetframes {

struct Sheet {
    const char* image;
    const char* description;
};

inline constexpr Sheet kSheets[] = {
    {"assets/General/General.png", "assets.General.General"},
    {"assets/General/Coins.png", "assets.General.Coins"},
    {"assets/ScreenGame/Blocks-sheet.png", "assets.ScreenGame.Blocks-sheet"},
    {"assets/ScreenGame/Game-sheet.png", "assets.ScreenGame.Game-sheet"},
    {"assets/ScreenLevelSelection/LevelSelection-sheet.png",
     "assets.ScreenLevelSelection.LevelSelection-sheet"},
    {"assets/ScreenShopSelection/ShopSelection-sheet.png", "assets.ScreenShopSelection.ShopSelection-sheet"},
    {"assets/ScreenTutorial/Tutorial-sheet.png", "assets.ScreenTutorial.Tutorial-sheet"},
};

// A headless window of 320 x 480 times the scale over the build's assets; the image variant
// follows its scale.
inline std::unique_ptr<engine::Backend> openAtScale(int scale) {
    engine::paths().setResources(PLIMMETS_BINARY_DIR);
    engine::display().setResourceDirectory(PLIMMETS_BINARY_DIR);
    auto backend =
        engine::Backend::create({.headless = true, .windowWidth = 320 * scale, .windowHeight = 480 * scale});
    if (backend) qv::loadUtil({});
    return backend;
}

// The description's frames as (number, name), in number order.
inline std::vector<std::pair<int, std::string>> framesInOrder(const qv::SheetInfo& info) {
    std::vector<std::pair<int, std::string>> frames;
    for (auto& [name, index] : info.frameIndex()) frames.emplace_back(index, name);
    std::sort(frames.begin(), frames.end());
    return frames;
}

}  // namespace sheetframes
