#pragma once
// A fresh world for the menu screens: its own documents folder and settings store, a new runtime
// on the virtual clock, the generated assets, a stage that both the scene manager and touches
// use, the audio manager over a recording backend, the back-key swallower, and stand-in screens
// for the paths other screens own, which record how they were reached. With a headless backend
// (scale 2) the stage can be drawn as a review board.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/RecordingAudioBackend.h"
#include "engine/backend/Backend.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/display/BitmapFont.h"
#include "engine/display/Display.h"
#include "engine/display/Sprite.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/Constants.h"
#include "game/QVConfig.h"
#include "game/Screens/Style.h"
#include "game/Sprites/SpriteBlock.h"
#include "game/Sprites/SpriteTutorial.h"
#include "game/Startup.h"
#include "qvlibrary/core/QVAudio.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "qvlibrary/core/QVUtil.h"
#include "qvlibrary/ui/QVUI.h"
#include "tests/support/Review.h"
#include "tests/support/TestWorld.h"
#include "tests/support/Touch.h"

namespace menutest {

inline std::string resourceRoot() {
    return std::filesystem::path(PLIMMETS_ASSETS_DIR).parent_path().string();
}

// How a stand-in screen was reached.
struct Visit {
    std::string path;
    engine::Table params;
};

class MenuFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        WorldParams params{.documents = "plimmets-menu",
                           .assets = assets(withBackend ? 2 : 1),
                           .scenes = true,
                           .purgeScenes = true,
                           .sprites = true,
                           .settings = true,
                           .afterStop = [this] {
                               game::removeCaptureBackKey();
                               qv::QVAudio::resetShared();
                               backend_.reset();
                           }};
        if (withBackend)
            params.makeStage = [this]() -> std::shared_ptr<engine::Stage> {
                backend_ =
                    engine::Backend::create({.headless = true, .windowWidth = 640, .windowHeight = 960});
                return backend_ ? backend_->stageRef() : nullptr;
            };
        ASSERT_NO_FATAL_FAILURE(world_.open(params, stage));

        qv::QVAudio::resetShared();
        qv::QVAudio::load({.config = game::soundTable(), .backend = &audio, .resources = resourceRoot()});
        qv::QVAudio::shared().loadSoundGroup(game::kGeneralSoundGroup);  // as the home screen does
        engine::random().seed(5);
        game::installCaptureBackKey();

        for (const char* path : {game::settingsScreenModule, game::tutorialScreenModule,
                                 game::gameScreenModule, game::levelSelectionScreenModule})
            standIn(path);
    }

    void TearDown() override { world_.close(); }

    static void prepare(double deviceScale) { testsupport::loadAssets(assets(deviceScale)); }

    // A screen of a path this folder does not own: it records each visit and shows nothing.
    void standIn(const std::string& path) {
        if (engine::sceneManager().hasScene(path)) return;
        auto screen = engine::sceneManager().newScene();
        screen->handlers.sceneCreated = [this, path](engine::Screen&, const engine::SceneEvent& e) {
            visits.push_back({path, e.params});
        };
        engine::sceneManager().registerScene(path, screen);
    }

    static void advance(double ms) { engine::runtime().advanceMs(ms); }
    // Long enough for any change of scene or overlay to finish.
    static void settle() { advance(700); }

    static void go(const char* path) {
        ASSERT_TRUE(engine::sceneManager().gotoScene(path));
        settle();
    }

    // A press and release at one point (a tap on whatever lies there).
    static void tap(double x, double y) {
        testsupport::touch(engine::input::TouchPhase::began, x, y);
        testsupport::touch(engine::input::TouchPhase::ended, x, y);
    }
    static void tapAt(const engine::DisplayObjectRef& object) {
        ASSERT_NE(object, nullptr);
        auto b = object->contentBounds();
        tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    static bool key(engine::input::KeyPhase phase, const char* name = "back") {
        engine::input::KeyEvent e;
        e.keyName = name;
        e.phase = phase;
        return engine::input::router().dispatchKey(e);
    }

    // Times a sound of the file was played.
    size_t plays(const std::string& file) const {
        size_t n = 0;
        for (const auto& call : audio.calls())
            n += call.rfind("play ", 0) == 0 && call.find(file) != std::string::npos;
        return n;
    }
    size_t clicks() const { return plays("button_click"); }

    // Draws the stage as the review board <name> (tests/support/Review.h).
    void screenshot(const std::string& name) {
        ASSERT_NE(backend_, nullptr);
        ASSERT_TRUE(testsupport::drawReviewBoard(*backend_, name));
    }

    bool withBackend = false;  // set in a subclass's constructor
    std::shared_ptr<engine::Stage> stage;
    engine::audio::RecordingAudioBackend audio;
    std::vector<Visit> visits;

  private:
    using WorldParams = testsupport::WorldParams;

    static testsupport::Assets assets(double deviceScale) {
        return {.resources = resourceRoot(), .deviceScale = deviceScale, .seed = 3, .unload = [] {
                    game::Style::unload();
                    game::SpriteBlock::unload();
                    game::SpriteTutorial::unload();
                }};
    }

    testsupport::TestWorld world_;
    std::unique_ptr<engine::Backend> backend_;
};

}  // namespace menutest
