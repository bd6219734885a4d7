/*
 * Brings the options overlay up for a test with the outside world under control: set-up fixes the
 * wall clock, records local notifications and enters a host scene, then openSettings shows the
 * overlay over it. Tests press controls through tapOn and read switches through stateOf. The
 * engine owns the notification recorder, so the fixture's plain pointer to it is good only until
 * TearDown.
 */
#pragma once
// The options overlay over a stand-in scene, in the level-selection screen's world.

#include "engine/core/Clock.h"
#include "engine/native/LocalNotifications.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/Constants.h"
#include "game/Screens/ScreenSettings/ScreenSettings.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/services/QVLocalNotifications.h"
#include "qvlibrary/ui/QVStateButton.h"
#include "tests/game/screenlevelselection/LevelSelectionFixture.h"

namespace settingstest {

constexpr const char* kHost = "test.Host";

class SettingsFixture : public levelselecttest::LevelSelectionFixture {
  protected:
    void SetUp() override {
        LevelSelectionFixture::SetUp();
        engine::setWallClock(&clock);
        auto recording = std::make_unique<engine::native::RecordingLocalNotifications>();
        notifications = recording.get();
        engine::native::setLocalNotifications(std::move(recording));
        qv::setQVConfig(
            qv::QVLocalNotifications::kConfigName,
            engine::Table{{game::kBasicLocalNotification, engine::Table{{"alert", "Come back"}}}});
        qv::QVLocalNotifications::reset();
        // Loading comes last, when the recorder and the config entry are both in place.
        qv::QVLocalNotifications::load();
        standIn(kHost);
        game::registerScreenSettings();
        engine::sceneManager().gotoScene(kHost);
        advance(600);
    }
    void openSettings() {
        ASSERT_TRUE(engine::sceneManager().showOverlay(
            game::settingsScreenModule, {.effect = "crossFade", .time = 400, .isModal = true}));
        // 450 ms outlasts the 400 ms fade; the sounds recorded so far are then dropped, so a test
        // counts only its own.
        advance(450);
        audio.clearCalls();
    }
    void tapOn(const engine::DisplayObject& object) {
        auto c = centreOf(object);
        tap(c.x, c.y, engine::runtime().frameTime());
    }
    void TearDown() override {
        qv::QVLocalNotifications::reset();
        engine::native::setLocalNotifications(nullptr);
        // The engine was given the address of a member, so it has to let go before the fixture is
        // destroyed.
        engine::setWallClock(nullptr);
        LevelSelectionFixture::TearDown();
    }
    static bool stateOf(const std::shared_ptr<qv::QVStateButton::StateButton>& b) {
        return b->currentState().asBoolean();
    }

    engine::FixedWallClock clock{1'800'000'000};
    engine::native::RecordingLocalNotifications* notifications = nullptr;
};

}  // namespace settingstest
