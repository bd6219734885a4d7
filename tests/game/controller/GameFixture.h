/*
 * The fixture opens a test world in SetUp() and then puts recorders and fixed seeds in place of
 * the parts that would make a game's run vary. A test calls configure() or configureLevel() first
 * and hands the record to start(), which puts the game on the stage. From there it drives the game
 * either by sending the board's notifications itself or by touching real blocks through the play
 * helpers. Results are read from the recorded sounds, from a NotificationLog or from the game.
 */
#pragma once
// A fresh world for a game: its own documents folder with new settings and credits stores, a new
// runtime on the virtual clock, the generated assets at scale 1, a stage that touches are routed
// through, a seeded generator, and the game's sounds and analytics events recorded instead of
// played. Shared by the controller, heads-up display and game scene tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/display/Display.h"
#include "engine/display/Group.h"
#include "engine/display/Sprite.h"
#include "engine/display/Text.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/GameLevels.h"
#include "game/LevelManager.h"
#include "game/Screens/ScreenGame/Block.h"
#include "game/Screens/ScreenGame/Game.h"
#include "game/Screens/ScreenGame/GameConfiguration.h"
#include "game/Screens/ScreenGame/GameShared.h"
#include "game/Screens/Style.h"
#include "game/Sprites/SpriteBlock.h"
#include "game/Sprites/SpriteFusion.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVCredits.h"
#include "qvlibrary/core/QVNotification.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "qvlibrary/core/QVUtil.h"
#include "tests/support/InstalledFake.h"
#include "tests/support/TestWorld.h"

namespace gametest {

// Asset paths such as assets/General/General.png carry the folder's own name, so the root is its
// parent.
inline std::string resourceRoot() {
    return std::filesystem::path(PLIMMETS_ASSETS_DIR).parent_path().string();
}

struct SoundCall {
    std::string key;
    double volume = 1;
    double pitch = 1;
    double time = 0;  // frame clock when it played
};

class GameFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure inside open() returns from open() alone. The macro makes SetUp() return
        // as well, so the lines below do not run on a world that failed to open.
        ASSERT_NO_FATAL_FAILURE(world_.open(
            {.documents = "plimmets-game",
             .assets = {.resources = resourceRoot(), .deviceScale = 1, .seed = 11, .unload = unloadArt},
             .sprites = true,
             .settings = true,
             .afterStop = releaseGame},
            stage));

        // The credits configuration comes before the reset, so that the store made afterwards
        // starts with three jokers.
        qv::setQVConfig(qv::QVCredits::kConfigName, engine::Table{{game::kCreditJoker, 3}});
        qv::QVCredits::resetShared();
        game::GameConfiguration::resetForTests();
        // Seeding after the world is open makes the game's draws begin at the same point whatever
        // the set-up drew.
        engine::random().seed(7);

