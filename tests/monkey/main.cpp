// The monkey player's program: one seed, one run of the whole game on the headless runner.
//
//   plimmets_monkey --seed N [--frames N] [--verbose] [--services FILE | --faulty-services MODE]
//
// Exits 0 when the run ended cleanly. A sanitizer report, an assertion, an error that escapes the
// loop, the game quitting by itself or a stuck screen ends it with a non-zero status and a line
// that names the seed and the command that replays it (the run is the same on every replay:
// virtual clock, seeded game, seeded monkey; network answers come in real time, so a run against
// services may differ). --verbose prints every gesture.
//
// The game plays over the committed placeholder services (it sends nothing), or over the services
// settings of --services FILE, or with every service at a faulty server: --faulty-services MODE
// starts fake_services (beside this program) with that fault for every request (500, garbage,
// stall, close, redirect-loop or mixed) and points every service at it (FaultyServices.h); a run
// whose requests never reached it fails.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "tests/monkey/FaultyServices.h"
#include "tests/monkey/Monkey.h"
#include "tests/support/RealGame.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

constexpr int64_t kDefaultFrames = 10000;  // about 2 min 47 s of game time

// The replay line, ready before anything can fail, so that even a dying process can print it.
char gReplay[512];

volatile sig_atomic_t gReplayPrinted = 0;

void printReplay() {
    if (gReplayPrinted) return;
    gReplayPrinted = 1;
    ssize_t ignored = write(STDERR_FILENO, gReplay, std::strlen(gReplay));
    (void)ignored;
}

extern "C" void onAbort(int) {
    printReplay();
    signal(SIGABRT, SIG_DFL);
    raise(SIGABRT);
}

int fail(const std::string& why) {
    std::fprintf(stderr, "monkey: %s\n", why.c_str());
    printReplay();
    return 1;
}

// One run; a non-empty answer says what failed.
struct Options {
    uint64_t seed = 1;
    int64_t frames = kDefaultFrames;
    bool verbose = false;
    std::string services;        // --services
    std::string faultyServices;  // --faulty-services
};

std::string play(testsupport::RealGame& game, const Options& options, const std::string& services) {
    const uint64_t seed = options.seed;
    const int64_t frames = options.frames;
    const bool verbose = options.verbose;
    if (!game.open({.documents = "plimmets-monkey", .seed = seed, .servicesFile = services}))
        return "the game did not start";
    monkey::Monkey player(
        {.seed = seed, .stage = game.app().backend().stageRef(), .log = [verbose](const std::string& line) {
             if (verbose) std::printf("%s\n", line.c_str());
         }});
    for (int64_t i = 0; i < frames; ++i) {
        player.beforeFrame();
        if (!game.app().iterate()) return "the game quit by itself at frame " + std::to_string(i);
        if (!player.stuck().empty()) {
            const std::string picture = "monkey-seed-" + std::to_string(seed) + ".png";
            game.app().backend().screenshot(picture);
            return "stuck at frame " + std::to_string(i) + ": " + player.stuck() + " (picture in " + picture +
                   ")";
        }
    }
    // The player leaves: the exit event goes out and the stores save.
    player.wakeUp();
    testsupport::RealGame::quit();
    for (int i = 0; i < 10 && game.app().iterate(); ++i) {
    }
    std::string screens;
    for (const auto& s : player.screensSeen()) screens += " " + s;
    std::printf("monkey: seed %llu clean: %lld frames, %lld gestures, screens:%s\n",
                static_cast<unsigned long long>(seed), static_cast<long long>(frames),
                static_cast<long long>(player.gestures()), screens.c_str());
    return {};
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seed" && i + 1 < argc)
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--frames" && i + 1 < argc)
            options.frames = std::strtoll(argv[++i], nullptr, 10);
        else if (a == "--verbose")
            options.verbose = true;
        else if (a == "--services" && i + 1 < argc)
            options.services = argv[++i];
        else if (a == "--faulty-services" && i + 1 < argc)
            options.faultyServices = argv[++i];
        else
            return false;
    }
    return options.frames > 0 && (options.services.empty() || options.faultyServices.empty());
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fputs(
            "usage: plimmets_monkey --seed N [--frames N] [--verbose] [--services FILE | --faulty-services "
            "MODE]\n",
            stderr);
        return 2;
    }
    std::string services = options.services.empty() ? "" : " --services " + options.services;
    if (!options.faultyServices.empty()) services = " --faulty-services " + options.faultyServices;
    std::snprintf(
        gReplay, sizeof gReplay, "monkey: FAILED with seed %llu; replay: %s --seed %llu --frames %lld%s\n",
        static_cast<unsigned long long>(options.seed), argv[0], static_cast<unsigned long long>(options.seed),
        static_cast<long long>(options.frames), services.c_str());
    signal(SIGABRT, onAbort);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(printReplay);
#endif

    std::unique_ptr<monkey::FaultyServices> faulty;
    if (!options.faultyServices.empty()) {
        std::string error;
        faulty = monkey::FaultyServices::start(options.faultyServices, PLIMMETS_BINARY_DIR "/fake_services",
                                               PLIMMETS_SOURCE_DIR "/settings/services.example.json", &error);
        if (!faulty) return fail("the faulty services did not start: " + error);
    }

    testsupport::RealGame game;
    std::string failure;
    try {
        failure = play(game, options, faulty ? faulty->servicesFile() : options.services);
    } catch (const std::exception& e) {
        failure = std::string("error: ") + e.what();
    }
    game.close();  // the documents folder goes, whatever happened
    if (faulty) {
        const size_t requests = faulty->requestCount();
        if (!faulty->stop() && failure.empty()) failure = "the faulty services did not end cleanly";
        if (requests == 0 && failure.empty()) failure = "no request reached the faulty services";
        std::printf("monkey: %zu requests met the fault \"%s\": %s\n", requests,
                    options.faultyServices.c_str(), faulty->requestsByPath().c_str());
    }
    return failure.empty() ? 0 : fail(failure);
}
