// The three small sprite modules over the generated sheets: their sequences, how they play on
// the sprite clock, their size in points in every variant, and the coins without coin frames.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/display/Display.h"
#include "game/Sprites/SpriteCoins.h"
#include "game/Sprites/SpriteFusion.h"
#include "game/Sprites/SpriteTutorial.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVUtil.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The folder above the assets, since a resource root is expected to hold an "assets" folder of its
// own, like the one the last test builds.
const std::string kGeneratedRoot = fs::path(PLIMMETS_ASSETS_DIR).parent_path().string();

// Starts the display over for one image variant. The directory and variant are set before the
// dimensions and utilities are loaded, and the sprite modules are unloaded last, so that sheets
// and sequences made for the previous variant are not carried into the next.
void useVariant(const std::string& suffix, const std::string& resources = kGeneratedRoot) {
    engine::display().reset();
    engine::display().setResourceDirectory(resources);
    for (const auto& v : engine::ContentSettings{}.variants)
        if (v.suffix == suffix) engine::display().setImageVariant(v);
    qv::loadScreenDimensions();
    qv::loadUtil({.deviceScale = suffix.empty()      ? 1.0
                                 : suffix == "-ipad" ? 2.0
                                                     : 4.0,
                  .seed = 3,
                  .resources = resources});
    game::SpriteFusion::unload();
    game::SpriteTutorial::unload();
    game::SpriteCoins::unload();
}

std::vector<int> framesOf(const char* sheet, std::initializer_list<const char*> names) {
    std::vector<int> out;
    auto info = qv::scaledImageSheet(sheet);
    // A name the sheet lacks leaves a 0 in its place, so the list keeps its length and the other
    // frames stay comparable.
    for (const char* n : names) out.push_back(info->getFrameIndex(n).value_or(0));
    return out;
}

// The sheet frames the sprite shows at each time (ms since play).
std::vector<int> shownAt(engine::Sprite& sprite, const std::vector<double>& times) {
    auto& clock = engine::display().sprites();
    // The clock is put at 0 before play(), so the times that follow count from the start of the
    // sequence. They are absolute, not steps, and have to be given in rising order.
    clock.advance(0);
    sprite.play();
    std::vector<int> shown;
    for (double t : times) {
        clock.advance(t);
        shown.push_back(sprite.sheetFrame());
    }
    return shown;
}

class Sprites : public ::testing::Test {
  protected:
    void TearDown() override {
        // Also puts back the generated resource folder, which matters after a test that pointed
        // the display at a folder of its own.
        useVariant("");
        engine::display().reset();
    }
};

TEST_F(Sprites, FusionFlashesItsThreeFramesOnceWithin200ms) {
    useVariant("");
    EXPECT_STREQ(game::kFusionSequence, "fusion");
    const auto& seq = game::SpriteFusion::sequence();
    EXPECT_EQ(seq.name, "fusion");
    EXPECT_EQ(seq.frames, framesOf("assets.ScreenGame.Game-sheet", {"fusion_1", "fusion_2", "fusion_3"}));
    EXPECT_EQ(seq.time, 200);
    EXPECT_EQ(seq.loopCount, 1);

    auto flash = game::SpriteFusion::create();
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->sequence(), "fusion");  // its only sequence, selected without naming it
    int ended = 0;
    flash->addListener([&](engine::Sprite&, const engine::SpriteEvent& e) {
        if (e.phase == engine::SpriteEvent::Phase::ended) ++ended;
    });
    const auto& f = seq.frames;
    // Three frames in 200 ms get about 67 ms each, so 10, 80 and 150 ms fall in the first, second
    // and third. At 250 and 600 ms the sequence is over and the last frame stays.
    EXPECT_EQ(shownAt(*flash, {10, 80, 150, 250, 600}), (std::vector<int>{f[0], f[1], f[2], f[2], f[2]}));
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(flash->isPlaying());
}

TEST_F(Sprites, TutorialCreatureBouncesWithoutEnd) {
    useVariant("");
    const auto& seq = game::SpriteTutorial::sequence();
    EXPECT_EQ(seq.name, game::kTutoplimSequence);
    EXPECT_EQ(seq.frames, framesOf("assets.ScreenTutorial.Tutorial-sheet",
                                   {"tutoplim_1", "tutoplim_2", "tutoplim_3", "tutoplim_4", "tutoplim_5"}));
    EXPECT_EQ(seq.time, 400);
    EXPECT_EQ(seq.loopCount, 0);
    EXPECT_EQ(seq.loopDirection, engine::LoopDirection::bounce);

    auto plim = game::SpriteTutorial::create();
    ASSERT_NE(plim, nullptr);
    ASSERT_TRUE(plim->setSequence(game::kTutoplimSequence));
    int ended = 0;
    // The phase is not looked at, so the zero expected below rules out events of any kind, not
    // just an end.
    plim->addListener([&](engine::Sprite&, const engine::SpriteEvent&) { ++ended; });
    // A pass of 400 ms runs forward to the fifth frame and back (eight steps of 50 ms).
    std::vector<double> times;
    // Samples are taken in the middle of each 50 ms step, at 25, 75 and so on to 1975, where
    // rounding cannot tip them into a neighbouring frame. That makes 40 samples, or five full
    // passes.
    for (double t = 25; t < 2000; t += 50) times.push_back(t);
    auto shown = shownAt(*plim, times);
    const auto& f = seq.frames;
    // The turning frames show once per pass: the way back stops at f[1] because f[0] opens the
    // next pass. Five frames therefore give 2 * 5 - 2 = 8 steps.
    const std::vector<int> pass{f[0], f[1], f[2], f[3], f[4], f[3], f[2], f[1]};
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], pass[i % pass.size()]) << times[i];
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(plim->isPlaying());
}

