// The credits overlay above a stand-in home screen, over the real scene manager.

#include "game/Screens/ScreenCredits/ScreenCredits.h"

#include <gtest/gtest.h>

#include "tests/game/screenhome/MenuFixture.h"

namespace {

using engine::input::KeyPhase;
using menutest::MenuFixture;

class ScreenCredits : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        standIn(game::homeScreenModule);
        go(game::homeScreenModule);
        game::registerScreenCredits();
        open();
    }
    static void open() {
        ASSERT_TRUE(engine::sceneManager().showOverlay(
            game::creditsScreenModule, {.effect = "crossFade", .time = 400, .isModal = true}));
        settle();
        ASSERT_NE(parts(), nullptr);
    }
    // Null while the overlay is closed, so a pointer taken from it holds only until the overlay
    // goes. The tests use that null to see that it has closed.
    static const game::ScreenCredits::ViewParts* parts() { return game::ScreenCredits::parts(); }
};

TEST_F(ScreenCredits, ShowsBothCreditsAtTheirPlaces) {
    const double cx = qv::centerX(), cy = qv::centerY();
    const auto* p = parts();
    EXPECT_EQ(p->developerCaption->text(), "DEVELOPED BY:");
    EXPECT_DOUBLE_EQ(p->developerCaption->x, cx + 3);
    EXPECT_DOUBLE_EQ(p->developerCaption->y, cy - 149);
    EXPECT_EQ(p->soundCaption->text(), "SOUND DESIGN BY:");
    EXPECT_DOUBLE_EQ(p->soundCaption->y, cy + 28);
    ASSERT_NE(p->developerLogo, nullptr);
    ASSERT_NE(p->soundLogo, nullptr);
    EXPECT_DOUBLE_EQ(p->developerLogo->width(), 205);
    EXPECT_DOUBLE_EQ(p->developerLogo->height(), 114);
    EXPECT_DOUBLE_EQ(p->developerLogo->y, cy - 65);
    EXPECT_DOUBLE_EQ(p->soundLogo->x, cx + 2);
    EXPECT_DOUBLE_EQ(p->soundLogo->y, cy + 96);
    EXPECT_EQ(p->developerCaption->color, (engine::Color{155, 105, 185, 255}));
    EXPECT_DOUBLE_EQ(p->back->x, qv::screenLeft() + 50);
    EXPECT_DOUBLE_EQ(p->back->y, qv::screenBottom() - 43);
    EXPECT_NE(p->leftBlock->sequence(), p->rightBlock->sequence());

    // The captions and logos stay still while the rest breathes.
    advance(1500);
    EXPECT_DOUBLE_EQ(p->developerLogo->xScale, 1);
    EXPECT_DOUBLE_EQ(p->soundCaption->yScale, 1);
    // At 1500 ms the back button's scale is away from 1 in its animation, while the pieces above
    // keep theirs.
    EXPECT_NE(p->back->xScale, 1);
}

TEST_F(ScreenCredits, BackSwallowsTouchesClicksOnceAndCloses) {
    tapAt(parts()->back);
    ASSERT_NE(parts()->touchSwallower, nullptr);
    EXPECT_EQ(clicks(), 1u);
    advance(100);
    // Capturing begins after the first tap, so a warning found here comes from the second tap or
    // the key during the fade.
    engine::log::Capture log;
    tapAt(parts()->back);  // during the fade
    key(KeyPhase::up);
    EXPECT_EQ(clicks(), 1u);
    EXPECT_TRUE(log.warnings().empty());
    settle();
    EXPECT_EQ(parts(), nullptr);
    EXPECT_EQ(engine::sceneManager().overlayName(), "");
    EXPECT_EQ(engine::sceneManager().currentSceneName(), game::homeScreenModule);
}

TEST_F(ScreenCredits, BackKeyClosesOnItsReleaseOnly) {
    // The press is taken, so it counts as handled, but it does nothing yet; the release closes the
    // overlay. Another key returns false and is left for others.
    EXPECT_TRUE(key(KeyPhase::down));
    EXPECT_EQ(parts()->touchSwallower, nullptr);
    EXPECT_EQ(clicks(), 0u);
    EXPECT_FALSE(key(KeyPhase::up, "Space"));
    EXPECT_TRUE(key(KeyPhase::up));
    EXPECT_EQ(clicks(), 1u);
    settle();
    EXPECT_EQ(engine::sceneManager().overlayName(), "");

    // Every opening builds it anew, and a closed overlay no longer listens.
    EXPECT_FALSE(key(KeyPhase::up, "Space"));
    open();
    // The touch swallower of the first opening must not carry over, or the new overlay would take
    // no touches.
    EXPECT_EQ(parts()->touchSwallower, nullptr);
    EXPECT_EQ(qv::QVTransitionImproved::runningCount() > 0, true);
}

}  // namespace
