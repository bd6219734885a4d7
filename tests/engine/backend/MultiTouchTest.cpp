// A touchscreen's fingers through the backend: each finger is a touch of its own id, the mouse
// that SDL makes up from a finger is not a second touch, and a window that loses the focus
// cancels every finger still down; then a pinch of two fingers through the router.

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/backend/Backend.h"
#include "engine/core/Clock.h"
#include "engine/display/Display.h"
#include "engine/display/Shapes.h"
#include "engine/input/BackendInput.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

struct Fingers : InputSink {
    std::vector<TouchEvent> touches;
    void touch(const TouchEvent& e) override { touches.push_back(e); }
};

void pushFinger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
}

class MultiTouch : public ::testing::Test {
  protected:
    void SetUp() override {
        display().reset();
        Runtime::reset();
        input::router().reset();
        // 640 x 480: content at scale 1, 160 pixels of letterbox left and right.
        backend =
            Backend::create({.headless = true, .windowWidth = 640, .windowHeight = 480, .clock = &clock});
        ASSERT_NE(backend, nullptr);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        input::router().reset();
        backend.reset();
        display().reset();
    }
    VirtualClock clock;
    std::unique_ptr<Backend> backend;
};

}  // namespace

TEST_F(MultiTouch, FingersAreTouchesOfTheirOwnIds) {
    Fingers f;
    pushFinger(SDL_FINGERDOWN, 901, 0.5f, 0.5f);
    pushFinger(SDL_FINGERDOWN, 17, 0.25f, 0.25f);
    pushFinger(SDL_FINGERMOTION, 901, 0.75f, 0.5f);
    pushFinger(SDL_FINGERMOTION, 55, 0.1f, 0.1f);  // never went down here: nobody's
    SDL_Event synthetic{};
    synthetic.type = SDL_MOUSEBUTTONDOWN;
    synthetic.button.which = SDL_TOUCH_MOUSEID;
    synthetic.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&synthetic);
    pushFinger(SDL_FINGERUP, 901, 0.75f, 0.5f);
    pushFinger(SDL_FINGERDOWN, 3, 0.5f, 1.0f);                     // takes the lowest free id again
    pushFinger(SDL_FINGERDOWN, 4, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);  // the mouse as a finger
    backend->pollEvents(f);

    struct Expect {
        int id;
        TouchPhase phase;
        double x, y;
    } expected[] = {{1, TouchPhase::began, 160, 240},
                    {2, TouchPhase::began, 0, 120},
                    {1, TouchPhase::moved, 320, 240},
                    {1, TouchPhase::ended, 320, 240},
                    {1, TouchPhase::began, 160, 480}};
    ASSERT_EQ(f.touches.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(f.touches[i].id, expected[i].id) << i;
        EXPECT_EQ(f.touches[i].phase, expected[i].phase) << i;
        EXPECT_DOUBLE_EQ(f.touches[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(f.touches[i].y, expected[i].y) << i;
    }

    // Losing the window cancels both fingers still down, where they were last.
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&lost);
    pushFinger(SDL_FINGERUP, 17, 0.25f, 0.25f);  // already cancelled: nothing more
    f.touches.clear();
    backend->pollEvents(f);
    ASSERT_EQ(f.touches.size(), 2u);
    for (const auto& t : f.touches) EXPECT_EQ(t.phase, TouchPhase::cancelled);
    EXPECT_DOUBLE_EQ(f.touches[0].x + f.touches[1].x, 0 + 160);
}

TEST_F(MultiTouch, TwoFingersReachTheRouterAndHoldFocusEach) {
    auto left = Rect::create({.x = 80, .y = 240, .width = 160, .height = 480});
    auto right = Rect::create({.x = 240, .y = 240, .width = 160, .height = 480});
    backend->stage().insert(left);
    backend->stage().insert(right);
    input::router().setRoot(backend->stageRef());
    std::vector<std::pair<char, int>> seen;
    auto listen = [&](const std::shared_ptr<Rect>& r, char name) {
        std::weak_ptr<Rect> weak = r;
        return input::addTouchListener(r, [&seen, weak, name](const input::TouchEvent& e) {
            if (e.isBegan()) input::setFocus(weak.lock(), e.id);
            seen.push_back({name, e.id});
            return true;
        });
    };
    Connection a = listen(left, 'L'), b = listen(right, 'R');
    input::RouterSink sink;
    pushFinger(SDL_FINGERDOWN, 100, 0.375f, 0.5f);  // content x 80: the left half
    pushFinger(SDL_FINGERDOWN, 200, 0.625f, 0.5f);  // content x 240: the right half
    pushFinger(SDL_FINGERMOTION, 100, 0.6f, 0.5f);  // over the right half, still the left's
    pushFinger(SDL_FINGERMOTION, 200, 0.3f, 0.5f);
    backend->pollEvents(sink);
    EXPECT_EQ(input::router().queuedCount(), 4u);
    runtime().advanceFrames(1);
    EXPECT_EQ(seen, (std::vector<std::pair<char, int>>{{'L', 1}, {'R', 2}, {'L', 1}, {'R', 2}}));
    EXPECT_EQ(input::router().activeTouchCount(), 2u);
}
