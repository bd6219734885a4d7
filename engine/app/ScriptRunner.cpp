/*
 * Plays a script's commands in order, a step before each frame. beforeFrame first advances the
 * command under way, then starts further ones through startCommand until one needs a frame to
 * pass. Waits and drags are timed by the clock passed in, while waitnet reads the steady clock;
 * next_, phase_ and current_ carry the position from call to call. current_ points into
 * script_.commands, so that vector must not change while a command runs.
 */
#include "engine/app/ScriptRunner.h"

#include <algorithm>
#include <thread>

#include "engine/backend/Backend.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Motion.h"
#include "engine/net/Http.h"
#include "engine/runtime/Runtime.h"

namespace engine {

namespace {

constexpr int kScriptTouchId = 0;  // the mouse's touch
// waitnet: the network counts as done once nothing was on its way for this many frames in a row
// (an answer often sends the next request a frame later), each frame a few real ms apart.
constexpr int kQuietFrames = 5;
constexpr auto kNetFramePause = std::chrono::milliseconds(4);

void touch(input::TouchPhase phase, double x, double y, int id = kScriptTouchId) {
    input::TouchEvent e;
    e.id = id;
    e.phase = phase;
    e.x = x;
    e.y = y;
    input::router().inject(e);
}

}  // namespace

void ScriptRunner::beforeFrame(double now) {
    for (;;) {
        if (phase_ != Phase::Idle) {
            const ScriptCommand& c = *current_;
            double elapsed = now - phaseStart_;
            switch (phase_) {
                case Phase::Waiting:
                    // The small tolerance absorbs rounding in the clock. With frames 16 ms apart,
                    // a wait 100 started at 0 ends at 112, and the next command counts from 112.
                    if (elapsed + 1e-6 < c.ms) return;
                    break;
                case Phase::WaitingNet: {
                    quietFrames_ = net::http().pendingCount() == 0 ? quietFrames_ + 1 : 0;
                    std::chrono::duration<double, std::milli> real =
                        std::chrono::steady_clock::now() - realStart_;
                    // Goes on waiting only while there are fewer than five quiet frames and time
                    // is left; one busy frame sets the count back to 0. The pause gives answers
                    // real time to arrive.
                    if (quietFrames_ < kQuietFrames && real.count() < c.ms) {
                        std::this_thread::sleep_for(kNetFramePause);
                        return;
                    }
                    break;
                }
                case Phase::Tapping:  // the touch began a frame ago; it ends now
                    touch(input::TouchPhase::ended, c.x1, c.y1);
                    phase_ = Phase::Idle;
                    return;
                case Phase::Dragging: {
                    // A length of 0 counts as complete, which avoids dividing by zero. For drag 0
                    // 0 100 50 200, 50 ms in gives t = 0.25 and a move to (25, 12.5).
                    double t = c.ms <= 0 ? 1 : std::min(1.0, elapsed / c.ms);
                    double x = c.x1 + (c.x2 - c.x1) * t, y = c.y1 + (c.y2 - c.y1) * t;
                    if (t < 1) {
                        touch(input::TouchPhase::moved, x, y);
                        return;
                    }
                    // The end point is sent as the script gives it, not as interpolated, and the
                    // finger gets there before it lifts.
                    touch(input::TouchPhase::moved, c.x2, c.y2);
                    touch(input::TouchPhase::ended, c.x2, c.y2);
                    phase_ = Phase::Idle;
                    return;
                }
                case Phase::Idle:
                    break;
            }
            // Only a finished wait gets here, so the next command starts in the same frame.
            phase_ = Phase::Idle;
        }
        // After quit nothing more starts, so finished() stays false if commands follow it.
        if (next_ >= script_.commands.size() || quit_) return;
        const ScriptCommand& c = script_.commands[next_++];
        if (!startCommand(c, now)) return;
    }
}

bool ScriptRunner::startCommand(const ScriptCommand& c, double now) {
    using K = ScriptCommand::Kind;
    current_ = &c;
    phaseStart_ = now;
    switch (c.kind) {
        case K::Wait:
            phase_ = Phase::Waiting;
            return true;  // may already be due (wait 0)
        case K::WaitNet:
            phase_ = Phase::WaitingNet;
            realStart_ = std::chrono::steady_clock::now();
            quietFrames_ = 0;
            return false;  // at least one frame runs
        case K::Tap:
            touch(input::TouchPhase::began, c.x1, c.y1);
            phase_ = Phase::Tapping;
            return false;
        case K::Drag:
            touch(input::TouchPhase::began, c.x1, c.y1);
            phase_ = Phase::Dragging;
            return false;
        // Both halves go in together, then one frame passes before the next command.
        case K::Key: {
            input::KeyEvent down{c.text, input::KeyPhase::down};
            input::KeyEvent up{c.text, input::KeyPhase::up};
            input::router().inject(down);
            input::router().inject(up);
            return false;
        }
        case K::Touch:
            // Script::parse keeps only phase names this lookup knows, so the optional holds a
            // value.
            touch(*input::touchPhaseFromName(c.text), c.x1, c.y1, c.touchId);
            return true;  // the next finger moves in the same frame
        case K::Tilt:
            input::motion().feed({c.x1, c.y1, c.z});
            return true;
        case K::Orientation:
            input::motion().setOrientation(c.text);
            return true;
        case K::Suspend:
            runtime().suspend();
            return true;
        case K::Resume:
            runtime().resume();
            return true;
        case K::Screenshot:
            if (backend_) backend_->screenshot(c.text);
            return true;
        case K::Quit:
            quit_ = true;
            return false;
    }
    return true;
}

}  // namespace engine
