#pragma once
// QVUI: the library's own light controls, apart from the platform's widgets: an image button
// with an optional label (system font, embossed, or bitmap font), a label placed in a rectangle,
// a word-wrapped paragraph and a full-screen image chosen by device class; plus the registration
// of a font under a global name and a centred bitmap-font text.
//
//   auto b = QVUI::newButton({.defaultSrc = "bt.png", .defaultX = 100, .defaultY = 40,
//                             .overSrc = "bt_over.png", .overX = 100, .overY = 40,
//                             .text = "PLAY", .onRelease = [](const auto&) { return true; }});
//
// High density: where the window shows more than one pixel per content point, a button's labels
// are made at twice their font size and drawn at half scale (so they keep their size), and
// createBitmapText halves its text the same way.

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Value.h"
#include "engine/display/BitmapFont.h"
#include "engine/display/Color.h"
#include "engine/display/Group.h"
#include "engine/display/Image.h"
#include "engine/display/Text.h"
#include "engine/input/InputEvents.h"
#include "engine/runtime/Connection.h"
#include "qvlibrary/core/QVCallback.h"

namespace qv::QVUI {

class ImageButton;

// The library's handler form (QVCallback.h), under the names the controls have always used.
template <typename Event>
using Callback = qv::Callback<Event>;

// What onEvent gets: "press" or "release", the touch relative to the button's top-left corner
// on screen, the button's id and state.
struct ButtonEvent {
    std::string phase;
    double x = 0;
    double y = 0;
    engine::Value id;
    bool isActive = true;
    std::shared_ptr<ImageButton> target;
};

using TouchCallback = qv::TouchCallback;
using ButtonEventCallback = Callback<ButtonEvent>;

// An image: an existing display object, or an image file made at the given size.
using ImageSource = std::variant<std::monostate, engine::DisplayObjectRef, std::string>;

struct ButtonParams {
    ImageSource defaultSrc{};  // required
    double defaultX = 0;       // size of an image made from a file
    double defaultY = 0;
    ImageSource overSrc{};  // required for a button that is touched or selected
    double overX = 0;
    double overY = 0;
    std::optional<double> overAlpha{};
    std::optional<double> overScale{};

    std::optional<std::string> text{};
    bool isBitmapFont = false;
    std::string font = engine::kSystemFontBold;
    double size = 20;                             // system font only
    engine::Color textColor{255, 255, 255, 255};  // system font only
    double offsetX = 0;                           // the label's offset from the button's centre
    double offsetY = 0;
    bool emboss = false;                // system font only
    std::optional<double> fontScale{};  // bitmap font: a text scale applied once

    TouchCallback onPress{};
    TouchCallback onRelease{};
    ButtonEventCallback onEvent{};  // when set, takes the place of onPress and onRelease

    std::optional<double> x{};
    std::optional<double> y{};
    engine::Value id{};
};

// An image button: a group of the default image, the over image (hidden at first) and the label
// objects (highlight, shadow, text with emboss; the text alone without; or one bitmap text).
class ImageButton : public engine::Group {
  public:
    static std::shared_ptr<ImageButton> create(ButtonParams params);
    ~ImageButton() override;

    bool isActive = true;     // touches are handled only while true
    bool isSelected = false;  // the over image serves as the normal one
    bool isFocus = false;     // holds the focus of a press

    // Replaces the label.
    void setText(const std::string& text);
    // Shows the pressed or the normal image; labels take the normal image's alpha.
    void setPressed(bool pressed);
    // Swaps which image is the normal one.
    void setSelected(bool selected);
    // The bitmap text of a bitmap-font button, once its label was made.
    const std::shared_ptr<engine::BitmapText>& getBitmapText() const { return bitmapText_; }

    const engine::DisplayObjectRef& text() const { return text_; }  // the current label, if any
    const std::shared_ptr<engine::Text>& shadow() const { return shadow_; }
    const std::shared_ptr<engine::Text>& highlight() const { return highlight_; }
    const engine::DisplayObjectRef& defaultImage() const { return defaultImage_; }
    const engine::DisplayObjectRef& overImage() const { return overImage_; }
    const engine::Value& id() const { return params_.id; }
    const ButtonParams& params() const { return params_; }

    // The touch handler (the router calls it); true when a callback handled the touch.
    bool touch(const engine::input::TouchEvent& event);

  private:
    ImageButton() = default;
    std::vector<engine::DisplayObjectRef> labels() const;
    ButtonEvent makeEvent(const char* phase, const engine::input::TouchEvent& touch);
    void endFocus(int touchId);

