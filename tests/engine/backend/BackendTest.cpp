// Backends: the headless one at any size, screenshots, SDL events turned into engine events, and
// the window backend on SDL's dummy video driver.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/display/Display.h"
#include "engine/display/DrawContext.h"
#include "engine/display/Shapes.h"
#include "engine/display/Text.h"
#include "engine/runtime/Runtime.h"
#include "tests/support/IgnoreLeaks.h"
#include "tests/support/TempDir.h"
#include "tests/support/Xvfb.h"

using namespace engine;

namespace {

// Each callback appends to a vector of its own, in the order of arrival, and nothing clears them
// between polls. Checks after a later poll therefore go on counting: the first poll of the SDL
// event test leaves touches 0 to 2, the last one adds 3 and 4.
struct Recorder : InputSink {
    std::vector<TouchEvent> touches;
    std::vector<KeyEvent> keys;
    std::vector<LifecycleEvent> phases;
    std::vector<ContentScaling> resizes;
    void touch(const TouchEvent& e) override { touches.push_back(e); }
    void key(const KeyEvent& e) override { keys.push_back(e); }
    void lifecycle(LifecycleEvent e) override { phases.push_back(e); }
    void resized(const ContentScaling& s) override { resizes.push_back(s); }
};

// SDL_Event is a union in which motion and button events keep x and y in different members, so the
// type decides which member is filled; a motion ignores button. SDL copies the event into its
// queue, so the local may go out of scope before the poll.
void pushMouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x, e.motion.y = y;
    } else {
        e.button.x = x, e.button.y = y, e.button.button = button;
    }
    SDL_PushEvent(&e);
}

void pushKey(Uint32 type, SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    SDL_PushEvent(&e);
}

// The window id stays 0 from the zero initialisation, so these events name no particular window.
void pushWindow(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
}

// display() is shared by the whole process, and a backend writes its scaling and renderer into it,
// so it is reset on both sides of each test. The runtime is not reset here: the tests that advance
// frames do that themselves.
class BackendTest : public ::testing::Test {
  protected:
    void SetUp() override { display().reset(); }
    void TearDown() override { display().reset(); }
};

}  // namespace

// The expected scale is the smaller of w / 320 and h / 480. For 1536 x 2048 that is min(4.8,
// 4.2667), so the height decides; for 480 x 480 it is min(1.5, 1), which leaves bars at the sides
// and still takes the images without a suffix.
TEST_F(BackendTest, HeadlessDrawsAnySizeAndSetsTheDisplay) {
    struct Case {
        int w, h;
        double scale;
        const char* suffix;
    } cases[] = {{320, 480, 1, ""},
                 {640, 960, 2, "-ipad"},
                 {480, 480, 1, ""},
                 {1536, 2048, 4.2666666666666666, "-ipadhd"}};
    for (auto& c : cases) {
        // The backend lives for one pass of the loop, so each size attaches to the display afresh
        // after the one before has gone.
        auto b = Backend::create({.headless = true, .windowWidth = c.w, .windowHeight = c.h});
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->headless());
        EXPECT_NEAR(display().scaling().scale, c.scale, 1e-9);
        EXPECT_EQ(display().imageSuffix(), c.suffix);
        EXPECT_EQ(display().renderer(), b->renderer());
        // A shape is placed by its centre, so this one covers the content area exactly, from 0 to
        // 320 and from 0 to 480.
        b->stage().insert(
            Rect::create({.x = 160, .y = 240, .width = 320, .height = 480, .fill = {0, 128, 255, 255}}));
        b->drawFrame();
        SurfacePtr f = b->capture();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->w, c.w);
        EXPECT_EQ(f->h, c.h);
        // The pitch is in bytes, so the step to the middle row is made on a byte pointer before
        // the cast to 32-bit pixels.
        uint32_t centre =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(f->pixels) + (c.h / 2) * f->pitch)[c.w / 2];
        // Read as alpha, red, green, blue: ff, 00, 80 (128) and ff, the fill given above.
        EXPECT_EQ(centre, 0xff0080ffu);
    }
    EXPECT_EQ(display().renderer(), nullptr);  // the last backend detached when it went
}

