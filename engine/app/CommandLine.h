#pragma once
// The command line of the binary. One table of options (CommandLine.cpp) both parses and writes the
// usage text, so what `--help` lists is exactly what is accepted:
//   --headless            no window, no sound device, virtual clock, as fast as it can
//   --frames N            stop after N frames
//   --script FILE         drive the game from a script (see Script.h)
//   --screenshot FILE     write a PNG of the last frame before quitting
//   --documents DIR       the documents folder (default $XDG_DATA_HOME/plimmets)
//   --temporary DIR       the temporary folder
//   --resources DIR       the folder that holds assets/ (default: beside the binary)
//   --seed N              seed of the random generator
//   --platform NAME       android, ios, ipad or linux: the platform facts to pretend
//   --window WxH|S        window size in pixels, or S from 1 to 8: that scale of 320 x 480
//   --services FILE       the services settings file (else PLIMMETS_SERVICES)
//   --fps                 show the frame-rate overlay
//   --offline             send nothing: every network request fails at once
//   --demo NAME           opens a developer's demo scene instead of the home screen
//   --launch-push TEXT    start as if the player opened the application from a push with that
//                         text (the library's project template hands it to its push component)
//   --help, -h            the usage text
// A new option is one field here and one row in the table.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct CommandLine {
    bool headless = false;
    std::optional<int64_t> frames;
    std::string script;
    std::string screenshot;
    std::string documents;
    std::string temporary;
    std::string resources;
    std::optional<uint64_t> seed;
    std::string platform;
    int windowWidth = 0;  // 0: the default size
    int windowHeight = 0;
    std::string services;
    bool fps = false;
    bool offline = false;
    std::string demo;
    std::string launchPush;
    bool help = false;

    std::vector<std::string> errors;  // one line per problem; the binary prints them and stops

    static CommandLine parse(const std::vector<std::string>& args);
    static CommandLine parse(int argc, char** argv);
    // Every option the parser accepts, with the values it accepts.
    static const char* usage();

    // For --help, the usage on standard output and 0; for a bad line, each problem after
    // "<program>: " and the usage on standard error, and 2; nothing when the program goes on.
    std::optional<int> stopEarly(const char* program) const;
};

}  // namespace engine