TEST_F(Sprites, CoinsSpinWithTheFirstFrameHeldForFourSteps) {
    useVariant("");
    auto coin = game::SpriteCoins::coin();
    auto big = game::SpriteCoins::bigCoin();
    ASSERT_NE(coin, nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(coin->fields.text(game::SpriteCoins::kAnimationSpinField), "CoinSpriteSpinAnimation");
    EXPECT_EQ(big->fields.text(game::SpriteCoins::kAnimationSpinField), "BigCoinAnimationSpin");
    const auto& seq = game::SpriteCoins::coinSequence();
    // The size is fatal because the lines below index up to 4. Seven entries share 1000 ms, about
    // 143 ms each, so a frame held for four of them stays for some 571 ms.
    ASSERT_EQ(seq.frames.size(), 7u);
    EXPECT_EQ(seq.frames[0], seq.frames[3]);
    EXPECT_NE(seq.frames[3], seq.frames[4]);
    EXPECT_EQ(seq.time, 1000);
    EXPECT_EQ(seq.loopCount, 0);
    // The sprite carries the name of its own spin sequence in a field, and that name has to be one
    // it can really select.
    ASSERT_TRUE(coin->setSequence(coin->fields.text(game::SpriteCoins::kAnimationSpinField)));
    EXPECT_NEAR(coin->contentBounds().width(), 24, 1);
}

TEST_F(Sprites, EveryVariantShowsTheSpritesAtTheirSizeInPoints) {
    for (const char* suffix : {"", "-ipad", "-ipadhd"}) {
        useVariant(suffix);
        // Opened after the variant is set up, so the warnings checked at the end of the pass come
        // from making and measuring the sprites.
        engine::log::Capture log;
        auto flash = game::SpriteFusion::create();
        auto plim = game::SpriteTutorial::create();
        auto coin = game::SpriteCoins::bigCoin();
        ASSERT_TRUE(flash && plim && coin) << suffix;
        // The same sizes are expected at all three device scales, because bounds are in points and
        // not in sheet pixels. One point of slack is allowed.
        EXPECT_NEAR(flash->contentBounds().width(), 124, 1) << suffix;
        EXPECT_NEAR(flash->contentBounds().height(), 108, 1) << suffix;
        EXPECT_NEAR(plim->contentBounds().width(), 98, 1) << suffix;
        EXPECT_NEAR(plim->contentBounds().height(), 83, 1) << suffix;
        EXPECT_NEAR(coin->contentBounds().width(), 40, 1) << suffix;
        // Logical scales: a pop-in sets them absolutely.
        EXPECT_DOUBLE_EQ(flash->xScale, 1) << suffix;
        // The scale reads 1 in each variant, so setting 1.2 means 1.2 times the size in points:
        // 124 becomes 148.8, and the slack grows in step.
        flash->xScale = flash->yScale = 1.2;
        EXPECT_NEAR(flash->contentBounds().width(), 124 * 1.2, 1.2) << suffix;
        EXPECT_TRUE(log.warnings().empty()) << suffix;
    }
}

// Without coin frames anywhere the module still loads (every screen loads it with the kit); only
// making a coin fails.
TEST_F(Sprites, CoinsLoadWithoutCoinFrames) {
    testsupport::TempDir tmp("sprites-nocoins");
    ASSERT_TRUE(tmp);
    const fs::path root = tmp.path();
    fs::create_directories(root / "assets" / "General");
    // Only the General sheet goes into the temporary root, so a search for coin frames there has
    // nothing else to turn to.
    fs::copy_file(fs::path(PLIMMETS_ASSETS_DIR) / "General" / "General.json",
                  root / "assets" / "General" / "General.json", fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(PLIMMETS_ASSETS_DIR) / "General" / "General.png",
                  root / "assets" / "General" / "General.png", fs::copy_options::overwrite_existing);
    useVariant("", root.string());
    engine::log::Capture log;
    game::SpriteCoins::load();
    EXPECT_TRUE(log.warnings().empty());
    EXPECT_TRUE(game::SpriteCoins::coinSequence().frames.empty());
    EXPECT_EQ(game::SpriteCoins::coin(), nullptr);
    // Comparing the whole list shows that loading and reading the empty sequence stayed silent,
    // and that the one failed coin() gave exactly one warning.
    EXPECT_EQ(log.warnings(),
              std::vector<std::string>{"WARNING : SpriteCoins : coin - no sheet holds the coin frames!"});
}

}  // namespace
