#pragma once
// The options overlay over a stand-in scene, in the level-selection screen's world.

#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/Screens/ScreenSettings/ScreenSettings.h"
#include "qvlibrary/QVStateButton.h"
#include "tests/game/screenlevelselection/LevelSelectionFixture.h"

namespace settingstest {

constexpr const char* kHost = "test.Host";

class SettingsFixture : public levelselecttest::LevelSelectionFixture {
  protected:
    void SetUp() override {
        LevelSelectionFixture::SetUp();
        standIn(kHost);
        game::registerScreenSettings();
        engine::sceneManager().gotoScene(kHost);
        advance(600);
    }
    void openSettings() {
        ASSERT_TRUE(engine::sceneManager().showOverlay(
            game::settingsScreenModule, {.effect = "crossFade", .time = 400, .isModal = true}));
        advance(450);
        audio.clearCalls();
    }
    void tapOn(const engine::DisplayObject& object) {
        auto c = centreOf(object);
        tap(c.x, c.y, engine::runtime().frameTime());
    }
    static bool stateOf(const std::shared_ptr<qv::QVStateButton::StateButton>& b) {
        return b->currentState().asBoolean();
    }
};

}  // namespace settingstest
