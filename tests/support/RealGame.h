#pragma once
// The whole game in the test's own process, run as the binary runs it headless: a private
// documents folder, the application runner (headless backend, virtual clock, drawing every
// frame) and the game's start-up over the committed placeholder services. Input goes in where
// the platform's would: as SDL events on the backend's queue, which the runner polls before each
// frame, so that hit-testing, focus and the scene manager run as they do for a player.
//
// Needs the game linked (plimmets_game); the rest of tests/support stays engine and library only.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/App.h"
#include "engine/display/Display.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Paths.h"
#include "game/Constants.h"
#include "game/Demos/ScreenViewsDemo.h"
#include "game/QV.h"
#include "game/Screens/ScreenGame/ScreenGame.h"
#include "game/Startup.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "tests/support/TempDir.h"

namespace testsupport {

struct RealGameParams {
    std::string documents = "plimmets-game-run";  // name prefix of the private documents folder
    uint64_t seed = 1;
    int windowWidth = 320;  // pixels; 320 x 480 is scale 1
    int windowHeight = 480;
    std::string servicesFile = {};  // empty: the committed placeholder services
    std::string demo = {};  // a demo in place of the home screen, as --demo gives it
    // Runs on the documents folder before the game starts (files a player's earlier runs left).
    std::function<void(const std::string& documents)> prepare = {};
};

class RealGame {
  public:
    // False when no folder or runner could be made. The home screen is in front afterwards.
    bool open(const RealGameParams& params) {
        documents_.emplace(params.documents);
        if (!*documents_) return false;
        engine::CommandLine commandLine;
        commandLine.headless = true;
        commandLine.frames = std::numeric_limits<int64_t>::max();  // the test decides when it ends
        commandLine.documents = documents_->str();
        commandLine.temporary = documents_->str() + "/tmp";  // downloads and pages stay the test's own
        commandLine.resources = PLIMMETS_BINARY_DIR;
        commandLine.seed = params.seed;
        commandLine.windowWidth = params.windowWidth;
        commandLine.windowHeight = params.windowHeight;
        qv::QVSettingsFile::resetShared();
        engine::input::router().reset();
        engine::sceneManager().reset();
        app_ = game::createApp(commandLine);
        if (!app_) return false;
        game::QV::reset();
        if (params.prepare) params.prepare(documents_->str());
        game::startup({.servicesFile = params.servicesFile.empty() ? std::string(PLIMMETS_SOURCE_DIR) +
                                                                         "/settings/services.example.json"
                                                                   : params.servicesFile,
                       .firstScreen = params.demo.empty() ? "" : game::demoScreenModule(params.demo),
                       .seed = params.seed});
        return true;
    }

    // Sends the exit event (the stores save) and takes everything down again.
    void close() {
        if (app_ && !engine::runtime().hasExited()) engine::runtime().exit();
        engine::sceneManager().reset();
        engine::input::router().reset();
        app_.reset();
        qv::QVSettingsFile::resetShared();
        qv::clearQVConfigs();
        engine::paths().reset();
        documents_.reset();
    }

    engine::App& app() { return *app_; }

    // Starts a game of the mode at the medium difficulty, as the game-modes screen does, and runs
    // until it is in front; its scene, or null when it did not come.
    std::shared_ptr<game::ScreenGame> startGame(const char* mode = game::kGameModeClassic) {
        qv::QVSettings().write("currentGameMode", mode);
        qv::QVSettings().write("currentGameDifficulty", game::kGameDifficultyMedium);
        auto& scenes = engine::sceneManager();
        if (!scenes.gotoScene(game::gameScreenModule, {.effect = "crossFade", .time = 500}) || !runMs(600))
            return nullptr;
        auto scene = std::dynamic_pointer_cast<game::ScreenGame>(scenes.findScene(game::gameScreenModule));
        return scene && scene->game() ? scene : nullptr;
    }

    // Runs the runner's loop for that many frames; false once it has quit.
    bool frames(int64_t n) {
        for (int64_t i = 0; i < n; ++i)
            if (!app_->iterate()) return false;
        return true;
    }
    bool runMs(double ms) { return frames(static_cast<int64_t>(ms / engine::Runtime::kFrameMs + 0.999)); }

    // --- what the platform would put on the backend's queue; positions in content points
    static void press(double x, double y) { mouse(SDL_MOUSEBUTTONDOWN, x, y); }
    static void move(double x, double y) { mouse(SDL_MOUSEMOTION, x, y); }
    static void release(double x, double y) { mouse(SDL_MOUSEBUTTONUP, x, y); }
    // The back key (Escape): down, or up.
    static void backKey(bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = SDLK_ESCAPE;
        e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        SDL_PushEvent(&e);
    }
    static void suspend() { post(SDL_APP_WILLENTERBACKGROUND); }
    static void resume() { post(SDL_APP_DIDENTERFOREGROUND); }
    static void quit() { post(SDL_QUIT); }

    // A press and its release a frame later, like a quick tap of the finger.
    bool tap(double x, double y) {
        press(x, y);
        if (!frames(1)) return false;
        release(x, y);
        return frames(1);
    }
    bool tapCentre(const engine::DisplayObject& object) {
        const engine::Bounds b = object.contentBounds();
        return tap(b.center().x, b.center().y);
    }
    bool pressBack() {
        backKey(true);
        backKey(false);
        return frames(1);
    }

  private:
    static void mouse(Uint32 type, double x, double y) {
        const engine::Point p = engine::display().scaling().contentToWindow(x, y);
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = static_cast<Sint32>(p.x);
            e.motion.y = static_cast<Sint32>(p.y);
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = static_cast<Sint32>(p.x);
            e.button.y = static_cast<Sint32>(p.y);
        }
        SDL_PushEvent(&e);
    }
    static void post(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    }

    std::unique_ptr<engine::App> app_;
    std::optional<TempDir> documents_;
};

}  // namespace testsupport
