#pragma once
// A world for the library's online components: fresh documents and temporary folders, the
// generated assets as resources, a bare stage for touches, the process's HTTP client on the
// test's runtime, a loopback fake of the maker's servers, and recording stand-ins for the
// browser, the web pop-up, alerts and analytics.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/backend/Backend.h"
#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "engine/net/Services.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "qvlibrary/core/QVDevices.h"
#include "tests/support/FakeServices.h"
#include "tests/support/InstalledFake.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"
#include "tests/support/Touch.h"

namespace onlinetest {

inline std::string resourceRoot() {
    return std::filesystem::path(PLIMMETS_ASSETS_DIR).parent_path().string();
}

class OnlineFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temporary.ok());
        ASSERT_NO_FATAL_FAILURE(
            world.open({.documents = "plimmets-online", .assets = {.resources = resourceRoot()}}, stage));
        engine::paths().setTemporary(temporary.path());
        engine::net::http().cancelAll();
        engine::net::http().setOffline(false);
        engine::net::http().attachToRuntime();
        std::string error;
        server = testsupport::FakeServices::start({}, &error);
        ASSERT_NE(server, nullptr) << error;
    }
    void TearDown() override {
        engine::net::http().cancelAll();
        server.reset();
        world.close();
        engine::paths().setTemporary("");
        engine::net::resetServiceReports();
        qv::setPlatformOverride("");
        qv::loadDevices();
    }

    // Runs frames until done() holds (the network answers in real time).
    static bool waitFor(const std::function<bool()>& done) {
        return testsupport::pumpFramesUntil(done, 5000);
    }
    static bool waitForNetwork() {
        return waitFor([] { return engine::net::http().pendingCount() == 0; });
    }
    static void tap(double x, double y) {
        testsupport::touch(engine::input::TouchPhase::began, x, y);
        testsupport::touch(engine::input::TouchPhase::ended, x, y);
    }
    // A headless window at scale 2 that touches go to from now on.
    std::unique_ptr<engine::Backend> openWindow() {
        auto backend = engine::Backend::create({.headless = true, .windowWidth = 640, .windowHeight = 960});
        if (!backend) return nullptr;
        world.root(backend->stageRef());
        testsupport::loadAssets({.resources = resourceRoot(), .deviceScale = 2});
        return backend;
    }
    // The frame as drawn now, also kept under <build>/gallery/ for review.
    static engine::SurfacePtr capture(engine::Backend& backend, const std::string& name) {
        engine::runtime().advanceFrames(1);
        backend.drawFrame();
        auto frame = backend.capture();
        const auto gallery = std::filesystem::path(PLIMMETS_BINARY_DIR) / "gallery";
        std::filesystem::create_directories(gallery);
        if (frame) IMG_SavePNG(frame.get(), (gallery / (name + ".png")).string().c_str());
        return frame;
    }
    static void pretend(const char* platform) {
        qv::setPlatformOverride(platform);
        qv::loadDevices();
    }

    testsupport::TempFolder temporary{"plimmets-online-tmp"};
    testsupport::TestWorld world;
    std::shared_ptr<engine::Stage> stage;
    std::unique_ptr<testsupport::FakeServices> server;
    testsupport::InstalledAnalytics analytics;
    testsupport::InstalledUrlOpener browser;
    testsupport::InstalledWebPopup popup;
    testsupport::InstalledAlerts alerts;
};

}  // namespace onlinetest
