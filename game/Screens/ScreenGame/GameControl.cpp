/*
 * Installs touch, d-pad or tilt controls on display objects and turns their raw input into named
 * events on the global dispatcher. addControl picks the kind by its type text, Installer builds
 * and wires it, and a list shared by the whole module records which control belongs to which
 * target. From then on the listeners update the control's own state and send a renamed copy of the
 * input event. The d-pad adds a layer of its own: its arrows send d-pad events, with timed repeats
 * while held, which the combined control passes on together with its action buttons. Listeners and
 * timers hold their owner weakly, so they don't keep it alive.
 */
#include "game/Screens/ScreenGame/GameControl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/input/Motion.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVTable.h"

namespace game::GameControl {

using engine::DisplayObjectRef;
using engine::Table;
using engine::Value;

namespace {

// The controls installed, by target; entries of targets that are gone are dropped as we go.
struct Installed {
    // The target is held weakly and the control strongly: an entry keeps its control alive but not
    // the object it is installed on.
    std::weak_ptr<engine::DisplayObject> target;
    std::shared_ptr<Control> control;
};

std::vector<Installed>& installed() {
    static std::vector<Installed> list;
    return list;
}

// An entry goes when its target is destroyed, and also when the target still has owners but is no
// longer alive on the display. Dropping it may destroy the control.
void prune() {
    std::erase_if(installed(), [](const Installed& i) {
        auto t = i.target.lock();
        return !t || !t->isAlive();
    });
}

void setControl(const DisplayObjectRef& target, std::shared_ptr<Control> control) {
    prune();
    auto& list = installed();
    // Keeps one entry per target: a second control on the same target takes the place of the first
    // in the list.
    std::erase_if(list, [&](const Installed& i) { return i.target.lock() == target; });
    list.push_back({target, std::move(control)});
}

// Finds the entry by control, not target, as a control calls this on itself. The erased entry may
// hold the last reference to that control, so callers make this their final step and touch no
// member afterwards.
void clearControl(const Control* control) {
    std::erase_if(installed(), [&](const Installed& i) { return i.control.get() == control; });
}

// The event sent on under another name: a copy, so the other listeners of the original see it
// unchanged.
Table renamed(const Table& event, const char* name) {
    Table copy = qv::QVTable::merge(Table(), event);
    copy.set("name", name);
    return copy;
}

// The image of a d-pad piece from its sheet and description.
std::shared_ptr<engine::Image> pieceImage(const SheetSource& sheetSource, const SheetInfoSource& infoSource,
                                          const std::string& frame, const std::string& piece) {
    std::shared_ptr<engine::ImageSheet> sheet;
    qv::SheetInfoRef info;
    // A file name loads the sheet and its description together, and a description given as an
    // object then serves just for its name. A ready sheet is used as it is, with its description
    // looked up by name or taken directly.
    if (auto* file = std::get_if<std::string>(&sheetSource)) {
        std::string name =
            std::holds_alternative<std::string>(infoSource)
                ? std::get<std::string>(infoSource)
                : (std::get<qv::SheetInfoRef>(infoSource) ? std::get<qv::SheetInfoRef>(infoSource)->name()
                                                          : std::string());
        if (!file->empty() && !name.empty()) std::tie(sheet, info) = qv::newImageSheet(*file, name);
    } else {
        sheet = std::get<std::shared_ptr<engine::ImageSheet>>(sheetSource);
        if (auto* name = std::get_if<std::string>(&infoSource))
            info = qv::scaledImageSheet(*name);
        else
            info = std::get<qv::SheetInfoRef>(infoSource);
    }
    std::shared_ptr<engine::Image> image;
    // An empty frame name, an unknown sheet or a null description all leave the image null and end
    // in the assertion below, so a piece is never returned without an image.
    if (sheet && info && !frame.empty()) image = qv::imageFromImageSheet(sheet, info, frame);
    engine::qvAssert(image != nullptr,
                     "ERROR : GameControl : newDPad - the " + piece + " has no image to draw");
    return image;
}

// A spec is either a bare type name or a parameter record that carries its type as a field.
const std::string& typeOf(const ControlSpec& spec) {
    return std::visit(
        [](const auto& s) -> const std::string& {
            if constexpr (std::is_same_v<std::decay_t<decltype(s)>, std::string>)
                return s;
            else
                return s.type;
        },
        spec);
}

// The record of the kind asked for: the one given, or that kind's defaults with the given
// record's event.
template <typename Params>
Params recordFor(const ControlSpec& spec) {
    // The type text, not the record's kind, decides what is built. When the two differ, or just a
    // name was given, the defaults of the requested kind are used and the event is the one field
    // carried over from a record.
    if (auto* p = std::get_if<Params>(&spec)) return *p;
    Params p;
    std::visit(
        [&](const auto& s) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(s)>, std::string>) p.event = s.event;
        },
        spec);
    return p;
}

}  // namespace

