// Blocks over the generated Blocks sheet: their sequences and type records, the three state
// machines with their animations and sounds, and the animation callbacks.

#include "game/Screens/ScreenGame/Block.h"

#include <gtest/gtest.h>

#include "game/QVConfig.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "game/Sprites/SpriteBlock.h"
#include "tests/game/board/BoardTestSupport.h"

using namespace game;

namespace {

// Drives single blocks through their states on a simulated clock. A test creates a block, puts it
// on the stage, sends inputs with transitionWithInput and moves time on with advance, then
// compares state, sprite sequence, scale, stroke, timers and the recorded sounds. Reading the
// sounds also empties the record, so each check covers only what was played since the one before.
// Blocks ignore collecting until their pop-in is over, which is why most tests start from a block
// that already stands. The first two tests check the data behind this, the sequences and type
// records.
class BlockTest : public boardtest::BoardTestBase {
  protected:
    // A block that has finished popping in.
    std::shared_ptr<Block> standing(BlockParams params = {}) {
        auto b = Block::create(params);
        stage->insert(b);
        // 450 ms is longer than the longest pop-in, which takes 400 ms.
        advance(450);
        EXPECT_EQ(b->state(), kBlockStateStand);
        // Throws away the sounds made so far, so a test that follows sees only those of its own
        // inputs.
        takeSounds();
        return b;
    }
};

struct SequenceCase {
    const char* name;
    std::vector<std::string> frames;
    // In milliseconds for the whole run and not per frame; for a bounce this includes the way
    // back.
    double time;
    // 0 repeats without end and 1 plays once.
    int loops;
    bool bounce;
};

}  // namespace

TEST_F(BlockTest, SpriteBlockHoldsEverySequenceOverTheBlocksSheet) {
    // Eleven of the 23 sequences, chosen to cover endless and single runs, with and without
    // bounce.
    const std::vector<SequenceCase> cases = {
        {kRedBlockSequence, {"red_0", "red_1"}, 350, 0, false},
        {kRedBlockSelectedSequence, {"red_0", "red_2", "red_0", "red_3"}, 500, 0, false},
        {kAquaBlockSelectedSequence, {"aqua_0", "aqua_2", "aqua_0", "aqua_3"}, 500, 0, false},
        {kBlackBlockSequence, {"black_0", "black_1"}, 350, 0, false},
        {kGoldBlockSequence, {"gold_0", "gold_1", "gold_2", "gold_3"}, 500, 0, true},
        {kPurpleBrickBlockSequence, {"wall_type1_1", "wall_type1_2", "wall_type1_3"}, 600, 1, true},
        {kGreyBrickBlockSequence, {"wall_type2_1", "wall_type2_2", "wall_type2_3"}, 600, 1, true},
        {kCapsuleBlockSequence, {"wall_type3_1", "wall_type3_2", "wall_type3_3"}, 350, 1, true},
        {kCapsuleBlockSelectedSequence,
         {"wall_type3_4", "wall_type3_5", "wall_type3_6", "wall_type3_7"},
         500,
         0,
         false},
        {kJokerBlockSequence, {"joker_4", "joker_5", "joker_4", "joker_6"}, 500, 0, false},
        {kJokerBlockSelectedSequence, {"joker_0", "joker_1", "joker_3"}, 350, 0, false},
    };
    auto info = qv::scaledImageSheet("assets.ScreenGame.Blocks-sheet");
    ASSERT_NE(info, nullptr);
    const auto& sequences = SpriteBlock::sequences();
    EXPECT_EQ(sequences.size(), 23u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto it =
            std::find_if(sequences.begin(), sequences.end(), [&](const auto& s) { return s.name == c.name; });
        // Fatal, because the iterator is dereferenced below.
        ASSERT_NE(it, sequences.end());
        std::vector<int> frames;
        // A name missing from the sheet becomes 0. Sheet frames are numbered from 1, so this shows
        // up as a difference in the lists.
        for (const auto& f : c.frames) frames.push_back(info->getFrameIndex(f).value_or(0));
        EXPECT_EQ(it->frames, frames);
        EXPECT_EQ(it->time, c.time);
        EXPECT_EQ(it->loopCount, c.loops);
        EXPECT_EQ(it->loopDirection == engine::LoopDirection::bounce, c.bounce);
    }
    auto sprite = SpriteBlock::create();
    ASSERT_NE(sprite, nullptr);
    // Creating the sprite doesn't start it; a sequence has to be set and played.
    EXPECT_FALSE(sprite->isPlaying());
    EXPECT_TRUE(sprite->setSequence(kGoldBlockSequence));
    EXPECT_EQ(sprite->width(), 37);
}