        // Block sounds are swallowed here and so do not show up in sounds or countSounds().
        game::setBlockSoundPlayer([](const std::string&, double) {});
        // The three callbacks hold this, so they must not outlive the fixture. releaseGame()
        // replaces them with an empty sink.
        game::setGameSoundSink({.play =
                                    [this](const std::string& key, double volume, double pitch) {
                                        sounds.push_back({key, volume, pitch, engine::runtime().frameTime()});
                                    },
                                .stop = [this](const std::string& key) { stopped.push_back(key); },
                                .loadGroup = [this](const std::string& group) { groups.push_back(group); }});
    }

    void TearDown() override {
        // The game is dropped while the world still stands. Left to the destructor the order would
        // be reversed, because world_ is declared last and is destroyed first.
        game_.reset();
        world_.close();
    }

    // The clock is virtual, so a test that waits for a timer or an animation has to move it with
    // these helpers.
    static void advance(double ms) { engine::runtime().advanceMs(ms); }
    static void frame() { engine::runtime().advanceFrames(1); }

    // The configuration as the game-modes screen would leave it.
    static game::GameConfiguration& configure(const char* mode, const char* difficulty) {
        // Both settings must be written before create(), which reads them. The result is the
        // shared record, so a later configure() also changes a reference kept from an earlier one.
        qv::QVSettings().write("currentGameMode", mode);
        qv::QVSettings().write("currentGameDifficulty", difficulty);
        return game::GameConfiguration::create();
    }
    // A levels game over a level of its own (goals as {type, value} pairs).
    static game::GameConfiguration& configureLevel(std::vector<std::pair<const char*, int>> goals,
                                                   int initialWave = 1) {
        // create() runs first for the clock and the bonus, then the level is replaced by hand.
        // firstWave has to be set along with it, since it was worked out from the old level. It is
        // not clamped here, so initialWave should lie within 1 to 22.
        auto& config = configure(game::kGameModeLevels, game::kGameDifficultyMedium);
        engine::Table list;
        for (const auto& [type, value] : goals) list.append(engine::Table{{"type", type}, {"value", value}});
        config.level = engine::Table{{"goals", list}, {"initialWave", initialWave}, {"index", 7}};
        config.firstWave = initialWave;
        return config;
    }

    std::shared_ptr<game::Game> start(const game::GameConfiguration& config) {
        game_ = game::Game::create(config);
        // The stage needs the game as a child for routed touches to reach it. game_ is a second
        // reference, which TearDown() lets go.
        stage->insert(game_);
        return game_;
    }

    // Blocks of the types, off the board, as a join reports them.
    static std::vector<std::shared_ptr<game::Block>> blocksOf(std::vector<const char*> types) {
        std::vector<std::shared_ptr<game::Block>> out;
        for (const char* t : types) out.push_back(game::Block::create({.type = t, .sound = false}));
        return out;
    }
    static engine::Table listOf(const std::vector<std::shared_ptr<game::Block>>& blocks) {
        engine::Table list;
        for (const auto& b : blocks) list.append(engine::Value(b));
        return list;
    }
    // What the board sends when a path is joined.
    static void notifyJoin(std::vector<const char*> types) {
        // Needs at least one type, because back() of an empty vector is undefined. The last block
        // goes along separately as the one the path ended on.
        auto blocks = blocksOf(std::move(types));
        qv::QVNotification::shared().notify(game::kGridJoinedBlocksNotification,
                                            {listOf(blocks), engine::Value(blocks.back())});
    }
    static void notifyCapsules(int n) {
        // The parentheses give n copies of the type, where braces would mean a list of items. n
        // must not be negative, as the cast would turn it into a huge count. Zero sends an empty
        // list.
        std::vector<const char*> types(static_cast<size_t>(n), game::kCapsuleType);
        qv::QVNotification::shared().notify(game::kGridRemovedBlocksNotification, {listOf(blocksOf(types))});
    }

    size_t countSounds(const std::string& key) const {
        size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise. Stopped sounds are kept in their own
        // list and do not lower the count.
        for (const auto& s : sounds) n += s.key == key;
        return n;
    }

    // Filled in by world_.open(), so it is null until SetUp() has run.
    std::shared_ptr<engine::Stage> stage;
    std::vector<SoundCall> sounds;
    std::vector<std::string> stopped;
    std::vector<std::string> groups;
    testsupport::InstalledAnalytics analytics;
    std::shared_ptr<game::Game> game_;

  private:
    static void unloadArt() {
        game::SpriteBlock::unload();
        game::SpriteFusion::unload();
        game::Style::unload();
        game::unloadGameSheet();
    }
    // Given to the world as its afterStop step. It clears what the game keeps in statics, so the
    // next test does not meet this one's manager, record or callbacks.
    static void releaseGame() {
        game::setGameSoundSink({});
        game::setBlockSoundPlayer({});
        game::setGameLevelsManager(nullptr);
        game::GameConfiguration::resetForTests();
        qv::QVCredits::resetShared();
    }

    testsupport::TestWorld world_;
};

// Records every notification of a name: its values, in order.
class NotificationLog {
  public:
    explicit NotificationLog(const char* name)
        : connection_(qv::QVNotification::shared().registerCallback(
              name,
              [this](qv::QVNotification&, const engine::ValueList& values) { calls.push_back(values); })) {}
    std::vector<engine::ValueList> calls;

