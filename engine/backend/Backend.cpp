/*
 * Carries the part of drawing and input that is the same with or without a window. A subclass
 * makes a renderer and passes it to attach(), which readies the draw context and the shared
 * display; its destructor calls release() while the window or surface still exists. A frame goes
 * from drawOnFrames() to the subclass's drawFrame(), which calls render() and then countShown().
 * Input goes from SDL's queue through pollEvents() to handleEvent(), which turns positions into
 * content points and keeps enough state (held mouse button, held fingers, suspended, exit sent) to
 * drop repeated or unmatched events before they reach the sink.
 */
#include "engine/backend/Backend.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/display/Display.h"
#include "engine/display/DrawContext.h"
#include "engine/runtime/Runtime.h"

namespace engine {

void SurfaceDeleter::operator()(SDL_Surface* s) const {
    SDL_FreeSurface(s);
}

// Passes on the subclass's nullptr when it cannot start; there is no fallback from a window to
// headless here.
std::unique_ptr<Backend> Backend::create(const BackendParams& params) {
    if (params.headless) return HeadlessBackend::create(params);
    return SdlBackend::create(params);
}

// Both are defined here because the header only declares DrawContext, and destroying the
// unique_ptr to it needs the full type.
Backend::Backend() = default;
Backend::~Backend() = default;

// content_ must be filled in before this call, since both the scaling and the image variant are
// computed from it.
void Backend::attach(SDL_Renderer* renderer, int pixelWidth, int pixelHeight) {
    renderer_ = renderer;
    draw_ = std::make_unique<DrawContext>(renderer);
    Display& d = display();
    d.setContentSettings(content_);
    setScaling(ContentScaling::compute(pixelWidth, pixelHeight, content_));
    // One image variant for the whole run, chosen from the first window's scale.
    d.setImageVariant(chooseImageVariant(scaling_.scale, content_));
    d.attachRenderer(renderer);
}

// The draw context and the display let go of the renderer before it is destroyed. A second call,
// or one after a failed start, finds renderer_ null and stops early.
void Backend::release() {
    draw_.reset();
    if (!renderer_) return;
    display().detachRenderer(renderer_);
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
}

// Keeps the backend's copy and the display's in step, so change the scaling through here rather
// than by assigning scaling_.
void Backend::setScaling(const ContentScaling& scaling) {
    scaling_ = scaling;
    display().setScaling(scaling);
}

bool Backend::drawFrameIfChanged() {
    // Textures made by objects belong to the attached renderer; the fingerprint walks as drawing
    // does, with this backend's renderer and scaling.
    updateOutputSize();
    display().attachRenderer(renderer_);
    display().setScaling(scaling_);
    // Taken after the size update above, so a changed output size is already part of what gets
    // compared.
    const uint64_t fingerprint = draw_->fingerprint(*stage_, scaling_);
    // mustRedraw_ starts true, so the initial shownFingerprint_ of 0 is not taken for a picture on
    // screen.
    if (!mustRedraw_ && fingerprint == shownFingerprint_) return false;
    drawFrame();
    shownFingerprint_ = fingerprint;
    mustRedraw_ = false;
    return true;
}

void Backend::countShown() {
    ++framesDrawn_;
}

void Backend::render(Stage& stage) {
    // Goes back to the default target with no clip, so state left by earlier drawing does not
    // reach this frame. The opaque black clear is what shows in the letterbox bars.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // Textures made by objects belong to the attached renderer; draw with this one.
    display().attachRenderer(renderer_);
    display().setScaling(scaling_);
    // Asked for again on each frame because a window's surface can be replaced when the window
    // changes size; nullptr means there is no surface to draw on directly.
    draw_->setTarget(drawingSurface());
    draw_->draw(stage, scaling_);
}

bool Backend::screenshot(const std::string& path) {
    SurfacePtr frame = capture();
    if (!frame) {
        log::warning("WARNING : Backend : screenshot - cannot read the frame for \"" + path + "\"");
        return false;
    }
    if (IMG_SavePNG(frame.get(), path.c_str()) != 0) {
        log::warning("WARNING : Backend : screenshot - cannot write \"" + path + "\": " + IMG_GetError());
        return false;
    }
    return true;
}

// The hooks hold a plain pointer to this backend, so the connection must be gone before the
// backend is destroyed.
Connection Backend::drawOnFrames(Runtime& rt, bool onlyChanges) {
    if (onlyChanges) return rt.addHook(FramePhase::Draw, [this] { drawFrameIfChanged(); });
    return rt.addHook(FramePhase::Draw, [this] { drawFrame(); });
}

// Empties the queue in one call. handleEvent() is virtual, so a subclass sees each event first.
void Backend::pollEvents(InputSink& sink) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(&e, sink);
}

namespace {

std::string keyName(SDL_Keycode key) {
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) return "back";
    return SDL_GetKeyName(key);
}

// Gives nullptr for an unknown orientation, and the caller then tells the sink nothing.
const char* orientationName(Sint32 sdlOrientation) {
    switch (sdlOrientation) {
        case SDL_ORIENTATION_PORTRAIT:
            return "portrait";
        case SDL_ORIENTATION_PORTRAIT_FLIPPED:
            return "portraitUpsideDown";
        case SDL_ORIENTATION_LANDSCAPE:
            return "landscapeRight";
        case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
            return "landscapeLeft";
        default:
            return nullptr;
    }
}