Control::~Control() = default;

// ---------------------------------------------------------------- touch

void TouchControl::removeControl() {
    // The listeners go first and the list entry last, since clearing the entry may destroy this
    // object.
    touch_.disconnect();
    tap_.disconnect();
    clearControl(this);
}

// The position is empty, not zero, until the first touch, so a reader can tell "not touched yet"
// from the corner of the screen.
void TouchControl::initializeControl() {
    x.reset();
    y.reset();
}

// ---------------------------------------------------------------- the d-pad

void ArrowButton::setPressed(bool flag) {
    pressed = flag;
    // One of the two images shows at a time; both stay inserted, so a press is a change of
    // visibility.
    if (atRest_) atRest_->isVisible = !flag;
    if (pressedImage_) pressedImage_->isVisible = flag;
}

bool ArrowButton::containsPoint(double cx, double cy) const {
    engine::Point local = contentToLocal(cx, cy);
    engine::Bounds b = contentBounds();
    // Measures from the button's local origin and takes just the size from the bounds. With a
    // width of 40, a local x of 19 is inside, while 20, right on the edge, is outside.
    return std::fabs(local.x) < b.width() / 2 && std::fabs(local.y) < b.height() / 2;
}

std::shared_ptr<DPad> DPad::create(const DPadParams& params) {
    std::shared_ptr<DPad> pad(new DPad());
    pad->holdDelayTime = params.holdDelayTime;
    pad->holdRefreshTime = params.holdRefreshTime;
    const DPadButtons& b = params.buttons;
    if (b.center)
        pad->insert(pieceImage(b.center->imageSheet, b.center->sheetInfo, b.center->imageName, "centre"));
    // The pad owns the arrows and each arrow owns its listener, so a strong reference to the pad
    // in the listener would form a cycle that is never freed.
    std::weak_ptr<DPad> weak = pad;
    for (const auto* arrow : {&b.left, &b.up, &b.right, &b.down}) {
        // Arrows are optional: a pad with just left and right works, and the directions left out
        // get no button and no listener.
        if (!*arrow) continue;
        const ArrowParams& a = **arrow;
        std::shared_ptr<ArrowButton> button(new ArrowButton());
        button->id = a.id;
        button->atRest_ = pieceImage(a.imageSheet, a.sheetInfo, a.defaultImageName, a.id + " arrow");
        button->pressedImage_ = pieceImage(a.imageSheet, a.sheetInfo, a.overImageName, a.id + " arrow");
        button->insert(button->atRest_);
        button->insert(button->pressedImage_);
        button->setPressed(false);
        button->setReferencePoint(a.referencePoint);
        button->x = a.xButtonOffset;
        button->y = a.yButtonOffset;
        ArrowButton* raw = button.get();
        button->touch_ =
            engine::input::addTouchListener(button, [weak, raw](const engine::input::TouchEvent& e) {
                // Once the pad is gone the touch still counts as handled and does not pass to what
                // lies beneath.
                auto self = weak.lock();
                return !self || self->onButtonTouch(*raw, e);
            });
        // The map finds an arrow by id, while the list keeps them in the order left, up, right,
        // down for hit tests. Ids must differ: a repeated one replaces the earlier arrow in the
        // map but not in the list.
        pad->buttons[a.id] = button;
        pad->arrows_.push_back(button);
        pad->insert(button);
    }
    pad->x = params.x.value_or(qv::centerX() - 160);
    pad->y = params.y.value_or(qv::centerY() + 75);
    pad->setReferencePoint(params.referencePoint);
    return pad;
}