TEST_F(BlockTest, TypeRecordsCarryTheScoringValues) {
    struct Case {
        const char* type;
        double points, increment, extra, time;
        const char* stand;
        // Gold uses one sequence for both states, so selecting it doesn't change its animation.
        const char* selected;
    };
    const std::vector<Case> cases = {
        {kBlockType1, 100, 100, 50, 0, "red", "red_selected"},
        {kBlockType6, 100, 100, 50, 0, "aqua", "aqua_selected"},
        {kDoubleBlockType1, 500, 100, 200, 1000, "white", "white_selected"},
        {kDoubleBlockType2, 800, 100, 300, 2000, "black", "black_selected"},
        {kTripleBlockType1, 1500, 100, 500, 5000, "gold", "gold"},
        {kJokerType, 0, 0, 0, 0, "joker", "joker_selected"},
        {kBrickType2, 0, 0, 0, 0, "grey_brick", ""},
        {kCapsuleType, 0, 0, 0, 0, "capsule", "capsule_selected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto b = Block::create({.type = c.type, .sound = false});
        EXPECT_EQ(b->points(), c.points);
        EXPECT_EQ(b->pointIncrement(), c.increment);
        EXPECT_EQ(b->pointExtra(), c.extra);
        EXPECT_EQ(b->time(), c.time);
        EXPECT_EQ(b->defaultSequence(), c.stand);
        EXPECT_EQ(b->selectedSequence(), c.selected);
    }
    EXPECT_EQ(blockTypeRecord(kBlockType3).highlightStroke, (engine::Color{185, 255, 65, 255}));
    EXPECT_EQ(blockTypeRecord(kBlockType3).incompleteStroke, (engine::Color{200, 200, 200, 255}));
    // An alpha of 0 makes this stroke invisible: a capsule has no look of its own for an
    // incomplete selection.
    EXPECT_EQ(blockTypeRecord(kCapsuleType).incompleteStroke, (engine::Color{0, 0, 0, 0}));
    // An unknown type is an error and doesn't fall back to a default block.
    EXPECT_THROW(Block::create({.type = "kNoSuchType"}), engine::QVError);
}

TEST_F(BlockTest, ANormalBlockPopsInThenBreathesAndIgnoresCollectMeanwhile) {
    auto b = Block::create({.type = kDoubleBlockType1});
    stage->insert(b);
    EXPECT_EQ(b->state(), kBlockStateInitial);
    // This sound belongs to the block's appearance: it is there before any time has passed.
    EXPECT_EQ(takeSounds(), std::vector<std::string>{kWhitePieceSound});
    EXPECT_NEAR(b->spriteScaleX(), 0.1, 1e-9);
    EXPECT_EQ(b->sprite->sequence(), "white");
    EXPECT_TRUE(b->sprite->isPlaying());

    bool collected = false;
    // The input is dropped during the pop-in, callback included, and isn't kept for later. The
    // check after the second collect would find the flag already set if it were.
    b->transitionWithInput(kBlockInputCollect, Block::withCallback([&] { collected = true; }));
    EXPECT_EQ(b->state(), kBlockStateInitial);

    advance(450);  // t / 3 + t is at most 400 ms
    EXPECT_EQ(b->state(), kBlockStateStand);
    // Breathing keeps both scales within [0.85, 1.05].
    for (int i = 0; i < 40; ++i) {
        advance(50);
        EXPECT_GE(b->spriteScaleX(), 0.85 - 1e-9);
        EXPECT_LE(b->spriteScaleY(), 1.05 + 1e-9);
    }
    b->transitionWithInput(kBlockInputCollect, Block::withCallback([&] { collected = true; }));
    EXPECT_EQ(b->state(), kBlockStateCollected);
    // The state changes at once, but the callback waits for the end of the collect animation,
    // which is over within 650 ms.
    EXPECT_FALSE(collected);
    advance(650);
    EXPECT_TRUE(collected);
    // The block shrinks to a hundredth of its size and not to zero.
    EXPECT_NEAR(b->spriteScaleX(), 0.01, 1e-9);
}

TEST_F(BlockTest, SelectThenIncompleteSwapsTheStrokeWithoutASecondSound) {
    auto b = standing({.type = kBlockType1});
    b->transitionWithInput(kBlockInputSelect);
    EXPECT_EQ(b->state(), kBlockStateSelected);
    EXPECT_TRUE(b->background->isVisible);
    EXPECT_EQ(b->background->stroke, (engine::Color{255, 80, 55, 255}));
    EXPECT_EQ(b->sprite->sequence(), "red_selected");
    EXPECT_EQ(takeSounds(), std::vector<std::string>{kRedPieceSound});

    b->transitionWithInput(kBlockInputSelectIncomplete);
    EXPECT_EQ(b->state(), kBlockStateSelectedIncomplete);
    EXPECT_TRUE(b->background->isVisible);
    EXPECT_EQ(b->background->stroke, (engine::Color{200, 200, 200, 255}));
    EXPECT_TRUE(takeSounds().empty());

    // Going back from incomplete to selected counts as a new selection, so the colour returns and
    // the sound plays again.
    b->transitionWithInput(kBlockInputSelect);
    EXPECT_EQ(b->background->stroke, (engine::Color{255, 80, 55, 255}));
    EXPECT_EQ(takeSounds(), std::vector<std::string>{kRedPieceSound});

    b->transitionWithInput(kBlockInputDeselect);
    EXPECT_EQ(b->state(), kBlockStateStand);
    EXPECT_FALSE(b->background->isVisible);
    EXPECT_EQ(b->sprite->sequence(), "red");
}

TEST_F(BlockTest, ASilentBlockPlaysNothingInAnyState) {
    for (const char* type : {kDoubleBlockType2, kCapsuleType, kBrickType1, kJokerType}) {
        SCOPED_TRACE(type);
        auto b = Block::create({.type = type, .sound = false});
        stage->insert(b);
        // Waits out the pop-in, as the inputs below have to reach a standing block.
        advance(450);
        b->transitionWithInput(kBlockInputSelect);
        // Shorter than a capsule's 500 ms shake, so the capsule is collected while still selected.
        advance(100);
        b->transitionWithInput(kBlockInputCollect);
        advance(700);
        // The record isn't emptied between the steps, so this one check covers appearing,
        // selecting and collecting.
        EXPECT_TRUE(takeSounds().empty());
        // Ends the block's timers and animations before the next type takes its turn on the same
        // stage.
        b->stop();
    }
}

TEST_F(BlockTest, ACapsuleShakesForItsTimeAndReturnsToStandByItself) {
    auto b = standing({.type = kCapsuleType});
    const double x0 = b->sprite->x;
    const double start = engine::runtime().frameTime();
    b->transitionWithInput(kBlockInputSelect);
    EXPECT_EQ(b->state(), kBlockStateSelected);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{kPillSound1});
    EXPECT_EQ(b->sprite->sequence(), "capsule_selected");
    double widest = 0;
    // Thirty frames at 60 per second make 500 ms, the length of the shake.
    for (int i = 0; i < 30; ++i) {
        advance(1000.0 / 60);
        widest = std::max(widest, std::fabs(b->sprite->x - x0));
        b->transitionWithInput(kBlockInputDeselect);  // ignored while selected
        // The last frame falls at about 500 ms, where the shake may or may not have ended, so the
        // state is only checked before that.
        if (engine::runtime().frameTime() - start < 500) {
            EXPECT_EQ(b->state(), kBlockStateSelected);
        }
    }
    // Sampling once per frame can miss the exact turning point, so a widest offset of 1.5 to 2.5
    // is accepted.
    EXPECT_NEAR(widest, 2, 0.5);
    advance(200);
    // No input led here: the end of the shake itself returned the block to standing.
    EXPECT_EQ(b->state(), kBlockStateStand);
    // The sprite has to be back exactly where it was, or each shake would move it a little
    // further.
    EXPECT_DOUBLE_EQ(b->sprite->x, x0);
    EXPECT_EQ(b->timerControls().timers().count("blinkTimer"), 1u);
}

