// The pause overlay over a stand-in game scene: what it shows, what each control sends and
// whether it closes, the touch swallower, the back key, and a screenshot for review.

#include "game/Screens/ScreenPause/ScreenPause.h"
#include "tests/game/screengameover/ScreenFixture.h"

namespace {

using engine::input::KeyPhase;

class ScreenPause : public screentest::ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        game::registerScreenPause();
        standIn(game::gameScreenModule);
        // One callback per notification name appends that name to `sent`. The callbacks capture
        // this fixture, and `listeners` holds their connections for as long as the fixture lives.
        for (const char* name :
             {game::kResumeNotification, game::kRestartNotification, game::kExitGameNotification})
            listeners.push_back(qv::QVNotification::shared().registerCallback(
                name, [this, name](qv::QVNotification&, const auto&) { sent.push_back(name); }));
        ASSERT_TRUE(engine::sceneManager().gotoScene(game::gameScreenModule));
        advance(100);
    }
    void open() {
        ASSERT_TRUE(engine::sceneManager().showOverlay(
            game::pauseScreenModule, {.effect = "crossFade", .time = 400, .isModal = true}));
        // 450 ms outlasts the 400 ms fade-in, so the tests touch an overlay that is fully open.
        // The recorded audio is cleared afterwards, so sound counts in a test start from zero at
        // this point.
        advance(450);
        ASSERT_EQ(engine::sceneManager().overlayName(), game::pauseScreenModule);
        audio.clearCalls();
    }
    // Dereferences without a check, and `parts()` is null once the overlay is gone, so call this
    // only while it is open.
    static const game::ScreenPause::ViewParts& parts() { return *game::ScreenPause::parts(); }

    std::vector<std::string> sent;
    std::vector<engine::Connection> listeners;
};

TEST_F(ScreenPause, BuildsVeilTitleAndThreeButtons) {
    open();
    const auto& p = parts();
    const auto veil = p.veil->contentBounds();
    EXPECT_DOUBLE_EQ(veil.xMin, qv::screenLeft());
    EXPECT_DOUBLE_EQ(veil.yMin, qv::screenTop());
    EXPECT_DOUBLE_EQ(veil.xMax, qv::screenRight());
    EXPECT_DOUBLE_EQ(veil.yMax, qv::screenBottom());
    EXPECT_EQ(p.veil->fill, (engine::Color{25, 10, 35, 200}));

    auto* title = dynamic_cast<game::Style::ScreenTitle*>(p.title.get());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->title()->text(), "GAME PAUSED");
    EXPECT_DOUBLE_EQ(title->title()->size(), 25);

    // `button` is a reference into the overlay's parts, so a row is valid only while the overlay
    // stays open.
    struct Row {
        const std::shared_ptr<engine::widget::PushButton>& button;
        const char* id;
        const char* label;
        double y;
    };
    for (const Row& row : {Row{p.resume, "btResume", "RESUME", qv::centerY() - 60},
                           Row{p.restart, "btRestart", "RESTART", qv::centerY() + 20},
                           Row{p.exit, "btBack", "EXIT", qv::centerY() + 100}}) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(row.button->id(), row.id);
        EXPECT_EQ(row.button->getLabel(), row.label);
        // The button's own origin in content coordinates; comparing it with the expected centre
        // also proves that the button is anchored at its middle.
        const auto centre = row.button->localToContent(0, 0);
        EXPECT_NEAR(centre.x, qv::centerX(), 0.5);
        EXPECT_NEAR(centre.y, row.y, 0.5);
        EXPECT_EQ(row.button->labelText()->color, (engine::Color{0, 20, 20, 255}));
    }
    // Nothing overlaps: each button lies wholly below the one before it, and below the banner.
    EXPECT_LT(p.title->contentBounds().yMax, p.resume->contentBounds().yMin);
    // The centres are 80 points apart (-60, +20, +100), so these checks fail as soon as a button
    // grows taller than that.
    EXPECT_LT(p.resume->contentBounds().yMax, p.restart->contentBounds().yMin);
    EXPECT_LT(p.restart->contentBounds().yMax, p.exit->contentBounds().yMin);
}