TEST_F(BackendTest, DrawsInTheRuntimesDrawPhase) {
    Runtime::reset();
    auto b = Backend::create({.headless = true, .windowWidth = 480, .windowHeight = 480});
    EXPECT_DOUBLE_EQ(Stage::contentWidth(), 320);
    Bounds visible = Stage::visibleBounds();
    // At scale 1 the content takes 320 of the 480 pixels, and the 80 left over on each side belong
    // to the visible area: 0 - 80 and 320 + 80.
    EXPECT_DOUBLE_EQ(visible.xMin, -80);
    EXPECT_DOUBLE_EQ(visible.xMax, 400);
    auto r = Rect::create({.x = 160, .y = 240, .width = 10, .height = 10});
    b->stage().insert(r);
    // Reads the live surface, not a copy, so each call sees the latest drawn frame. Pixel x 240 is
    // content x 160 plus the 80 of letterbox, the middle of the small rectangle; the index counts
    // whole pixels, 480 to a row.
    auto centre = [&] {
        return reinterpret_cast<uint32_t*>(
            static_cast<uint8_t*>(static_cast<HeadlessBackend&>(*b).surface()->pixels))[240 * 480 + 240];
    };
    {
        // The connection lasts until the closing brace, and with it the drawing on frames.
        Connection drawing = b->drawOnFrames(runtime());
        runtime().advanceFrames(1);
        EXPECT_EQ(centre(), 0xffffffffu);
        r->isVisible = false;
        runtime().advanceFrames(1);
        EXPECT_EQ(centre(), 0xff000000u);
        // Shown again but not drawn yet. If the frame after this block still drew, the pixel would
        // turn white; that it stays black is the proof that drawing has stopped.
        r->isVisible = true;
    }
    runtime().advanceFrames(1);
    EXPECT_EQ(centre(), 0xff000000u);  // no longer drawn on frames
    Runtime::reset();
}

TEST_F(BackendTest, ScreenshotsArePngFilesOrOneWarning) {
    auto b = Backend::create({.headless = true, .windowWidth = 200, .windowHeight = 300});
    b->stage().insert(
        Rect::create({.x = 160, .y = 240, .width = 40, .height = 40, .fill = {255, 255, 0, 255}}));
    b->drawFrame();
    testsupport::TempDir dir("plimmets-shot");
    ASSERT_TRUE(dir);
    const auto path = dir / "shot.png";
    ASSERT_TRUE(b->screenshot(path.string()));
    // Reading the file back with SDL_image proves that it is a decodable picture of the window's
    // size, not just that some file was written.
    SDL_Surface* read = IMG_Load(path.c_str());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->w, 200);
    EXPECT_EQ(read->h, 300);
    SDL_FreeSurface(read);

    // Captures only from here on, so the count of one warning belongs to the failing screenshot
    // alone.
    log::Capture capture;
    EXPECT_FALSE(b->screenshot("/nonexistent-folder/for/sure/shot.png"));
    ASSERT_EQ(capture.warnings().size(), 1u);
    // rfind with position 0 matches only at the start of the line, so this is a prefix test; what
    // follows the prefix is left open.
    EXPECT_EQ(capture.warnings()[0].rfind("WARNING : Backend : screenshot - cannot write", 0), 0u);
}

