/*
 * Builds image buttons, labels, word-wrapped paragraphs, full-screen images and bitmap texts out
 * of engine display objects, and keeps a table of global font names. Each text creator passes its
 * font name through resolveFont, so a global name has to be registered before the text is made. A
 * button keeps its parameters and rebuilds or updates its label from them; setPressed then picks
 * the visible image and matches the labels to it. Touches enter through ImageButton::touch, which
 * holds the router's focus from press to lift and calls either onEvent or the onPress and
 * onRelease pair. High density is queried when something is made or restyled, not stored.
 */
#include "qvlibrary/ui/QVUI.h"

#include <map>

#include "engine/core/Error.h"
#include "engine/display/ContentScaling.h"
#include "engine/display/Display.h"
#include "engine/display/Shapes.h"
#include "engine/input/Input.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVDevices.h"
#include "qvlibrary/core/QVScreenDimensions.h"

namespace qv::QVUI {

using engine::Color;
using engine::DisplayObjectRef;
using engine::Text;

namespace {

// A picture from its source. A file that cannot be loaded (its WARNING line is printed) leaves a
// transparent stand-in of the asked size, so the button keeps its shape and still works.
DisplayObjectRef makeImage(const ImageSource& source, double w, double h) {
    // An existing object is used as it stands; w and h apply to files alone.
    if (auto object = std::get_if<DisplayObjectRef>(&source)) return *object;
    if (auto file = std::get_if<std::string>(&source)) {
        if (auto image = engine::Image::create(*file, w, h)) return image;
        return engine::Rect::create({.width = w, .height = h, .fill = {0, 0, 0, 0}});
    }
    // With no source the result is null, which is how create learns that the button has no over
    // image.
    return nullptr;
}

// Plain mean of the channels, 0 to 255, compared with 127 to choose shadow strengths. The sum is a
// double so the fraction counts: (255, 128, 0) gives 127.67 and is bright, where integer division
// would give 127 and make it dark.
double brightness(const Color& c) {
    return (double(c.r) + c.g + c.b) / 3;
}

// Built on first use, so a font can be registered from another file's static initialisation
// without depending on the order of the two.
std::map<std::string, std::string, std::less<>>& globalFonts() {
    static std::map<std::string, std::string, std::less<>> fonts;
    return fonts;
}

}  // namespace

// ---------------------------------------------------------------- density

bool isHighDensity() {
    // Content points per device pixel below 1: more than one pixel per point.
    return engine::display().scaling().scale > 1;
}

// Undoes the doubled font size set in ImageButton::setText: a size 20 label is made at 40 and
// drawn at 0.5, so it still measures 20.
double labelScale() {
    return isHighDensity() ? 0.5 : 1;
}

// ---------------------------------------------------------------- image button

std::shared_ptr<ImageButton> ImageButton::create(ButtonParams params) {
    // Two cases are refused: no source at all, and a display object reference that is null. The
    // rest of the class uses defaultImage_ without testing it.
    engine::qvAssert(!std::holds_alternative<std::monostate>(params.defaultSrc) &&
                         !(std::holds_alternative<DisplayObjectRef>(params.defaultSrc) &&
                           !std::get<DisplayObjectRef>(params.defaultSrc)),
                     "ERROR : QVUI : newButton - defaultSrc missing");
    std::shared_ptr<ImageButton> b(new ImageButton());
    b->params_ = std::move(params);
    // Read from the stored copy from here on, because params has been moved from.
    const ButtonParams& p = b->params_;
    b->defaultImage_ = makeImage(p.defaultSrc, p.defaultX, p.defaultY);
    b->insert(b->defaultImage_);
    b->overImage_ = makeImage(p.overSrc, p.overX, p.overY);
    if (b->overImage_) {
        b->insert(b->overImage_);
        if (p.overAlpha) b->overImage_->alpha = *p.overAlpha;
        if (p.overScale) b->overImage_->xScale = b->overImage_->yScale = *p.overScale;
        // Hidden until setPressed or setSelected shows it, so a fresh button displays the default
        // image alone.
        b->overImage_->isVisible = false;
    }
    if (p.text) b->setText(*p.text);
    // The listener belongs to the button's own connection, so it holds the button weakly; a strong
    // reference captured here would let the listener keep its button alive. Once the button is
    // gone, lock gives null and the touch counts as not handled.
    std::weak_ptr<ImageButton> weak = b;
    b->touch_ = engine::input::addTouchListener(b, [weak](const engine::input::TouchEvent& e) {
        auto self = weak.lock();
        return self && self->touch(e);
    });
    if (p.x) b->x = *p.x;
    if (p.y) b->y = *p.y;
    return b;
}

ImageButton::~ImageButton() = default;

std::shared_ptr<ImageButton> newButton(ButtonParams params) {
    return ImageButton::create(std::move(params));
}

// Collected anew at each call because setText replaces the objects. A bitmap-font button yields
// one entry, since highlight and shadow are made for system fonts only.
std::vector<DisplayObjectRef> ImageButton::labels() const {
    std::vector<DisplayObjectRef> out;
    if (highlight_) out.push_back(highlight_);
    if (shadow_) out.push_back(shadow_);
    if (text_) out.push_back(text_);
    return out;
}

void ImageButton::setText(const std::string& label) {
    const ButtonParams& p = params_;
    // When create calls this, label refers to this very string; assigning it to itself leaves it
    // unchanged. p refers to params_ as well, so it sees the new text.
    params_.text = label;
    double scale = labelScale();
    if (p.isBitmapFont) {
        // The bitmap text is made once and afterwards only given new characters, which is why
        // fontScale and the offsets are applied in the creating branch alone.
        if (bitmapText_) {
            bitmapText_->setText(label);
        } else {
            bitmapText_ = createBitmapText({.fontName = p.font, .x = 0, .y = 0, .text = label});
            if (p.fontScale) bitmapText_->setTextScale(*p.fontScale);
            insert(bitmapText_);
            bitmapText_->x = p.offsetX;
            bitmapText_->y = p.offsetY;
        }
        bitmapText_->xScale = bitmapText_->yScale = scale;
        text_ = bitmapText_;
        // Gives the label the alpha and scale of the normal image, and shows that image even if
        // the button was drawn pressed.
        setPressed(false);
        return;
    }
    // System-font labels are thrown away and made again. The old objects leave the group before
    // the pointers are reset, otherwise they would stay on screen under the new text.
    if (text_) text_->removeSelf();
    if (shadow_) shadow_->removeSelf();
    if (highlight_) highlight_->removeSelf();
    text_.reset(), shadow_.reset(), highlight_.reset();

    double size = isHighDensity() ? p.size * 2 : p.size;
    std::string font = resolveFont(p.font);
    auto make = [&](Color color, double dx, double dy) {
        auto t = Text::create({.text = label, .font = font, .size = size, .color = color, .x = dx, .y = dy});
        t->xScale = t->yScale = scale;
        insert(t);
        return t;
    };
    if (p.emboss) {
        // The relief depends on the text colour. White text (255) gets a faint highlight of alpha
        // 20 and a strong shadow of 128; black text (0) gets 140 and 20. The highlight sits 1.5
        // right and down, the shadow 1 left and up, and both go into the group before the text.
        bool bright = brightness(p.textColor) > 127;
        highlight_ = make({255, 255, 255, uint8_t(bright ? 20 : 140)}, 1.5 + p.offsetX, 1.5 + p.offsetY);
        shadow_ = make({0, 0, 0, uint8_t(bright ? 128 : 20)}, p.offsetX - 1, p.offsetY - 1);
    }
    text_ = make(p.textColor, p.offsetX, p.offsetY);
    setPressed(false);
}

void ImageButton::setPressed(bool pressed) {
    // When selected, the two images trade roles: the over image is the normal one and the default
    // image shows while pressed. Without an over image the default stays normal and pressedImage
    // is null.
    const DisplayObjectRef& normal = isSelected && overImage_ ? overImage_ : defaultImage_;
    const DisplayObjectRef& pressedImage = normal == defaultImage_ ? overImage_ : defaultImage_;
    if (pressedImage) {
        normal->isVisible = !pressed;
        pressedImage->isVisible = pressed;
    } else {
        normal->isVisible = true;  // no pressed image to show in its place
    }
    const DisplayObjectRef& shown = pressed && pressedImage ? pressedImage : normal;
    // Labels follow the size of the image that shows, measured against the default image, so
    // an over image of another scale carries its label along without the scales compounding.
    double ratio = defaultImage_->xScale != 0 ? shown->xScale / defaultImage_->xScale : 1;
    // Set from scratch each time. With a default image at scale 1, an over image at 0.9 and a
    // label scale of 0.5, the label is drawn at 0.45 while the over image shows and at 0.5 again
    // afterwards.
    double scale = labelScale() * ratio;
    for (auto& label : labels()) {
        label->alpha = normal->alpha;
        label->xScale = label->yScale = scale;
    }
}

void ImageButton::setSelected(bool selected) {
    isSelected = selected;
    // The default image stays visible when there is no over image to replace it, so a selected
    // button never goes blank.
    defaultImage_->isVisible = !selected || !overImage_;
    if (overImage_) overImage_->isVisible = selected;
    for (auto& label : labels()) label->alpha = (selected && overImage_ ? overImage_ : defaultImage_)->alpha;
}

ButtonEvent ImageButton::makeEvent(const char* phase, const engine::input::TouchEvent& touch) {
    engine::Bounds b = contentBounds();
    // Moves the touch into the button's frame: a touch at x 130 on a button whose left edge is at
    // 100 reports x 30.
    return {.phase = phase,
            .x = touch.x - b.xMin,
            .y = touch.y - b.yMin,
            .id = params_.id,
            .isActive = isActive,
            .target = std::static_pointer_cast<ImageButton>(self())};
}

// Does nothing unless a press is held. The router is asked who holds the focus first, so a focus
// that has since passed to another object is not taken from it.
void ImageButton::endFocus(int touchId) {
    if (!isFocus) return;
    isFocus = false;
    if (engine::input::router().focus(touchId).get() == this)
        engine::input::router().setFocus(nullptr, touchId);
}

bool ImageButton::touch(const engine::input::TouchEvent& e) {
    auto keep = self();  // the callbacks may remove the button
    if (!isActive) {
        // An inactive button reports nothing, but a press it holds still ends with its touch:
        // the focus goes back and the normal image shows again.
        if (isFocus && e.id == focusTouch_ && e.isOver()) {
            endFocus(e.id);
            setPressed(false);
        }
        return false;
    }
    if (e.isBegan()) {
        if (isFocus) return false;  // one touch at a time
        // Comes before the callback, so the handler runs with the pressed image already showing.
        setPressed(true);
        bool handled = params_.onEvent ? params_.onEvent(makeEvent("press", e)) : params_.onPress(e);
        // The handler may have removed the button; a removed one must not capture the rest of the
        // touch.
        if (isAlive()) {
            engine::input::router().setFocus(keep, e.id);
            isFocus = true;
            focusTouch_ = e.id;
        }
        return handled;
    }
    if (!isFocus || e.id != focusTouch_) return false;
    // Measured before setPressed changes which image shows, so the answer is about the button as
    // it stood when the touch arrived.
    bool inside = contentBounds().contains({e.x, e.y});
    if (e.isMoved()) {
        // Sliding off the button shows the normal image and sliding back shows the pressed one;
        // the focus is kept throughout.
        setPressed(inside);
        return false;
    }
    setPressed(false);
    // The focus is returned before the release callback, which is therefore free to remove the
    // button or start something new.
    endFocus(e.id);
    // A cancelled touch, or one lifted outside the button, ends the press without a release.
    if (e.phase != engine::input::TouchPhase::ended || !inside) return false;
    return params_.onEvent ? params_.onEvent(makeEvent("release", e)) : params_.onRelease(e);
}

// ---------------------------------------------------------------- labels

std::shared_ptr<Label> Label::create(LabelParams params) {
    std::shared_ptr<Label> l(new Label());
    l->params_ = std::move(params);
    // Leaves text_ null, which is why setText and setTextColor test before touching it.
    if (!l->params_.bounds) return l;
    const LabelParams& p = l->params_;
    std::string font = resolveFont(p.font);
    if (p.shadow) {
        Color shade{0, 0, 0, uint8_t(brightness(p.textColor) > 127 ? 128 : 20)};
        l->shadow_ = Text::create({.text = p.text, .font = font, .size = p.size, .color = shade});
        l->insert(l->shadow_);
    }
    l->text_ = Text::create({.text = p.text, .font = font, .size = p.size, .color = p.textColor});
    l->insert(l->text_);
    l->place();
    return l;
}

std::shared_ptr<Label> newLabel(LabelParams params) {
    return Label::create(std::move(params));
}

// Needs bounds and text_, so callers check first. For a rectangle at left 10, width 100, and a
// text 40 wide, the centre lands at 30 for "left", 90 for "right" and 60 otherwise.
void Label::place() {
    const LabelBounds& b = *params_.bounds;
    auto centreX = [&](const Text& t) {
        double w = t.width() * t.xScale;
        if (params_.align == "left") return b.left + w / 2;
        if (params_.align == "right") return b.left + b.width - w / 2;
        return b.left + b.width / 2;
    };
    text_->x = centreX(*text_);
    text_->y = b.top;
    if (shadow_) {
        shadow_->x = centreX(*shadow_);
        shadow_->y = b.top + params_.shadowOffSetY;
    }
}

void Label::setText(const std::optional<std::string>& text) {
    if (!params_.bounds || !text) return;
    params_.text = *text;
    text_->setText(*text);
    if (shadow_) shadow_->setText(*text);
    // A new text has a new width, so the centre must be worked out again to keep a left or right
    // edge in place.
    place();
}

void Label::setTextColor(const engine::Value& r, const engine::Value& g, const engine::Value& b,
                         const engine::Value& a) {
    if (!text_) return;
    // The shadow is left alone: it keeps the shade chosen from the colour given at creation.
    text_->color = Color::fromList(engine::Table::list({r, g, b, a}));
    params_.textColor = text_->color;
}

// ---------------------------------------------------------------- paragraphs

namespace {

// Counts UTF-8 characters, not bytes, by skipping continuation bytes (binary 10xxxxxx); a two-byte
// letter such as é counts as one.
size_t characters(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

std::vector<std::string> wrapParagraph(const std::string& text, int maxChars) {
    // Words: the pieces between blanks. An empty piece before a leading blank is dropped; one
    // between two blanks is a word; the rest after the last blank is a word when not empty.
    std::vector<std::string> words;
    size_t start = 0;
    bool first = true;
    for (size_t blank; (blank = text.find(' ', start)) != std::string::npos; start = blank + 1) {
        std::string piece = text.substr(start, blank - start);
        // " a  b" gives the words "a", "" and "b". The empty word later adds just its blank, which
        // preserves the double space.
        if (!(first && piece.empty())) words.push_back(piece);
        first = false;
    }
    if (start < text.size()) words.push_back(text.substr(start));

    std::vector<std::string> lines;
    std::string line;
    // The line's length includes its trailing blank, but the blank to follow the new word is not
    // counted. With maxChars 5, "aa bb cc" gives "aa bb " (3 + 2 fits) and then "cc " (6 + 2 does
    // not). A negative maxChars is raised to 0, since converting it to size_t would make a huge
    // limit.
    for (const auto& word : words) {
        if (word == "\n") {
            lines.push_back(line);
            line.clear();
        } else if (characters(line) + characters(word) > size_t(std::max(0, maxChars))) {
            lines.push_back(line);
            line = word + " ";
        } else {
            line += word + " ";
        }
    }
    // Runs even when line is empty, so the result has at least one line: an empty text gives one
    // empty line.
    lines.push_back(line);
    return lines;
}

std::shared_ptr<Paragraph> newParagraph(const std::string& text, int maxChars,
                                        const ParagraphParams& params) {
    std::shared_ptr<Paragraph> p(new Paragraph());
    p->color = params.color       ? *params.color
               : params.textColor ? *params.textColor
                                  : Color{255, 255, 255, 255};
    engine::ReferencePoint anchor =
        params.align == "right" ? engine::ReferencePoint::centerRight
        : params.align == "center" || params.align == "centered" || params.align == "middle"
            ? engine::ReferencePoint::center
            : engine::ReferencePoint::centerLeft;
    std::string font = resolveFont(params.font);
    p->lines_ = wrapParagraph(text, maxChars);
    for (size_t i = 0; i < p->lines_.size(); ++i) {
        // With size 20 and lineHeight 1.5 the first line stands at y 30 and the second at 60.
        p->insert(Text::create({.text = p->lines_[i],
                                .font = font,
                                .size = params.size,
                                .color = p->color,
                                .x = 0,
                                .y = params.size * params.lineHeight * double(i + 1),
                                .referencePoint = anchor}));
        // Words stay apart across line ends because each one carries its own blank; "\n" words
        // leave no trace here.
        p->text += p->lines_[i];
    }
    return p;
}

std::shared_ptr<Paragraph> newParagraph(const std::string& text, int maxChars, double size) {
    return newParagraph(text, maxChars, ParagraphParams{.size = size});
}

// ---------------------------------------------------------------- full-screen image

std::string allRectFileName(const std::string& file, const std::string& suffix) {
    return engine::suffixedPath(file, suffix);
}

std::shared_ptr<engine::Image> newImageAllRect(engine::Group& parent, const std::string& file, double width,
                                               double height) {
    std::shared_ptr<engine::Image> image;
    const PlatformFacts& facts = platform();
    if (facts.android || facts.iPad) {
        // Loaded at its own size; width and height serve only the other devices. The scale below
        // then turns 540 points of height into 320 on Android, or 1024 of width into 480 on an
        // iPad.
        image = engine::Image::create(allRectFileName(file, facts.android ? "_960x540" : "_1024x768"));
        if (image) image->xScale = image->yScale = facts.android ? 320.0 / 540.0 : 480.0 / 1024.0;
    } else {
        image = engine::Image::create(file, width, height);
    }
    // A failed load returns null and leaves parent unchanged.
    if (!image) return nullptr;
    parent.insert(image);
    image->x = centerX();
    image->y = centerY();
    return image;
}

// ---------------------------------------------------------------- fonts

void registerGlobalFont(const std::string& font, const std::string& globalName) {
    // Registering a name again replaces its font.
    globalFonts().insert_or_assign(globalName, font);
}

std::optional<std::string> globalFont(const std::string& globalName) {
    auto& fonts = globalFonts();
    auto it = fonts.find(globalName);
    if (it == fonts.end()) return std::nullopt;
    return it->second;
}

std::string resolveFont(const std::string& font) {
    // One lookup, with no chaining: if "title" stands for "body" and "body" for another font,
    // "title" still resolves to "body".
    return globalFont(font).value_or(font);
}

void clearGlobalFonts() {
    globalFonts().clear();
}

std::shared_ptr<engine::BitmapText> createBitmapText(const BitmapTextParams& params) {
    bool doubled = isHighDensity();
    std::optional<double> spacing, space;
    if (auto config = qvConfig("configBitmapFont")) {
        // The entry is looked up under the name the caller gave, not under the font it resolves
        // to. A missing config, entry or number leaves the value unset.
        if (auto entry = config->table(params.fontName)) {
            auto read = [&](const char* key) -> std::optional<double> {
                engine::Value v = entry->get(key);
                return v.isNumber() ? std::optional<double>(v.asNumber()) : std::nullopt;
            };
            spacing = read(doubled ? "charSpacing2x" : "charSpacing");
            space = read(doubled ? "spaceWidth2x" : "spaceWidth");
        }
    }
    auto text = engine::BitmapText::create({.font = resolveFont(params.fontName),
                                            .text = params.text,
                                            .x = params.x,
                                            .y = params.y,
                                            .align = engine::BitmapTextAlign::center,
                                            .charSpacing = spacing,
                                            .spaceWidth = space,
                                            .resolution = doubled ? 2 : 1});
    // The text is built at resolution 2 with the 2x spacings, so halving it brings it back to its
    // intended size.
    if (doubled) text->xScale = text->yScale = 0.5;
    return text;
}

}  // namespace qv::QVUI