TEST_F(BlockTest, ACapsuleCollectedDuringItsShakeStaysCollected) {
    auto b = standing({.type = kCapsuleType});
    b->transitionWithInput(kBlockInputSelect);
    // Interrupts the shake with about 300 ms still to run.
    advance(200);
    bool done = false;
    b->transitionWithInput(kBlockInputCollect, Block::withCallback([&] { done = true; }));
    EXPECT_EQ(b->state(), kBlockStateCollected);
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{kPillSound1, kPillSound2}));
    // Collecting also ends the blink timer, so it can't start an animation on a block that is on
    // its way out.
    EXPECT_EQ(b->timerControls().timers().count("blinkTimer"), 0u);
    // Goes well past the moment the shake would have ended. If its ending were still pending, it
    // would put the collected block back to standing.
    advance(1000);
    EXPECT_TRUE(done);
    EXPECT_EQ(b->state(), kBlockStateCollected);
}

TEST_F(BlockTest, ABrickPlaysItsSoundKeepsItsStandLoopAndIgnoresCollect) {
    auto b = standing({.type = kBrickType1});
    EXPECT_EQ(b->sprite->sequence(), "purple_brick");
    bool called = false;
    b->transitionWithInput(kBlockInputSelect, Block::withCallback([&] { called = true; }));
    // A brick's callback runs within the call, as there is no animation to wait for.
    EXPECT_TRUE(called);
    EXPECT_EQ(b->state(), kBlockStateSelected);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{kBrickSound});
    b->transitionWithInput(kBlockInputCollect);
    b->transitionWithInput(kBlockInputSelectIncomplete);
    // Neither input moves a selected brick; only deselecting does, further down.
    EXPECT_EQ(b->state(), kBlockStateSelected);

    // The 600 ms bounce plays once every 2000 ms, selected or not.
    advance(2000 - 450 - 1);
    // With the 450 ms spent in standing(), 1999 ms have passed since the block was created, one
    // short of the 2000 ms period.
    EXPECT_FALSE(b->sprite->isPlaying());
    advance(100);
    EXPECT_TRUE(b->sprite->isPlaying());
    // The bounce begins at 2000 ms and lasts until 2600; this step goes from 2099 to 2799, well
    // past its end.
    advance(700);
    EXPECT_FALSE(b->sprite->isPlaying());
    b->transitionWithInput(kBlockInputDeselect);
    EXPECT_EQ(b->state(), kBlockStateStand);
    advance(2000);
    // Selecting and deselecting must not add a second blink timer, or the bounce would play more
    // often than once per period.
    EXPECT_EQ(b->timerControls().timers().size(), 1u);

    b->stop();
    EXPECT_TRUE(b->timerControls().timers().empty());
    // Covers two more periods in which a surviving timer would have restarted the sprite.
    advance(5000);
    EXPECT_FALSE(b->sprite->isPlaying());
}

