// Review boards of the level selection and the tutorial and options overlays at scale 2
// (tests/support/Review.h).

#include "game/Screens/ScreenLevelSelection/ScreenLevelSelection.h"
#include "tests/game/screensettings/SettingsFixture.h"
#include "tests/game/screentutorial/TutorialFixture.h"
#include "tests/support/Review.h"

namespace {

using ScreenLevelSelectionReview = levelselecttest::LevelSelectionFixture;

class ScreenTutorialReview : public tutorialtest::TutorialFixture {
  protected:
    // Naming the host in the class lets the test body write plain kHost, and keeps it apart from
    // the other fixture's constant of the same name.
    static constexpr const char* kHost = tutorialtest::kHost;
};

class ScreenSettingsReview : public settingstest::SettingsFixture {
  protected:
    static constexpr const char* kHost = settingstest::kHost;
};

TEST_F(ScreenLevelSelectionReview, SevenLevelsOpen) {
    auto backend = openWindow();
    ASSERT_NE(backend, nullptr);
    // Six levels are unlocked here, 2 to 7; with level 1, which the loop leaves alone, that makes
    // the seven of the test's name.
    for (int i = 2; i <= 7; ++i) manager->setLevelLockedByIndex(i, false);
    standIn(game::lobbyScreenModule);
    standIn(game::gameScreenModule);
    game::registerScreenLevelSelection();
    ASSERT_TRUE(engine::sceneManager().gotoScene(game::levelSelectionScreenModule));
    advance(500);
    ASSERT_TRUE(testsupport::drawReviewBoard(*backend, "levelselection"));
    engine::sceneManager().reset();
    engine::input::router().reset();
}

TEST_F(ScreenTutorialReview, SecondPage) {
    // Scenes made before this window are cleared first, so that the host scene is created on the
    // new stage.
    engine::sceneManager().reset();
    auto backend = openWindow();
    ASSERT_NE(backend, nullptr);
    standIn(kHost);
    game::registerScreenTutorial();
    engine::sceneManager().gotoScene(kHost);
    advance(600);
    // The overlay needs the host scene under it, so it opens only after the host has had time to
    // enter; next() then turns to the second page.
    openTutorial();
    next();
    advance(300);
    ASSERT_TRUE(testsupport::drawReviewBoard(*backend, "tutorial"));
    engine::sceneManager().reset();
    engine::input::router().reset();
}

TEST_F(ScreenSettingsReview, SoundOff) {
    engine::sceneManager().reset();
    auto backend = openWindow();
    ASSERT_NE(backend, nullptr);
    standIn(kHost);
    game::registerScreenSettings();
    engine::sceneManager().gotoScene(kHost);
    advance(600);
    // Sound effects are switched off before the overlay opens, so that it is built showing the off
    // state.
    qv::QVAudio::shared().setEnableSfx(false);
    openSettings();
    advance(300);
    ASSERT_TRUE(testsupport::drawReviewBoard(*backend, "settings"));
    // Scenes and touch state are both cleared while the backend is still alive.
    engine::sceneManager().reset();
    engine::input::router().reset();
}

}  // namespace