void DPad::send(const char* phase, const std::shared_ptr<ArrowButton>& button, const std::string& id) {
    Table event{{"phase", phase}, {"button", id}};
    // The target is left out when no arrow is known, so a listener should rely on the button id.
    if (button) event.set("target", Value(button));
    engine::runtime().dispatchEvent(kDPadEvent, event);
}

bool DPad::onButtonTouch(ArrowButton& button, const engine::input::TouchEvent& e) {
    // Both the pad and the arrow are held for the length of the call, because a listener of the
    // events sent below may remove the d-pad.
    auto keep = std::static_pointer_cast<DPad>(shared_from_this());
    auto touched = std::static_pointer_cast<ArrowButton>(button.shared_from_this());
    // A cancelled touch is logged and then takes the last branch below, like an ended one, so the
    // arrow does not stay pressed.
    if (e.phase == engine::input::TouchPhase::cancelled) {
        for (const char* line : {"", "", "----------------- Not handled PHASE ------------------",
                                 "cancelled", "-----------------------------------", "", ""})
            engine::log::print(line);
    }
    if (e.isBegan()) {
        pressButton(touched, e.id);
        send("pressed", touched, touched->id);
    } else if (e.isMoved()) {
        // Moves within the same arrow send nothing. Sliding onto another arrow presses that one,
        // without a "released" for the first; in a gap between arrows no arrow contains the point,
        // so the last one stays pressed and goes on repeating.
        if (!button.containsPoint(e.x, e.y)) {
            for (const auto& arrow : arrows_) {
                if (!arrow->containsPoint(e.x, e.y)) continue;
                pressButton(arrow, e.id);
                send("pressed", arrow, arrow->id);
                // Where arrows overlap the first in list order wins, and a single move presses one
                // arrow at most.
                break;
            }
        }
    } else {
        pressButton(nullptr, e.id);
        send("released", touched, touched->id);
    }
    return true;
}

void DPad::pressButton(const std::shared_ptr<ArrowButton>& button, int touchId) {
    // Must come before the new focus is set: it gives up the focus of the previous touch, and run
    // afterwards it would undo the press. With a second finger, the newer press replaces the older
    // one.
    releaseAllButtons();
    engine::input::router().setFocus(button, touchId);
    // Remembers which touch holds the focus, so that a later release can give it back without a
    // touch event at hand.
    focusTouch_ = button ? std::optional<int>(touchId) : std::nullopt;
    if (button) {
        button->setPressed(true);
        pressedButton = button->id;
        resetHoldDelay();
    } else {
        pressedButton.reset();
        stopHoldDelay();
    }
}

void DPad::releaseAllButtons() {
    if (focusTouch_) {
        // Focus is given up just when one of this pad's arrows still holds it; another object may
        // have taken over the touch since, and clearing it blindly would cut that object off.
        auto holder = engine::input::router().focus(*focusTouch_);
        for (const auto& arrow : arrows_)
            if (holder == arrow) engine::input::router().setFocus(nullptr, *focusTouch_);
        focusTouch_.reset();
    }
    for (const auto& arrow : arrows_) arrow->setPressed(false);
    // Both timers are stopped because the release can fall in either stage, during the first delay
    // or during the repeats. No "released" event is sent from here; that is left to the touch
    // handler.
    stopHoldDelay();
    stopHoldRefresh();
}

void DPad::startHoldDelay() {
    if (!holdDelayTime || !holdRefreshTime) return;  // nothing repeats
    std::weak_ptr<DPad> weak = std::static_pointer_cast<DPad>(shared_from_this());
    // The delay timer starts the repeating one, which waits a full period before its first event.
    // With a delay of 400 and a refresh of 100, the first repeat comes about 500 ms after the
    // press, then one about every 100 ms.
    timers_.startTimer(holdDelayTimerID, *holdDelayTime, [weak] {
        if (auto self = weak.lock()) self->startHoldRefresh();
    });
}

