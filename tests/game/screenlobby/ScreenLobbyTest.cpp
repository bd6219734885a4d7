// The game-modes screen over the real scene manager and settings store, with stand-ins for home,
// the tutorial, the game and level selection.

#include "game/Screens/ScreenLobby/ScreenLobby.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/display/Text.h"
#include "game/Screens/ScreenHome/MenuDecor.h"
#include "game/Screens/ScreenSupport.h"
#include "tests/game/screenhome/MenuFixture.h"

namespace {

using engine::input::KeyPhase;
using engine::input::TouchPhase;
using menutest::MenuFixture;

class ScreenLobby : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        standIn(game::homeScreenModule);
        // Home becomes the current scene first, so the lobby is reached by a scene change as in
        // the running game.
        go(game::homeScreenModule);
        game::registerScreenLobby();
        go(game::lobbyScreenModule);
        ASSERT_NE(parts(), nullptr);
    }
    static const game::ScreenLobby::ViewParts* parts() { return game::ScreenLobby::parts(); }
    static qv::QVSettingsFile& settings() { return qv::QVSettings(); }
    // Writes the same setting that decides whether a mode button goes straight on or opens the
    // tutorial.
    static void tutorialSeen() { settings().write("didShowTutorial", true); }
    size_t pageSounds() const { return plays("page_turn"); }
    // Centres a card as a tap on it would.
    static void showCard(int card) {
        parts()->tableView->focusOnItem(card);
        advance(300);
    }
    static std::string titleOf(const engine::DisplayObjectRef& card) {
        auto group = std::dynamic_pointer_cast<engine::Group>(card);
        // A null card, or one that is not a group, fails the cast and gives an empty title;
        // otherwise the first text child counts as the title.
        for (size_t i = 0; group && i < group->numChildren(); ++i)
            if (auto t = std::dynamic_pointer_cast<engine::Text>(group->child(i))) return t->text();
        return "";
    }
};

TEST_F(ScreenLobby, BuildsItsPiecesAtTheirPlaces) {
    const auto* p = parts();
    EXPECT_DOUBLE_EQ(p->tableView->x, qv::centerX());
    EXPECT_DOUBLE_EQ(p->tableView->y, qv::centerY() - 10);
    EXPECT_EQ(p->tableView->focusedItem(), 1);
    EXPECT_EQ(titleOf(p->tableView->cellForIndex(1)), "CLASSIC");
    EXPECT_EQ(titleOf(p->tableView->cellForIndex(2)), "LEVELS");
    EXPECT_EQ(p->tableView->cellForIndex(0), nullptr);
    EXPECT_EQ(p->tableView->cellForIndex(3), nullptr);
    EXPECT_EQ(pageSounds(), 1u);  // card 1 took the focus while building

    ASSERT_NE(p->normal, nullptr);
    ASSERT_NE(p->hard, nullptr);
    ASSERT_NE(p->play, nullptr);
    // Button positions are relative to their card, with NORMAL and HARD mirrored about its middle.
    EXPECT_DOUBLE_EQ(p->normal->x, -55);
    EXPECT_DOUBLE_EQ(p->normal->y, 140);
    EXPECT_DOUBLE_EQ(p->hard->x, 55);
    EXPECT_DOUBLE_EQ(p->play->x, 0);

    ASSERT_NE(p->leftBlock, nullptr);
    ASSERT_NE(p->rightBlock, nullptr);
    EXPECT_DOUBLE_EQ(p->leftBlock->x, qv::screenLeft() + 35);
    EXPECT_DOUBLE_EQ(p->leftBlock->rotation, -10);
    EXPECT_DOUBLE_EQ(p->rightBlock->x, qv::screenRight() - 35);
    EXPECT_DOUBLE_EQ(p->rightBlock->rotation, 10);
    EXPECT_NE(p->leftBlock->sequence(), p->rightBlock->sequence());

    EXPECT_DOUBLE_EQ(p->back->x, qv::screenLeft() + 50);
    EXPECT_DOUBLE_EQ(p->back->y, qv::screenBottom() - 43);
    EXPECT_DOUBLE_EQ(p->tutorial->x, qv::screenRight() - 145);
    ASSERT_NE(p->tutorialCreature, nullptr);
    EXPECT_DOUBLE_EQ(p->tutorialCreature->xScale, -1);
    EXPECT_TRUE(p->tutorialCreature->isPlaying());
}

TEST_F(ScreenLobby, TutorialButtonSwingsBetweenFiveDegreesEachWay) {
    double lo = 0, hi = 0;
    // 120 frames make 2 seconds, two full swings of 1000 ms, so both ends are reached wherever the
    // swing starts.
    for (int i = 0; i < 120; ++i) {
        advance(1000.0 / 60);
        lo = std::min(lo, parts()->tutorial->rotation);
        hi = std::max(hi, parts()->tutorial->rotation);
    }
    // A leg of 10 degrees in 500 ms is on average a third of a degree per frame, so a turning
    // point between two samples stays within 0.5. The bounds below allow nothing beyond 5 except
    // rounding.
    EXPECT_NEAR(hi, 5, 0.5);
    EXPECT_NEAR(lo, -5, 0.5);
    EXPECT_LE(hi, 5 + 1e-9);
    EXPECT_GE(lo, -5 - 1e-9);

    // From rest: 250 ms to +5, then 500 ms for each leg of 10 degrees.
    auto object = engine::Group::create();
    stage->insert(object);
    qv::ImprovedTransitionControls controls;
    game::rotateLoop(controls, object, 50, 5);
    advance(250);
    EXPECT_NEAR(object->rotation, 5, 0.4);
    advance(500);
    EXPECT_NEAR(object->rotation, -5, 0.4);
    advance(500);
    EXPECT_NEAR(object->rotation, 5, 0.4);
}

