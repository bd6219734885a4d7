// The library's project template as a program of its own: what a new game built on qvlibrary
// starts as. Reads the command line, opens the window (or runs headless), starts up and runs.

#include <cstdio>

#include "engine/app/App.h"
#include "engine/app/CommandLine.h"
#include "engine/core/Error.h"
#include "qvlibrary/QVTemplates/Startup.h"
#include "qvlibrary/QVTemplates/config.h"
#include "qvlibrary/core/QVContentSettings.h"

int main(int argc, char** argv) {
    auto commandLine = engine::CommandLine::parse(argc, argv);
    if (auto code = commandLine.stopEarly("qvtemplate")) return *code;
    auto app = engine::App::create(
        commandLine,
        {.title = "Super Game", .content = qv::contentSettingsFromTable(qvtemplate::contentSettings())});
    if (!app) return 1;
    try {
        qvtemplate::startup({.servicesFile = commandLine.services,
                             .seed = commandLine.seed,
                             .platform = commandLine.platform,
                             .launchPush = commandLine.launchPush});
        return app->run();
    } catch (const engine::QVError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
