#pragma once
// GameControl: the input-control layer. addControl installs a control on a display object (the
// target) and turns the player's input into global events:
// - touch: every touch and tap on the target goes out again as "control" (taps with isTap);
// - a d-pad with action buttons: arrows that repeat while held ("dPad" events, "pressed" and
//   "released"), and push buttons; "pressed" d-pad events and button presses go out as
//   "dPadAndButtons" with the button's id;
// - tilt: the accelerometer mapped to a position in a range, corrected for the device's
//   orientation and calibrated to the tilt of the moment, sent as "control".
//
//   auto control = GameControl::addControl(board, kControlTypeTouch);
//   GameControl::removeControl(board);
//
// No screen of the game uses it; the board takes its touches itself.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Value.h"
#include "engine/display/Group.h"
#include "engine/display/Image.h"
#include "engine/display/ImageSheet.h"
#include "engine/input/Input.h"
#include "engine/runtime/Connection.h"
#include "engine/widget/PushButton.h"
#include "game/Constants.h"
#include "qvlibrary/core/QVTimer.h"
#include "qvlibrary/core/QVUtil.h"

namespace game::GameControl {

// Also in Constants.h: kControlTypeTouch, kControlTypeAccelerometer, kControlTypeDPadAndButtons,
// kControlEvent, kDPadEvent, kDPadAndButtonsEvent.
inline constexpr Name kControlTypeDPad = "kControlTypeDPad";  // the d-pad alone: not a control type
inline constexpr Name kDPadLeft = "kDPadLeft";
inline constexpr Name kDPadUp = "kDPadUp";
inline constexpr Name kDPadRight = "kDPadRight";
inline constexpr Name kDPadDown = "kDPadDown";
inline constexpr Name kAButton = "aButton";
inline constexpr Name kBButton = "bButton";

// What every control offers; the target keeps its control until removeControl.
class Control {
  public:
    virtual ~Control();
    std::string type;
    std::string event;

    virtual void removeControl() = 0;
    virtual void initializeControl() = 0;
    virtual void calibrateControl() = 0;
};

// ---------------------------------------------------------------- touch

struct TouchParams {
    std::string type = kControlTypeTouch;
    std::string event = kControlEvent;
};

class TouchControl : public Control {
  public:
    std::optional<double> x, y;  // the last touch or tap

    void removeControl() override;
    void initializeControl() override;
    void calibrateControl() override {}

  private:
    friend struct Installer;
    std::weak_ptr<engine::DisplayObject> target_;
    engine::Connection touch_, tap_;
};

// ---------------------------------------------------------------- d-pad and buttons

// An image sheet opened already with its description, or an image file and a description name
// opened with newImageSheet.
using SheetSource = std::variant<std::shared_ptr<engine::ImageSheet>, std::string>;
using SheetInfoSource = std::variant<qv::SheetInfoRef, std::string>;

struct CenterParams {
    SheetSource imageSheet{};
    SheetInfoSource sheetInfo{};
    std::string imageName{};
};

struct ArrowParams {
    SheetSource imageSheet{};
    SheetInfoSource sheetInfo{};
    std::string defaultImageName{};  // at rest
    std::string overImageName{};     // pressed
    std::string id{};
    engine::ReferencePoint referencePoint = engine::ReferencePoint::center;
    double xButtonOffset = 0;  // its position in the d-pad
    double yButtonOffset = 0;
};

// The d-pad's pieces; an absent arrow is left out. The defaults carry only the ids: a caller
// gives the images of the centre and of every arrow it keeps.
struct DPadButtons {
    std::optional<ArrowParams> left = ArrowParams{.id = kDPadLeft};
    std::optional<ArrowParams> up = ArrowParams{.id = kDPadUp};
    std::optional<ArrowParams> right = ArrowParams{.id = kDPadRight};
    std::optional<ArrowParams> down = ArrowParams{.id = kDPadDown};
    std::optional<CenterParams> center = CenterParams{};
};

struct DPadParams {
    std::optional<double> x{};                   // absent: centerX - 160
    std::optional<double> y{};                   // absent: centerY + 75
    std::optional<double> holdDelayTime = 300;   // without it nothing repeats
    std::optional<double> holdRefreshTime = 75;  // likewise
    engine::ReferencePoint referencePoint = engine::ReferencePoint::center;
    DPadButtons buttons{};
};

// An arrow: its at-rest image, and its pressed image shown instead while it is pressed.
class ArrowButton : public engine::Group {
  public:
    std::string id;
    bool pressed = false;
    void setPressed(bool flag);
    // The content point lies strictly within half the arrow's content size of its origin.
    bool containsPoint(double x, double y) const;

