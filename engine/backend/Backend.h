#pragma once
// Backends: where the stage is drawn and where input comes from. The headless backend draws with
// SDL's software renderer onto a surface (no window, any size); the SDL backend opens a window
// with the accelerated renderer (falling back to the software one). Both turn SDL events into
// plain engine events for an InputSink.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/display/ContentScaling.h"
#include "engine/display/Group.h"
#include "engine/runtime/Connection.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class Clock;
class DrawContext;
class Runtime;

enum class TouchPhase { began, moved, ended, cancelled };

// Positions in content points. The mouse is touch 0; fingers on a touchscreen are 1, 2, ... (the
// lowest number free when the finger comes down).
struct TouchEvent {
    int id = 0;
    TouchPhase phase = TouchPhase::began;
    double x = 0;
    double y = 0;
    double timeMs = 0;
};

enum class KeyPhase { down, up };

// The key's name: "back" for Escape and the Android back key, else SDL's name of the key
// ("Space", "Return", "A", "Left", ...).
struct KeyEvent {
    std::string keyName;
    KeyPhase phase = KeyPhase::down;
};

enum class LifecycleEvent { suspend, resume, exit };

class InputSink {
  public:
    virtual ~InputSink() = default;
    virtual void touch(const TouchEvent&) {}
    virtual void key(const KeyEvent&) {}
    virtual void lifecycle(LifecycleEvent) {}
    // The display turned: "portrait", "portraitUpsideDown", "landscapeLeft" or "landscapeRight".
    virtual void orientation(const std::string&) {}
    // The window changed size; the new scaling is already in force.
    virtual void resized(const ContentScaling&) {}
};

struct BackendParams {
    bool headless = false;
    // Window size in pixels; 0 picks the default: 320 x 480 headless, else the largest of 1, 2 or
    // 3 times 320 x 480 that fits the desktop.
    int windowWidth = 0;
    int windowHeight = 0;
    std::string title = "Plimmets";
    bool vsync = true;  // window only
    // Stamps touch events with this clock's time; SDL's event time when absent.
    const Clock* clock = nullptr;
    ContentSettings content{};
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

class Backend {
  public:
    // The backend asked for; nullptr with one WARNING line when it cannot start. Creating a
    // backend sets the display's scaling and image variant and attaches its renderer.
    static std::unique_ptr<Backend> create(const BackendParams& params);
    virtual ~Backend();

    virtual bool headless() const = 0;
    SDL_Renderer* renderer() const { return renderer_; }
    Stage& stage() { return *stage_; }
    const std::shared_ptr<Stage>& stageRef() const { return stage_; }
    const ContentScaling& scaling() const { return scaling_; }
    // The context that draws the stage (for recording what it draws).
    DrawContext& drawContext() { return *draw_; }

    // Clears to the letterbox colour, draws the stage and shows the frame.
    virtual void drawFrame(Stage& stage) = 0;
    void drawFrame() { drawFrame(*stage_); }
    // The last frame drawn, as 32-bit ARGB; nullptr when nothing can be read.
    virtual SurfacePtr capture() = 0;
    // Writes the last frame drawn as a PNG; false (with one WARNING line) when that fails.
    bool screenshot(const std::string& path);

    // Turns waiting SDL events into engine events.
    void pollEvents(InputSink& sink);

    // Draws the backend's stage in the draw phase of every frame of the runtime until the
    // connection goes. With `onlyChanges`, a frame that would show the picture already on screen
    // (the same fingerprint, no window uncovered or resized since) is neither drawn nor shown.
    Connection drawOnFrames(Runtime& runtime, bool onlyChanges = false);
    // Draws and shows the frame unless it would show the picture already on screen; true when it
    // drew.
    bool drawFrameIfChanged();
    // Frames drawn and shown by drawFrame() and drawFrameIfChanged() so far.
    int64_t framesDrawn() const { return framesDrawn_; }

  protected:
    Backend();
    void setScaling(const ContentScaling& scaling);
    // Hands one SDL event to the sink; the SDL backend adds window handling.
    virtual void handleEvent(const void* sdlEvent, InputSink& sink);
    // Window coordinates (the mouse's) to output pixels.
    virtual Point windowToPixels(double wx, double wy) const { return {wx, wy}; }
    // Called when the window changed size: rereads the output size; true when it changed.
    virtual bool updateOutputSize() { return false; }
    // Makes the draw context for the renderer and puts the display in this backend's terms.
    void attach(SDL_Renderer* renderer, int pixelWidth, int pixelHeight);
    // Draws the stage into the renderer's current target (no present).
    void render(Stage& stage);
    // Counts a frame drawn and shown.
    void countShown();
    // The surface the software renderer draws onto, when there is one.
    virtual SDL_Surface* drawingSurface() { return nullptr; }
    void release();  // detaches and destroys the renderer

    SDL_Renderer* renderer_ = nullptr;
    std::shared_ptr<Stage> stage_ = Stage::create();
    ContentScaling scaling_;
    ContentSettings content_;
    const Clock* clock_ = nullptr;
    bool mouseDown_ = false;
    struct Finger {
        int id = 0;    // our touch id
        Point pixels;  // where it was last
    };
    std::map<int64_t, Finger> fingers_;  // by SDL's finger id, while it is down
    bool suspended_ = false;
    bool exitSent_ = false;
    std::unique_ptr<DrawContext> draw_;
    int64_t framesDrawn_ = 0;
    uint64_t shownFingerprint_ = 0;
    bool mustRedraw_ = true;  // nothing shown yet, or the window lost what it showed
};

}  // namespace engine
