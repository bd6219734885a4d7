// The player-rank bar over the player's stored level record: what it shows when made, the queue
// of fills and rank-ups with their timing and sounds, and stopping it mid-fill.

#include "game/Screens/ScreenGameOver/RankBar.h"

#include "tests/game/screengameover/ScreenFixture.h"

namespace {

class RankBar : public screentest::ScreenFixture {
  protected:
    // The stored record: a rank and the progress towards the next one.
    static void store(int64_t level, double delta, double deltaToLevelUp) {
        auto record = game::LevelManager::get();
        record.set("currentLevel", level);
        record.set("currentExperienceDelta", delta);
        record.set("experienceDeltaToLevelUp", deltaToLevelUp);
    }
    std::shared_ptr<game::RankBar> make() {
        auto bar = game::RankBar::create();
        stage->insert(bar);
        frame();
        audio.clearCalls();
        return bar;
    }
    static double percentShown(const game::RankBar& bar) {
        return 100 * (bar.fill()->x - bar.minX()) / (bar.maxX() - bar.minX());
    }
    static double labelRight(const game::RankBar& bar) { return bar.levelTextLabel()->contentBounds().xMax; }
};

TEST_F(RankBar, ShowsTheStoredRankAndProgress) {
    store(3, 3600, 9000);
    auto bar = game::RankBar::create();
    stage->insert(bar);
    EXPECT_EQ(bar->levelTextLabel()->text(), "RANK 03");
    EXPECT_NEAR(labelRight(*bar), 0, 0.01);
    EXPECT_DOUBLE_EQ(bar->minX(), -146);
    EXPECT_DOUBLE_EQ(bar->maxX(), 0);
    EXPECT_DOUBLE_EQ(bar->frame()->x, 78);
    EXPECT_DOUBLE_EQ(bar->frame()->y, -3);
    EXPECT_EQ(bar->fillGroup()->x, bar->frame()->x);
    ASSERT_NE(bar->fillGroup()->mask(), nullptr);
    // Fill at the bottom, then the label, then the frame over the fill.
    EXPECT_EQ(bar->indexOf(bar->fillGroup().get()), 0u);
    EXPECT_EQ(bar->indexOf(bar->levelTextLabel().get()), 1u);
    EXPECT_EQ(bar->indexOf(bar->frame().get()), 2u);

    // The stored progress shows from the next frame; its zero-time fill still plays the bar sound.
    EXPECT_TRUE(bar->isBusy());
    EXPECT_EQ(plays(game::kLevelUpBarSound), 1u);
    frame();
    EXPECT_FALSE(bar->isBusy());
    EXPECT_NEAR(percentShown(*bar), 40, 1e-9);
    EXPECT_GE(audio.countCalls("stop "), 1u);
}

// A stored record is file data: a rank of 1e300 shows clamped, without an undefined conversion.
TEST_F(RankBar, ARankBeyondAnyIntegerShowsClamped) {
    auto record = game::LevelManager::get();
    record.set("currentLevel", 1e300);
    auto bar = make();
    EXPECT_EQ(bar->levelTextLabel()->text(), "RANK " + std::to_string(engine::kMaxExactInteger));
}

TEST_F(RankBar, RankTextKeepsItsRightEdge) {
    store(1, 0, 9000);
    auto bar = make();
    for (auto [level, text] : std::vector<std::pair<int64_t, const char*>>{
             {7, "RANK 07"}, {12, "RANK 12"}, {123, "RANK 123"}, {0, "RANK 00"}}) {
        bar->setLevelString(level);
        EXPECT_EQ(bar->levelTextLabel()->text(), text);
        EXPECT_NEAR(labelRight(*bar), 0, 0.01) << text;
    }
}

TEST_F(RankBar, PlaysRankUpsOneAfterAnother) {
    // 40 % of rank 3, then two rank-ups and 25 % of rank 5, all arriving at once.
    store(3, 3600, 9000);
    auto bar = make();
    bar->levelUp(4);
    bar->levelUp(5);
    bar->setPercentComplete(25);
    EXPECT_EQ(bar->waitingCount(), 2u);

    advance(360);  // half of 40 -> 100 at 12 ms a point
    EXPECT_NEAR(percentShown(*bar), 70, 2);
    EXPECT_EQ(bar->levelTextLabel()->text(), "RANK 03");
    advance(380);
    EXPECT_EQ(bar->levelTextLabel()->text(), "RANK 04");
    EXPECT_EQ(plays(game::kLevelUpSound), 1u);
    advance(50);  // emptied at once, then filling towards rank 5
    EXPECT_LT(percentShown(*bar), 10);
    advance(1200);
    EXPECT_EQ(bar->levelTextLabel()->text(), "RANK 05");
    EXPECT_EQ(plays(game::kLevelUpSound), 2u);
    advance(400);
    EXPECT_FALSE(bar->isBusy());
    EXPECT_EQ(bar->waitingCount(), 0u);
    EXPECT_NEAR(percentShown(*bar), 25, 1e-9);
    // One bar sound per fill: 100, 0, 100, 0 and 25.
    EXPECT_EQ(plays(game::kLevelUpBarSound), 5u);
}

TEST_F(RankBar, DeferredFillKeepsItsCompletionAndLowerFillsJump) {
    store(1, 0, 9000);
    auto bar = make();
    std::vector<std::string> done;
    bar->setPercentComplete(50, [&] { done.push_back("first"); });
    bar->setPercentComplete(20, [&] { done.push_back("second"); });
    bar->setPercentComplete(30);
    advance(300);
    EXPECT_TRUE(done.empty());
    EXPECT_NEAR(percentShown(*bar), 25, 2);
    // Arrived at 50: its completion runs, then the waiting fill to 20 starts, which jumps there
    // at the next frame instead of running backwards.
    for (int i = 0; i < 60 && done.empty(); ++i) frame();
    EXPECT_EQ(done, std::vector<std::string>{"first"});
    EXPECT_TRUE(bar->isBusy());
    EXPECT_NEAR(percentShown(*bar), 50, 1e-9);
    frame();
    EXPECT_NEAR(percentShown(*bar), 20, 1e-9);
    EXPECT_EQ(done, (std::vector<std::string>{"first", "second"}));
    // The last one follows although the one before it had a completion of its own.
    advance(200);
    EXPECT_NEAR(percentShown(*bar), 30, 1e-9);
    EXPECT_FALSE(bar->isBusy());
    EXPECT_FALSE(bar->getCallbackFromActionBuffer());
}

TEST_F(RankBar, StopLeavesTheFillWhereItIs) {
    store(2, 0, 9000);
    auto bar = make();
    bar->levelUp(3);
    bar->setPercentComplete(60);
    advance(600);
    bar->stop();
    const double shown = percentShown(*bar);
    EXPECT_GT(shown, 20);
    EXPECT_LT(shown, 80);
    advance(3000);
    EXPECT_DOUBLE_EQ(percentShown(*bar), shown);
    EXPECT_EQ(bar->levelTextLabel()->text(), "RANK 02");
    EXPECT_EQ(plays(game::kLevelUpSound), 0u);
}

TEST_F(RankBar, DamagedRecordShowsAnEmptyBar) {
    store(4, 500, 0);
    auto bar = make();
    EXPECT_EQ(bar->levelTextLabel()->text(), "RANK 04");
    EXPECT_DOUBLE_EQ(percentShown(*bar), 0);
}

}  // namespace
