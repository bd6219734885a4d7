// The level-selection screen: what it builds, where it leads, its back key, its pages and dots,
// and what it leaves behind when it is left.

#include "game/Screens/ScreenLevelSelection/ScreenLevelSelection.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "LevelSelectionFixture.h"
#include "engine/backend/Backend.h"

namespace {

using engine::input::KeyPhase;
using engine::input::TouchPhase;
using game::ScreenLevelSelection::parts;
using levelselecttest::drag;
using levelselecttest::touchAt;

class ScreenLevelSelection : public levelselecttest::LevelSelectionFixture {
  protected:
    void SetUp() override {
        LevelSelectionFixture::SetUp();
        standIn(game::lobbyScreenModule);
        standIn(game::gameScreenModule);
        game::registerScreenLevelSelection();
    }
    // Enters the screen and lets its effect finish.
    void open() {
        // A failed assertion here returns from open() only, not from the test that called it.
        ASSERT_TRUE(engine::sceneManager().gotoScene(game::levelSelectionScreenModule));
        advance(600);
        ASSERT_EQ(engine::sceneManager().currentSceneName(), game::levelSelectionScreenModule);
        ASSERT_FALSE(engine::sceneManager().isChanging());
    }

  public:
    // Public because the case table below calls at() through a ScreenLevelSelection reference, and
    // C++ lets a derived test body reach protected members only through its own type. Levels count
    // from 1, and a number outside 1 to 64 makes at() of the vector throw.
    std::shared_ptr<qv::QVStateButton::StateButton> level(int n) {
        return parts().levelButtons.at(static_cast<size_t>(n - 1));
    }
    // Where a level button's centre lies on the screen.
    engine::Point at(int n) { return level(n)->localToContent(0, 0); }
};

TEST_F(ScreenLevelSelection, BuildsFourPagesOfSixteenLevelsInRows) {
    open();
    const auto& p = parts();
    ASSERT_TRUE(p.tableView && p.indicator && p.title && p.backButton && p.leftBlock && p.rightBlock);
    ASSERT_EQ(p.tableView->cells().size(), 4u);
    ASSERT_EQ(p.levelButtons.size(), 64u);
    EXPECT_EQ(p.indicator->indicators().size(), 4u);
    EXPECT_EQ(p.title->title()->text(), "SELECT LEVEL");

    // Page 2 holds the levels 17 to 32, left to right and then top to bottom.
    auto page2 = std::static_pointer_cast<engine::Group>(p.tableView->cellForIndex(2));
    EXPECT_EQ(level(17)->parent(), page2.get());
    EXPECT_EQ(level(32)->parent(), page2.get());
    EXPECT_NE(level(33)->parent(), page2.get());
    const double xs[] = {-103, -35, 33, 101}, ys[] = {-114, -44, 26, 96};
    for (int k = 0; k < 16; ++k) {
        // k % 4 is the column and k / 4 the row: level 22 has k = 5, so it lies in column 1 of row
        // 1, at (-35, -44) from the page's origin.
        EXPECT_DOUBLE_EQ(level(17 + k)->x, xs[k % 4]) << k;
        EXPECT_DOUBLE_EQ(level(17 + k)->y, ys[k / 4]) << k;
    }
    EXPECT_EQ(p.tableView->itemsXPositions(), (std::vector<double>{0, 314, 628, 942}));

    EXPECT_DOUBLE_EQ(p.backButton->x, qv::screenLeft() + 50);
    EXPECT_DOUBLE_EQ(p.backButton->y, qv::screenBottom() - 43);
    EXPECT_DOUBLE_EQ(p.leftBlock->x, qv::screenLeft() + 35);
    EXPECT_DOUBLE_EQ(p.rightBlock->x, qv::screenRight() - 35);
    EXPECT_DOUBLE_EQ(p.leftBlock->rotation, -10);
    EXPECT_DOUBLE_EQ(p.rightBlock->rotation, 10);
    EXPECT_NE(p.leftBlock->sequence(), p.rightBlock->sequence());
    EXPECT_TRUE(p.leftBlock->isPlaying());

    // Page 1 is in front, its sound played once and the marker lies on its dot.
    EXPECT_EQ(p.tableView->focusedItem(), 1);
    EXPECT_EQ(plays(game::kPageTurnSound), 1u);
    // The count above matches the file alone; this one also pins the channel, the single play and
    // the volume.
    EXPECT_EQ(audio.countCalls("play /res/pageTurnSound.wav channel=0 loops=0 volume=0.3"), 1u);
    EXPECT_FALSE(p.indicator->indicators()[0]->isVisible);
    EXPECT_DOUBLE_EQ(p.indicator->selectedIndicator()->x, p.indicator->indicators()[0]->x);
}

TEST_F(ScreenLevelSelection, LockedLevelsShowGreyAndOpenLevelsPurple) {
    // Level 1 is open in fresh records, so only level 2 needs unlocking, and that must happen
    // before the pages are built.
    manager->setLevelLockedByIndex(2, false);
    open();
    EXPECT_EQ(level(1)->currentState(), engine::Value("default"));
    EXPECT_EQ(level(2)->currentState(), engine::Value("default"));
    EXPECT_EQ(level(3)->currentState(), engine::Value("disabled"));
    EXPECT_EQ(level(64)->currentState(), engine::Value("disabled"));

    // The label colours of the states at rest and pressed.
    const auto& open = level(1)->buttons()[0];
    const auto& locked = level(3)->buttons()[2];
    EXPECT_EQ(open->labelText()->color, (engine::Color{210, 140, 250, 255}));
    EXPECT_EQ(locked->labelText()->color, (engine::Color{160, 128, 179, 255}));
    EXPECT_EQ(open->getLabel(), "1");
}

// Each control and the scene change it asks for.
TEST_F(ScreenLevelSelection, ControlsLeadToTheGameOrBackToTheGameModes) {
    manager->setLevelLockedByIndex(2, false);
    struct Case {
        const char* what;
        // A function and not a fixed point, since the controls exist only once the screen has been
        // entered, and each visit builds them anew.
        std::function<engine::Point(ScreenLevelSelection&)> where;
        const char* goesTo;  // nullptr: stays
        int64_t currentLevel;
    };
    const Case cases[] = {
        {"open level 2", [](ScreenLevelSelection& t) { return t.at(2); }, game::gameScreenModule, 2},
        {"open level 1", [](ScreenLevelSelection& t) { return t.at(1); }, game::gameScreenModule, 1},
        {"locked level 3", [](ScreenLevelSelection& t) { return t.at(3); }, nullptr, 1},
        {"BACK", [](ScreenLevelSelection&) { return centreOf(*parts().backButton); }, game::lobbyScreenModule,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The locked level leaves the screen open, so the BACK case first has to go to the lobby;
        // otherwise open() would not be a fresh entry.
        if (engine::sceneManager().currentSceneName() == game::levelSelectionScreenModule) {
            engine::sceneManager().gotoScene(game::lobbyScreenModule);
            advance(600);
        }
        // Undoes the level chosen by the case before, so that a current level of 2 can only come
        // from this tap.
        manager->setLevel(1);
        visits.clear();
        audio.clearCalls();
        open();
        auto point = c.where(*this);
        tap(point.x, point.y, engine::runtime().frameTime());
        advance(300);
        if (c.goesTo) {
            EXPECT_EQ(engine::sceneManager().currentSceneName(), c.goesTo);
            ASSERT_EQ(visits.size(), 1u);
            EXPECT_EQ(visits[0].path, c.goesTo);
            EXPECT_EQ(plays(game::kButtonSound1), 1u);
        } else {
            EXPECT_EQ(engine::sceneManager().currentSceneName(), game::levelSelectionScreenModule);
            EXPECT_EQ(plays(game::kButtonSound1), 0u);
        }
        EXPECT_EQ(manager->currentLevel(), c.currentLevel);
    }
}

TEST_F(ScreenLevelSelection, BackKeyActsOnItsReleaseOnly) {
    open();
    // The press is not consumed and, even after 300 ms, changes nothing; only the release of the
    // key named back is handled and leaves the screen.
    EXPECT_FALSE(key(KeyPhase::down));
    advance(300);
    EXPECT_EQ(engine::sceneManager().currentSceneName(), game::levelSelectionScreenModule);
    EXPECT_FALSE(key(KeyPhase::up, "a"));
    EXPECT_TRUE(key(KeyPhase::up));
    advance(300);
    EXPECT_EQ(engine::sceneManager().currentSceneName(), game::lobbyScreenModule);
    EXPECT_EQ(plays(game::kButtonSound1), 1u);

    // Left behind: no listener, no tween.
    EXPECT_FALSE(key(KeyPhase::up));
    EXPECT_EQ(qv::QVTransitionImproved::runningCount(), 0u);
    // parts() can still be called after leaving, but its pointers have been emptied.
    EXPECT_EQ(parts().tableView, nullptr);
}

TEST_F(ScreenLevelSelection, SwipingTurnsThePageAndMovesTheMarker) {
    open();
    audio.clearCalls();
    double t = engine::runtime().frameTime();
    // 30 points in 150 ms is far short of half the 314 between two pages, so it is the speed that
    // turns the page.
    drag(200, 170, 240, t, t + 150);  // a quick swipe to the left
    advance(200);
    const auto& p = parts();
    EXPECT_EQ(p.tableView->focusedItem(), 2);
    EXPECT_EQ(plays(game::kPageTurnSound), 2u);  // settling back on page 1, then page 2
    EXPECT_EQ(p.indicator->index(), 2);
    EXPECT_FALSE(p.indicator->indicators()[1]->isVisible);
    EXPECT_TRUE(p.indicator->indicators()[0]->isVisible);
    EXPECT_DOUBLE_EQ(p.indicator->selectedIndicator()->x, p.indicator->indicators()[1]->x);
    // Page 2 is centred, the dots stayed where they were.
    EXPECT_NEAR(centreOf(*level(17)).x, qv::centerX() - 103, 3);

    // Tapping the page in front changes nothing.
    audio.clearCalls();
    tap(qv::centerX(), qv::centerY() + 140, engine::runtime().frameTime());
    EXPECT_EQ(plays(game::kPageTurnSound), 0u);

    // Pressing a level and dragging off it scrolls and starts nothing.
    manager->setLevelLockedByIndex(18, false);
    // Read after the swipe, because the point moves with the page: level 18 is now about 35 left
    // of the centre.
    auto l18 = at(18);
    t = engine::runtime().frameTime();
    // After 200 points to the right page 2 is 200 from the centre and page 1 only 314 - 200 = 114,
    // so the list settles on page 1.
    drag(l18.x, l18.x + 200, l18.y, t, t + 900);
    advance(300);
    EXPECT_EQ(engine::sceneManager().currentSceneName(), game::levelSelectionScreenModule);
    EXPECT_EQ(p.tableView->focusedItem(), 1);
    EXPECT_EQ(plays(game::kButtonSound1), 0u);
}

TEST_F(ScreenLevelSelection, EveryVisitBuildsThePagesFromTheCurrentLocks) {
    open();
    EXPECT_EQ(level(5)->currentState(), engine::Value("disabled"));
    // A copy of the pointer, not a reference to the field, so the old list can still be compared
    // and asked whether it is alive after the second visit has replaced it.
    auto first = parts().tableView;
    key(KeyPhase::up);
    advance(300);
    manager->setLevelLockedByIndex(5, false);
    open();
    EXPECT_NE(parts().tableView, first);
    EXPECT_FALSE(first->isAlive());
    EXPECT_EQ(level(5)->currentState(), engine::Value("default"));
}

TEST_F(ScreenLevelSelection, MarkerKeepsTurning) {
    open();
    auto marker = parts().indicator->selectedIndicator();
    double before = marker->rotation;
    advance(1000);
    // The marker turns at about 100 degrees a second. The two rotations are subtracted as they
    // are, so this also relies on the value not wrapping around during that second.
    EXPECT_NEAR(marker->rotation - before, 100, 15);
}

}  // namespace
