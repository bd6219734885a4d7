#include "engine/app/App.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "engine/app/HttpBridges.h"
#include "engine/audio/AudioBackend.h"
#include "engine/backend/sdl/SdlMotionSensor.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/display/Display.h"
#include "engine/display/Sprite.h"
#include "engine/input/BackendInput.h"
#include "engine/input/Input.h"
#include "engine/input/Motion.h"
#include "engine/native/LocalNotifications.h"
#include "engine/native/NativeServices.h"
#include "engine/net/Http.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/FileAnalytics.h"
#include "engine/storage/Paths.h"

namespace engine {

namespace {

void applyLifecycle(LifecycleEvent e) {
    switch (e) {
        case LifecycleEvent::suspend:
            runtime().suspend();
            break;
        case LifecycleEvent::resume:
            runtime().resume();
            break;
        case LifecycleEvent::exit:
            runtime().exit();
            break;
    }
}

}  // namespace

std::unique_ptr<App> App::create(const CommandLine& cl, BackendParams params) {
    // Before any window opens: a run whose script cannot be used has nothing to do.
    std::optional<Script> script;
    if (!cl.script.empty()) {
        ScriptLoad loaded = Script::load(cl.script);
        if (!loaded.script) {
            log::error("plimmets: " + loaded.error);
            return nullptr;
        }
        script = std::move(loaded.script);
    }
    std::unique_ptr<App> app(new App());
    app->commandLine_ = cl;
    paths().setDocuments(cl.documents);
    paths().setTemporary(cl.temporary);
    if (!cl.resources.empty()) paths().setResources(cl.resources);
    if (cl.seed) random().seed(*cl.seed);

    display().setResourceDirectory(paths().resources());

    Runtime& rt = Runtime::reset(cl.headless ? nullptr : std::make_unique<RealClock>());
    // Answers arrive in the new runtime's network phase (http() attaches the client to it);
    // --offline sends nothing at all.
    net::http().setOffline(cl.offline);
    params.headless = cl.headless;
    if (cl.windowWidth > 0) {
        params.windowWidth = cl.windowWidth;
        params.windowHeight = cl.windowHeight;
    }
    params.clock = &rt.clock();
    app->backend_ = Backend::create(params);
    if (!app->backend_) return nullptr;

    // Headless runs never open a sound device; a window falls back to silence without one.
    audio::setBackend(audio::createAudioBackend(cl.headless));
    input::router().setRoot(app->backend_->stageRef());
    sceneManager().setRoot(app->backend_->stageRef());
    input::router().attachToRuntime();
    // Headless, the script's "tilt" lines are the accelerometer.
    input::motion().setSensor(cl.headless ? std::make_unique<input::FedMotionSensor>()
                                          : createDesktopMotionSensor());
    // The platform's own back action: a back key that no screen answered leaves the application.
    input::router().setDefaultBackAction([] { runtime().exit(); });
    // Alerts and web pages are the game's own drawing, above every scene; analytics go to a file.
    native::installNativeServices(
        {.root = app->backend_->stageRef(), .headless = cl.headless, .fetch = httpFetch()});
    services::setAnalytics(services::FileAnalytics::create({}));
    Backend* backend = app->backend_.get();
    // A window shows only frames whose picture changed; headless runs draw every frame, so the
    // surface (and every screenshot) holds the current picture.
    app->drawHook_ = backend->drawOnFrames(rt, !cl.headless);
    app->spriteHook_ = runSpritesOnFrames(rt);
    if (script) app->script_.emplace(std::move(*script), backend);
    Runtime::installSignalHandlers();
    return app;
}

App::~App() {
    services::setAnalytics(nullptr);
    native::uninstallNativeServices();
    drawHook_.disconnect();
    spriteHook_.disconnect();
    input::motion().reset();  // the sensor closes before SDL does
    Runtime::restoreSignalHandlers();
    audio::setBackend(audio::createNullAudioBackend());  // the mixer closes before SDL does
}

bool App::shouldStop() {
    if (runtime().quitRequested()) return true;
    if (script_ && script_->quitRequested()) return true;
    if (commandLine_.frames) return frames_ >= *commandLine_.frames;
    if (!commandLine_.headless) return false;
    if (script_) return script_->finished();
    return frames_ >= kDefaultHeadlessFrames;
}

bool App::iterate() {
    if (shouldStop()) return false;
    if (script_) script_->beforeFrame(elapsedMs_);
    if (script_ && script_->quitRequested()) return false;
    input::RouterSink sink(applyLifecycle);
    backend_->pollEvents(sink);
    if (runtime().quitRequested()) return false;
    // Also while suspended: a reminder is for a player who is away.
    native::localNotifications().deliverDue();
    Runtime& rt = runtime();
    if (rt.isSuspended() && !sentForSuspension_) sendBeforeSleeping();
    sentForSuspension_ = rt.isSuspended();
    if (rt.virtualClock()) {
        rt.advanceFrames(1);
        elapsedMs_ += Runtime::kFrameMs;
    } else {
        uint64_t before = SDL_GetTicks64();
        rt.step();
        paceFrame();  // also while suspended, when nothing is drawn
        elapsedMs_ += static_cast<double>(SDL_GetTicks64() - before);
    }
    ++frames_;
    return true;
}

void App::paceFrame() {
    // A frame that showed nothing waited for no display, nor does the software renderer: the
    // loop sleeps out the rest of the frame's time instead of spinning.
    const uint64_t now = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    if (lastFrameStart_ != 0) {
        const double usedMs = static_cast<double>(now - lastFrameStart_) * 1000.0 / frequency;
        const double restMs = Runtime::kFrameMs - usedMs;
        if (restMs >= 1) SDL_Delay(static_cast<Uint32>(restMs));
    }
    lastFrameStart_ = SDL_GetPerformanceCounter();
}

int App::run() {
    while (iterate()) {
    }
    int status = 0;
    if (script_ && script_->failed()) {
        log::error("plimmets: stopped at " + script_->failure());
        status = 1;
    } else if (!commandLine_.screenshot.empty() && !backend_->screenshot(commandLine_.screenshot)) {
        log::error("plimmets: the screenshot " + commandLine_.screenshot + " could not be written");
        status = 1;
    }
    if (!runtime().hasExited()) runtime().exit();  // listeners save before the process ends
    sendBeforeSleeping();
    return status;
}

void App::sendBeforeSleeping() {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(kLifecycleSendMs);
    while (services::analytics().sending() && std::chrono::steady_clock::now() < until) {
        runtime().stepNetwork();
        if (services::analytics().sending()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace engine
