// Page dots: their row, the marker on the page in front, and makers that make nothing.

#include <gtest/gtest.h>

#include "LevelSelectionFixture.h"
#include "engine/core/Error.h"
#include "engine/display/Shapes.h"
#include "game/Screens/ScreenLevelSelection/PageIndicator.h"

namespace {

// Checks the row of page dots: where the dots lie, how the marker takes the place of the current
// page's dot, and which arguments make creation throw. Each indicator is built either from frame
// names, which need the image sheet loaded in SetUp, or from functions that return a shape. Pages
// count from 1 but the vector of dots from 0, so page n is dot n - 1.
class PageIndicator : public levelselecttest::LevelSelectionFixture {
  protected:
    void SetUp() override {
        // The base set-up runs first because it opens the world, with the resources folder the
        // sheet is loaded from.
        LevelSelectionFixture::SetUp();
        std::tie(sheet, info) =
            qv::newImageSheet(std::string(game::levelSelectionResourcesFolder) + "LevelSelection-sheet.png",
                              std::string(game::levelSelectionResourcesPath) + "LevelSelection-sheet");
        ASSERT_TRUE(sheet && info);
    }
    std::shared_ptr<engine::ImageSheet> sheet;
    qv::SheetInfoRef info;
};

TEST_F(PageIndicator, RowsTheDotsAndMarksThePageInFront) {
    auto indicator =
        game::PageIndicator::create({.newDefaultIndicator = std::string("pagecounter_notselected"),
                                     .newSelectedIndicator = std::string("pagecounter_selected"),
                                     .imageSheet = sheet,
                                     .sheetInfo = info,
                                     .initialPage = 1,
                                     .numberOfPages = 4});
    ASSERT_EQ(indicator->indicators().size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(indicator->indicators()[i]->x, 31.0 * i);
    // The dot of the page in front is hidden and the marker stands at its x, so page 1 hides dot 0
    // and puts the marker at 0.
    EXPECT_FALSE(indicator->indicators()[0]->isVisible);
    EXPECT_DOUBLE_EQ(indicator->selectedIndicator()->x, 0);
    EXPECT_EQ(indicator->child(indicator->numChildren() - 1), indicator->selectedIndicator());

    // Page 3 is dot 2, so the marker goes to 31 * 2 = 62 and the dot hidden before is shown again.
    indicator->setIndex(3);
    EXPECT_TRUE(indicator->indicators()[0]->isVisible);
    EXPECT_FALSE(indicator->indicators()[2]->isVisible);
    EXPECT_DOUBLE_EQ(indicator->selectedIndicator()->x, 62);

    // With four pages, 0, 5 and -1 are out of range: the call is ignored and page 3 stays marked,
    // with no clamping to the nearest end.
    for (int outside : {0, 5, -1}) {
        indicator->setIndex(outside);
        EXPECT_EQ(indicator->index(), 3);
        EXPECT_DOUBLE_EQ(indicator->selectedIndicator()->x, 62);
    }
}

TEST_F(PageIndicator, AMakerThatMakesNoDotIsAMisuse) {
    try {
        game::PageIndicator::create(
            {.newDefaultIndicator = std::string("pagecounter_notselected"), .numberOfPages = 2});
        FAIL() << "a frame name without a sheet made a dot";
    } catch (const engine::QVError& e) {
        EXPECT_STREQ(e.what(), "ScreenLevelSelection : newPageIndicator - Error on newDefaultIndicator.");
    }
    auto made = game::PageIndicator::create(
        {.newDefaultIndicator =
             [] { return engine::DisplayObjectRef(engine::Rect::create({.width = 10, .height = 10})); },
         .newSelectedIndicator =
             [] { return engine::DisplayObjectRef(engine::Rect::create({.width = 10, .height = 10})); },
         .initialPage = 2,
         .numberOfPages = 3});
    // Spacing follows the dots that were made: these are 10 wide, so the third lies at 20 and the
    // marker for page 2 at 10.
    EXPECT_DOUBLE_EQ(made->indicators()[2]->x, 20);
    EXPECT_DOUBLE_EQ(made->selectedIndicator()->x, 10);
    EXPECT_THROW(game::PageIndicator::create({.newDefaultIndicator = std::string("pagecounter_notselected"),
                                              .imageSheet = sheet,
                                              .sheetInfo = info,
                                              .numberOfPages = 1}),
                 engine::QVError);  // no selected-dot maker
}

}  // namespace