TEST_F(BackendTest, SdlEventsBecomeEngineEvents) {
    // The backend is given a pointer to this clock, so the clock is declared first and is
    // destroyed after it. Its fixed time makes the touches' timeMs exact.
    VirtualClock clock;
    clock.set(1234);
    // 480 x 480: content at scale 1, 80 pixels of letterbox left and right.
    auto b = Backend::create({.headless = true, .windowWidth = 480, .windowHeight = 480, .clock = &clock});
    ASSERT_NE(b, nullptr);
    // The SDL queue is shared by the process: events left by earlier tests or by creating the
    // backend would shift the counts below.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Recorder r;

    pushMouse(SDL_MOUSEMOTION, 10, 10);  // no press: no touch
    pushMouse(SDL_MOUSEBUTTONDOWN, 100, 50);
    pushMouse(SDL_MOUSEMOTION, 130, 60);
    pushMouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT);  // other buttons are not touches
    pushMouse(SDL_MOUSEBUTTONUP, 40, 470);
    pushMouse(SDL_MOUSEBUTTONUP, 40, 470);  // a second release is no touch
    b->pollEvents(r);
    ASSERT_EQ(r.touches.size(), 3u);
    // Window x less the 80 of letterbox gives content x: 100 becomes 20, 130 becomes 50, and 40
    // becomes -40. A release over the bar is still delivered, with a coordinate outside the
    // content.
    struct Expect {
        TouchPhase phase;
        double x, y;
    } expected[] = {{TouchPhase::began, 20, 50}, {TouchPhase::moved, 50, 60}, {TouchPhase::ended, -40, 470}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.touches[i].id, 0);
        EXPECT_EQ(r.touches[i].phase, expected[i].phase) << i;
        EXPECT_DOUBLE_EQ(r.touches[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(r.touches[i].y, expected[i].y) << i;
        EXPECT_DOUBLE_EQ(r.touches[i].timeMs, 1234);
    }

    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE, true);  // auto-repeat is dropped
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    pushKey(SDL_KEYDOWN, SDLK_AC_BACK);
    pushKey(SDL_KEYDOWN, SDLK_SPACE);
    pushKey(SDL_KEYUP, SDLK_a);
    b->pollEvents(r);
    // Six events went in and the auto-repeat was dropped. Escape and the Android back key both
    // arrive as "back".
    ASSERT_EQ(r.keys.size(), 5u);
    EXPECT_EQ(r.keys[0].keyName, "back");
    EXPECT_EQ(r.keys[0].phase, KeyPhase::down);
    EXPECT_EQ(r.keys[1].keyName, "back");
    EXPECT_EQ(r.keys[1].phase, KeyPhase::up);
    EXPECT_EQ(r.keys[2].keyName, "back");
    EXPECT_EQ(r.keys[3].keyName, "Space");
    EXPECT_EQ(r.keys[4].keyName, "A");
    EXPECT_EQ(r.keys[4].phase, KeyPhase::up);

    // Minimising suspends once, restoring resumes once; closing or quitting exits once.
    pushWindow(SDL_WINDOWEVENT_RESTORED);  // not suspended: nothing
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    pushWindow(SDL_WINDOWEVENT_RESTORED);
    pushWindow(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    b->pollEvents(r);
    // Six window and quit events leave three phases: the early restore, the second minimise and
    // the quit after the close add nothing.
    EXPECT_EQ(r.phases, (std::vector<LifecycleEvent>{LifecycleEvent::suspend, LifecycleEvent::resume,
                                                     LifecycleEvent::exit}));

    // A press the window loses is cancelled.
    pushMouse(SDL_MOUSEBUTTONDOWN, 240, 240);
    pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    pushMouse(SDL_MOUSEBUTTONUP, 240, 240);
    b->pollEvents(r);
    // Three touches from the first poll, then the press and its cancellation. The release that
    // follows the focus loss finds no press and would have been a sixth.
    ASSERT_EQ(r.touches.size(), 5u);
    EXPECT_EQ(r.touches[3].phase, TouchPhase::began);
    EXPECT_EQ(r.touches[4].phase, TouchPhase::cancelled);
}

