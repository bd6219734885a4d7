// Plimmets: the application's entry. Reads the command line, opens the window (or runs headless),
// starts the game and runs its loop until it quits.

#include <cstdio>

#include "engine/app/App.h"
#include "engine/app/CommandLine.h"
#include "engine/core/Error.h"
#include "game/Demos/ScreenViewsDemo.h"
#include "game/Startup.h"

int main(int argc, char** argv) {
    auto commandLine = engine::CommandLine::parse(argc, argv);
    if (auto code = commandLine.stopEarly("plimmets")) return *code;
    std::string firstScreen;
    if (!commandLine.demo.empty() && (firstScreen = game::demoScreenModule(commandLine.demo)).empty()) {
        std::fprintf(stderr, "plimmets: there is no demo '%s' (there is: views, gameover)\n",
                     commandLine.demo.c_str());
        return 2;
    }
    auto app = game::createApp(commandLine);
    if (!app) return 1;
    try {
        game::startup({.servicesFile = commandLine.services,
                       .firstScreen = firstScreen,
                       .seed = commandLine.seed,
                       .platform = commandLine.platform,
                       .showFPS = commandLine.fps});
        return app->run();
    } catch (const engine::QVError& e) {
        // A programming error (or an installation without its assets): say what failed and stop.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
