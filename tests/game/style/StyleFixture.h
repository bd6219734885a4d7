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
#include "qvlibrary/QVScreenDimensions.h"
#include "qvlibrary/QVUI.h"
#include "qvlibrary/QVUtil.h"
#include "tests/support/Touch.h"

inline const std::string kGeneratedRoot = std::filesystem::path(PLIMMETS_ASSETS_DIR).parent_path().string();
inline const std::string kBackTile = std::string(game::generalResourcesFolder) + "back_tile.png";

class Style : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Runtime::reset();
        engine::display().reset();
        engine::input::router().reset();
        prepare(1);
        stage = engine::Stage::create();
        engine::input::router().setRoot(stage);
    }
    void TearDown() override {
        engine::input::router().reset();
        game::Style::unload();
        game::SpriteCoins::unload();
        engine::display().reset();
        engine::BitmapFont::clearCache();
        qv::loadScreenDimensions();
    }

    // Geometry, variant and kit for the display's current scaling.
    static void prepare(double deviceScale) {
        engine::display().setResourceDirectory(kGeneratedRoot);
        qv::loadScreenDimensions();
        qv::loadUtil({.deviceScale = deviceScale, .seed = 3, .resources = kGeneratedRoot});
        game::Style::unload();
        game::SpriteCoins::unload();
        qv::QVUI::clearGlobalFonts();
        engine::BitmapFont::clearCache();
    }

    bool touch(engine::input::TouchPhase phase, double x, double y, int id = 0) {
        return testsupport::touch(phase, x, y, id);
    }

    std::shared_ptr<engine::Stage> stage;
};
