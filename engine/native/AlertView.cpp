/*
 * Builds an alert as a tree of display objects in one pass, then animates it in. The button
 * arrangement is settled first because its height decides how many lines of title and message fit.
 * Text and buttons are then placed downwards from y = 0, with x = 0 as the card's middle, and only
 * after that is the height known for the background and shadows, which go in behind them. Last,
 * the card's children are shifted to centre it, and the view is registered as a modal layer. A
 * released button reports its index through the callback given to create; taking the view down is
 * left to that caller.
 */
#include "engine/native/AlertView.h"

#include <algorithm>

#include "engine/display/Shapes.h"
#include "engine/display/Text.h"
#include "engine/input/Input.h"
#include "engine/native/TextWrap.h"
#include "engine/runtime/Runtime.h"
#include "engine/widget/PushButton.h"

namespace engine::native {

namespace {

constexpr Color kVeil{12, 14, 24, 120};
constexpr Color kShadow{0, 0, 0, 34};
constexpr Color kCard{252, 250, 245, 255};
constexpr Color kTitle{38, 40, 52, 255};
constexpr Color kMessage{82, 84, 98, 255};
constexpr Color kPrimary{66, 152, 232, 255};
constexpr Color kPrimaryPressed{40, 112, 190, 255};
constexpr Color kSecondary{232, 232, 238, 255};
constexpr Color kSecondaryPressed{204, 206, 216, 255};
constexpr Color kSecondaryText{58, 60, 74, 255};
constexpr Color kNoStroke{0, 0, 0, 0};
constexpr double kLineGap = 3;
constexpr double kTitleGap = 8;
constexpr double kScreenMargin = 16;  // the card keeps this far from the screen's edges
// Caps the title so that a long one cannot use up all the room before the message gets its share.
constexpr size_t kMaxTitleLines = 3;
constexpr double kAppearMs = 140;

// Centred lines one under the other, from top; returns the height they take.
double addLines(Group& card, const std::vector<std::string>& lines, const std::string& font, double size,
                Color color, double top) {
    double y = top;
    for (const auto& line : lines) {
        auto t = Text::create({.text = line, .font = font, .size = size, .color = color});
        t->setReferencePoint(ReferencePoint::topCenter);
        t->x = 0;
        t->y = y;
        y += t->height() + kLineGap;
        card.insert(t);
    }
    return lines.empty() ? 0 : y - top - kLineGap;
}

}  // namespace

std::shared_ptr<AlertView> AlertView::create(const AlertParams& params, const AlertStyle& style,
                                             std::function<void(size_t)> onChoose) {
    // The view is owned by a shared_ptr before build runs, because build passes self() to the
    // buttons, the modal layer and the transition.
    std::shared_ptr<AlertView> view(new AlertView());
    view->name = "alert";
    view->onChoose_ = std::move(onChoose);
    view->build(params, style);
    return view;
}

void AlertView::build(const AlertParams& params, const AlertStyle& style) {
    Bounds screen = Stage::visibleBounds();
    auto veil = Rect::create({.x = (screen.xMin + screen.xMax) / 2,
                              .y = (screen.yMin + screen.yMax) / 2,
                              .width = screen.width(),
                              .height = screen.height(),
                              .fill = kVeil});
    insert(veil);
    // The veil swallows every touch: nothing under an alert reacts while it shows.
    veilTouch_ = input::router().addTouchListener(veil, [](const input::TouchEvent&) { return true; });

    // On a screen 320 wide the card keeps its 272 and inner is 236; on one 280 wide it shrinks to
    // 248 and inner to 212.
    const double width = std::min(kCardWidth, screen.width() - 2 * kScreenMargin);
    const double inner = width - 2 * kPadding;
    std::vector<std::string> labels =
        params.buttons.empty() ? std::vector<std::string>{"OK"} : params.buttons;

    // Side by side when two labels fit in half the row each, else one under the other. A label
    // that does not fit its button is cut.
    const double half = (inner - kButtonGap) / 2;
    // A single button counts as a row too, but takes the full inner width.
    bool row = labels.size() <= 2;
    auto fitLabel = [&](const std::string& label, double room) {
        return wrapText(label, style.boldFont, kButtonTextSize, room, 1).front();
    };
    // A label that comes back changed was cut, so it does not fit. With inner 236, half is 113 and
    // each label has 101 to fit in.
    for (const auto& label : labels)
        if (labels.size() == 2 && fitLabel(label, half - 12) != label) row = false;
    const double buttonWidth = row && labels.size() == 2 ? half : inner;
    const double buttonsHeight =
        row ? kButtonHeight : double(labels.size()) * (kButtonHeight + kButtonGap) - kButtonGap;

    // The buttons always show; the texts get the height that is left on the screen, and what
    // does not fit ends with an ellipsis.
    const double titleLine = lineHeight(style.boldFont, kTitleSize) + kLineGap;
    const double messageLine = lineHeight(style.font, kMessageSize) + kLineGap;
    // The three paddings lie above the texts, between texts and buttons, and below the buttons.
    // One line gap is added back because each line is counted with a gap but the last has none. On
    // a screen 480 high with a row of buttons this gives 480 - 32 - 54 - 42 + 3 = 355.
    double room = screen.height() - 2 * kScreenMargin - 3 * kPadding - buttonsHeight + kLineGap;
    if (!params.title.empty() && !params.message.empty()) room -= kTitleGap;
    auto linesIn = [](double height, double line) {
        // Room can be negative when many buttons are stacked; the test returns 0 before such a
        // value is cast to an unsigned count.
        return height < line ? size_t(0) : size_t(height / line);
    };
    const size_t titleLines = params.title.empty() ? 0 : std::min(kMaxTitleLines, linesIn(room, titleLine));

    card_ = Group::create();
    double y = kPadding;
    if (titleLines > 0) {
        double used = addLines(*card_, wrapText(params.title, style.boldFont, kTitleSize, inner, titleLines),
                               style.boldFont, kTitleSize, kTitle, y);
        y += used;
        // The line gap that addLines left out is charged here, since message lines follow and are
        // counted in whole steps.
        room -= used + kLineGap;
        if (!params.message.empty()) y += kTitleGap;
    }
    const size_t messageLines = params.message.empty() ? 0 : linesIn(room, messageLine);
    if (messageLines > 0)
        y += addLines(*card_, wrapText(params.message, style.font, kMessageSize, inner, messageLines),
                      style.font, kMessageSize, kMessage, y);
    y += kPadding + 2;

    for (size_t i = 0; i < labels.size(); ++i) {
        bool primary = i + 1 == labels.size();
        // With half 113 the centres are -61.5 and 61.5, so the pair spans exactly -118 to 118, the
        // inner width.
        double cx =
            row && labels.size() == 2 ? (i == 0 ? -(half + kButtonGap) / 2 : (half + kButtonGap) / 2) : 0;
        double cy = y + kButtonHeight / 2;
        // In a row only the last button moves y on, so both share one cy. In a column each one
        // adds 52, and the gap after the last is taken off below the loop.
        if (!row || i + 1 == labels.size()) y += kButtonHeight + (row ? 0 : kButtonGap);
        // The card holds the button and the button holds this callback, so a strong reference
        // would form a cycle and keep the view alive. Locking it also keeps the view alive while
        // onChoose_ runs.
        std::weak_ptr<AlertView> weak = std::static_pointer_cast<AlertView>(self());
        auto button = widget::PushButton::create(
            {.id = "alertButton" + std::to_string(i + 1),
             .x = cx,
             .y = cy,
             .width = buttonWidth,
             .height = kButtonHeight,
             .defaultFill = primary ? kPrimary : kSecondary,
             .overFill = primary ? kPrimaryPressed : kSecondaryPressed,
             .strokeColor = kNoStroke,
             .strokeWidth = 0,
             .cornerRadius = 12,
             .label = fitLabel(labels[i], buttonWidth - 12),
             .font = primary ? style.boldFont : style.font,
             .fontSize = kButtonTextSize,
             .labelColor = primary ? widget::LabelColor{{255, 255, 255, 255}, {235, 242, 255, 255}}
                                   : widget::LabelColor{kSecondaryText, kSecondaryText},
             .onRelease = [weak, i](const widget::ButtonEvent&) {
                 if (auto view = weak.lock(); view && view->onChoose_) view->onChoose_(i);
             }});
        buttons_.push_back(button);
        card_->insert(button);
    }
    if (!row) y -= kButtonGap;
    // The 2 added above the buttons is taken off below them, so the total still matches the three
    // paddings counted in room.
    const double height = y + kPadding - 2;

    // A soft shadow: two faint layers, the wider one lower.
    auto shadow = [&](double grow, double drop) {
        return RoundedRect::create({.x = 0,
                                    .y = height / 2 + drop,
                                    .width = width + grow,
                                    .height = height + grow,
                                    .cornerRadius = 16 + grow / 2,
                                    .fill = kShadow});
    };
    auto back = RoundedRect::create(
        {.x = 0, .y = height / 2, .width = width, .height = height, .cornerRadius = 16, .fill = kCard});
    // Each insert at 0 goes beneath the one before, giving, from the back: wide shadow, narrow
    // shadow, card, then texts and buttons.
    card_->insert(0, back);
    card_->insert(0, shadow(2, 2));
    card_->insert(0, shadow(8, 5));
    // Laid out from the top edge; centred on the card's origin so that it pops from its middle.
    for (const auto& child : card_->children()) child->y -= height / 2;
    card_->x = (screen.xMin + screen.xMax) / 2;
    card_->y = (screen.yMin + screen.yMax) / 2;
    insert(card_);

    modal_ = input::router().addModalLayer(self());

    // A short pop as it appears; it takes touches from the first frame on.
    isHitTestable = true;
    alpha = 0;
    card_->xScale = card_->yScale = 0.94;
    transition::to(self(), {.time = kAppearMs, .easing = easing::outQuad, .properties = {{"alpha", 1}}});
    transition::to(
        card_, {.time = kAppearMs, .easing = easing::outQuad, .properties = {{"xScale", 1}, {"yScale", 1}}});
}

}  // namespace engine::native
