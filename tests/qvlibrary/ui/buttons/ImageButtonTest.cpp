// The image button: touch scripts (press, drag out and back, release inside and outside,
// inactive, selected), what its callbacks get and report, its labels on normal and
// high-density screens, emboss and bitmap-font labels.

#include <string>
#include <vector>

#include "UIFixture.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"

using engine::input::TouchPhase;
using qv::QVUI::ButtonEvent;
using qv::QVUI::ImageButton;

namespace {

constexpr auto began = TouchPhase::began;
constexpr auto moved = TouchPhase::moved;
constexpr auto ended = TouchPhase::ended;
constexpr auto cancelled = TouchPhase::cancelled;

// The image expected to be visible. The test checks both images after a step, so exactly one of
// them may show.
enum class Shows { defaultImage, overImage };

// One touch event at a stage position, with the image that must be showing once the button has
// handled it.
struct Step {
    TouchPhase phase;
    double x, y;
    Shows shows;  // after the step
};

// A whole touch sequence for one button. The calls are compared once, after the last step, as a
// full list in order, so an extra or repeated callback fails as surely as a missing one.
struct Script {
    const char* name;
    bool active;
    bool selected;
    std::vector<Step> steps;
    std::vector<std::string> calls;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Script. It makes a failure show the script's name instead of the bytes of the struct.
void PrintTo(const Script& s, std::ostream* os) {
    *os << s.name;
}

class ImageButtonScript : public UIFixture, public ::testing::WithParamInterface<Script> {};

// A 100 x 40 button centred at (160, 240): its bounds run from (110, 220) to (210, 260).
TEST_P(ImageButtonScript, FollowsTheTouch) {
    // The body builds a new button, replays the steps of one script and compares the images after
    // each step and the callbacks at the end. A new behaviour is normally covered by another row
    // in the table, with no change here.
    const Script& s = GetParam();
    // The callbacks hold a reference to this list, so it is declared before the button and
    // outlives it.
    std::vector<std::string> calls;
    auto b = qv::QVUI::newButton({.defaultSrc = box(100, 40),
                                  .overSrc = box(100, 40, {80, 80, 200, 255}),
                                  .onPress = [&](const auto&) { calls.push_back("press"); },
                                  .onRelease = [&](const auto&) { calls.push_back("release"); },
                                  .x = 160,
                                  .y = 240});
    stage->insert(b);
    // Both states are set before the first touch, so a script describes a button that is already
    // inactive or selected when the finger comes down.
    b->isActive = s.active;
    if (s.selected) b->setSelected(true);
    for (const Step& step : s.steps) {
        touch(step.phase, step.x, step.y);
        bool over = step.shows == Shows::overImage;
        EXPECT_EQ(b->overImage()->isVisible, over) << engine::input::phaseName(step.phase) << " " << step.x;
        EXPECT_EQ(b->defaultImage()->isVisible, !over)
            << engine::input::phaseName(step.phase) << " " << step.x;
    }
    // Whatever happened on the way, a finished touch must leave no focus behind, neither in the
    // button's own flag nor in the router's entry for touch 0. This also holds for the scripts in
    // which the button was never pressed.
    EXPECT_EQ(calls, s.calls);
    EXPECT_FALSE(b->isFocus);
    EXPECT_EQ(engine::input::router().focus(0), nullptr);
}

// The positions read against the bounds (110, 220) to (210, 260): (160, 240) is the centre, (200,
// 250) is inside by 10 on both axes, and (300, 240) is 90 beyond the right edge. The edge script
// presses on the top left corner and releases on the bottom right one. The cancelled script ends
// over the centre, so it is the phase and not the position that keeps onRelease from running. In
// the selected script the images swap roles, but the callbacks stay the same.
INSTANTIATE_TEST_SUITE_P(
    QVUI, ImageButtonScript,
    ::testing::Values(Script{"press and release inside",
                             true,
                             false,
                             {{began, 160, 240, Shows::overImage}, {ended, 165, 245, Shows::defaultImage}},
                             {"press", "release"}},
                      Script{"drag out hides the pressed image, back in shows it, release inside",
                             true,
                             false,
                             {{began, 160, 240, Shows::overImage},
                              {moved, 300, 240, Shows::defaultImage},
                              {moved, 200, 250, Shows::overImage},
                              {ended, 200, 250, Shows::defaultImage}},
                             {"press", "release"}},
                      Script{"release outside calls nothing",
                             true,
                             false,
                             {{began, 160, 240, Shows::overImage},
                              {moved, 300, 240, Shows::defaultImage},
                              {ended, 300, 240, Shows::defaultImage}},
                             {"press"}},
                      Script{"the edges count as inside",
                             true,
                             false,
                             {{began, 110, 220, Shows::overImage}, {ended, 210, 260, Shows::defaultImage}},
                             {"press", "release"}},
                      Script{
                          "cancelled releases nothing",
                          true,
                          false,
                          {{began, 160, 240, Shows::overImage}, {cancelled, 160, 240, Shows::defaultImage}},
                          {"press"}},
                      Script{"inactive: no change, no call",
                             false,
                             false,
                             {{began, 160, 240, Shows::defaultImage}, {ended, 160, 240, Shows::defaultImage}},
                             {}},
                      Script{"selected: the over image rests, the default one is pressed",
                             true,
                             true,
                             {{began, 160, 240, Shows::defaultImage},
                              {moved, 20, 20, Shows::overImage},
                              {moved, 150, 230, Shows::defaultImage},
                              {ended, 150, 230, Shows::overImage}},
                             {"press", "release"}},
                      Script{"a touch begun elsewhere does not press it",
                             true,
                             false,
                             {{began, 20, 20, Shows::defaultImage},
                              {moved, 160, 240, Shows::defaultImage},
                              {ended, 160, 240, Shows::defaultImage}},
                             {}}));

// The button takes the focus when the touch begins, so it has to give it up when the touch ends
// even if it was made inactive in between. Otherwise touch 0 would stay bound to a button that no
// longer reacts.
TEST_F(QVUI, ImageButtonMadeInactiveDuringAPressStillGivesUpTheFocus) {
    int releases = 0;
    auto b = qv::QVUI::newButton({.defaultSrc = box(100, 40),
                                  .overSrc = box(100, 40),
                                  .onRelease = [&](const auto&) { ++releases; },
                                  .x = 160,
                                  .y = 240});
    stage->insert(b);
    touch(began, 160, 240);
    // Confirms that the press took the focus; without that, the checks after the release would
    // pass for the wrong reason.
    ASSERT_TRUE(b->isFocus);
    ASSERT_EQ(engine::input::router().focus(0), b);
    // Changed between the two phases, so the release meets an inactive button that still holds the
    // focus.
    b->isActive = false;
    touch(ended, 160, 240);
    EXPECT_EQ(releases, 0);  // neither released nor reported
    EXPECT_FALSE(b->isFocus);
    EXPECT_EQ(engine::input::router().focus(0), nullptr);
    // The picture returns to rest too, although the release is not reported.
    EXPECT_TRUE(b->defaultImage()->isVisible);
    EXPECT_FALSE(b->overImage()->isVisible);

    // Active again, it takes the next touch as any other.
    b->isActive = true;
    touch(began, 160, 240);
    touch(ended, 160, 240);
    // One and not two: the release made while the button was inactive was dropped, not kept for
    // later.
    EXPECT_EQ(releases, 1);
}

// Event positions count from the top left corner of the button, here (110, 220), not from its
// centre. The press at (120, 230) gives (10, 10) and the release at (200, 255) gives (90, 35);
// from the centre the press would have been (-40, -10).
TEST_F(QVUI, ImageButtonOnEventGetsThePositionWithinItsBounds) {
    std::vector<ButtonEvent> events;
    int presses = 0;
    auto b = qv::QVUI::newButton({.defaultSrc = box(100, 40),
                                  .overSrc = box(100, 40),
                                  .onPress = [&](const auto&) { ++presses; },
                                  .onEvent = [&](const ButtonEvent& e) { events.push_back(e); },
                                  .x = 160,
                                  .y = 240,
                                  .id = "btOk"});
    stage->insert(b);
    touch(began, 120, 230);
    touch(ended, 200, 255);
    // An ASSERT, because the lines below index both events.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(presses, 0);  // onEvent takes the place of onPress
    // The event carries the button's own phase words, "press" and "release", not the router's
    // began and ended.
    EXPECT_EQ(events[0].phase, "press");
    EXPECT_DOUBLE_EQ(events[0].x, 10);
    EXPECT_DOUBLE_EQ(events[0].y, 10);
    EXPECT_EQ(events[1].phase, "release");
    EXPECT_DOUBLE_EQ(events[1].x, 90);
    EXPECT_DOUBLE_EQ(events[1].y, 35);
    EXPECT_TRUE(events[1].id == "btOk");
    EXPECT_TRUE(events[1].isActive);
    EXPECT_EQ(events[1].target, b);
}

// The value returned by onPress decides whether the touch goes on to what lies below. With true
// the listener beneath hears nothing; with false it hears the same began once.
TEST_F(QVUI, ImageButtonThatHandlesThePressKeepsItFromWhatLiesBeneath) {
    for (bool handles : {true, false}) {
        SetUp();
        int beneath = 0;
        // Covers (0, 0) to (320, 480) and is inserted before the button, so it lies beneath it at
        // the touched point.
        auto under = box(320, 480);
        under->x = 160, under->y = 240;
        stage->insert(under);
        auto listener = engine::input::addTouchListener(under, [&](const auto& e) {
            // Counts the began phase alone, so the later release cannot disturb the count.
            if (e.isBegan()) ++beneath;
            return true;
        });
        auto b = qv::QVUI::newButton({.defaultSrc = box(100, 40),
                                      .overSrc = box(100, 40),
                                      .onPress = [&](const auto&) { return handles; },
                                      .x = 160,
                                      .y = 240});
        stage->insert(b);
        touch(began, 160, 240);
        EXPECT_EQ(beneath, handles ? 0 : 1) << "handles " << handles;
        // Ends the touch before the next round starts.
        touch(ended, 160, 240);
    }
}

// No label size is given, so the cases start from the default of 20. On a dense screen the label
// is made at 40 and drawn at 0.5, which covers the same 20 units with twice the detail. A window
// scale of 1.5 gets the full doubling as well, not a size of 30.
TEST_F(QVUI, ImageButtonLabelsDoubleTheirSizeAtHalfScaleOnHighDensityScreens) {
    struct Case {
        double windowScale, madeSize, drawnScale;
    };
    for (Case c : {Case{1, 20, 1}, Case{2, 40, 0.5}, Case{1.5, 40, 0.5}}) {
        // Set before the button is made, because the label's size is chosen while it is being
        // built.
        useScale(c.windowScale);
        auto b = qv::QVUI::newButton({.defaultSrc = box(100, 40), .overSrc = box(100, 40), .text = "PLAY"});
        // text() gives a general display object, since the label may also be a bitmap text. The
        // cast yields null for another type, so it is checked before use.
        auto text = std::dynamic_pointer_cast<engine::Text>(b->text());
        ASSERT_NE(text, nullptr);
        EXPECT_DOUBLE_EQ(text->size(), c.madeSize) << "window scale " << c.windowScale;
        EXPECT_DOUBLE_EQ(text->xScale, c.drawnScale);
        EXPECT_DOUBLE_EQ(text->yScale, c.drawnScale);
    }
}

// A dark label gets a strong highlight (140) and a faint shadow (20); a light one gets a faint
// highlight (20) and a strong shadow (128). A grey of 127 still counts as dark. The cases are
// greys, so the brightness is the same however the three channels are weighed.
TEST_F(QVUI, ImageButtonEmbossFollowsTheBrightnessOfTheLabel) {
    struct Case {
        engine::Color color;
        uint8_t highlightAlpha, shadowAlpha;
    };
    for (Case c : {Case{{100, 100, 100, 255}, 140, 20}, Case{{127, 127, 127, 255}, 140, 20},
                   Case{{200, 200, 200, 255}, 20, 128}}) {
        auto b = qv::QVUI::newButton({.defaultSrc = box(100, 40),
                                      .overSrc = box(100, 40),
                                      .text = "GO",
                                      .textColor = c.color,
                                      .offsetX = 4,
                                      .offsetY = -2,
                                      .emboss = true});
        ASSERT_NE(b->highlight(), nullptr);
        ASSERT_NE(b->shadow(), nullptr);
        // The int() is needed for the message: a uint8_t would be printed as a character.
        EXPECT_EQ(b->highlight()->color, (engine::Color{255, 255, 255, c.highlightAlpha})) << int(c.color.r);
        EXPECT_EQ(b->shadow()->color, (engine::Color{0, 0, 0, c.shadowAlpha})) << int(c.color.r);
        // Both copies are placed relative to the label's own offset (4, -2): the highlight 1.5
        // further on each axis, giving (5.5, -0.5), and the shadow 1 back, giving (3, -3).
        EXPECT_DOUBLE_EQ(b->highlight()->x, 5.5);
        EXPECT_DOUBLE_EQ(b->highlight()->y, -0.5);
        EXPECT_DOUBLE_EQ(b->shadow()->x, 3);
        EXPECT_DOUBLE_EQ(b->shadow()->y, -3);
        EXPECT_DOUBLE_EQ(b->text()->x, 4);
        EXPECT_DOUBLE_EQ(b->text()->y, -2);
        // Drawing order: the two images, then highlight, shadow and text.
        ASSERT_EQ(b->numChildren(), 5u);
        EXPECT_EQ(b->child(0), b->defaultImage());
        EXPECT_EQ(b->child(1), b->overImage());
        EXPECT_EQ(b->child(2), b->highlight());
        EXPECT_EQ(b->child(3), b->shadow());
        EXPECT_EQ(b->child(4), b->text());
    }
}

// For a plain font, setText() makes a new label object in place of the old one, so a pointer taken
// from text() earlier refers to a dead object afterwards. Compare the bitmap font, where the same
// object is kept.
TEST_F(QVUI, ImageButtonSetTextReplacesTheLabelAndLabelsFollowTheNormalImage) {
    auto normal = box(100, 40);
    // Given to the normal image before the button is built, so a label that ignored the image
    // would be told apart by its alpha.
    normal->alpha = 0.5;
    auto b =
        qv::QVUI::newButton({.defaultSrc = normal, .overSrc = box(100, 40), .text = "ONE", .emboss = true});
    // Holding this reference keeps the old label in memory, so it can still be asked whether it is
    // alive.
    auto first = b->text();
    b->setText("TWO");
    EXPECT_NE(b->text(), first);
    EXPECT_FALSE(first->isAlive());
    // Still two images, highlight, shadow and text: the old highlight and shadow went together
    // with the old text.
    EXPECT_EQ(b->numChildren(), 5u);
    EXPECT_EQ(std::dynamic_pointer_cast<engine::Text>(b->text())->text(), "TWO");
    // The over image is the one showing now, yet the labels must have the normal image's 0.5.
    b->setPressed(true);
    // The conversions give the braced list one element type, which the loop needs.
    for (const auto& label :
         {b->text(), engine::DisplayObjectRef(b->shadow()), engine::DisplayObjectRef(b->highlight())})
        EXPECT_DOUBLE_EQ(label->alpha, 0.5);
}

// Several rounds are needed to see the fault this guards against. If pressing multiplied the
// label's current scale, a second press without a full return would give 1.5 * 1.5 = 2.25 instead
// of 1.5.
TEST_F(QVUI, ImageButtonLabelFollowsAScaledOverImageWithoutCompounding) {
    auto b = qv::QVUI::newButton({.defaultSrc = box(100, 40),
                                  .overSrc = box(100, 40),
                                  .overAlpha = 0.8,
                                  .overScale = 1.5,
                                  .text = "GO"});
    // The over image has its alpha and scale from the start, before the button is first pressed.
    EXPECT_DOUBLE_EQ(b->overImage()->alpha, 0.8);
    EXPECT_DOUBLE_EQ(b->overImage()->xScale, 1.5);
    for (int round = 0; round < 3; ++round) {
        b->setPressed(true);
        EXPECT_DOUBLE_EQ(b->text()->xScale, 1.5);
        b->setPressed(false);
        EXPECT_DOUBLE_EQ(b->text()->xScale, 1);
    }
}

// With a bitmap font the label object stays the same for the life of this test and setText()
// changes its string, so a pointer from getBitmapText() remains valid.
TEST_F(QVUI, ImageButtonWithABitmapFontKeepsOneBitmapTextAndRetextsIt) {
    auto b = qv::QVUI::newButton({.defaultSrc = box(100, 40),
                                  .overSrc = box(100, 40),
                                  .text = "AB",
                                  .isBitmapFont = true,
                                  .offsetX = 3,
                                  .offsetY = 1,
                                  .fontScale = 0.5});
    auto bitmap = b->getBitmapText();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(b->text(), bitmap);
    EXPECT_EQ(bitmap->text(), "AB");
    // fontScale arrives as the text's own scale, which the layout uses, and the offsets become the
    // label's position.
    EXPECT_DOUBLE_EQ(bitmap->textScale(), 0.5);
    EXPECT_DOUBLE_EQ(bitmap->x, 3);
    EXPECT_DOUBLE_EQ(bitmap->y, 1);
    b->setText("ABCD");
    EXPECT_EQ(b->getBitmapText(), bitmap);
    EXPECT_EQ(bitmap->text(), "ABCD");
    // The two images and the text: retexting added no further child.
    EXPECT_EQ(b->numChildren(), 3u);
}

TEST_F(QVUI, ImageButtonFromImageFilesAndTheirStandIns) {
    // A missing file prints its WARNING line and leaves a stand-in of the asked size, so the
    // button keeps its shape and still takes touches.
    engine::log::Capture capture;
    int releases = 0;
    // The sources are file names here instead of ready objects from box(). The X and Y values
    // beside them are the width and height asked for, as the bounds below show.
    auto b = qv::QVUI::newButton({.defaultSrc = std::string("no/such/button.png"),
                                  .defaultX = 80,
                                  .defaultY = 30,
                                  .overSrc = std::string("no/such/button_over.png"),
                                  .overX = 80,
                                  .overY = 30,
                                  .onRelease = [&](const auto&) { ++releases; },
                                  .x = 100,
                                  .y = 100});
    stage->insert(b);
    // One warning for each of the two missing files.
    EXPECT_EQ(capture.warnings().size(), 2u);
    EXPECT_DOUBLE_EQ(b->contentBounds().width(), 80);
    EXPECT_DOUBLE_EQ(b->contentBounds().height(), 30);
    touch(began, 100, 100);
    touch(ended, 100, 100);
    EXPECT_EQ(releases, 1);
    // Without images there is nothing to build from, so the call throws and returns no button.
    EXPECT_THROW(qv::QVUI::newButton({}), engine::QVError);
}

}  // namespace