void DPad::stopHoldDelay() {
    timers_.stopTimer(holdDelayTimerID);
}

// Starts the wait afresh, so sliding to another arrow needs the full delay again before it
// repeats.
void DPad::resetHoldDelay() {
    stopHoldDelay();
    startHoldDelay();
}

void DPad::startHoldRefresh() {
    if (!holdRefreshTime) return;
    std::weak_ptr<DPad> weak = std::static_pointer_cast<DPad>(shared_from_this());
    timers_.startTimer(
        holdRefreshTimerID, *holdRefreshTime,
        [weak] {
            if (auto self = weak.lock()) self->refresh();
        },
        0);
}

void DPad::stopHoldRefresh() {
    timers_.stopTimer(holdRefreshTimerID);
}

void DPad::refresh() {
    // A d-pad taken off the display under the finger never hears the touch end.
    if (!isAlive()) {
        releaseAllButtons();
        return;
    }
    if (!pressedButton) return;
    auto it = buttons.find(*pressedButton);
    // Repeats carry the same "pressed" phase as the first press, so a listener moves one step per
    // event and cannot tell the two apart.
    send("pressed", it == buttons.end() ? nullptr : it->second, *pressedButton);
}

// ---------------------------------------------------------------- the d-pad and buttons

void DPadAndButtons::removeControl() {
    dPadEvents_.disconnect();
    // Gives back the touch focus and stops the hold timers, which would otherwise go on sending
    // for a finger still down.
    if (dPad) dPad->releaseAllButtons();
}

void DPadAndButtons::initializeControl() {
    if (dPad) dPad->releaseAllButtons();
}

// ---------------------------------------------------------------- tilt

std::pair<double, double> AccelerometerControl::getGravityForEvent(const Table& reading) {
    // Each screen axis reads the device axis chosen by setOrientation: held in landscape, the
    // horizontal value comes from the y reading.
    double gx = horizontalAxis == "y" ? reading.number("yGravity") : reading.number("xGravity");
    double gy = verticalAxis == "x" ? reading.number("xGravity") : reading.number("yGravity");
    // The raw readings are kept without offset or sign, as calibrateControl needs them in that
    // form.
    accelerometerXGravity = gx;
    accelerometerYGravity = gy;
    return {xOrientation * xAcceleration * (gx + xGravityOffset),
            yOrientation * -yAcceleration * (gy + yGravityOffset)};
}

void AccelerometerControl::setOrientation(const std::string& orientation) {
    // An orientation outside the supported list is ignored and the last mapping stays, so turning
    // the device to it does not swap the axes.
    if (std::find(suportedOrientations.begin(), suportedOrientations.end(), orientation) ==
        suportedOrientations.end())
        return;
    struct Mapping {
        const char* name;
        const char* horizontal;
        const char* vertical;
        double sign;
    };
    static constexpr Mapping kMappings[] = {{"portrait", "x", "y", 1},
                                            {"portraitUpsideDown", "x", "y", -1},
                                            {"landscapeLeft", "y", "x", 1},
                                            {"landscapeRight", "y", "x", -1}};
    // A supported name without a row here, such as "faceUp", also leaves the mapping unchanged.
    for (const Mapping& m : kMappings) {
        if (orientation != m.name) continue;
        horizontalAxis = m.horizontal;
        verticalAxis = m.vertical;
        xOrientation = yOrientation = m.sign;
    }
}

void AccelerometerControl::onAccelerate(const Table& reading) {
    auto [sx, sy] = getGravityForEvent(reading);
    // Zero gravity puts the position in the middle and 0.5 at an edge. Between 0 and 320, a value
    // of 0.25 gives 160 + 80 = 240, and 0.75 gives 400, held to 320. Limits may be given in
    // reverse order, and std::clamp needs the lower first, hence the min and max.
    x = std::clamp((xMin + xMax) / 2 + sx * (xMax - xMin), std::min(xMin, xMax), std::max(xMin, xMax));
    y = std::clamp((yMin + yMax) / 2 + sy * (yMax - yMin), std::min(yMin, yMax), std::max(yMin, yMax));
    xGravity = sx;
    yGravity = sy;
    // The reading is copied first, so the gravity values set below replace the raw ones in the
    // copy alone.
    Table event = renamed(reading, kControlEvent);
    event.set("x", x);
    event.set("y", y);
    event.set("xGravity", sx);
    event.set("yGravity", sy);
    engine::runtime().dispatchEvent(event);
}

