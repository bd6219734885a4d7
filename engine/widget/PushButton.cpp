/*
 * Builds a button from a rest look, an optional pressed look and up to three label texts, and
 * turns touches from the input router into callbacks. A touch that begins on it sets tracking_ and
 * touchId_ and takes the focus; later events count only while they belong to that touch.
 * showPressed() switches between the looks, and buildLabel() reads pressed_ so that a label
 * replaced during a press keeps its pressed colour.
 */
#include "engine/widget/PushButton.h"

#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/input/Input.h"

namespace engine::widget {

Table ButtonEvent::toTable() const {
    Table t{{"name", "buttonEvent"}, {"phase", phase},   {"id", id},
            {"touchId", touchId},    {"x", x},           {"y", y},
            {"xStart", xStart},      {"yStart", yStart}, {"time", time},
            {"isInside", isInside}};
    if (target) t.set("target", Value(target));
    return t;
}

std::shared_ptr<PushButton> PushButton::create(const Params& params) {
    std::shared_ptr<PushButton> button(new PushButton());
    button->params_ = params;
    button->build();
    button->x = params.x;
    button->y = params.y;
    std::weak_ptr<PushButton> weak = button;
    // The handler captures only a weak pointer, so it does not keep the button alive itself; once
    // the button is gone, the touch is reported as not handled.
    button->touch_ = input::router().addTouchListener(button, [weak](const input::TouchEvent& e) {
        auto self = weak.lock();
        return self && self->onTouch(e);
    });
    return button;
}

PushButton::~PushButton() = default;

void PushButton::build() {
    const Params& p = params_;
    double w = p.width, h = p.height;
    // Takes over the image's own size when either side is missing, so that the over image is made
    // just as large. A 200 x 60 default image with width 100 and height 0 gives 200 x 60 for both.
    auto sized = [&](std::shared_ptr<Image> image) -> DisplayObjectRef {
        if (image && (w <= 0 || h <= 0)) w = image->width(), h = image->height();
        return image;
    };
    if (!p.defaultFile.empty()) {
        defaultLook_ =
            sized(w > 0 && h > 0 ? Image::create(p.defaultFile, w, h) : Image::create(p.defaultFile));
        if (!p.overFile.empty() && defaultLook_) overLook_ = Image::create(p.overFile, w, h);
    } else if (p.sheet && p.defaultFrame > 0) {
        defaultLook_ = sized(w > 0 && h > 0 ? Image::create(p.sheet, p.defaultFrame, w, h)
                                            : Image::create(p.sheet, p.defaultFrame));
        if (p.overFrame > 0 && defaultLook_) overLook_ = Image::create(p.sheet, p.overFrame, w, h);
    }
    if (!defaultLook_) {
        // The drawn look, also what a button whose images are missing falls back to.
        if (w <= 0) w = 120;
        // Each side falls back by itself: width 200 with height 0 gives 200 x 40.
        if (h <= 0) h = 40;
        auto rect = [&](Color fill) {
            return RoundedRect::create({.width = w,
                                        .height = h,
                                        .cornerRadius = p.cornerRadius,
                                        .fill = fill,
                                        .stroke = p.strokeColor,
                                        .strokeWidth = p.strokeWidth});
        };
        defaultLook_ = rect(p.defaultFill);
        overLook_ = rect(p.overFill);
    }
    insert(defaultLook_);
    if (overLook_) {
        overLook_->isVisible = false;
        insert(overLook_);
    }
    // The look is centred on the origin: the button's position is its centre (a label reaching
    // past the look does not move it).
    setReferencePoint(ReferencePoint::center);
    buildLabel();
}

void PushButton::buildLabel() {
    // The old texts leave the group first, or a new label would be drawn over them. With an empty
    // label all three pointers stay null. A text that a caller got from labelText() earlier is no
    // longer the one shown.
    for (auto* t : {&highlight_, &shadow_, &label_}) {
        if (*t) (*t)->removeSelf();
        t->reset();
    }
    const Params& p = params_;
    if (p.label.empty()) return;
    auto text = [&](Color color, double dx, double dy) {
        auto t = Text::create({.text = p.label,
                               .font = p.font,
                               .size = p.fontSize,
                               .color = color,
                               .x = p.labelXOffset + dx,
                               .y = p.labelYOffset + dy});
        insert(t);
        return t;
    };
    if (p.emboss) {
        // A light edge below right and a dark one above left; faint on the side the label's own
        // brightness already gives.
        const Color& c = p.labelColor.defaultColor;
        // The mean of the three channels decides: black gives 0, so the light edge gets alpha 140
        // and the dark one 20; white gives 255, so they get 20 and 128.
        bool bright = (c.r + c.g + c.b) / 3 > 127;
        highlight_ = text(Color{255, 255, 255, uint8_t(bright ? 20 : 140)}, 1, 1);
        shadow_ = text(Color{0, 0, 0, uint8_t(bright ? 128 : 20)}, -1, -1);
    }
    label_ = text(pressed_ ? p.labelColor.overColor : p.labelColor.defaultColor, 0, 0);
}

void PushButton::setLabel(const std::string& label) {
    params_.label = label;
    buildLabel();
}

void PushButton::showPressed(bool pressed) {
    pressed_ = pressed;
    // Without an over look the default one stays visible, and only the label's colour can show the
    // press.
    if (overLook_) {
        defaultLook_->isVisible = !pressed;
        overLook_->isVisible = pressed;
    }
    if (label_) label_->color = pressed ? params_.labelColor.overColor : params_.labelColor.defaultColor;
}

void PushButton::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Gives up a press in progress without calling any callback. With tracking_ cleared, the rest
    // of that touch stays ignored even if the button is enabled again before the finger lifts.
    if (!enabled && tracking_) {
        tracking_ = false;
        input::router().setFocus(nullptr, touchId_);
    }
    if (!enabled) showPressed(false);
}

