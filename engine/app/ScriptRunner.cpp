#include "engine/app/ScriptRunner.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/backend/Backend.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/Motion.h"
#include "engine/native/NotificationEvents.h"
#include "engine/net/Http.h"
#include "engine/runtime/Runtime.h"

namespace engine {

namespace {

constexpr int kScriptTouchId = 0;  // the mouse's touch
// A chain of requests (an answer that starts the next one a frame later) is over only after a few
// quiet frames in a row.
constexpr int kQuietFrames = 10;

double realMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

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
                    if (elapsed + 1e-6 < c.ms) return;
                    break;
                case Phase::Tapping:  // the touch began a frame ago; it ends now
                    touch(input::TouchPhase::ended, c.x1, c.y1);
                    phase_ = Phase::Idle;
                    return;
                case Phase::Dragging: {
                    double t = c.ms <= 0 ? 1 : std::min(1.0, elapsed / c.ms);
                    double x = c.x1 + (c.x2 - c.x1) * t, y = c.y1 + (c.y2 - c.y1) * t;
                    if (t < 1) {
                        touch(input::TouchPhase::moved, x, y);
                        return;
                    }
                    touch(input::TouchPhase::moved, c.x2, c.y2);
                    touch(input::TouchPhase::ended, c.x2, c.y2);
                    phase_ = Phase::Idle;
                    return;
                }
                case Phase::WaitingNet:
                    quietFrames_ = net::http().pendingCount() == 0 ? quietFrames_ + 1 : 0;
                    if (quietFrames_ < kQuietFrames && realMs() < netDeadline_) {
                        // Virtual frames are fast; the far end answers in real time.
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                        return;
                    }
                    break;
                case Phase::Idle:
                    break;
            }
            phase_ = Phase::Idle;
        }
        if (next_ >= script_.commands.size() || quitRequested()) return;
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
            netDeadline_ = realMs() + c.ms;
            quietFrames_ = 0;
            return false;
        case K::Tap:
            touch(input::TouchPhase::began, c.x1, c.y1);
            phase_ = Phase::Tapping;
            return false;
        case K::Drag:
            touch(input::TouchPhase::began, c.x1, c.y1);
            phase_ = Phase::Dragging;
            return false;
        case K::Key: {
            input::KeyEvent down{c.text, input::KeyPhase::down};
            input::KeyEvent up{c.text, input::KeyPhase::up};
            input::router().inject(down);
            input::router().inject(up);
            return false;
        }
        case K::Touch:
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
        case K::DeviceToken:
            native::raiseDeviceToken(c.text);
            return true;
        case K::Push:
            native::raiseRemotePush(c.text);
            return true;
        case K::Screenshot:
            // A review run that silently lost its pictures would look like a good one.
            if (backend_ && !backend_->screenshot(c.text)) {
                failure_ = "script line " + std::to_string(c.line) + ": the screenshot " + c.text +
                           " could not be written";
                return false;
            }
            return true;
        case K::Quit:
            quit_ = true;
            return false;
    }
    return true;
}

}  // namespace engine
