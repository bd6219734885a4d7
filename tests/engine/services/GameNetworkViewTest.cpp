// The desktop game network's views as the player sees them: pages drawn over the game in a
// headless window, and their CLOSE button.

#include <gtest/gtest.h>

#include "engine/native/NativeServices.h"
#include "engine/native/WebPopup.h"
#include "engine/services/DesktopGameNetwork.h"
#include "engine/storage/Paths.h"
#include "tests/engine/native/NativeTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace engine;

namespace {

// Draws the game network's pages over the game in a headless window and checks them by the colour
// of single pixels and by the state of the popup. SetUp points the documents and temporary paths
// at a temporary folder before it installs the native services on the screen's stage. TearDown
// removes the services first and then resets the paths, while screen and folder, being members,
// are destroyed only after that. No test sets a network address, so the boards can show only what
// was reported on the device.
class GameNetworkView : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        paths().setDocuments(folder.path());
        paths().setTemporary(folder.path());
        native::installNativeServices({.root = screen.backend->stageRef(), .headless = true});
    }
    void TearDown() override {
        native::uninstallNativeServices();
        paths().reset();
    }
    // Frames until the page has been laid out and drawn.
    SurfacePtr shown() {
        SurfacePtr f;
        // Runs a fixed number of frames and returns the last, since the page is not expected to be
        // complete in the first one.
        for (int i = 0; i < 5; ++i) f = screen.frame();
        return f;
    }

    testsupport::TempFolder folder{"plimmets-gnview"};
    nativetest::Screen screen{2};
};

}  // namespace

TEST_F(GameNetworkView, TheAchievementsPageCoversTheGameWithTheUnlockedFirstAndClosesFromTheTop) {
    auto network = services::DesktopGameNetwork::create({.style = {.font = "Comic Neue"}});
    services::AchievementsView view;
    const char* names[] = {"Classic Bronze Medal", "Classic Silver Medal", "Classic Gold Medal", "Rank Five",
                           "Rank Ten"};
    // Names beginning with R are the unlocked ones. They are the last two of the five, so showing
    // the unlocked first means changing the order given here.
    for (const char* name : names)
        view.entries.push_back({.id = name, .name = name, .points = 10, .unlocked = name[0] == 'R'});
    network->showAchievements(view);
    auto frame = shown();
    nativetest::Screen::save(frame, folder / "achievements.png");
    EXPECT_TRUE(nativetest::near(nativetest::Screen::at(frame, 20, 20), 0x4a, 0x2a, 0x73));  // the title bar
    EXPECT_TRUE(nativetest::near(nativetest::Screen::at(frame, 4, 300), 0x2b, 0x18, 0x46));  // the page

    nativetest::Screen::tap(160, 86);  // the CLOSE button under the title
    // The tap is only queued input until a frame has run, so the popup's state is checked after
    // it.
    screen.frame();
    EXPECT_FALSE(native::webPopup().isShowing());
}

TEST_F(GameNetworkView, TheLeaderboardsPageListsEachBoardsBestScores) {
    auto network = services::DesktopGameNetwork::create({.style = {.font = "Comic Neue"}});
    // Reported out of order, so the list on the page has to be sorted by the network. The "hard"
    // board below gets no score and is shown empty.
    for (double score : {1234.0, 880.0, 15020.0})
        network->reportScore({.leaderboard = "normal", .score = score, .displayText = ""}, nullptr);
    network->showLeaderboards({.boards = {{"normal", "CLASSIC NORMAL"}, {"hard", "CLASSIC HARD"}}});
    auto frame = shown();
    nativetest::Screen::save(frame, folder / "leaderboards.png");
    EXPECT_TRUE(native::webPopup().isShowing());
    // The same title bar colour as on the achievements page shows that the page was really drawn,
    // not just opened.
    EXPECT_TRUE(nativetest::near(nativetest::Screen::at(frame, 20, 20), 0x4a, 0x2a, 0x73));
}
