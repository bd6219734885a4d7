#pragma once
// Start-up: brings the game up in its fixed order, once per launch, after the application runner
// has opened the backend: constants and content settings, the library configuration, the library
// loader, the level records and the global game-levels manager, the back-key swallower, the scene
// manager (purging on every change) and the first screen, then the one-off data fix, and last the
// listener that clears the badge and moves the weekly reminder a week ahead at every start and
// resume (while the player's switch is on).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/App.h"
#include "engine/app/CommandLine.h"
#include "engine/runtime/Connection.h"

namespace game {

struct StartupParams {
    std::string servicesFile = {};      // --services; empty: the usual search (QVConfig.h)
    std::string firstScreen = {};       // empty: the home screen
    std::optional<uint64_t> seed = {};  // --seed; absent: the wall clock
    std::string platform = {};          // --platform; empty: this machine's
    bool showFPS = false;               // --fps: the frame-rate overlay
};

void startup(const StartupParams& params = {});

// The application (window or headless runner) for the command line, drawing by the game's own
// content settings; nullptr when it cannot be made.
std::unique_ptr<engine::App> createApp(const engine::CommandLine& commandLine);

// The global back-key swallower: answers handled for "back" in either phase. Start-up installs it;
// the home screen takes it away while it is in front and puts it back when it leaves.
void installCaptureBackKey();
void removeCaptureBackKey();
bool captureBackKeyInstalled();

// The module path of the screen start-up shows first.
const char* firstScreenModule();

}  // namespace game
