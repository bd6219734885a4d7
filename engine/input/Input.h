#pragma once
// The input router: turns touches and keys into calls on listeners.
//
// Touches. A touch event goes to the object that holds the focus of its touch id, when one
// does; otherwise it is hit-tested against the root (normally the stage) front to back and
// offered to each object found in turn, until one listener answers true (handled). Focus is per
// touch id (setFocus(object, id)) or for every touch (setFocus(object)); the focus of a touch id
// wins over the focus for every touch, and both end when the touch ends or is cancelled. A
// capture on an object sees every touch meant for it or anything inside it before they do, and
// may take the touch (the scroll view uses one to take drags from the buttons it holds).
//
// Taps. A touch that ends without ever having moved more than kTapSlop points from where it
// began is also a tap, offered to the tap listeners of the objects under it; a second tap within
// kDoubleTapMs and kDoubleTapSlop of the previous one counts 2, and so on.
//
// Keys. Every key listener gets every key event; the event counts as handled when one of them
// answered true. An unhandled release of the "back" key runs the default back action (the
// platform's: leaving the application). A key filter hears a key before them, the latest filter
// first: one that answers true takes the key from the listeners and the default action (a
// dialog or a page over the whole game takes the back key so).
//
// Listeners are held by their handles (Connection) and never called for an object that was
// removed. Events injected with inject() are routed at the start of the next frame (the
// runtime's input hook); dispatchTouch() and dispatchKey() route at once.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/display/Group.h"
#include "engine/input/HandlerList.h"
#include "engine/input/HitTest.h"
#include "engine/input/InputEvents.h"
#include "engine/runtime/Connection.h"

namespace engine {
class Runtime;
}

namespace engine::input {

using TouchListener = std::function<bool(const TouchEvent&)>;
using TapListener = std::function<bool(const TapEvent&)>;
using KeyListener = std::function<bool(const KeyEvent&)>;

inline constexpr double kTapSlop = 10;        // points a tap may stray from where it began
inline constexpr double kDoubleTapMs = 300;   // longest pause between the taps of a double tap
inline constexpr double kDoubleTapSlop = 10;  // farthest apart the taps of a double tap may be

class Router {
  public:
    Router();
    ~Router();
    Router(const Router&) = delete;
    Router& operator=(const Router&) = delete;

    // The tree that touches are hit-tested against.
    void setRoot(std::shared_ptr<Group> root) { root_ = std::move(root); }
    const std::shared_ptr<Group>& root() const { return root_; }

    // --- listeners
    Connection addTouchListener(const DisplayObjectRef& object, TouchListener listener);
    Connection addTapListener(const DisplayObjectRef& object, TapListener listener);
    // Runs before the listeners of the target and of every object between it and this one,
    // outermost capture first; answering true takes the event from them.
    Connection addTouchCapture(const DisplayObjectRef& object, TouchListener listener);
    Connection addKeyListener(KeyListener listener);
    Connection addKeyFilter(KeyListener filter);
    void setDefaultBackAction(std::function<void()> action) { defaultBack_ = std::move(action); }

    // --- focus
    // With a touch id: that touch's later phases go to the object wherever the finger goes;
    // nullptr gives them back to hit-testing. Without one: every touch, present and to come.
    void setFocus(const DisplayObjectRef& object, std::optional<int> touchId = std::nullopt);
    // Moves an active touch to the object: the object that held it gets the phase "cancelled".
    void takeFocus(const DisplayObjectRef& object, int touchId);
    DisplayObjectRef focus(int touchId) const;

    // --- layers and blocking
    // While the handle lives, nothing behind the layer (in drawing order) gets a touch or tap.
    Connection addModalLayer(const DisplayObjectRef& layer);
    // While the handle lives, new touches are swallowed (a focused touch goes on to its holder).
    Connection blockTouches();
    bool touchesBlocked() const { return !blocks_.empty(); }
    // Whether the object's mask clips hits on it and its children (it does by default).
    void setHitTestMasked(const DisplayObjectRef& object, bool masked);

