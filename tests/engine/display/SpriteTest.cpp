// Sprites on the sprite clock: frame timing forward and bouncing, finite sequences and their end
// event, pause and play, and silence once removed.

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/display/Display.h"
#include "engine/display/Group.h"
#include "engine/display/Sprite.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

// A sheet of `n` frames, each 10 x 10 except frame 2, which is 20 x 14.
std::shared_ptr<ImageSheet> sheetOf(int n) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 20 * n, 20, 32, SDL_PIXELFORMAT_ARGB8888);
    std::vector<SheetFrame> frames;
    for (int i = 0; i < n; ++i) frames.push_back({20 * i, 0, i == 1 ? 20 : 10, i == 1 ? 14 : 10});
    return ImageSheet::create(TextureData::fromSurface(s, 1, "sheet"), frames);
}

class SpriteClockTest : public ::testing::Test {
  protected:
    void SetUp() override { display().reset(); }
    void TearDown() override { display().reset(); }
    SpriteManager& clock() { return display().sprites(); }
};

}  // namespace

TEST_F(SpriteClockTest, FramesFollowTheClockForwardAndBouncing) {
    auto sheet = sheetOf(6);
    struct Case {
        SpriteSequence sequence;
        std::vector<std::pair<double, int>> expected;  // ms after play, sheet frame shown
    } cases[] = {
        // 4 frames in 400 ms: 100 ms each, endless.
        {{.name = "fwd", .frames = {1, 2, 3, 4}, .time = 400},
         {{0, 1}, {99, 1}, {100, 2}, {250, 3}, {399, 4}, {400, 1}, {1250, 1}, {1330, 2}}},
        // Bouncing 5 frames in 400 ms: 1 2 3 4 5 4 3 2, 50 ms a step.
        {{.name = "bounce", .frames = {1, 2, 3, 4, 5}, .time = 400, .loopDirection = LoopDirection::bounce},
         {{0, 1}, {200, 5}, {250, 4}, {350, 2}, {400, 1}, {450, 2}}},
        // start + count, with a repeated frame by list.
        {{.name = "range", .start = 3, .count = 3, .time = 300}, {{0, 3}, {100, 4}, {200, 5}, {300, 3}}},
        {{.name = "repeat", .frames = {6, 6, 6, 2}, .time = 400}, {{0, 6}, {299, 6}, {300, 2}}},
    };
    for (auto& c : cases) {
        clock().advance(1000);
        auto sprite = Sprite::create(sheet, {c.sequence});
        sprite->play();
        for (auto [ms, frame] : c.expected) {
            clock().advance(1000 + ms);
            EXPECT_EQ(sprite->sheetFrame(), frame) << c.sequence.name << " at " << ms;
        }
    }
}

TEST_F(SpriteClockTest, FiniteSequencesEndOnceAndReportIt) {
    auto sheet = sheetOf(4);
    auto sprite = Sprite::create(sheet, {{.name = "flash", .frames = {1, 2, 3}, .time = 200, .loopCount = 1},
                                         {.name = "blink",
                                          .frames = {1, 2, 3},
                                          .time = 300,
                                          .loopCount = 2,
                                          .loopDirection = LoopDirection::bounce}});
    std::vector<std::string> ended;
    sprite->addListener([&](Sprite& s, const SpriteEvent& e) {
        EXPECT_EQ(&s, sprite.get());
        ended.push_back(e.sequence);
    });
    EXPECT_EQ(sprite->sequence(), "flash");  // the first sequence is selected
    EXPECT_FALSE(sprite->isPlaying());
    clock().advance(0);
    sprite->play();
    for (double t = 16; t < 200; t += 16) clock().advance(t);
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(sprite->sheetFrame(), 3);
    clock().advance(200);
    ASSERT_EQ(ended, std::vector<std::string>{"flash"});
    EXPECT_FALSE(sprite->isPlaying());
    EXPECT_EQ(sprite->sheetFrame(), 3);  // a forward sequence rests on its last frame
    clock().advance(1000);
    EXPECT_EQ(ended.size(), 1u);

    // Playing a finished sequence starts it over; a bounce ends on its first frame.
    ASSERT_TRUE(sprite->setSequence("blink"));
    sprite->play();
    clock().advance(1000 + 350);  // second pass: 1 2 3 2, 75 ms a step
    EXPECT_EQ(sprite->sheetFrame(), 1);
    EXPECT_TRUE(sprite->isPlaying());
    clock().advance(1000 + 600);
    EXPECT_EQ(ended.size(), 2u);
    EXPECT_EQ(sprite->sheetFrame(), 1);
    sprite->play();
    EXPECT_TRUE(sprite->isPlaying());
    clock().advance(1000 + 600 + 600);
    EXPECT_EQ(ended.size(), 3u);
}

