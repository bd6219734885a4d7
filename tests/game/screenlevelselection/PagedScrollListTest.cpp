// The snapping row of pages: layout, focus events, drags, quick swipes and the hand-off of a
// press from a button on a page to the list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LevelSelectionFixture.h"
#include "engine/core/Error.h"
#include "engine/display/Shapes.h"
#include "engine/widget/PushButton.h"
#include "game/Screens/ScreenLevelSelection/PagedScrollList.h"

namespace {

using engine::input::TouchPhase;

using levelselecttest::drag;
using levelselecttest::touchAt;

// Drives the paged list with synthetic touches and reads back its focus events and the x of its
// moving group. makeList keeps the pages in items and logs each focus change in events as a phase
// and a page number, and the first entry is already there when creation returns. Touches are
// handled at once, whereas the slide to a page needs the virtual clock, so the tests check events
// directly but advance before checking a resting position. Pages count from 1, items from 0.
class PagedScrollList : public levelselecttest::LevelSelectionFixture {
  protected:
    // Three items 100 points wide with a gap of 10, centred on (160, 240).
    std::shared_ptr<game::PagedScrollList> makeList(int count = 3) {
        auto list = game::PagedScrollList::create(
            {.count = count,
             .pageFactory =
                 [this](int) {
                     auto item = engine::Group::create();
                     item->insert(engine::Rect::create({.width = 100, .height = 80}));
                     item->setReferencePoint(engine::ReferencePoint::center);
                     items.push_back(item);
                     return engine::DisplayObjectRef(item);
                 },
             .centerX = 160,
             .centerY = 240,
             .xOffset = 10,
             .onFocus =
                 [this](int page, const std::string& phase) {
                     events.push_back(phase + " " + std::to_string(page));
                 }});
        stage->insert(list);
        return list;
    }
    std::vector<std::shared_ptr<engine::Group>> items;
    std::vector<std::string> events;
};

TEST_F(PagedScrollList, LaysPagesOutSideBySideAndFocusesTheFirst) {
    auto list = makeList();
    // One page takes 100 plus the gap of 10, so the pages start 110 apart. With page n in front
    // the group rests at 160 - 110 * (n - 1).
    EXPECT_EQ(list->itemsXPositions(), (std::vector<double>{0, 110, 220}));
    EXPECT_EQ(events, (std::vector<std::string>{"got 1"}));
    EXPECT_EQ(list->focusedItem(), 1);
    advance(200);
    EXPECT_DOUBLE_EQ(list->listGroup()->x, 160);
    EXPECT_EQ(list->cells().size(), 3u);
    EXPECT_EQ(list->cellForIndex(2), items[1]);
    // Looking up a page outside 1 to 3 gives null, while focusing one throws, as the last check
    // shows.
    EXPECT_EQ(list->cellForIndex(0), nullptr);
    EXPECT_EQ(list->cellForIndex(4), nullptr);
    list->focusOnItem(1);  // the focused page itself
    EXPECT_EQ(events.size(), 1u);
    EXPECT_THROW(list->focusOnItem(4), engine::QVError);
}

TEST_F(PagedScrollList, SlowDragSettlesOnTheClosestPage) {
    auto list = makeList();
    drag(200, 140, 240, 0, 800);  // 60 left, slowly: distances 60, 50, 160
    // The focus is lost when the drag starts and given again when it settles, so a drag logs a
    // lost and a got even if it ends on the same page.
    EXPECT_EQ(events, (std::vector<std::string>{"got 1", "lost 1", "got 2"}));
    advance(200);
    EXPECT_DOUBLE_EQ(list->listGroup()->x, 160 - 110);
    EXPECT_EQ(list->focusedItem(), 2);
}

TEST_F(PagedScrollList, QuickSwipeMovesOnByOnePageEitherWay) {
    auto list = makeList();
    drag(200, 180, 240, 0, 200);  // 20 left, fast: settles back on 1, then on to 2
    EXPECT_EQ(events, (std::vector<std::string>{"got 1", "lost 1", "got 1", "lost 1", "got 2"}));
    // The swipe first settles on page 1 and only then moves on, so the page focused last before 2
    // is 1.
    EXPECT_EQ(list->lastFocus(), 1);
    advance(200);
    EXPECT_DOUBLE_EQ(list->listGroup()->x, 50);

    events.clear();
    // From 50 the group moves to 75, which leaves page 2 only 25 from the centre and page 1 85
    // away. Distance alone would keep page 2, so it is the speed that turns the page.
    drag(100, 125, 240, 1000, 1100);  // 25 right, fast: back to 1
    EXPECT_EQ(list->focusedItem(), 1);
    EXPECT_EQ(events.back(), "got 1");
    advance(200);
    EXPECT_DOUBLE_EQ(list->listGroup()->x, 160);

    drag(200, 260, 240, 2000, 2100);  // fast right swipe from the first page: stays there
    EXPECT_EQ(list->focusedItem(), 1);
}

TEST_F(PagedScrollList, PressOnAButtonThenDragScrollsInsteadOfReleasing) {
    auto list = makeList();
    int released = 0;
    auto button = engine::widget::PushButton::create(
        {.width = 60, .height = 40, .onRelease = [&](const engine::widget::ButtonEvent&) { ++released; }});
    // The button sits at the page's origin, which is at (160, 240) while page 1 is in front, so
    // the touches below land on it.
    items[0]->insert(button);

    // A press and release that stays within the threshold is the button's.
    touchAt(TouchPhase::began, 160, 240, 0);
    touchAt(TouchPhase::moved, 165, 240, 20);
    touchAt(TouchPhase::ended, 165, 240, 40);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(events.size(), 1u);

    // The page follows the finger, which is therefore still over the button when it lifts. The
    // count stays at 1 only because the list has taken the touch over and the button has dropped
    // its press.
    drag(160, 100, 240, 1000, 1800);
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(list->focusedItem(), 2);
}

TEST_F(PagedScrollList, ATouchEndingExactlyAtTheThresholdIsNoDrag) {
    auto list = makeList();
    touchAt(TouchPhase::began, 200, 240, 0);
    // Exactly 10 points of travel: a drag starts only beyond that, so no focus is lost and the
    // list does not move.
    touchAt(TouchPhase::moved, 190, 240, 20);
    touchAt(TouchPhase::ended, 190, 240, 40);
    EXPECT_FALSE(list->isDragging());
    EXPECT_EQ(events.size(), 1u);
    EXPECT_DOUBLE_EQ(list->listGroup()->x, 160);
}

}  // namespace
