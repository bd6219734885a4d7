// The options overlay: its rows and the stored switches they show, what each switch changes,
// closing by BACK and by the back key.

#include "game/Screens/ScreenSettings/ScreenSettings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/backend/Backend.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "tests/game/screensettings/SettingsFixture.h"

namespace {

using engine::input::KeyPhase;
using engine::input::TouchPhase;
using game::ScreenSettings::parts;
using levelselecttest::touchAt;

using settingstest::kHost;
using ScreenSettings = settingstest::SettingsFixture;

TEST_F(ScreenSettings, RowsShowTheStoredSwitches) {
    // Switched off before the overlay opens, so the music row must differ from the other two and
    // cannot pass by showing a default.
    qv::QVAudio::shared().setEnableBgm(false);
    openSettings();
    const auto& p = parts();
    ASSERT_TRUE(p.bgmButton && p.sfxButton && p.localNotificationsButton && p.backButton);
    EXPECT_FALSE(stateOf(p.bgmButton));
    EXPECT_TRUE(stateOf(p.sfxButton));
    EXPECT_TRUE(stateOf(p.localNotificationsButton));  // absent counts as on
    const double ys[] = {120, 195, 270};
    for (int i = 0; i < 3; ++i) {
        // Row positions count from the left edge of the screen, so the middle of the screen is
        // `centerX` less `screenLeft`.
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
    // A touch that begins and does not end keeps the switch in its pressed frame; the cancel below
    // then ends it, so no touch is left open.
    touchAt(TouchPhase::began, c.x, c.y, engine::runtime().frameTime());
    EXPECT_TRUE(p.sfxButton->currentStateButton()->isPressed());
    touchAt(TouchPhase::cancelled, c.x, c.y, engine::runtime().frameTime());
}

TEST_F(ScreenSettings, MusicSwitchStopsTheMusicAndStartsItAgain) {
    openSettings();
    tapOn(*parts().bgmButton);
    EXPECT_FALSE(stateOf(parts().bgmButton));
    EXPECT_FALSE(qv::QVAudio::shared().getEnableBgm());
    // Switching off starts no music. Opening the overlay cleared the recorded calls, so this count
    // and the ones below cover only the taps of this test.
    EXPECT_EQ(plays(game::kBGMGame), 0u);
    EXPECT_EQ(plays(game::kButtonSound1), 1u);

    tapOn(*parts().bgmButton);
    EXPECT_TRUE(stateOf(parts().bgmButton));
    EXPECT_TRUE(qv::QVAudio::shared().getEnableBgm());
    // Switching on again starts the track exactly once; the clicks, by contrast, add up to two
    // over both taps.
    EXPECT_EQ(audio.countCalls("play /res/bgmGame.wav"), 1u);
    EXPECT_EQ(plays(game::kButtonSound1), 2u);
    EXPECT_EQ(qv::QVSettings().read(qv::QVAudio::kBgmEnabledKey), engine::Value(true));
}

TEST_F(ScreenSettings, SoundSwitchClicksOnlyWhenEffectsAreOn) {
    openSettings();
    tapOn(*parts().sfxButton);
    EXPECT_FALSE(qv::QVAudio::shared().getEnableSfx());
    // The new setting is already in force when the click is due: switching off is therefore
    // silent, while switching on is heard.
    EXPECT_EQ(plays(game::kButtonSound1), 0u);
    tapOn(*parts().sfxButton);
    EXPECT_TRUE(qv::QVAudio::shared().getEnableSfx());
    EXPECT_EQ(plays(game::kButtonSound1), 1u);
}

TEST_F(ScreenSettings, AlertsSwitchCancelsAndSchedulesTheReminder) {
    // Registered before the overlay opens, so the empty list after the first tap shows that
    // switching off leaves no reminder behind.
    qv::QVLocalNotifications::register_(game::kBasicLocalNotification, 3600.0);
    openSettings();
    tapOn(*parts().localNotificationsButton);
    EXPECT_EQ(qv::QVSettings().read(game::ScreenSettings::kLocalNotificationsEnabledKey),
              engine::Value(false));
    EXPECT_TRUE(notifications->scheduled().empty());
    EXPECT_FALSE(qv::QVLocalNotifications::getEnableLocalNotifications());

    // Moves the wall clock 600 s past its start at 1'800'000'000. The reminder must then fire at
    // 1'800'000'600 + 604'800 = 1'800'605'400, which shows that the week counts from the tap and
    // not from the start of the test.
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
    // The closing fade must be over before the overlay can be opened afresh.
    advance(600);
    openSettings();
    EXPECT_TRUE(stateOf(parts().localNotificationsButton));
}

TEST_F(ScreenSettings, BackAndTheBackKeyCloseWithAFade) {
    // Both ways run in one test, so the second pass also shows that the first left nothing behind
    // that blocks a new opening.
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "BACK");
        openSettings();
        if (byKey) {
            EXPECT_FALSE(key(KeyPhase::down));
            EXPECT_TRUE(key(KeyPhase::up));
        } else {
            tapOn(*parts().backButton);
        }
        // `openSettings` clears the recorded audio on each pass, so one click is expected both
        // times.
        EXPECT_EQ(plays(game::kButtonSound1), 1u);
        ASSERT_TRUE(parts().touchSwallower);
        // 250 ms falls inside the closing fade and the further 300 ms below reach past its end;
        // the overlay must be present at the first point and gone at the second.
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

}  // namespace
