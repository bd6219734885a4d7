#pragma once
// The kit over the generated assets: the display looks for files in the build tree, the
// descriptions are those of the chosen variant, and the kit and its coin sprites load afresh.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/display/BitmapFont.h"
#include "engine/display/Display.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "game/Screens/Style.h"
#include "game/Sprites/SpriteCoins.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVUtil.h"
#include "qvlibrary/ui/QVUI.h"
#include "tests/support/TestWorld.h"
#include "tests/support/Touch.h"

inline const std::string kGeneratedRoot = std::filesystem::path(PLIMMETS_ASSETS_DIR).parent_path().string();
inline const std::string kBackTile = std::string(game::generalResourcesFolder) + "back_tile.png";

class Style : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(world_.open({.assets = assets(1)}, stage)); }
    void TearDown() override { world_.close(); }

    // Geometry, variant and kit for the display's current scaling.
    static void prepare(double deviceScale) { testsupport::loadAssets(assets(deviceScale)); }

    bool touch(engine::input::TouchPhase phase, double x, double y, int id = 0) {
        return testsupport::touch(phase, x, y, id);
    }

    std::shared_ptr<engine::Stage> stage;

  private:
    static testsupport::Assets assets(double deviceScale) {
        return {.resources = kGeneratedRoot, .deviceScale = deviceScale, .seed = 3, .unload = [] {
                    game::Style::unload();
                    game::SpriteCoins::unload();
                }};
    }

    testsupport::TestWorld world_;
};