  private:
    friend class DPad;
    ArrowButton() = default;
    engine::DisplayObjectRef atRest_, pressedImage_;
    engine::Connection touch_;
};

class DPad : public engine::Group {
  public:
    static constexpr const char* holdDelayTimerID = "holdDelayTimerID";
    static constexpr const char* holdRefreshTimerID = "holdRefreshTimerID";

    static std::shared_ptr<DPad> create(const DPadParams& params);

    std::map<std::string, std::shared_ptr<ArrowButton>> buttons;  // by arrow id
    std::optional<std::string> pressedButton;
    std::optional<double> holdDelayTime, holdRefreshTime;

    // Presses the arrow (or nothing) for the touch: all arrows are released first.
    void pressButton(const std::shared_ptr<ArrowButton>& button, int touchId);
    void releaseAllButtons();
    bool onButtonTouch(ArrowButton& button, const engine::input::TouchEvent& event);
    void startHoldDelay();
    void stopHoldDelay();
    void resetHoldDelay();
    void startHoldRefresh();
    void stopHoldRefresh();
    // One repeat: "dPad" "pressed" for the arrow held down.
    void refresh();
    qv::TimerControls& timers() { return timers_; }

  private:
    DPad() = default;
    void send(const char* phase, const std::shared_ptr<ArrowButton>& button, const std::string& id);
    std::vector<std::shared_ptr<ArrowButton>> arrows_;  // in the order inserted
    qv::TimerControls timers_;
    std::optional<int> focusTouch_;  // the touch an arrow holds the focus of
};

struct DPadAndButtonsParams {
    std::string type = kControlTypeDPadAndButtons;
    std::string event{};
    double x = 0;  // where the control's origin goes in the target
    double y = 0;
    engine::ReferencePoint referencePoint = engine::ReferencePoint::topLeft;
    DPadParams dPad{};
    // One push button per record, in list order; the control sets each onPress.
    std::vector<engine::widget::PushButton::Params> buttons{};
};

class DPadAndButtons : public engine::Group, public Control {
  public:
    std::shared_ptr<DPad> dPad;
    std::vector<std::shared_ptr<engine::widget::PushButton>> actionButtons;

    // Stops re-sending d-pad events and releases every arrow; the group stays in the target.
    void removeControl() override;
    void initializeControl() override;
    void calibrateControl() override {}

  private:
    friend struct Installer;
    DPadAndButtons() = default;
    engine::Connection dPadEvents_;
};

// ---------------------------------------------------------------- tilt

struct AccelerometerParams {
    std::string type = kControlTypeAccelerometer;
    std::string event = kControlEvent;
    std::optional<double> xMin{}, xMax{};  // absent: screenLeft, screenRight
    std::optional<double> yMin{}, yMax{};  // absent: screenTop, screenBottom
    double xAcceleration = 5;
    double yAcceleration = 5;
    double xGravityOffset = 0;
    double yGravityOffset = 0;
    std::vector<std::string> suportedOrientations{"portrait", "portraitUpsideDown"};
};

class AccelerometerControl : public Control {
  public:
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    double x = 0, y = 0;                // the last position
    double xGravity = 0, yGravity = 0;  // the last scaled tilt
    double xAcceleration = 5, yAcceleration = 5;
    double xGravityOffset = 0, yGravityOffset = 0;
    std::vector<std::string> suportedOrientations;
    std::string horizontalAxis = "x", verticalAxis = "y";
    double xOrientation = 1, yOrientation = 1;
    // The last raw tilt after the axis mapping.
    std::optional<double> accelerometerXGravity, accelerometerYGravity;

    // The scaled tilt of a reading (and the raw one kept).
    std::pair<double, double> getGravityForEvent(const engine::Table& reading);
    // Applies the axis mapping of a supported orientation; others are ignored.
    void setOrientation(const std::string& orientation);
    // A reading: moves the position and sends it as "control".
    void onAccelerate(const engine::Table& reading);
    void onChangeOrientation(const engine::Table& event);

    void removeControl() override;
    // The middle of the range, sending nothing.
    void initializeControl() override;
    // The tilt of the moment becomes the rest.
    void calibrateControl() override;

  private:
    friend struct Installer;
    engine::Connection readings_, orientations_;
};

// ---------------------------------------------------------------- installing

using ControlSpec = std::variant<std::string, TouchParams, DPadAndButtonsParams, AccelerometerParams>;

// Installs the control of the type given (the text, or the record's type) and returns it. Any
// other type, kControlTypeDPad included, fails with "ERROR : GameControls : addControl - Control
// type TYPE is invalid.". The d-pad-and-buttons control needs a group as target.
std::shared_ptr<Control> addControl(const engine::DisplayObjectRef& target, ControlSpec spec);
// Calls the target's removeControl when it has a control.
void removeControl(const engine::DisplayObjectRef& target);
// The control installed on the target, or null.
std::shared_ptr<Control> controlOf(const engine::DisplayObject& target);

}  // namespace game::GameControl