bool PushButton::contains(double x, double y) const {
    return contentBounds().contains({x, y});
}

ButtonEvent PushButton::makeEvent(const char* phase, const input::TouchEvent& touch, bool inside) {
    ButtonEvent e;
    e.phase = phase;
    e.id = params_.id;
    e.touchId = touch.id;
    e.x = touch.x;
    e.y = touch.y;
    e.xStart = touch.xStart;
    e.yStart = touch.yStart;
    e.time = touch.time;
    e.isInside = inside;
    e.target = std::static_pointer_cast<PushButton>(self());
    return e;
}

bool PushButton::onTouch(const input::TouchEvent& event) {
    if (!enabled_) return false;
    // Keeps the button (and its callbacks) alive while they run, even if one removes it.
    auto keep = self();
    if (event.isBegan()) {
        // One finger at a time, unless the focus of the earlier one was taken away meanwhile.
        if (tracking_ && input::router().focus(touchId_) == keep) return true;
        // State, focus and look are set before the callbacks run, so a callback that disables the
        // button or changes its label finds the press already in place and can undo or restyle it.
        tracking_ = true;
        touchId_ = event.id;
        input::router().setFocus(keep, event.id);
        showPressed(true);
        if (params_.onEvent) params_.onEvent(makeEvent("began", event, true));
        if (params_.onPress) params_.onPress(makeEvent("press", event, true));
        return true;
    }
    if (!tracking_ || event.id != touchId_) return false;
    // Measured before the callbacks of this event, so one that moves the button does not change
    // whether the same event counts as a release.
    bool inside = contains(event.x, event.y);
    if (event.isMoved()) {
        showPressed(inside);
        if (params_.onEvent) params_.onEvent(makeEvent("moved", event, inside));
        return true;
    }
    // Ended or cancelled: the touch is over, and so is the press.
    tracking_ = false;
    showPressed(false);
    input::router().setFocus(nullptr, event.id);
    // A cancelled touch is no release even when it lies on the button. For a real one, onEvent
    // gets "ended" before onRelease gets "release".
    bool released = event.phase == input::TouchPhase::ended && inside;
    if (params_.onEvent) params_.onEvent(makeEvent(input::phaseName(event.phase), event, inside));
    if (released && params_.onRelease) params_.onRelease(makeEvent("release", event, true));
    return true;
}

}  // namespace engine::widget
