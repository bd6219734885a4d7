#pragma once
// The application runner: applies the command line (folders, seed), makes the runtime with the
// right clock, opens the backend (a window, or headless drawing on a surface), wires input and
// drawing into the frame, and runs the loop.
//
// In a window the loop follows real time at 60 frames a second (vsync, or a sleep for what is left
// of the frame), and a frame whose picture did not change is neither drawn nor shown. Headless, every frame
// advances the virtual clock by exactly 1000/60 ms and the loop runs as fast as it can; it stops after
// --frames N, at a script's "quit", when the script has run out (after its last command's frame),
// or after kDefaultHeadlessFrames when neither was given. At the end the exit event is sent (so
// stores save), and --screenshot writes the last frame.
//
// What analytics sends when the application goes to the background or ends gets a moment to leave
// (at most kLifecycleSendMs of real time, the network phase running alone) before the loop sleeps
// or the process ends.
//
// Nothing that was asked for fails quietly: a --script that is missing, unreadable or empty stops
// the run before it starts, and a screenshot that cannot be written (the script's or
// --screenshot's) ends it; each says why in one line and the run exits with 1.

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/app/CommandLine.h"
#include "engine/app/ScriptRunner.h"
#include "engine/backend/Backend.h"
#include "engine/runtime/Connection.h"

namespace engine {

class App {
  public:
    static constexpr int64_t kDefaultHeadlessFrames = 120;
    static constexpr double kLifecycleSendMs = 1000;

    // nullptr (with one line saying why) when the script cannot be used or no backend could be
    // opened.
    static std::unique_ptr<App> create(const CommandLine& commandLine, BackendParams params = {});
    ~App();

    Backend& backend() { return *backend_; }
    const CommandLine& commandLine() const { return commandLine_; }

    // Runs frames until the application quits; returns the process's exit code: 0, or 1 when
    // something asked for could not be done.
    int run();
    // One iteration of the loop: script, events, frame. False once the loop should stop.
    bool iterate();

    int64_t framesRun() const { return frames_; }

  private:
    App() = default;
    bool shouldStop();
    void sendBeforeSleeping();
    // Sleeps out what is left of the frame's time in a window.
    void paceFrame();

    CommandLine commandLine_;
    std::unique_ptr<Backend> backend_;
    std::optional<ScriptRunner> script_;
    Connection drawHook_;
    Connection spriteHook_;
    int64_t frames_ = 0;
    double elapsedMs_ = 0;         // time the loop has run, counting suspended time too
    uint64_t lastFrameStart_ = 0;  // performance counter at the previous frame's start
    bool sentForSuspension_ = false;
};

}  // namespace engine
