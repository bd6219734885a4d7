// The moving background on a 320 x 480 screen: the worked numbers of the first fill and of the
// steps after it, the creation side and velocity changes, the group's own offset, the three
// image forms, and the refusals (empty list, bad sense, unknown form, images and gaps that would
// never reach the edge).

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/display/Display.h"
#include "engine/display/Shapes.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/ui/QVMovingBackground.h"

using qv::QVMovingBackground::ImageInfo;
using qv::QVMovingBackground::MovingBackground;

namespace {

class QVMovingBackground : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::display().reset();
        qv::loadScreenDimensions();
    }

    // An info whose image is a rectangle of that size, made by the factory form.
    static ImageInfo box(double w, double h, double offsetX = 0, double offsetY = 0) {
        return {.width = w,
                .height = h,
                .newImage = [](const ImageInfo& i) -> engine::DisplayObjectRef {
                    return engine::Rect::create({.width = i.width, .height = i.height});
                },
                .offsetX = offsetX,
                .offsetY = offsetY};
    }

    // Slot number and x (or y) of every slot holding an image.
    static std::vector<std::pair<int, double>> placed(const MovingBackground& band, bool vertical = false) {
        std::vector<std::pair<int, double>> out;
        for (int i = 1; i <= band.slotCount(); ++i)
            if (auto image = band.slotImage(i)) out.push_back({i, vertical ? image->y : image->x});
        return out;
    }

    static void expectError(const std::function<void()>& make, const char* message) {
        try {
            make();
            ADD_FAILURE() << "no error, expected: " << message;
        } catch (const engine::QVError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
};

using Placed = std::vector<std::pair<int, double>>;

TEST_F(QVMovingBackground, FirstFillOfTwoImagesOnAHorizontalBand) {
    auto band = qv::QVMovingBackground::create({.images = {box(200, 100), box(200, 100)}, .velocity = 1});
    EXPECT_EQ(band->slotCount(), 6);
    EXPECT_EQ(placed(*band), (Placed{{3, 220}, {4, 20}, {5, -180}}));
    EXPECT_EQ(band->numChildren(), 3u);
    for (int slot : {3, 4, 5}) EXPECT_DOUBLE_EQ(band->slotImage(slot)->y, 240);
}

TEST_F(QVMovingBackground, StepsOfABandMovingLeft) {
    auto band = qv::QVMovingBackground::create({.images = {box(200, 100), box(200, 100)}, .velocity = 1});
    EXPECT_EQ(band->creationSide(), -1);
    // Step 1: slot 2 comes in on the right of slot 3, exactly one image width away; slot 5 is
    // wholly off the left and goes.
    band->moveBackground();
    EXPECT_EQ(placed(*band), (Placed{{2, 419}, {3, 219}, {4, 19}}));
    // Step 2: slot 1 is made right of slot 2, wholly beyond the edge...
    band->moveBackground();
    EXPECT_EQ(placed(*band), (Placed{{1, 618}, {2, 418}, {3, 218}, {4, 18}}));
    // ...so the next step drops it again, and the one after makes it again.
    band->moveBackground();
    EXPECT_EQ(placed(*band), (Placed{{2, 417}, {3, 217}, {4, 17}}));
    band->moveBackground();
    EXPECT_EQ(placed(*band), (Placed{{1, 616}, {2, 416}, {3, 216}, {4, 16}}));
    EXPECT_EQ(band->numChildren(), 4u);
}

TEST_F(QVMovingBackground, ABandMovingRightMakesItsImagesOnTheLeftOneStepCloser) {
    auto band = qv::QVMovingBackground::create(
        {.images = {box(200, 100), box(200, 100)}, .sense = {1, 0}, .velocity = 1});
    EXPECT_EQ(band->creationSide(), 1);
    band->moveBackground();
    EXPECT_EQ(placed(*band), (Placed{{3, 221}, {4, 21}}));
    band->moveBackground();
    // Slot 4 moved before slot 5 was placed against it: the gap is one velocity short.
    EXPECT_EQ(placed(*band), (Placed{{3, 222}, {4, 22}, {5, -177}}));
}

TEST_F(QVMovingBackground, AVerticalBandFillsFromTheBottomUp) {
    auto band =
        qv::QVMovingBackground::create({.images = {box(100, 300, 0, 20)}, .sense = {0, 4}, .velocity = 2});
    EXPECT_DOUBLE_EQ(band->sense().y, 1);
    EXPECT_EQ(band->creationSide(), 1);
    // Bottom edge on the screen's bottom, then each 320 (300 + a gap of 20) higher.
    EXPECT_EQ(placed(*band, true), (Placed{{2, 330}, {3, 10}, {4, -310}}));
    EXPECT_EQ(band->slotCount(), 5);  // one info: every slot stands for it
    EXPECT_DOUBLE_EQ(band->slotImage(2)->x, 160);
    band->moveBackground();
    EXPECT_EQ(placed(*band, true), (Placed{{2, 332}, {3, 12}}));
}

TEST_F(QVMovingBackground, SenseIsNormalisedAndGivesTheCreationSide) {
    auto band = qv::QVMovingBackground::create({.images = {box(200, 100)}, .sense = {-3, 0}, .velocity = 2});
    EXPECT_DOUBLE_EQ(band->sense().x, -1);
    EXPECT_DOUBLE_EQ(band->sense().y, 0);
    EXPECT_EQ(band->creationSide(), -1);
    band->moveBackground();
    EXPECT_DOUBLE_EQ(band->slotImage(2)->x, 218);  // left by the velocity
}

TEST_F(QVMovingBackground, VelocityZeroStillFillsAndDrops) {
    auto band = qv::QVMovingBackground::create({.images = {box(200, 100), box(200, 100)}, .velocity = 1});
    band->moveBackground(0);
    EXPECT_DOUBLE_EQ(band->velocity(), 0);
    EXPECT_EQ(placed(*band), (Placed{{2, 420}, {3, 220}, {4, 20}}));
    // Slot 2 only touches the right edge, which counts as off-screen: it goes, and comes back.
    band->moveBackground();
    EXPECT_EQ(placed(*band), (Placed{{3, 220}, {4, 20}}));
    band->moveBackground();
    EXPECT_EQ(placed(*band), (Placed{{2, 420}, {3, 220}, {4, 20}}));
}

TEST_F(QVMovingBackground, SetVelocityReversesTheCreationSideOnlyWithTheDirection) {
    auto band = qv::QVMovingBackground::create({.images = {box(200, 100), box(200, 100)}, .velocity = 1});
    band->setVelocity(2);
    EXPECT_EQ(band->creationSide(), -1);
    band->setVelocity(-1);
    EXPECT_EQ(band->creationSide(), 1);
    band->moveBackground();  // now moving right, new images on the left
    EXPECT_EQ(placed(*band), (Placed{{3, 221}, {4, 21}}));
    // Through 0 and back the side follows the direction, not the last sign change.
    band->setVelocity(0);
    EXPECT_EQ(band->creationSide(), 1);
    band->setVelocity(3);
    EXPECT_EQ(band->creationSide(), -1);
    // Built with a negative velocity, the band takes its new images from the side it leaves.
    auto backwards = qv::QVMovingBackground::create({.images = {box(200, 100)}, .velocity = -1});
    EXPECT_EQ(backwards->creationSide(), 1);
}

TEST_F(QVMovingBackground, TheGroupsOffsetCountsForLeavingTheScreenNotForMakingTheNext) {
    auto band = qv::QVMovingBackground::create(
        {.images = {box(200, 100), box(200, 100)}, .sense = {1, 0}, .velocity = 0});
    band->x = 200;
    band->moveBackground();
    // Slot 3 (at 420 on screen) has left; slot 5 (at 20 on screen) stays although its own x is
    // wholly left of the screen; and slot 6 is not made beside it, since within the group
    // slot 5 lies off the screen's left.
    EXPECT_EQ(placed(*band), (Placed{{4, 20}, {5, -180}}));
}

TEST_F(QVMovingBackground, MakesImagesFromFilesSheetFramesAndFactories) {
    // A file image (a missing file keeps a stand-in of its size), and a factory whose object
    // is used as returned.
    engine::log::Capture capture;
    int made = 0;
    ImageInfo factory{.newImage = [&](const ImageInfo&) -> engine::DisplayObjectRef {
                          ++made;
                          return engine::Rect::create({.width = 150, .height = 50});
                      },
                      .offsetX = 10};
    auto band = qv::QVMovingBackground::create(
        {.images = {{.file = "no/such/cloud.png", .width = 100, .height = 60}, factory}, .velocity = 1});
    EXPECT_EQ(placed(*band), (Placed{{3, 270}, {4, 145}, {5, 10}, {6, -115}}));
    EXPECT_EQ(band->slotCount(), 8);
    EXPECT_EQ(made, 2);
    EXPECT_DOUBLE_EQ(band->slotImage(3)->width(), 100);
    EXPECT_DOUBLE_EQ(band->slotImage(3)->height(), 60);
}

TEST_F(QVMovingBackground, RefusesWhatItCannotBuild) {
    expectError([] { qv::QVMovingBackground::create({.images = {}}); }, "list of images is empty");
    for (engine::Point sense : {engine::Point{1, 1}, engine::Point{0, 0}})
        expectError([&] { qv::QVMovingBackground::create({.images = {box(10, 10)}, .sense = sense}); },
                    "Sense must be either vertical or horizontal");
    expectError([] { qv::QVMovingBackground::create({.images = {ImageInfo{.width = 10}}}); },
                "ERROR: QVMovingBackground - Images info not provided correctly");
    // An info of no form that the first fill does not reach fails when a step first makes it.
    auto band =
        qv::QVMovingBackground::create({.images = {box(700, 10), box(700, 10), ImageInfo{}}, .velocity = 1});
    expectError([&] { band->moveBackground(); },
                "ERROR: QVMovingBackground - Images info not provided correctly");
}

TEST_F(QVMovingBackground, RefusesImagesAndGapsThatWouldNeverReachTheEdge) {
    const char* size = "ERROR: QVMovingBackground - image size must be above 0";
    const char* gap = "ERROR: QVMovingBackground - image size plus offset must be above 0";
    // Known before any image is made: files of no width, and gaps that swallow the images.
    expectError(
        [] { qv::QVMovingBackground::create({.images = {{.file = "a.png", .width = 0, .height = 9}}}); },
        size);
    expectError(
        [] {
            qv::QVMovingBackground::create(
                {.images = {{.file = "a.png", .width = 30, .height = 9, .offsetX = -30}}});
        },
        gap);
    // Known once the first fill makes them.
    expectError([] { qv::QVMovingBackground::create({.images = {box(0, 100, 50)}}); }, size);
    expectError([] { qv::QVMovingBackground::create({.images = {box(40, 100, -45)}}); }, gap);
    // A vertical band only cares about heights.
    EXPECT_NO_THROW(qv::QVMovingBackground::create({.images = {box(0, 100)}, .sense = {0, 1}}));
    // Overlapping images are fine as long as each one moves the band on.
    auto overlapping = qv::QVMovingBackground::create({.images = {box(40, 100, -39)}});
    EXPECT_GT(overlapping->imageCount(), 300);
}

}  // namespace
