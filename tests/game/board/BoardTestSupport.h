#pragma once
// Shared by the block and board tests: a fresh runtime on the virtual clock, the generated assets
// at scale 1, a stage that touches are routed through, the sprite clock stepped with the frames,
// and block sounds recorded instead of played.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/display/Display.h"
#include "engine/display/Group.h"
#include "engine/display/Sprite.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "game/Screens/ScreenGame/Block.h"
#include "game/Sprites/SpriteBlock.h"
#include "game/Sprites/SpriteFusion.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVTimer.h"
#include "qvlibrary/core/QVTransitionImproved.h"
#include "qvlibrary/core/QVUtil.h"

namespace boardtest {

inline std::string resourceRoot() {
    return std::filesystem::path(PLIMMETS_ASSETS_DIR).parent_path().string();
}

class BoardTestBase : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Runtime::reset();
        engine::display().reset();
        engine::display().setResourceDirectory(resourceRoot());
        qv::loadScreenDimensions();
        qv::loadUtil({.deviceScale = 1, .seed = 11, .resources = resourceRoot()});
        game::SpriteBlock::unload();
        game::SpriteFusion::unload();
        engine::input::router().reset();
        stage = engine::Stage::create();
        engine::input::router().setRoot(stage);
        spriteClock_ = engine::runSpritesOnFrames(engine::runtime());
        game::setBlockSoundPlayer([this](const std::string& key, double) { sounds.push_back(key); });
    }

    void TearDown() override {
        game::setBlockSoundPlayer({});
        qv::QVTransitionImproved::cancelAll();
        qv::QVTimer::cancelAll();
        engine::input::router().reset();
    }

    static void advance(double ms) { engine::runtime().advanceMs(ms); }
    std::vector<std::string> takeSounds() { return std::exchange(sounds, {}); }

    std::shared_ptr<engine::Stage> stage;
    std::vector<std::string> sounds;

  private:
    engine::Connection spriteClock_;
};

}  // namespace boardtest