TEST_F(ScreenLobby, CornerBlocksNeverShareAColour) {
    // Repeated because a single pair could differ by chance; the blocks' sequences stand for their
    // colours.
    for (int i = 0; i < 40; ++i) {
        auto view = engine::Group::create();
        qv::ImprovedTransitionControls controls;
        auto blocks = game::MenuDecor::addCornerBlocks(*view, controls);
        ASSERT_NE(blocks.left, nullptr);
        EXPECT_NE(blocks.left->sequence(), blocks.right->sequence());
    }
}

TEST_F(ScreenLobby, ModeButtonsWriteTheModeAndGoStraightOnOnceTheTutorialWasSeen) {
    struct Case {
        const char* name;
        // A pointer to member, since every visit to the lobby builds new buttons: the table names
        // the field and the button is looked up at the moment of the tap.
        std::shared_ptr<engine::widget::PushButton> game::ScreenLobby::ViewParts::*button;
        int card;
        const char* mode;
        const char* difficulty;
        const char* destination;
    };
    const Case cases[] = {
        {"NORMAL", &game::ScreenLobby::ViewParts::normal, 1, game::kGameModeClassic,
         game::kGameDifficultyMedium, game::gameScreenModule},
        {"HARD", &game::ScreenLobby::ViewParts::hard, 1, game::kGameModeClassic, game::kGameDifficultyHard,
         game::gameScreenModule},
        {"PLAY", &game::ScreenLobby::ViewParts::play, 2, game::kGameModeLevels, game::kGameDifficultyMedium,
         game::levelSelectionScreenModule},
    };
    // With the tutorial marked as seen no overlay opens, which the empty overlay name at the end
    // of each case confirms.
    tutorialSeen();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has left the lobby, so it is entered again; the first case finds it
        // already open.
        if (!parts()) go(game::lobbyScreenModule);
        showCard(c.card);
        const size_t before = clicks();
        tapAt(parts()->*c.button);
        EXPECT_EQ(clicks(), before + 1);
        // Checked before settle(), so the settings have to be written by the tap itself and not by
        // the scene change. PLAY follows HARD, so its medium difficulty must overwrite the stored
        // hard one.
        EXPECT_EQ(settings().read("currentGameMode").asText(), c.mode);
        EXPECT_EQ(settings().read("currentGameDifficulty").asText(), c.difficulty);
        EXPECT_EQ(settings().read("firstPlay"), engine::Value(true));
        settle();
        EXPECT_EQ(engine::sceneManager().currentSceneName(), c.destination);
        EXPECT_EQ(engine::sceneManager().overlayName(), "");
    }
}

TEST_F(ScreenLobby, FirstStartOpensTheTutorialWhichThenStartsTheMode) {
    tapAt(parts()->normal);
    settle();
    ASSERT_EQ(engine::sceneManager().overlayName(), game::tutorialScreenModule);
    // The mode is stored before the tutorial opens, but firstPlay stays unset until the callback
    // really starts the mode.
    EXPECT_TRUE(settings().read("firstPlay").isNil());
    EXPECT_EQ(settings().read("currentGameMode").asText(), game::kGameModeClassic);
    ASSERT_FALSE(visits.empty());
    auto callback = visits.back().params.get("callback");
    ASSERT_TRUE(callback.isFunction());

    // The tutorial's last page: it marks itself seen, starts closing and hands over at once.
    tutorialSeen();
    engine::sceneManager().hideOverlay({.effect = "crossFade", .time = 500});
    const size_t before = clicks();
    // Called while the overlay is still fading out, so the change to the game has to cope with a
    // closing overlay. The callback plays a click of its own, besides the one of the first tap.
    callback();
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_EQ(settings().read("firstPlay"), engine::Value(true));
    advance(1200);  // the tutorial's closing, then the change to the game
    EXPECT_EQ(engine::sceneManager().currentSceneName(), game::gameScreenModule);
}

TEST_F(ScreenLobby, TheTutorialHandingOverWhileStillOpenAlsoStartsTheMode) {
    showCard(2);
    tapAt(parts()->play);
    settle();
    auto callback = visits.back().params.get("callback");
    ASSERT_TRUE(callback.isFunction());
    tutorialSeen();
    // Nothing here hides the overlay, so the empty overlay name below shows that starting the mode
    // closes it too.
    callback();
    settle();
    EXPECT_EQ(engine::sceneManager().currentSceneName(), game::levelSelectionScreenModule);
    EXPECT_EQ(engine::sceneManager().overlayName(), "");
}

