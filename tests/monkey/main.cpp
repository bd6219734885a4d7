// The monkey player's program: one seed, one run of the whole game on the headless runner.
//
//   plimmets_monkey --seed N [--frames N] [--verbose]
//
// Exits 0 when the run ended cleanly. A sanitizer report, an assertion, an error that escapes the
// loop, the game quitting by itself or a stuck screen ends it with a non-zero status and a line
// that names the seed and the command that replays it (the run is the same on every replay:
// virtual clock, seeded game, seeded monkey). --verbose prints every gesture.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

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
std::string play(testsupport::RealGame& game, uint64_t seed, int64_t frames, bool verbose) {
    if (!game.open({.documents = "plimmets-monkey", .seed = seed})) return "the game did not start";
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

bool parse(int argc, char** argv, uint64_t& seed, int64_t& frames, bool& verbose) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seed" && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--frames" && i + 1 < argc)
            frames = std::strtoll(argv[++i], nullptr, 10);
        else if (a == "--verbose")
            verbose = true;
        else
            return false;
    }
    return frames > 0;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t seed = 1;
    int64_t frames = kDefaultFrames;
    bool verbose = false;
    if (!parse(argc, argv, seed, frames, verbose)) {
        std::fputs("usage: plimmets_monkey --seed N [--frames N] [--verbose]\n", stderr);
        return 2;
    }
    std::snprintf(gReplay, sizeof gReplay,
                  "monkey: FAILED with seed %llu; replay: %s --seed %llu --frames %lld\n",
                  static_cast<unsigned long long>(seed), argv[0], static_cast<unsigned long long>(seed),
                  static_cast<long long>(frames));
    signal(SIGABRT, onAbort);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(printReplay);
#endif

    testsupport::RealGame game;
    std::string failure;
    try {
        failure = play(game, seed, frames, verbose);
    } catch (const std::exception& e) {
        failure = std::string("error: ") + e.what();
    }
    game.close();  // the documents folder goes, whatever happened
    return failure.empty() ? 0 : fail(failure);
}