TEST_F(ScreenPause, EachControlSendsItsNotificationOnce) {
    struct Case {
        const char* id;
        const char* notification;
        bool closes;
    };
    // EXIT differs from the other two: it sends its notification but leaves the overlay up,
    // because the change of scene is what removes it.
    for (const Case& c : {Case{"btResume", game::kResumeNotification, true},
                          Case{"btRestart", game::kRestartNotification, true},
                          Case{"btBack", game::kExitGameNotification, false}}) {
        SCOPED_TRACE(c.id);
        sent.clear();
        open();
        // `p` is a reference to the live parts, so the swallower created by the tap below shows up
        // in it without another call.
        const auto& p = parts();
        auto button = std::string(c.id) == "btResume"    ? p.resume
                      : std::string(c.id) == "btRestart" ? p.restart
                                                         : p.exit;
        EXPECT_EQ(p.touchSwallower, nullptr);
        tapCentre(*button);
        EXPECT_EQ(sent, std::vector<std::string>{c.notification});
        EXPECT_EQ(plays(game::kButtonSound1), 1u);
        ASSERT_NE(p.touchSwallower, nullptr);
        EXPECT_EQ(p.touchSwallower->contentBounds().xMax, qv::screenRight());

        // The first tap covered the overlay: a second one reaches no control.
        tapCentre(*button);
        // Trying RESUME as well shows that the cover blocks the whole overlay and not just the
        // button already used.
        tapCentre(*parts().resume);
        EXPECT_EQ(sent.size(), 1u);
        EXPECT_EQ(plays(game::kButtonSound1), 1u);

        // Long enough for a closing fade to finish, so an overlay still present here was not
        // closing at all.
        advance(600);
        EXPECT_EQ(engine::sceneManager().overlayName(), c.closes ? "" : game::pauseScreenModule);
        if (!c.closes) {
            // The game scene's change of scene takes the dead overlay away.
            standIn(game::lobbyScreenModule);
            ASSERT_TRUE(engine::sceneManager().gotoScene(game::lobbyScreenModule));
            advance(600);
            EXPECT_EQ(engine::sceneManager().overlayName(), "");
            EXPECT_EQ(game::ScreenPause::parts(), nullptr);
            // Puts the game scene back in front, so that a case added after EXIT could open the
            // overlay over it again.
            ASSERT_TRUE(engine::sceneManager().gotoScene(game::gameScreenModule));
            advance(600);
        }
    }
}

TEST_F(ScreenPause, BackKeyReleaseActsAsExit) {
    open();
    // Neither the press of the back key nor the release of another key is consumed, hence false;
    // only the release of the back key acts.
    EXPECT_FALSE(key(KeyPhase::down));
    EXPECT_FALSE(key(KeyPhase::up, "a"));
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(key(KeyPhase::up));
    EXPECT_EQ(sent, std::vector<std::string>{game::kExitGameNotification});
    // The key goes the same way as a tap on EXIT: one notification, the swallower and one click.
    EXPECT_NE(parts().touchSwallower, nullptr);
    EXPECT_EQ(plays(game::kButtonSound1), 1u);
}

TEST_F(ScreenPause, ClosingStopsBreathingAndTheKeyListener) {
    open();
    EXPECT_GT(qv::QVTransitionImproved::runningCount(), 0u);
    tapCentre(*parts().resume);
    // Checked with no time advanced since the tap, so the transitions must be stopped in the tap's
    // handler and not at the end of the fade.
    EXPECT_EQ(qv::QVTransitionImproved::runningCount(), 0u);
    advance(600);
    // RESUME has already put its own notification in the list; without clearing it the check below
    // would fail.
    sent.clear();
    EXPECT_FALSE(key(KeyPhase::up));
    EXPECT_TRUE(sent.empty());
}

TEST_F(ScreenPause, ReopeningBuildsAFreshOverlay) {
    open();
    // The raw pointer is only compared later, never dereferenced, since the first button may be
    // freed by then.
    const auto* first = parts().resume.get();
    tapCentre(*parts().resume);
    advance(600);
    open();
    EXPECT_NE(parts().resume.get(), first);
    EXPECT_EQ(parts().touchSwallower, nullptr);
    tapCentre(*parts().restart);
    // `sent` is not cleared between the two openings, so it holds both names in the order of the
    // taps.
    EXPECT_EQ(sent, (std::vector<std::string>{game::kResumeNotification, game::kRestartNotification}));
}

}  // namespace
