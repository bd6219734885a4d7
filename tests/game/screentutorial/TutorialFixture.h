/*
 * Opens the tutorial over a plain host scene and turns its pages by real taps on NEXT. Setup must
 * run first, as it registers the overlay and brings the host to the front.
 */
#pragma once
// The tutorial overlay over a stand-in scene, in the level-selection screen's world.

#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/Screens/ScreenTutorial/ScreenTutorial.h"
#include "tests/game/screenlevelselection/LevelSelectionFixture.h"

namespace tutorialtest {

constexpr const char* kHost = "test.Host";

class TutorialFixture : public levelselecttest::LevelSelectionFixture {
  protected:
    void SetUp() override {
        LevelSelectionFixture::SetUp();
        standIn(kHost);
        game::registerScreenTutorial();
        engine::sceneManager().gotoScene(kHost);
        advance(600);
    }
    void openTutorial(engine::Table params = {}) {
        ASSERT_TRUE(engine::sceneManager().showOverlay(
            game::tutorialScreenModule,
            {.effect = "crossFade", .time = 400, .params = params, .isModal = true}));
        // Outlasts the 400 ms fade. The recorded audio is kept, so the opening click counts in the
        // tests.
        advance(450);
    }
    void next() {
        auto c = centreOf(*game::ScreenTutorial::parts().nextButton);
        tap(c.x, c.y, engine::runtime().frameTime());
    }
};

}  // namespace tutorialtest