TEST_F(BlockTest, ANumberedBlockShowsItsNumberOverAShadow) {
    auto b = Block::create({.type = kBlockType4, .number = 4});
    ASSERT_NE(b->numberLabel, nullptr);
    ASSERT_NE(b->numberLabelShadow, nullptr);
    EXPECT_EQ(b->numberLabel->text(), "4");
    EXPECT_EQ(b->numberLabel->x, 30);
    EXPECT_EQ(b->numberLabel->y, 25);
    // The shadow is offset by one point on each axis, 29 against 30 and 26 against 25.
    EXPECT_EQ(b->numberLabelShadow->x, 29);
    EXPECT_EQ(b->numberLabelShadow->y, 26);
    EXPECT_EQ(b->numberLabelShadow->color, (engine::Color{0, 0, 0, 255}));
    // The lower child index puts the shadow behind the number; the other way round it would cover
    // the digits.
    EXPECT_LT(*b->indexOf(b->numberLabelShadow.get()), *b->indexOf(b->numberLabel.get()));
    EXPECT_EQ(b->number(), 4);
    // Without a number in the parameters no label is made, so code that uses the label must expect
    // null.
    EXPECT_EQ(Block::create()->numberLabel, nullptr);
}

TEST_F(BlockTest, AnimationCallbacksRunOnceAtTheEndOrWhenStopped) {
    auto b = standing({.type = kCapsuleType});
    b->stop();  // no blink meanwhile
    int finite = 0, looping = 0, none = 0;
    b->startAnimation(kCapsuleBlockSequence, [&] { ++finite; });
    // At 300 ms the single 350 ms run is still going; the next 100 ms take it past the end.
    advance(300);
    EXPECT_EQ(finite, 0);
    advance(100);  // a 350 ms bounce
    EXPECT_EQ(finite, 1);
    // The callback was used up when the run ended, so stopping afterwards doesn't call it again.
    b->stopAnimation();
    EXPECT_EQ(finite, 1);

    b->startAnimation(kCapsuleBlockSelectedSequence, [&] { ++looping; });
    // Six rounds of the 500 ms loop pass without a call, since an endless sequence has no end of
    // its own to report.
    advance(3000);
    EXPECT_EQ(looping, 0);
    b->startAnimation("", [&] { ++none; });  // replacing it stops it
    EXPECT_EQ(looping, 1);
    // The new call's own callback has also run by the time startAnimation returns.
    EXPECT_EQ(none, 1);
    b->stopAnimation();
    EXPECT_EQ(looping, 1);
}

TEST_F(BlockTest, StopLeavesNothingRunningOnARemovedBlock) {
    engine::log::Capture log;
    auto b = Block::create({.type = kBlockType2});
    stage->insert(b);
    // Stops in the middle of the pop-in, while its transitions are still running.
    advance(100);
    // Stopping comes before removal, so no transition or timer is left to act on the removed
    // object.
    b->stop();
    b->removeSelf();
    advance(3000);
    // The pop-in was cut short, so the move to standing that follows it never took place.
    EXPECT_EQ(b->state(), kBlockStateInitial);
    EXPECT_TRUE(b->timerControls().timers().empty());
    EXPECT_FALSE(log.contains("Object Missing"));
}
