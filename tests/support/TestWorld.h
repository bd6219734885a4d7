#pragma once
// A fresh world for a test: a private documents folder, a new runtime on the virtual clock, the
// display and the library's geometry and image variant for a device scale, a stage that touches
// (and, if asked, scenes) go through, sprites animated by frames, no configurations and a new
// settings store; and the same taken down again. Engine and library only: a game's own modules
// come in through the hooks.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/display/BitmapFont.h"
#include "engine/display/Display.h"
#include "engine/display/Group.h"
#include "engine/display/Sprite.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Paths.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "qvlibrary/core/QVTimer.h"
#include "qvlibrary/core/QVTransitionImproved.h"
#include "qvlibrary/core/QVUtil.h"
#include "qvlibrary/ui/QVUI.h"

namespace testsupport {

struct Assets {
    std::string resources = {};         // the folder that holds assets/; empty: load no variant
    double deviceScale = 1;             // device pixels per content point
    uint64_t seed = 1;                  // of the random generator
    std::function<void()> unload = {};  // drops what modules cached for the previous scale
};

// Geometry and image variant for the display's current scaling; cached art and fonts forgotten.
inline void loadAssets(const Assets& assets) {
    if (!assets.resources.empty()) engine::display().setResourceDirectory(assets.resources);
    qv::loadScreenDimensions();
    if (!assets.resources.empty())
        qv::loadUtil({.deviceScale = assets.deviceScale, .seed = assets.seed, .resources = assets.resources});
    if (assets.unload) assets.unload();
    qv::QVUI::clearGlobalFonts();
    engine::BitmapFont::clearCache();
}

struct WorldParams {
    std::string documents = {};  // name prefix of a private documents folder; empty: none
    Assets assets = {};
    // Makes the stage (a headless window's, say) once the display is reset; absent: a bare one.
    std::function<std::shared_ptr<engine::Stage>()> makeStage = {};
    bool scenes = false;       // the scene manager shows its scenes on the stage
    bool purgeScenes = false;  // and drops a scene's view when it leaves
    bool sprites = false;      // sprites advance with the runtime's frames
    bool settings = false;     // a settings store of its own over an empty configuration
    // Runs on close once scenes, transitions, timers and touches have stopped, before the stores,
    // the display and the documents go: where modules of the caller's own let go.
    std::function<void()> afterStop = {};
};

class TestWorld {
  public:
    // Makes `stage`, which the caller owns: a test drops what is on it by replacing it. Use inside
    // ASSERT_NO_FATAL_FAILURE: it fails when no folder or stage can be made.
    void open(const WorldParams& params, std::shared_ptr<engine::Stage>& stage) {
        params_ = params;
        if (!params_.documents.empty()) {
            std::string pattern =
                (std::filesystem::temp_directory_path() / (params_.documents + "-XXXXXX")).string();
            ASSERT_NE(mkdtemp(pattern.data()), nullptr);
            documents_ = pattern;
            engine::paths().setDocuments(documents_.string());
        }
        engine::Runtime::reset();
        engine::display().reset();
        engine::input::router().reset();
        engine::sceneManager().reset();
        stage = params_.makeStage ? params_.makeStage() : engine::Stage::create();
        ASSERT_NE(stage, nullptr);
        loadAssets(params_.assets);
        root(stage);
        if (params_.sprites) sprites_ = engine::runSpritesOnFrames(engine::runtime());

        qv::clearQVConfigs();
        if (params_.settings) {
            qv::setQVConfig(qv::QVSettingsFile::kConfigName, engine::Table());
            qv::QVSettingsFile::resetShared();
        }
    }

    void close() {
        engine::sceneManager().reset();
        qv::QVTransitionImproved::cancelAll();
        qv::QVTimer::cancelAll();
        engine::input::router().reset();
        if (params_.afterStop) params_.afterStop();
        if (params_.settings) qv::QVSettingsFile::resetShared();
        qv::clearQVConfigs();
        sprites_.disconnect();
        if (params_.assets.unload) params_.assets.unload();
        engine::display().reset();
        engine::BitmapFont::clearCache();
        qv::loadScreenDimensions();
        if (!documents_.empty()) {
            engine::paths().setDocuments("");
            std::error_code ignored;
            std::filesystem::remove_all(documents_, ignored);
            documents_.clear();
        }
    }

    // Touches, and scenes if the world has them, now go to this stage (a window opened later).
    void root(const std::shared_ptr<engine::Stage>& target) {
        engine::input::router().setRoot(target);
        if (!params_.scenes) return;
        engine::sceneManager().reset();
        engine::sceneManager().setRoot(target);
        engine::sceneManager().setPurgeOnSceneChange(params_.purgeScenes);
    }

  private:
    WorldParams params_;
    std::filesystem::path documents_;
    engine::Connection sprites_;
};

}  // namespace testsupport
