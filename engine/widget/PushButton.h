#pragma once
// The push button of the widget set. Its look is two images (files, or two frames of an image
// sheet), the default one at rest and the over one while pressed, or, with neither, a rounded
// rectangle in two fills; over it an optional label, in its own colour at rest and pressed,
// shifted from the centre by the label offsets, embossed on request.
//
// Touch: a touch that begins on the button presses it (onPress) and keeps the button's focus;
// dragged off it, the button shows its rest look, back on it the pressed look; released on it,
// onRelease. Released elsewhere or cancelled, nothing but the rest look. onEvent sees every
// phase of such a touch. A disabled button lets touches through.
//
//   auto play = widget::PushButton::create({.id = "btPlay", .label = "PLAY", .onRelease = ...});

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Value.h"
#include "engine/display/Color.h"
#include "engine/display/Group.h"
#include "engine/display/ImageSheet.h"
#include "engine/display/Text.h"
#include "engine/input/InputEvents.h"
#include "engine/runtime/Connection.h"

namespace engine::widget {

class PushButton;

struct ButtonEvent {
    // onPress: "press"; onRelease: "release"; onEvent: the touch's phase ("began", "moved",
    // "ended", "cancelled").
    std::string phase;
    std::string id;  // the button's id
    int touchId = 0;
    double x = 0, y = 0;            // content points
    double xStart = 0, yStart = 0;  // where the touch began
    double time = 0;
    bool isInside = false;  // the touch lies on the button
    std::shared_ptr<PushButton> target;

    // {name = "buttonEvent", phase, id, touchId, x, y, xStart, yStart, time, isInside, target}
    Table toTable() const;
};

using ButtonCallback = std::function<void(const ButtonEvent&)>;

struct LabelColor {
    Color defaultColor{0, 0, 0, 255};  // at rest
    Color overColor{0, 0, 0, 255};     // pressed
};

class PushButton : public Group {
  public:
    struct Params {
        std::string id{};
        double x = 0;  // the button's centre
        double y = 0;
        // Size; 0 takes the default image's (or frame's) own size, or 120 x 40 for the drawn look.
        double width = 0;
        double height = 0;

        // Look, first match: two image files; two frames of a sheet; a drawn rounded rectangle.
        std::string defaultFile{};
        std::string overFile{};
        std::shared_ptr<ImageSheet> sheet{};
        int defaultFrame = 0;  // frames count from 1
        int overFrame = 0;
        Color defaultFill{235, 235, 240, 255};
        Color overFill{170, 200, 240, 255};
        Color strokeColor{120, 120, 130, 255};
        double strokeWidth = 1;
        double cornerRadius = 10;

        std::string label{};
        std::string font = kSystemFont;
        double fontSize = 14;
        LabelColor labelColor{};
        double labelXOffset = 0;
        double labelYOffset = 0;
        bool emboss = false;

        ButtonCallback onPress{};
        ButtonCallback onRelease{};
        ButtonCallback onEvent{};
    };

    static std::shared_ptr<PushButton> create(const Params& params);
    ~PushButton() override;

    const std::string& id() const { return params_.id; }
    void setLabel(const std::string& label);
    const std::string& getLabel() const { return params_.label; }

    bool isPressed() const { return pressed_; }
    // A disabled button ignores touches (they reach what lies beneath) and shows its rest look.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // The pieces, for callers that restyle them.
    const DisplayObjectRef& defaultLook() const { return defaultLook_; }
    const DisplayObjectRef& overLook() const { return overLook_; }
    const std::shared_ptr<Text>& labelText() const { return label_; }

  private:
    PushButton() = default;
    void build();
    void buildLabel();
    void showPressed(bool pressed);
    bool onTouch(const input::TouchEvent& event);
    bool contains(double x, double y) const;
    ButtonEvent makeEvent(const char* phase, const input::TouchEvent& touch, bool inside);

    Params params_;
    DisplayObjectRef defaultLook_, overLook_;
    std::shared_ptr<Text> label_, highlight_, shadow_;
    bool pressed_ = false;
    bool enabled_ = true;
    bool tracking_ = false;  // holds the focus of a touch
    int touchId_ = 0;
    Connection touch_;
};

}  // namespace engine::widget