TEST_F(BackendTest, WindowBackendOnTheDummyDriverKeepsTheLetterboxOnResize) {
    // The last argument 0 keeps a video driver that the environment has already chosen.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    auto b = SdlBackend::create({.windowWidth = 400, .windowHeight = 600, .vsync = true});
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->headless());
    EXPECT_DOUBLE_EQ(b->scaling().scale, 1.25);
    b->stage().insert(
        Rect::create({.x = 160, .y = 240, .width = 320, .height = 480, .fill = {10, 200, 30, 255}}));
    // Laid out off screen, left of the content area (as a screen parks what slides in later).
    b->stage().insert(
        Rect::create({.x = -40, .y = 240, .width = 40, .height = 40, .fill = {0, 0, 255, 255}}));
    b->drawFrame();
    SurfacePtr f = b->capture();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->w, 400);
    uint32_t p = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(f->pixels) + 300 * f->pitch)[200];
    // The mask drops the alpha byte and leaves 10, 200, 30 as 0a, c8, 1e.
    EXPECT_EQ(p & 0xffffff, 0x0ac81eu);

    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // 800 x 600 gives min(2.5, 1.25), so the scale stays 1.25. The content is then 400 pixels wide
    // and the remaining 400 are split into two bars of 200: it covers x 200 to 599.
    SDL_SetWindowSize(b->window(), 800, 600);
    Recorder r;
    b->pollEvents(r);
    b->drawFrame();  // a frame rereads the size in any case
    EXPECT_DOUBLE_EQ(b->scaling().scale, 1.25);
    EXPECT_DOUBLE_EQ(b->scaling().offsetX, 200);
    EXPECT_DOUBLE_EQ(display().scaling().offsetX, 200);
    f = b->capture();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->w, 800);
    // Takes f by reference, so it reads whichever capture f holds when it is called.
    auto at = [&](int x, int y) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(f->pixels) + y * f->pitch)[x];
    };
    // The bars stay empty: the off-screen square would stand at x 150 in the left one.
    for (int x : {100, 150, 175, 199, 600, 700}) EXPECT_EQ(at(x, 300) & 0xffffff, 0u) << x;
    // 200 and 599 are the first and last content columns; their neighbours 199 and 600 are checked
    // as bar above, so an edge off by one pixel fails.
    for (int x : {200, 400, 599}) EXPECT_EQ(at(x, 300) & 0xffffff, 0x0ac81eu) << x;
    // The visible screen the game laid out for stays what it was.
    EXPECT_DOUBLE_EQ(display().scaling().screenWidth(), 320);
    EXPECT_DOUBLE_EQ(display().scaling().screenX(), 0);
    // Touches still land where the content is drawn.
    Point c = b->scaling().windowToContent(400, 300);
    // (400 - 200) / 1.25 is 160 and 300 / 1.25 is 240: the window's middle is still the content's
    // middle.
    EXPECT_DOUBLE_EQ(c.x, 160);
    EXPECT_DOUBLE_EQ(c.y, 240);
}

// The same in a real window under an X server of the test's own, resized as a player would.
TEST_F(BackendTest, AWindowUnderXResizedKeepsItsBarsEmpty) {
    testsupport::Xvfb x;
    if (x.display().empty()) GTEST_SKIP() << "Xvfb is not installed";
    // X11 and D-Bus keep a few bytes for the life of the process: not ours to report.
    testsupport::IgnoreLeaks ignoreLeaks;
    setenv("DISPLAY", x.display().c_str(), 1);
    // Overwrites the driver, unlike the tests on the dummy driver, since this one needs a real X
    // window.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    auto b = SdlBackend::create({.windowWidth = 640, .windowHeight = 960, .vsync = false});
    ASSERT_NE(b, nullptr);
    b->stage().insert(
        Rect::create({.x = 160, .y = 240, .width = 320, .height = 480, .fill = {10, 200, 30, 255}}));
    b->stage().insert(
        Rect::create({.x = -40, .y = 240, .width = 40, .height = 40, .fill = {0, 0, 255, 255}}));

    SDL_SetWindowSize(b->window(), 960, 960);
    Recorder r;
    // An X server carries out a resize in its own time, so the loop polls and draws until the new
    // width arrives, with at most 150 waits of 20 ms, about 3 s.
    for (int i = 0; i < 150 && b->scaling().pixelWidth != 960; ++i) {
        SDL_Delay(20);
        b->pollEvents(r);
        b->drawFrame();
    }
    ASSERT_EQ(b->scaling().pixelWidth, 960);
    b->drawFrame();
    SurfacePtr f = b->capture();
    ASSERT_NE(f, nullptr);
    auto at = [&](int px, int py) {
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(f->pixels) + py * f->pitch)[px];
    };
    // Content at scale 2 from x 160 to 800; the off-screen square would stand at x 80 to 160.
    for (int px : {20, 100, 150, 810, 900}) EXPECT_EQ(at(px, 480) & 0xffffff, 0u) << px;
    for (int px : {170, 480, 790}) EXPECT_EQ(at(px, 480) & 0xffffff, 0x0ac81eu) << px;
    // The window is closed while its server still runs; x would end only at the end of the test.
    b.reset();
    unsetenv("DISPLAY");
    // Sets the dummy driver again by force: a later test that sets it without overwriting would
    // otherwise inherit x11.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
}

