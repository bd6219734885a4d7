#pragma once
// A fresh world for the level-selection screen: its own documents folder and settings store, a
// new runtime on the virtual clock, the generated assets at scale 1, the scene manager on a stage
// that touches go through, the 64 level records with their manager, and every sound recorded
// instead of played. Stand-in screens answer the paths the screen goes to.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/RecordingAudioBackend.h"
#include "engine/backend/Backend.h"
#include "engine/core/Random.h"
#include "engine/display/Display.h"
#include "engine/display/Sprite.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/Constants.h"
#include "game/GameLevels.h"
#include "game/QVConfig.h"
#include "game/Screens/Style.h"
#include "game/Sprites/SpriteBlock.h"
#include "qvlibrary/core/QVAudio.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVGameLevelsManager.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "qvlibrary/core/QVUtil.h"
#include "tests/support/TestWorld.h"
#include "tests/support/Touch.h"

namespace levelselecttest {

inline std::string resourceRoot() {
    return std::filesystem::path(PLIMMETS_ASSETS_DIR).parent_path().string();
}

struct Visit {
    std::string path;
    engine::Table params;
};

// One finger's events with times of their own, routed at once.
using testsupport::touchAt;

// A drag along x from x0 to x1 at height y, in steps, from time t0 to t1.
inline void drag(double x0, double x1, double y, double t0, double t1, int steps = 6) {
    using engine::input::TouchPhase;
    touchAt(TouchPhase::began, x0, y, t0);
    for (int i = 1; i <= steps; ++i)
        touchAt(TouchPhase::moved, x0 + (x1 - x0) * i / steps, y, t0 + (t1 - t0) * i / steps);
    touchAt(TouchPhase::ended, x1, y, t1);
}

class LevelSelectionFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(world_.open(
            {.documents = "plimmets-levelselect",
             .assets = {.resources = resourceRoot(), .deviceScale = 1, .seed = 5, .unload = unloadArt},
             .scenes = true,
             .purgeScenes = true,
             .sprites = true,
             .settings = true,
             .afterStop = releaseGame},
            stage));

        engine::Table sounds;
        for (const char* key : {game::kButtonSound1, game::kPageTurnSound})
            sounds.set(key, engine::Table{{"file", std::string(key) + ".wav"},
                                          {"groups", engine::Table::list({game::kGeneralSoundGroup})}});
        sounds.set(game::kBGMGame,
                   engine::Table{{"file", std::string(game::kBGMGame) + ".wav"}, {"isBackground", true}});
        qv::QVAudio::load({.config = sounds, .backend = &audio, .resources = "/res"});
        engine::random().seed(9);

        manager = game::createGameLevelsManager(
            game::GameLevels::load(game::GameLevels::fileInResources(resourceRoot())));
    }

    void TearDown() override { world_.close(); }

    static void advance(double ms) { engine::runtime().advanceMs(ms); }

    // A screen that records its visits.
    void standIn(const std::string& path) {
        auto screen = engine::sceneManager().newScene();
        screen->handlers.sceneCreated = [this, path](engine::Screen&, const engine::SceneEvent& e) {
            visits.push_back({path, e.params});
        };
        engine::sceneManager().registerScene(path, screen);
    }

    // A 640 x 960 headless window with the art at scale 2; touches and scenes go to its stage.
    static std::unique_ptr<engine::Backend> openWindow() {
        auto backend = engine::Backend::create({.headless = true, .windowWidth = 640, .windowHeight = 960});
        if (!backend) return backend;
        qv::loadScreenDimensions();
        qv::loadUtil({.deviceScale = 2, .seed = 5, .resources = resourceRoot()});
        unloadArt();
        engine::input::router().setRoot(backend->stageRef());
        engine::sceneManager().setRoot(backend->stageRef());
        return backend;
    }

    size_t plays(const std::string& title) const { return audio.countCalls("play /res/" + title + ".wav"); }

    static engine::Point centreOf(const engine::DisplayObject& object) {
        const auto b = object.contentBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    static void tap(double x, double y, double time = 0) {
        touchAt(engine::input::TouchPhase::began, x, y, time);
        touchAt(engine::input::TouchPhase::ended, x, y, time + 50);
    }
    static bool key(engine::input::KeyPhase phase, const std::string& name = "back") {
        engine::input::KeyEvent e;
        e.keyName = name;
        e.phase = phase;
        return engine::input::router().dispatchKey(e);
    }

    engine::audio::RecordingAudioBackend audio;
    std::shared_ptr<engine::Stage> stage;
    std::shared_ptr<qv::QVGameLevelsManager> manager;
    std::vector<Visit> visits;

  private:
    static void unloadArt() {
        game::SpriteBlock::unload();
        game::Style::unload();
    }
    static void releaseGame() {
        game::setGameLevelsManager(nullptr);
        qv::QVAudio::resetShared();
    }

    testsupport::TestWorld world_;
};

}  // namespace levelselecttest
