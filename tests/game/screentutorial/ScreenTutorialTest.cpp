// The tutorial overlay: its pages one after another, what passing the last one records, the
// continuation or the close.

#include "game/Screens/ScreenTutorial/ScreenTutorial.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/backend/Backend.h"
#include "engine/core/Log.h"
#include "tests/game/screentutorial/TutorialFixture.h"
#include "tests/support/InstalledFake.h"

namespace {

using game::ScreenTutorial::parts;

using tutorialtest::kHost;
using ScreenTutorial = tutorialtest::TutorialFixture;

TEST_F(ScreenTutorial, ShowsTheSevenPagesOneAfterAnother) {
    // Installed before the opening, because the screen's name is reported while the overlay opens.
    testsupport::InstalledAnalytics analytics;
    openTutorial();
    EXPECT_EQ(analytics->names(), std::vector<std::string>{"ScreenTutorial"});
    // `auto` makes a copy, a snapshot of the first page; after a page turn the tests call
    // `parts()` again.
    auto p = parts();
    EXPECT_EQ(p.state, game::kTutorialState0);
    ASSERT_TRUE(p.currentTutorial && p.creature && p.nextButton);
    EXPECT_EQ(p.nextButton->id(), "btCredits");
    EXPECT_EQ(p.nextButton->getLabel(), "NEXT");
    EXPECT_TRUE(p.creature->isPlaying());
    EXPECT_DOUBLE_EQ(p.currentTutorial->x, qv::centerX());
    EXPECT_DOUBLE_EQ(p.currentTutorial->y, qv::centerY() + 12);
    EXPECT_DOUBLE_EQ(p.currentTutorial->width(), 297);
    EXPECT_DOUBLE_EQ(p.currentTutorial->height(), 342);
    // The opening itself plays one click, which is why the loop below expects `i + 2`: after the
    // first NEXT (`i` = 0) there are two.
    EXPECT_EQ(plays(game::kButtonSound1), 1u);

    const char* states[] = {game::kTutorialState1, game::kTutorialState2, game::kTutorialState3,
                            game::kTutorialState4, game::kTutorialState5, game::kTutorialState6};
    for (size_t i = 0; i < 6; ++i) {
        // Holding the old page keeps the object in memory, so `isAlive` can still be asked after
        // the page has left the display.
        auto before = parts().currentTutorial;
        next();
        EXPECT_EQ(parts().state, states[i]);
        EXPECT_FALSE(before->isAlive());
        EXPECT_TRUE(parts().currentTutorial->isAlive());
        EXPECT_EQ(plays(game::kButtonSound1), i + 2);
    }
    // Six presses only reach the seventh page. Nothing is stored until that page is passed too.
    EXPECT_EQ(engine::Value(), qv::QVSettings().read(game::kDidShowTutorialKey));
}

TEST_F(ScreenTutorial, PassingTheLastPageRecordsItAndCloses) {
    openTutorial();
    // Six presses turn the pages and the seventh passes the last one.
    for (int i = 0; i < 7; ++i) next();
    EXPECT_EQ(parts().state, game::kTutorialStateFinal);
    EXPECT_EQ(parts().currentTutorial, nullptr);
    EXPECT_EQ(qv::QVSettings().read(game::kDidShowTutorialKey), engine::Value(true));
    EXPECT_EQ(plays(game::kButtonSound1), 8u);  // seven pages and the close
    ASSERT_TRUE(parts().touchSwallower);

    // The fade runs 500 ms; NEXT meanwhile reaches nothing.
    advance(300);
    next();
    EXPECT_EQ(plays(game::kButtonSound1), 8u);
    EXPECT_EQ(engine::sceneManager().overlayName(), game::tutorialScreenModule);
    // 300 + 300 ms lies past the 500 ms fade, so the overlay must be gone by now.
    advance(300);
    EXPECT_EQ(engine::sceneManager().overlayName(), "");
    EXPECT_EQ(engine::sceneManager().currentSceneName(), kHost);
}

TEST_F(ScreenTutorial, ACallerContinuationRunsInsteadOfTheClose) {
    int continued = 0;
    // The continuation travels in the overlay's parameters and captures `continued` by reference,
    // so it must not run after this test returns.
    openTutorial({{"callback", engine::Value::function([&](const engine::ValueList&) {
                       ++continued;
                       return engine::Value();
                   })}});
    for (int i = 0; i < 7; ++i) next();
    EXPECT_EQ(continued, 1);
    // One less than when the overlay closes itself, since the closing click is missing.
    EXPECT_EQ(plays(game::kButtonSound1), 7u);
    EXPECT_EQ(qv::QVSettings().read(game::kDidShowTutorialKey), engine::Value(true));
    next();  // past the end: nothing more
    EXPECT_EQ(continued, 1);
    advance(600);
    // With a continuation the overlay stays up however long one waits; taking it away is left to
    // the caller, as the test does below.
    EXPECT_EQ(engine::sceneManager().overlayName(), game::tutorialScreenModule);

    // A new opening starts at the first page again.
    engine::sceneManager().hideOverlay({});
    advance(600);
    openTutorial();
    EXPECT_EQ(parts().state, game::kTutorialState0);
}

}  // namespace
