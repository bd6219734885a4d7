#pragma once
// A fresh world for the screens after a game: its own documents folder and settings store, a
// new runtime on the virtual clock, the generated assets at scale 1, the scene manager on a stage
// that touches go through, the level records with their manager, the player's level record, and
// every sound recorded instead of played. Stand-in screens answer the paths the screens go to.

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
#include "game/LevelManager.h"
#include "game/QVConfig.h"
#include "game/Screens/ScreenGame/Block.h"
#include "game/Screens/Style.h"
#include "game/Sprites/SpriteBlock.h"
#include "qvlibrary/core/QVAudio.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVGameLevelsManager.h"
#include "qvlibrary/core/QVNotification.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "qvlibrary/core/QVUtil.h"
#include "tests/support/Review.h"
#include "tests/support/TestWorld.h"
#include "tests/support/Touch.h"

namespace screentest {

inline std::string resourceRoot() {
    return std::filesystem::path(PLIMMETS_ASSETS_DIR).parent_path().string();
}

// What a stand-in screen saw.
struct Visit {
    std::string path;
    engine::Table params;
};

class ScreenFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(world_.open({.documents = "plimmets-screens",
                                             .assets = assets(1),
                                             .scenes = true,
                                             .purgeScenes = true,
                                             .sprites = true,
                                             .settings = true,
                                             .afterStop = releaseGame},
                                            stage));

        engine::Table sounds;
        for (const char* key : {game::kButtonSound1, game::kLevelUpBarSound, game::kLevelUpSound})
            sounds.set(key, engine::Table{{"file", std::string(key) + ".wav"}});
        qv::QVAudio::load({.config = sounds, .backend = &audio, .resources = "/res"});
        game::setBlockSoundPlayer([](const std::string&, double) {});
        engine::random().seed(9);

        game::LevelManager::init();
        game::createGameLevelsManager(
            game::GameLevels::load(game::GameLevels::fileInResources(resourceRoot())));
    }

    void TearDown() override { world_.close(); }

    static void advance(double ms) { engine::runtime().advanceMs(ms); }
    static void frame() { engine::runtime().advanceFrames(1); }

    // A screen that records its visits.
    void standIn(const std::string& path) {
        auto screen = engine::sceneManager().newScene();
        screen->handlers.sceneCreated = [this, path](engine::Screen&, const engine::SceneEvent& e) {
            visits.push_back({path, e.params});
        };
        engine::sceneManager().registerScene(path, screen);
    }

    // Times the title was played.
    size_t plays(const std::string& title) const { return audio.countCalls("play /res/" + title + ".wav"); }

    // A press and release at the point, like a tap of the finger.
    static void tap(double x, double y) {
        testsupport::touch(engine::input::TouchPhase::began, x, y);
        testsupport::touch(engine::input::TouchPhase::ended, x, y);
    }
    static void tapCentre(const engine::DisplayObject& object) {
        const auto b = object.contentBounds();
        tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    static bool key(engine::input::KeyPhase phase, const std::string& name = "back") {
        engine::input::KeyEvent e;
        e.keyName = name;
        e.phase = phase;
        return engine::input::router().dispatchKey(e);
    }

    // A headless window of 640 x 960 pixels (the "-ipad" art at scale 2) that the scene manager
    // and touches now use, for screenshots.
    std::unique_ptr<engine::Backend> openWindow() {
        auto backend = engine::Backend::create({.headless = true, .windowWidth = 640, .windowHeight = 960});
        if (!backend) return backend;
        testsupport::loadAssets(assets(2));
        world_.root(backend->stageRef());
        return backend;
    }
    // Draws a frame as the review board <name> (tests/support/Review.h).
    static bool shoot(engine::Backend& backend, const std::string& name) {
        return testsupport::drawReviewBoard(backend, name);
    }

    engine::audio::RecordingAudioBackend audio;
    std::shared_ptr<engine::Stage> stage;
    std::vector<Visit> visits;

  private:
    static testsupport::Assets assets(double deviceScale) {
        return {.resources = resourceRoot(), .deviceScale = deviceScale, .seed = 5, .unload = [] {
                    game::SpriteBlock::unload();
                    game::Style::unload();
                }};
    }
    static void releaseGame() {
        game::setBlockSoundPlayer({});
        game::setGameLevelsManager(nullptr);
        qv::QVAudio::resetShared();
    }

    testsupport::TestWorld world_;
};

}  // namespace screentest