// The lowest touch id from 1 up that no finger holds.
template <typename Fingers>
int freeFingerId(const Fingers& fingers) {
    // With ids 1 and 3 held this gives 2. It must run before the new finger is stored, or that
    // finger's own entry would count as taken. The loop ends because the map is finite.
    for (int id = 1;; ++id) {
        bool taken = false;
        for (const auto& [sdlFinger, held] : fingers) taken = taken || held.id == id;
        if (!taken) return id;
    }
}

}  // namespace

void Backend::handleEvent(const void* event, InputSink& sink) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(event);
    // Takes output pixels, not window coordinates, which is why mouse positions pass through
    // windowToPixels() first while finger positions are scaled directly.
    auto touchAt = [&](int id, TouchPhase phase, Point px, Uint32 timestamp) {
        Point c = scaling_.windowToContent(px.x, px.y);
        sink.touch(TouchEvent{id, phase, c.x, c.y, clock_ ? clock_->nowMs() : double(timestamp)});
    };
    auto touch = [&](TouchPhase phase, double wx, double wy, Uint32 timestamp) {
        touchAt(0, phase, windowToPixels(wx, wy), timestamp);
    };
    // Finger positions are fractions of the window, which covers the output's pixels.
    auto finger = [&](const SDL_TouchFingerEvent& f, TouchPhase phase) {
        if (f.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse, already seen as the mouse
        auto it = fingers_.find(f.fingerId);
        if (phase == TouchPhase::began) {
            // A second press of a finger already down is ignored, so it keeps its id and the sink
            // gets one began.
            if (it != fingers_.end()) return;
            it = fingers_.emplace(f.fingerId, Finger{freeFingerId(fingers_), {}}).first;
        } else if (it == fingers_.end()) {
            return;  // went down before the window saw it
        }
        // Works on a copy, because the map entry may be erased before the touch is sent. By the
        // time the sink runs, the id of a lifted finger is already free. An f.x of 0.5 on an
        // output 640 pixels wide becomes pixel 320.
        Finger held = it->second;
        held.pixels = {f.x * scaling_.pixelWidth, f.y * scaling_.pixelHeight};
        if (phase == TouchPhase::ended || phase == TouchPhase::cancelled)
            fingers_.erase(it);
        else
            it->second = held;
        touchAt(held.id, phase, held.pixels, f.timestamp);
    };
    // Several SDL events can mean the same change, such as a window close followed by SDL_QUIT.
    // The flags let through one suspend until the next resume, no resume without a suspend, and a
    // single exit.
    auto lifecycle = [&](LifecycleEvent what) {
        if (what == LifecycleEvent::suspend) {
            if (suspended_) return;
            suspended_ = true;
        } else if (what == LifecycleEvent::resume) {
            if (!suspended_) return;
            suspended_ = false;
        } else {
            if (exitSent_) return;
            exitSent_ = true;
        }
        sink.lifecycle(what);
    };
    switch (e.type) {
        case SDL_FINGERDOWN:
            finger(e.tfinger, TouchPhase::began);
            break;
        case SDL_FINGERMOTION:
            finger(e.tfinger, TouchPhase::moved);
            break;
        case SDL_FINGERUP:
            finger(e.tfinger, TouchPhase::ended);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // a finger, already seen as one
            // Only the left button makes touches, and a press while it is already down is dropped,
            // so each began is paired with one ended or cancelled.
            if (e.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
            mouseDown_ = true;
            touch(TouchPhase::began, e.button.x, e.button.y, e.button.timestamp);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // Motion with no button held is hovering, which has no touch counterpart.
            if (mouseDown_) touch(TouchPhase::moved, e.motion.x, e.motion.y, e.motion.timestamp);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            touch(TouchPhase::ended, e.button.x, e.button.y, e.button.timestamp);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped, so a key held down gives one down and one up.
            if (e.key.repeat) break;
            sink.key(
                KeyEvent{keyName(e.key.keysym.sym), e.type == SDL_KEYDOWN ? KeyPhase::down : KeyPhase::up});
            break;
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            lifecycle(LifecycleEvent::exit);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            lifecycle(LifecycleEvent::suspend);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            lifecycle(LifecycleEvent::resume);
            break;
        case SDL_DISPLAYEVENT:
            if (e.display.event == SDL_DISPLAYEVENT_ORIENTATION)
                if (const char* name = orientationName(e.display.data1)) sink.orientation(name);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                    lifecycle(LifecycleEvent::suspend);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    mustRedraw_ = true;
                    lifecycle(LifecycleEvent::resume);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    lifecycle(LifecycleEvent::exit);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST: {
                    // Presses the window will never see released.
                    if (mouseDown_) {
                        // Cleared before the sink is told, so a release that still arrives later
                        // is ignored instead of following the cancel with an ended.
                        mouseDown_ = false;
                        int mx = 0, my = 0;
                        SDL_GetMouseState(&mx, &my);
                        touch(TouchPhase::cancelled, mx, my, e.window.timestamp);
                    }
                    // The map is emptied before any cancel is sent. A late motion or lift of these
                    // fingers then finds no entry and is dropped, and the sink's callbacks cannot
                    // disturb this loop.
                    auto down = std::move(fingers_);
                    fingers_.clear();
                    for (const auto& [sdlFinger, held] : down)
                        touchAt(held.id, TouchPhase::cancelled, held.pixels, e.window.timestamp);
                    break;
                }
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    mustRedraw_ = true;
                    // SDL can send both events for one resize. updateOutputSize() returns false
                    // once the size is in force, so the second does not notify the sink again.
                    if (updateOutputSize()) sink.resized(scaling_);
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                    mustRedraw_ = true;  // what the window showed may be gone
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

}  // namespace engine