TEST_F(SpriteClockTest, PauseKeepsThePlaceAndSizeFollowsTheFrame) {
    auto sprite = Sprite::create(sheetOf(3), {{.name = "a", .frames = {1, 2, 3}, .time = 300}});
    clock().advance(0);
    sprite->play();
    clock().advance(150);
    EXPECT_EQ(sprite->sheetFrame(), 2);
    EXPECT_DOUBLE_EQ(sprite->width(), 20);
    EXPECT_DOUBLE_EQ(sprite->height(), 14);
    sprite->pause();
    clock().advance(5000);
    EXPECT_EQ(sprite->sheetFrame(), 2);
    sprite->play();  // 150 ms already played
    clock().advance(5049);
    EXPECT_EQ(sprite->sheetFrame(), 2);
    clock().advance(5050);
    EXPECT_EQ(sprite->sheetFrame(), 3);
    EXPECT_DOUBLE_EQ(sprite->width(), 10);
    sprite->setFrame(1);
    EXPECT_FALSE(sprite->isPlaying());
    EXPECT_EQ(sprite->currentFrame(), 1);

    // A clock set on the manager gives the time for plays between frames.
    VirtualClock vc;
    vc.set(9000);
    clock().setClock(&vc);
    sprite->play();
    clock().advance(9100);
    EXPECT_EQ(sprite->sheetFrame(), 2);
    clock().setClock(nullptr);
}

TEST_F(SpriteClockTest, RemovedSpritesAndRemovedListenersHearNothing) {
    auto sheet = sheetOf(2);
    auto group = Group::create();
    // Both end in the same frame; the remover is told first (creation order). Its first
    // listener removes its own second listener and the victim: neither may be called.
    auto remover = Sprite::create(sheet, {{.name = "once", .frames = {1, 2}, .time = 100, .loopCount = 1}});
    auto victim = Sprite::create(sheet, {{.name = "once", .frames = {1, 2}, .time = 100, .loopCount = 1}});
    group->insert(remover);
    group->insert(victim);
    int victimEnded = 0, first = 0, secondCalls = 0, second = 0;
    victim->addListener([&](Sprite&, const SpriteEvent&) { ++victimEnded; });
    remover->addListener([&](Sprite& s, const SpriteEvent&) {
        ++first;
        s.removeListener(second);
        victim->removeSelf();
    });
    second = remover->addListener([&](Sprite&, const SpriteEvent&) { ++secondCalls; });
    clock().advance(0);
    victim->play();
    remover->play();
    clock().advance(100);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(victimEnded, 0);

    // A sprite removed before its end is never told.
    auto c = Sprite::create(sheet, {{.name = "once", .frames = {1, 2}, .time = 100, .loopCount = 1}});
    int cEnded = 0;
    c->addListener([&](Sprite&, const SpriteEvent&) { ++cEnded; });
    group->insert(c);
    c->play();
    clock().advance(150);
    c->removeSelf();
    c->play();
    clock().advance(400);
    EXPECT_EQ(cEnded, 0);
    EXPECT_FALSE(c->isPlaying());
    // Dead and dropped sprites leave the clock.
    victim.reset(), c.reset();
    clock().advance(500);
    EXPECT_EQ(clock().size(), 1u);
}

TEST_F(SpriteClockTest, RunsOnTheRuntimesFrames) {
    Runtime::reset();
    auto sprite =
        Sprite::create(sheetOf(4), {{.name = "a", .frames = {1, 2, 3, 4}, .time = 400, .loopCount = 1}});
    int ended = 0;
    sprite->addListener([&](Sprite&, const SpriteEvent&) { ++ended; });
    {
        Connection frames = runSpritesOnFrames(runtime());
        runtime().advanceFrames(1);
        sprite->play();
        runtime().advanceMs(250);
        EXPECT_EQ(sprite->sheetFrame(), 3);
        runtime().advanceMs(200);
        EXPECT_EQ(ended, 1);
        sprite->play();
    }
    // Disconnected: the clock stands still.
    runtime().advanceMs(1000);
    EXPECT_EQ(sprite->sheetFrame(), 1);
    EXPECT_EQ(ended, 1);
    Runtime::reset();
}

TEST_F(SpriteClockTest, SpritesSharingPreparedSequencesPlayEachOnTheirOwn) {
    auto sheet = sheetOf(4);
    log::Capture log;
    // Frame 9 is not in the sheet: said once, when the sequences are prepared, not per sprite.
    auto sequences = SpriteSequences::prepare(*sheet, {{.name = "walk", .frames = {1, 2, 9}, .time = 200},
                                                       {.name = "rest", .frames = {4}, .time = 100}});
    EXPECT_EQ(log.lines().size(), 1u);
    clock().advance(0);
    auto a = Sprite::create(sheet, sequences), b = Sprite::create(sheet, sequences);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(log.lines().size(), 1u);
    a->play();
    b->setSequence("rest");
    clock().advance(100);
    EXPECT_EQ(a->sequence(), "walk");
    EXPECT_EQ(a->numFrames(), 2);  // the missing frame was dropped
    EXPECT_EQ(a->sheetFrame(), 2);
    EXPECT_EQ(b->sheetFrame(), 4);
    EXPECT_FALSE(b->isPlaying());
}