void AccelerometerControl::onChangeOrientation(const Table& event) {
    setOrientation(event.text("type"));
}

void AccelerometerControl::removeControl() {
    readings_.disconnect();
    orientations_.disconnect();
    // Last on purpose: the list may hold the final reference to this control.
    clearControl(this);
}

// Starts from the middle of the range, which is also where a level device puts it.
void AccelerometerControl::initializeControl() {
    x = (xMin + xMax) / 2;
    y = (yMin + yMax) / 2;
}

void AccelerometerControl::calibrateControl() {
    // Makes the present tilt the neutral one: after a raw reading of 0.3 the offset is -0.3, and
    // the same reading then gives 0. Without any reading yet the offset is 0.
    xGravityOffset = -accelerometerXGravity.value_or(0);
    yGravityOffset = -accelerometerYGravity.value_or(0);
}

// ---------------------------------------------------------------- installing

struct Installer {
    static std::shared_ptr<Control> touch(const DisplayObjectRef& target, const TouchParams& p) {
        auto control = std::make_shared<TouchControl>();
        control->type = p.type;
        control->event = p.event;
        control->target_ = target;
        std::weak_ptr<TouchControl> weak = control;
        control->touch_ = engine::input::addTouchListener(target, [weak](const engine::input::TouchEvent& e) {
            if (auto c = weak.lock()) {
                // The position is stored before the event goes out, so a listener that reads the
                // control sees the new values.
                c->x = e.x, c->y = e.y;
                engine::runtime().dispatchEvent(renamed(e.toTable(), kControlEvent));
            }
            return false;  // not claimed: it reaches what lies beneath too
        });
        control->tap_ = engine::input::addTapListener(target, [weak](const engine::input::TapEvent& e) {
            if (auto c = weak.lock()) {
                c->x = e.x, c->y = e.y;
                Table event = renamed(e.toTable(), kControlEvent);
                // Taps go out under the same event name as touches; this flag lets a listener tell
                // them apart.
                event.set("isTap", true);
                engine::runtime().dispatchEvent(event);
            }
            return false;
        });
        setControl(target, control);
        control->initializeControl();
        control->calibrateControl();
        return control;
    }

    static std::shared_ptr<Control> dPadAndButtons(const DisplayObjectRef& target,
                                                   const DPadAndButtonsParams& p) {
        auto group = std::dynamic_pointer_cast<engine::Group>(target);
        // The control is itself a display group inserted into the target, so a target that cannot
        // hold children is refused before anything is built.
        engine::qvAssert(group != nullptr,
                         "ERROR : GameControl : addDPadAndButtonsControl - the target is not a group");
        std::shared_ptr<DPadAndButtons> control(new DPadAndButtons());
        control->type = p.type;
        control->event = p.event;
        control->dPad = DPad::create(p.dPad);
        control->insert(control->dPad);
        control->dPadEvents_ = engine::runtime().addEventListener(kDPadEvent, [](const Table& e) {
            // Releases are not passed on, so listeners of the combined event receive presses and
            // their repeats, in the same form as the action buttons below.
            if (e.text("phase") == "released") return;
            Table event = renamed(e, kDPadAndButtonsEvent);
            if (auto arrow = std::dynamic_pointer_cast<ArrowButton>(e.get("target").asObject()))
                event.set("button", arrow->id);
            engine::runtime().dispatchEvent(event);
        });
        for (auto params : p.buttons) {
            std::string id = params.id;
            // Replaces any press handler given in the parameters. The id is captured by value
            // because the loop's copy of the parameters is gone by the time the button is pressed.
            params.onPress = [id](const engine::widget::ButtonEvent& e) {
                Table event = renamed(e.toTable(), kDPadAndButtonsEvent);
                event.set("button", id);
                engine::runtime().dispatchEvent(event);
            };
            auto button = engine::widget::PushButton::create(params);
            control->actionButtons.push_back(button);
            control->insert(button);
        }
        // Shares ownership of the display group but points at its Control part, so the list entry
        // keeps the whole group alive.
        std::shared_ptr<Control> asControl(control, static_cast<Control*>(control.get()));
        setControl(target, asControl);
        control->x = p.x;
        control->y = p.y;
        control->setReferencePoint(p.referencePoint);
        group->insert(control);
        control->initializeControl();
        control->calibrateControl();
        return asControl;
    }