    ButtonParams params_;
    engine::DisplayObjectRef defaultImage_, overImage_, text_;
    std::shared_ptr<engine::Text> shadow_, highlight_;
    std::shared_ptr<engine::BitmapText> bitmapText_;
    int focusTouch_ = 0;
    engine::Connection touch_;
};

std::shared_ptr<ImageButton> newButton(ButtonParams params);

// ---------------------------------------------------------------- labels

struct LabelBounds {
    double left = 0, top = 0, width = 0, height = 0;
};

struct LabelParams {
    std::optional<LabelBounds> bounds{};  // without bounds the label is an empty group
    std::string text{};
    double size = 20;
    std::string font = engine::kSystemFontBold;
    engine::Color textColor{255, 255, 255, 255};
    std::string align = "center";  // "left", "right"; anything else centres
    bool shadow = false;
    double shadowOffSetY = 1;
};

// A text (with an optional shadow under it) placed in a rectangle: its vertical centre on the
// rectangle's top, its left edge on the left for "left", its right edge on the right for
// "right", its centre on the centre otherwise.
class Label : public engine::Group {
  public:
    static std::shared_ptr<Label> create(LabelParams params);

    // Changes the text of both objects and places them again; nothing without bounds or text.
    void setText(const std::optional<std::string>& text);
    // A missing or non-numeric component counts as 255.
    void setTextColor(const engine::Value& r = {}, const engine::Value& g = {}, const engine::Value& b = {},
                      const engine::Value& a = {});

    const std::shared_ptr<engine::Text>& text() const { return text_; }
    const std::shared_ptr<engine::Text>& shadowText() const { return shadow_; }
    const std::optional<LabelBounds>& bounds() const { return params_.bounds; }
    const std::string& align() const { return params_.align; }
    bool hasShadow() const { return params_.shadow; }

  private:
    Label() = default;
    void place();
    LabelParams params_;
    std::shared_ptr<engine::Text> text_, shadow_;
};

std::shared_ptr<Label> newLabel(LabelParams params);

// ---------------------------------------------------------------- paragraphs

struct ParagraphParams {
    double size = 20;
    std::string font = engine::kSystemFont;
    double lineHeight = 1;
    std::string align = "left";  // "right"; "center", "centered" and "middle" centre
    std::optional<engine::Color> color{};
    std::optional<engine::Color> textColor{};
};

// One text per line; line i (from 1) is anchored at y = size * lineHeight * i by the middle of
// its left edge, its right edge, or its centre, at x = 0.
class Paragraph : public engine::Group {
  public:
    std::string text;     // every line, joined without separator
    engine::Color color;  // the colour the lines were made in
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    friend std::shared_ptr<Paragraph> newParagraph(const std::string&, int, const ParagraphParams&);
    Paragraph() = default;
    std::vector<std::string> lines_;
};

std::shared_ptr<Paragraph> newParagraph(const std::string& text, int maxChars, const ParagraphParams& params);
std::shared_ptr<Paragraph> newParagraph(const std::string& text, int maxChars, double size);

// The lines a paragraph breaks a text into (each word followed by a blank; a word that is a line
// break ends its line). A word longer than maxChars gets a line of its own, after the line
// before it, which is kept even when empty.
std::vector<std::string> wrapParagraph(const std::string& text, int maxChars);

// ---------------------------------------------------------------- full-screen image

// A full-screen image inserted into parent and centred on the screen. On Android the file's
// "_960x540" variant at half its natural size over 540 points of height (320 / 540), on an
// iPad its "_1024x768" variant at 480 / 1024; elsewhere the file at width x height.
std::shared_ptr<engine::Image> newImageAllRect(engine::Group& parent, const std::string& file, double width,
                                               double height);
// The file name of a device variant: the suffix goes before the extension's dot only.
std::string allRectFileName(const std::string& file, const std::string& suffix);

// ---------------------------------------------------------------- fonts

// Stores a font (a family name) under a global name; texts of this module made in a font of
// that name use the stored family.
void registerGlobalFont(const std::string& font, const std::string& globalName);
// The font stored under the name, if any.
std::optional<std::string> globalFont(const std::string& globalName);
// The family for a font name: a registered global's font, else the name itself.
std::string resolveFont(const std::string& font);
// Forgets every registered font (tests).
void clearGlobalFonts();

struct BitmapTextParams {
    std::string fontName = engine::kSystemFontBold;
    double x = 0;
    double y = 0;
    std::string text{};
};

// A bitmap text centred on (x, y), its lines centred, with the spacing of the font's entry in
// configBitmapFont (the doubled-resolution values, and half scale, on a high-density screen).
std::shared_ptr<engine::BitmapText> createBitmapText(const BitmapTextParams& params);

// Whether the screen shows more than one pixel per content point, and the scale labels of
// buttons are drawn at there (0.5, else 1).
bool isHighDensity();
double labelScale();

}  // namespace qv::QVUI