    // --- routing
    void inject(TouchEvent event);  // routed at the start of the next frame
    void inject(KeyEvent event);
    void processQueued();  // the runtime's input hook
    size_t queuedCount() const { return queue_.size(); }
    // Route at once; true when a listener handled the event (or a focus, a modal layer or a block
    // swallowed it).
    bool dispatchTouch(TouchEvent event);
    bool dispatchKey(KeyEvent event);
    // Offers the event to the touch listeners of that one object.
    bool dispatchTouchTo(const DisplayObjectRef& object, TouchEvent event);

    HitResult objectsAt(double x, double y) const;
    // Whether touches reach listeners (or captures) of the object itself.
    bool takesTouches(const DisplayObject& object) const;
    size_t activeTouchCount() const { return touches_.size(); }
    bool isTouchActive(int touchId) const { return touches_.count(touchId) > 0; }

    // Makes the current runtime call processQueued() at the start of each frame (again after the
    // runtime was replaced). inject() does it by itself.
    void attachToRuntime();
    // Forgets every listener, touch, focus, layer and queued event (tests).
    void reset();

  private:
    struct ObjectListeners {
        std::weak_ptr<DisplayObject> object;
        HandlerList<TouchListener> touch;
        HandlerList<TouchListener> capture;
        HandlerList<TapListener> tap;
    };
    struct ActiveTouch {
        double xStart = 0, yStart = 0;
        double x = 0, y = 0;      // where it was last
        bool strayed = false;     // moved beyond kTapSlop at some point: not a tap
        bool suppressed = false;  // swallowed until it ends
        bool hasFocus = false;
        std::weak_ptr<DisplayObject> focus{};
    };
    struct LastTap {
        double x = 0, y = 0, time = 0;
        int count = 0;
    };
    struct Scope : ConnectionSlot {
        std::function<void(Scope*)> onDisconnect;
        bool done = false;
        void disconnect() override {
            if (done) return;
            done = true;
            if (onDisconnect) onDisconnect(this);
        }
        bool connected() const override { return !done; }
    };
    struct ModalLayer {
        std::weak_ptr<DisplayObject> layer;
        std::shared_ptr<Scope> scope;
    };

    ObjectListeners* listenersOf(const DisplayObject* object);
    ObjectListeners& listenersFor(const DisplayObjectRef& object);
    void prune();
    HitTestRules rules() const;

    // Listeners of one object, until one answers true.
    bool callTouch(const DisplayObjectRef& object, TouchEvent& event);
    bool callCaptures(const DisplayObjectRef& primary, TouchEvent& event);
    void routeTap(const TouchEvent& ended, bool mayHitTest);
    double stamp(double time) const;

    std::shared_ptr<Group> root_;
    std::unordered_map<const DisplayObject*, std::unique_ptr<ObjectListeners>> listeners_;
    size_t addsSincePrune_ = 0;
    HandlerList<KeyListener> keyListeners_, keyFilters_;
    std::function<void()> defaultBack_;

    std::unordered_map<int, ActiveTouch> touches_;
    bool hasGlobalFocus_ = false;
    std::weak_ptr<DisplayObject> globalFocus_;
    LastTap lastTap_;

    std::vector<ModalLayer> modal_;
    std::vector<std::shared_ptr<Scope>> blocks_;
    std::unordered_map<const DisplayObject*, std::weak_ptr<DisplayObject>> unmasked_;

    std::deque<std::variant<TouchEvent, KeyEvent>> queue_;
    const Runtime* attached_ = nullptr;
    Connection hook_;
};

// The process's router.
Router& router();

// Shorthands on the process's router.
inline Connection addTouchListener(const DisplayObjectRef& object, TouchListener listener) {
    return router().addTouchListener(object, std::move(listener));
}
inline Connection addTapListener(const DisplayObjectRef& object, TapListener listener) {
    return router().addTapListener(object, std::move(listener));
}
inline Connection addKeyListener(KeyListener listener) {
    return router().addKeyListener(std::move(listener));
}
inline Connection addKeyFilter(KeyListener filter) {
    return router().addKeyFilter(std::move(filter));
}
// A key filter that takes the back key (press and release) while the handle lives; the release
// runs the action.
Connection takeBackKey(std::function<void()> onRelease);
inline void setFocus(const DisplayObjectRef& object, std::optional<int> touchId = std::nullopt) {
    router().setFocus(object, touchId);
}

}  // namespace engine::input