namespace {

// A picture drawn by code into a texture of its own, changed in place as a web page's is.
struct Painted : DisplayObject {
    RendererTexture texture;
    void paint(uint32_t argb) {
        // Sixteen pixels fill the 4 x 4 texture. The 16 passed to SDL_UpdateTexture is something
        // else, the bytes in a row: 4 pixels of 4 bytes.
        std::vector<uint32_t> pixels(16, argb);
        SDL_UpdateTexture(texture.get(), nullptr, pixels.data(), 16);
        // The texture's handle stays the same when its pixels are replaced, so the change has to
        // be announced.
        texture.markChanged();
    }
    void drawSelf(DrawContext& context, const Affine& m, double alpha) override {
        context.drawTexture(m, texture.get(), SDL_Rect{0, 0, 4, 4}, -10, -10, 10, 10,
                            Color{255, 255, 255, 255}, alpha);
    }
};

}  // namespace

// A window shows a frame only when its picture changed: each kind of change draws once, an
// unchanged frame draws nothing, and a window uncovered or resized draws again.
TEST_F(BackendTest, AWindowShowsOnlyFramesWhosePictureChanged) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    Runtime::reset();
    auto b = SdlBackend::create({.windowWidth = 320, .windowHeight = 480, .vsync = false});
    ASSERT_NE(b, nullptr);
    auto square = Rect::create({.x = 100, .y = 100, .width = 40, .height = 40, .fill = {200, 40, 40, 255}});
    auto label = Text::create({.text = "12", .size = 20, .x = 160, .y = 300});
    auto group = Group::create();
    // The square sits inside a group so that scaling the group changes the picture while the
    // square's own fields stay the same.
    group->insert(square);
    b->stage().insert(group);
    b->stage().insert(label);
    auto painted = std::make_shared<Painted>();
    painted->texture.set(
        SDL_CreateTexture(b->renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 4, 4));
    painted->paint(0xff0000ff);
    painted->x = 200, painted->y = 200;
    b->stage().insert(painted);
    Connection drawing = b->drawOnFrames(runtime(), true);
    // Advances one frame and returns by how much the count of drawn frames grew, 1 or 0, so the
    // checks do not depend on the running total.
    auto shown = [&] {
        const int64_t before = b->framesDrawn();
        runtime().advanceFrames(1);
        return b->framesDrawn() - before;
    };
    EXPECT_EQ(shown(), 1);  // the first frame
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(shown(), 0);

    // The changes run in this order and their effects add up. The square is moved, faded and
    // recoloured before it is hidden, and the label is altered before it is removed, because a
    // change to something no longer drawn would leave the picture as it was.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"moved", [&] { square->x += 1; }},
        {"a group scaled", [&] { group->xScale = 1.5; }},
        {"faded", [&] { square->alpha = 0.5; }},
        {"recoloured",
         [&] {
             square->fill = {20, 200, 40, 255};
         }},
        {"new text of the same size", [&] { label->setText("13"); }},
        {"text recoloured",
         [&] {
             label->color = {255, 200, 0, 255};
         }},
        {"hidden", [&] { square->isVisible = false; }},
        {"added", [&] { b->stage().insert(Rect::create({.x = 10, .y = 10, .width = 5, .height = 5})); }},
        {"removed", [&] { label->removeSelf(); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        EXPECT_EQ(shown(), 1) << what;
        // The second frame shows that a change is used up by one drawing and does not keep the
        // window redrawing.
        EXPECT_EQ(shown(), 0) << what << ", then nothing";
    }

    Recorder r;
    // Nothing in the scene changes here, so the event alone has to cause the drawing, and the poll
    // must come before the frame for the backend to learn of it.
    for (Uint8 event : {Uint8(SDL_WINDOWEVENT_EXPOSED), Uint8(SDL_WINDOWEVENT_SIZE_CHANGED)}) {
        pushWindow(event);
        b->pollEvents(r);
        EXPECT_EQ(shown(), 1) << int(event);
        EXPECT_EQ(shown(), 0) << int(event);
    }
    drawing.disconnect();
    Runtime::reset();
}