  private:
    // Must stay below calls. Members are built in order of declaration, so the vector exists
    // before the callback that writes to it is registered, and it is destroyed after the
    // connection.
    engine::Connection connection_;
};

// Touches and board searches for tests that play.
namespace play {

inline void touchAt(engine::input::TouchPhase phase, double x, double y) {
    engine::input::TouchEvent e;
    // One fixed id makes successive calls the same finger, so a began must be followed by its
    // ended before the next touch starts.
    e.id = 0;
    e.phase = phase;
    e.x = x;
    e.y = y;
    engine::input::router().dispatchTouch(e);
}

inline engine::Point centreOf(const game::Block& b) {
    // A block's x and y are relative to its parent, and half its size is added before converting:
    // a block 40 wide at x 100 is touched at 120 in the parent. The block must be on a board,
    // since one without a parent cannot be converted.
    return b.parent()->localToContent(b.x + b.size().width / 2, b.y + b.size().height / 2);
}

inline void tap(const engine::Point& p) {
    touchAt(engine::input::TouchPhase::began, p.x, p.y);
    touchAt(engine::input::TouchPhase::ended, p.x, p.y);
}

// Traces the path with one finger, block after block, and lifts it on the last one.
inline void trace(const std::vector<std::shared_ptr<game::Block>>& path) {
    if (path.empty()) return;
    // Three blocks give a began, two moves and an ended on the last centre. One block gives a
    // plain tap.
    touchAt(engine::input::TouchPhase::began, centreOf(*path.front()).x, centreOf(*path.front()).y);
    for (size_t i = 1; i < path.size(); ++i)
        touchAt(engine::input::TouchPhase::moved, centreOf(*path[i]).x, centreOf(*path[i]).y);
    touchAt(engine::input::TouchPhase::ended, centreOf(*path.back()).x, centreOf(*path.back()).y);
}

inline engine::Point jokerButtonCentre() {
    return {qv::centerX() + 118, qv::screenTop() + 75};
}

inline std::vector<std::string> textsOf(const engine::Group& group) {
    // Looks at direct children, in display order. Texts inside nested groups are not found.
    std::vector<std::string> out;
    for (const auto& child : group.children())
        if (auto t = std::dynamic_pointer_cast<engine::Text>(child)) out.push_back(t->text());
    return out;
}

// Three unnumbered colour blocks of one type on the visible board, each touching the one before.
inline std::vector<std::shared_ptr<game::Block>> findThree(const game::Grid& grid) {
    // The rows up to rowsOffset lie above the visible board. With an offset of 8 the search starts
    // at row 9.
    const int top = grid.rowsOffset() + 1, bottom = grid.matrixRows();
    for (int c = 1; c <= grid.columns(); ++c)
        for (int r = top; r <= bottom; ++r) {
            auto first = grid.blockAt(c, r);
            if (!first || !game::isTypeIn(first->type(), game::kSimpleBlockTypes) || first->number())
                continue;
            std::vector<std::shared_ptr<game::Block>> path{first};
            while (path.size() < 3) {
                // The first fitting neighbour is taken, with no way back if it leads nowhere. That
                // loses no path: if A stops at B, the search started from B goes to A and on to
                // A's other neighbour.
                std::shared_ptr<game::Block> next;
                for (int dc = -1; dc <= 1 && !next; ++dc)
                    for (int dr = -1; dr <= 1 && !next; ++dr) {
                        // With both offsets 0 this is the block itself, which the search through
                        // path rejects along with blocks already used. The row test keeps hidden
                        // blocks out.
                        auto b = grid.blockAt(path.back()->col + dc, path.back()->row + dr);
                        if (b && b->row >= top && b->type() == first->type() && !b->number() &&
                            std::find(path.begin(), path.end(), b) == path.end())
                            next = b;
                    }
                if (!next) break;
                path.push_back(next);
            }
            if (path.size() == 3) return path;
        }
    // trace() ignores an empty path, so a test should check the result before relying on a join.
    return {};
}

}  // namespace play

}  // namespace gametest