TEST_F(ScreenLobby, TutorialButtonOpensTheTutorialWithoutParamsOrClick) {
    // Marked as seen to show that this button opens the tutorial regardless of that setting.
    tutorialSeen();
    const size_t before = clicks();
    tapAt(parts()->tutorial);
    settle();
    EXPECT_EQ(engine::sceneManager().overlayName(), game::tutorialScreenModule);
    // Without a callback the tutorial has no mode to start, so closing it leaves the lobby in
    // front.
    EXPECT_TRUE(visits.back().params.get("callback").isNil());
    EXPECT_EQ(clicks(), before);
    engine::sceneManager().hideOverlay();
    settle();
    EXPECT_EQ(engine::sceneManager().currentSceneName(), game::lobbyScreenModule);
}

TEST_F(ScreenLobby, BackButtonAndBackKeyReturnHome) {
    tapAt(parts()->back);
    settle();
    EXPECT_EQ(engine::sceneManager().currentSceneName(), game::homeScreenModule);
    EXPECT_EQ(clicks(), 1u);

    go(game::lobbyScreenModule);
    // The press is consumed here as well, but the scene changes only on the release.
    EXPECT_TRUE(key(KeyPhase::down));
    EXPECT_EQ(engine::sceneManager().currentSceneName(), game::lobbyScreenModule);
    EXPECT_TRUE(key(KeyPhase::up));
    settle();
    EXPECT_EQ(engine::sceneManager().currentSceneName(), game::homeScreenModule);
}

TEST_F(ScreenLobby, BackKeyWhileTheTutorialIsOpenReturnsHome) {
    tapAt(parts()->tutorial);
    settle();
    ASSERT_EQ(engine::sceneManager().overlayName(), game::tutorialScreenModule);
    key(KeyPhase::down);
    key(KeyPhase::up);
    settle();
    // Leaving has to take the overlay along: both the scene and the overlay name are checked.
    EXPECT_EQ(engine::sceneManager().currentSceneName(), game::homeScreenModule);
    EXPECT_EQ(engine::sceneManager().overlayName(), "");
}

TEST_F(ScreenLobby, ATapOnTheSecondCardCentresItWithThePageSound) {
    auto card2 = parts()->tableView->cellForIndex(2);
    const auto b = card2->contentBounds();
    const double y = qv::centerY() - 60;  // the card's background, above its picture
    // Just inside the left edge of card 2, the part of it nearest to the middle while card 1 is in
    // front.
    tap(b.xMin + 5, y);
    advance(300);
    EXPECT_EQ(parts()->tableView->focusedItem(), 2);
    EXPECT_EQ(pageSounds(), 2u);
    // The bounds have to be read again, as the earlier ones are a copy from before the card moved.
    const auto centred = card2->contentBounds();
    EXPECT_NEAR((centred.xMin + centred.xMax) / 2, qv::centerX(), 4);  // breathing moves it a little
}

TEST_F(ScreenLobby, ADragSettlesOnTheNearerCardAndCancelsTheButtonUnderIt) {
    // With the tutorial seen, a NORMAL button that acted would go straight to the game, which the
    // scene check below would catch.
    tutorialSeen();
    const auto start = parts()->normal->contentBounds();
    const double x = (start.xMin + start.xMax) / 2, y = (start.yMin + start.yMax) / 2;

    // Short of the middle: back to the CLASSIC card, and NORMAL does not act.
    testsupport::touch(TouchPhase::began, x, y);
    testsupport::touch(TouchPhase::moved, x - 40, y);
    EXPECT_TRUE(parts()->tableView->isDragging());
    testsupport::touch(TouchPhase::ended, x - 40, y);
    advance(300);
    // Card 1 lost the focus when the drag began and gets it back here, which plays the page sound
    // a second time.
    EXPECT_EQ(parts()->tableView->focusedItem(), 1);
    EXPECT_DOUBLE_EQ(parts()->tableView->row()->x, 0);
    EXPECT_EQ(clicks(), 0u);
    EXPECT_EQ(engine::sceneManager().currentSceneName(), game::lobbyScreenModule);

    // Past the middle: on to LEVELS.
    testsupport::touch(TouchPhase::began, x, y);
    testsupport::touch(TouchPhase::moved, x - 20, y);
    testsupport::touch(TouchPhase::moved, x - 180, y);
    testsupport::touch(TouchPhase::ended, x - 180, y);
    advance(300);
    EXPECT_EQ(parts()->tableView->focusedItem(), 2);
    EXPECT_EQ(pageSounds(), 3u);  // building, then each settling
}

TEST_F(ScreenLobby, LeavingStopsEveryTweenOfTheView) {
    // Makes sure there are tweens to stop, so that the count of 0 after leaving means something.
    const size_t running = qv::QVTransitionImproved::runningCount();
    EXPECT_GT(running, 0u);
    go(game::homeScreenModule);
    EXPECT_EQ(parts(), nullptr);
    EXPECT_EQ(qv::QVTransitionImproved::runningCount(), 0u);
}

}  // namespace