    static std::shared_ptr<Control> accelerometer(const DisplayObjectRef& target,
                                                  const AccelerometerParams& p) {
        // At least one orientation is required, because the first in the list is the fallback when
        // the device's present one is not supported.
        engine::qvAssert(!p.suportedOrientations.empty(),
                         "ERROR : GameControl : addAccelerometerControl - Suported orientations is empty!");
        auto control = std::make_shared<AccelerometerControl>();
        control->type = p.type;
        control->event = p.event;
        control->xMin = p.xMin.value_or(qv::screenLeft());
        control->xMax = p.xMax.value_or(qv::screenRight());
        control->yMin = p.yMin.value_or(qv::screenTop());
        control->yMax = p.yMax.value_or(qv::screenBottom());
        control->xAcceleration = p.xAcceleration;
        control->yAcceleration = p.yAcceleration;
        control->xGravityOffset = p.xGravityOffset;
        control->yGravityOffset = p.yGravityOffset;
        control->suportedOrientations = p.suportedOrientations;
        const std::string& now = engine::input::motion().orientation();
        const auto& supported = control->suportedOrientations;
        // Runs after the supported list is copied into the control, as setOrientation checks
        // against that list and would ignore the call on an empty one.
        control->setOrientation(
            std::find(supported.begin(), supported.end(), now) != supported.end() ? now : supported.front());
        std::weak_ptr<AccelerometerControl> weak = control;
        control->readings_ = engine::runtime().addEventListener("accelerometer", [weak](const Table& e) {
            if (auto c = weak.lock()) c->onAccelerate(e);
        });
        control->orientations_ = engine::runtime().addEventListener("orientation", [weak](const Table& e) {
            if (auto c = weak.lock()) c->onChangeOrientation(e);
        });
        setControl(target, control);
        control->initializeControl();
        control->calibrateControl();
        return control;
    }
};

std::shared_ptr<Control> addControl(const DisplayObjectRef& target, ControlSpec spec) {
    engine::qvAssert(target != nullptr, "ERROR : GameControls : addControl - no target given");
    const std::string type = typeOf(spec);
    if (type == kControlTypeTouch) return Installer::touch(target, recordFor<TouchParams>(spec));
    if (type == kControlTypeDPadAndButtons)
        return Installer::dPadAndButtons(target, recordFor<DPadAndButtonsParams>(spec));
    if (type == kControlTypeAccelerometer)
        return Installer::accelerometer(target, recordFor<AccelerometerParams>(spec));
    // An unknown type throws instead of returning null, so callers get a control or an exception.
    throw engine::QVError("ERROR : GameControls : addControl - Control type " + type + " is invalid.");
}

void removeControl(const DisplayObjectRef& target) {
    if (!target) return;
    // The local reference keeps the control alive while it erases its own list entry. A null
    // target, or one without a control, does nothing.
    if (auto control = controlOf(*target)) control->removeControl();
}

std::shared_ptr<Control> controlOf(const engine::DisplayObject& target) {
    // Entries of dead targets are dropped before the comparison, so even a lookup can change the
    // list and destroy controls. The match is by address: two objects with equal contents are
    // still different targets.
    prune();
    for (const auto& i : installed())
        if (i.target.lock().get() == &target) return i.control;
    return nullptr;
}

}  // namespace game::GameControl
