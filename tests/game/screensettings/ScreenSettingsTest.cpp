// The options overlay: its rows and the stored switches they show, what each switch changes,
// closing by BACK and by the back key, and a picture of it.

#include "game/Screens/ScreenSettings/ScreenSettings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/backend/Backend.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/native/LocalNotifications.h"
#include "qvlibrary/QVLocalNotifications.h"
#include "tests/game/screenlevelselection/LevelSelectionFixture.h"

namespace {

using engine::input::KeyPhase;
using engine::input::TouchPhase;
using game::ScreenSettings::parts;
using levelselecttest::touchAt;

constexpr const char* kHost = "test.Host";

class ScreenSettings : public levelselecttest::LevelSelectionFixture {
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
        qv::QVLocalNotifications::load();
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
    void TearDown() override {
        qv::QVLocalNotifications::reset();
        engine::native::setLocalNotifications(nullptr);
        engine::setWallClock(nullptr);
        LevelSelectionFixture::TearDown();
    }
    static bool stateOf(const std::shared_ptr<qv::QVStateButton::StateButton>& b) {
        return b->currentState().asBoolean();
    }

    engine::FixedWallClock clock{1'800'000'000};
    engine::native::RecordingLocalNotifications* notifications = nullptr;
};

TEST_F(ScreenSettings, RowsShowTheStoredSwitches) {
    qv::QVAudio::shared().setEnableBgm(false);
    openSettings();
    const auto& p = parts();
    ASSERT_TRUE(p.bgmButton && p.sfxButton && p.localNotificationsButton && p.backButton);
    EXPECT_FALSE(stateOf(p.bgmButton));
    EXPECT_TRUE(stateOf(p.sfxButton));
    EXPECT_TRUE(stateOf(p.localNotificationsButton));  // absent counts as on
    const double ys[] = {120, 195, 270};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(p.rows[i]->x, qv::centerX() - qv::screenLeft());
        EXPECT_DOUBLE_EQ(p.rows[i]->y, ys[i]);
    }
    // The switch's right edge lies at 200 in its row.
    auto b = p.sfxButton->contentBounds();
    EXPECT_NEAR(p.rows[1]->contentToLocal(b.xMax, 0).x, 200, 0.5);
    EXPECT_DOUBLE_EQ(p.backButton->x, qv::screenLeft() + 50);
    EXPECT_DOUBLE_EQ(p.backButton->y, qv::screenBottom() - 43);

    // A pressed switch shows its pressed frame.
    auto c = centreOf(*p.sfxButton);
    touchAt(TouchPhase::began, c.x, c.y, engine::runtime().frameTime());
    EXPECT_TRUE(p.sfxButton->currentStateButton()->isPressed());
    touchAt(TouchPhase::cancelled, c.x, c.y, engine::runtime().frameTime());
}

TEST_F(ScreenSettings, MusicSwitchStopsTheMusicAndStartsItAgain) {
    openSettings();
    tapOn(*parts().bgmButton);
    EXPECT_FALSE(stateOf(parts().bgmButton));
    EXPECT_FALSE(qv::QVAudio::shared().getEnableBgm());
    EXPECT_EQ(plays(game::kBGMGame), 0u);
    EXPECT_EQ(plays(game::kButtonSound1), 1u);

    tapOn(*parts().bgmButton);
    EXPECT_TRUE(stateOf(parts().bgmButton));
    EXPECT_TRUE(qv::QVAudio::shared().getEnableBgm());
    EXPECT_EQ(audio.countCalls("play /res/bgmGame.wav"), 1u);
    EXPECT_EQ(plays(game::kButtonSound1), 2u);
    EXPECT_EQ(qv::QVSettings().read(qv::QVAudio::kBgmEnabledKey), engine::Value(true));
}

TEST_F(ScreenSettings, SoundSwitchClicksOnlyWhenEffectsAreOn) {
    openSettings();
    tapOn(*parts().sfxButton);
    EXPECT_FALSE(qv::QVAudio::shared().getEnableSfx());
    EXPECT_EQ(plays(game::kButtonSound1), 0u);
    tapOn(*parts().sfxButton);
    EXPECT_TRUE(qv::QVAudio::shared().getEnableSfx());
    EXPECT_EQ(plays(game::kButtonSound1), 1u);
}

TEST_F(ScreenSettings, AlertsSwitchCancelsAndSchedulesTheReminder) {
    qv::QVLocalNotifications::register_(game::kBasicLocalNotification, 3600.0);
    openSettings();
    tapOn(*parts().localNotificationsButton);
    EXPECT_EQ(qv::QVSettings().read(game::ScreenSettings::kLocalNotificationsEnabledKey),
              engine::Value(false));
    EXPECT_TRUE(notifications->scheduled().empty());
    EXPECT_FALSE(qv::QVLocalNotifications::getEnableLocalNotifications());

    clock.advance(600);
    tapOn(*parts().localNotificationsButton);
    EXPECT_EQ(qv::QVSettings().read(game::ScreenSettings::kLocalNotificationsEnabledKey),
              engine::Value(true));
    ASSERT_EQ(notifications->scheduled().size(), 1u);  // the weekly reminder, a week from now
    EXPECT_EQ(notifications->scheduled()[0].name, game::kBasicLocalNotification);
    EXPECT_EQ(notifications->scheduled()[0].fireAt, 1'800'000'600 + 604800);
    EXPECT_EQ(plays(game::kButtonSound1), 2u);

    // The next opening shows what was stored.
    key(KeyPhase::up);
    advance(600);
    openSettings();
    EXPECT_TRUE(stateOf(parts().localNotificationsButton));
}

TEST_F(ScreenSettings, BackAndTheBackKeyCloseWithAFade) {
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "BACK");
        openSettings();
        if (byKey) {
            EXPECT_FALSE(key(KeyPhase::down));
            EXPECT_TRUE(key(KeyPhase::up));
        } else {
            tapOn(*parts().backButton);
        }
        EXPECT_EQ(plays(game::kButtonSound1), 1u);
        ASSERT_TRUE(parts().touchSwallower);
        advance(250);
        tapOn(*parts().sfxButton);  // swallowed during the fade
        EXPECT_TRUE(qv::QVAudio::shared().getEnableSfx());
        EXPECT_EQ(engine::sceneManager().overlayName(), game::settingsScreenModule);
        advance(300);
        EXPECT_EQ(engine::sceneManager().overlayName(), "");
        EXPECT_FALSE(key(KeyPhase::up));  // its listener went with it
        EXPECT_EQ(qv::QVTransitionImproved::runningCount(), 0u);
    }
}

// A picture of the overlay at scale 2: <build>/gallery/settings.png.
TEST_F(ScreenSettings, DrawsAFinishedOverlay) {
    engine::sceneManager().reset();
    auto backend = openWindow();
    ASSERT_NE(backend, nullptr);
    standIn(kHost);
    game::registerScreenSettings();
    engine::sceneManager().gotoScene(kHost);
    advance(600);
    qv::QVAudio::shared().setEnableSfx(false);
    openSettings();
    advance(300);
    backend->drawFrame();
    auto out = std::filesystem::path(PLIMMETS_BINARY_DIR) / "gallery" / "settings.png";
    std::filesystem::create_directories(out.parent_path());
    ASSERT_TRUE(backend->screenshot(out.string()));
    EXPECT_GT(std::filesystem::file_size(out), 10000u);
    engine::sceneManager().reset();
    engine::input::router().reset();
}

}  // namespace
