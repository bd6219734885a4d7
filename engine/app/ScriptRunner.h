#pragma once
// Plays a script (Script.h) against the running application: touches and keys are injected into
// the input router, lifecycle commands go to the runtime and screenshots to the backend. The
// runner is called once before every frame with the time the loop has run.

#include <chrono>
#include <cstddef>

#include "engine/app/Script.h"

namespace engine {

class Backend;

class ScriptRunner {
  public:
    ScriptRunner(Script script, Backend* backend) : script_(std::move(script)), backend_(backend) {}

    // Does what is due before the next frame, given the loop's elapsed time in ms.
    void beforeFrame(double elapsedMs);
    bool finished() const { return next_ >= script_.commands.size() && phase_ == Phase::Idle; }
    bool quitRequested() const { return quit_; }

  private:
    enum class Phase { Idle, Waiting, WaitingNet, Tapping, Dragging };
    bool startCommand(const ScriptCommand& c, double now);  // false when the command must wait

    Script script_;
    Backend* backend_;
    size_t next_ = 0;
    Phase phase_ = Phase::Idle;
    double phaseStart_ = 0;
    const ScriptCommand* current_ = nullptr;
    std::chrono::steady_clock::time_point realStart_{};  // waitnet counts real time
    int quietFrames_ = 0;                                // waitnet: frames in a row with nothing on its way
    bool quit_ = false;
};

}  // namespace engine
