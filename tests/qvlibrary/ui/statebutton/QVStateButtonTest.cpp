// State buttons: which push button shows for each state set by name or index, the wrapping
// steps, boolean state names and a toggle driven by touch; cycle buttons: touch scripts that
// step through their images.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/display/Display.h"
#include "engine/display/Shapes.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "qvlibrary/ui/QVStateButton.h"
#include "tests/support/Touch.h"

using engine::Value;
using engine::input::TouchPhase;
using qv::QVStateButton::StateButton;

namespace {

class QVStateButton : public ::testing::Test {
  protected:
    // The engine's runtime, display and router are reached through global accessors, so state from
    // an earlier test would carry over without these resets. The new stage becomes the router's
    // root last, after the router's own reset.
    void SetUp() override {
        engine::Runtime::reset();
        engine::display().reset();
        engine::input::router().reset();
        stage = engine::Stage::create();
        engine::input::router().setRoot(stage);
    }
    // The fixture's stage member is released after TearDown, so the router is reset while that
    // stage still exists.
    void TearDown() override { engine::input::router().reset(); }

    // The shared default id is enough here because the tests tell buttons apart by position or
    // state name. A nil name makes a state without one.
    static qv::QVStateButton::State state(Value name, std::string id = "bt") {
        return {.state = name, .button = {.id = id, .width = 100, .height = 40}};
    }
    // The initial state may be a 1-based index or a name: 1 starts at "default", "disabled" starts
    // at index 3.
    static std::shared_ptr<StateButton> threeStates(Value initial = 1) {
        return qv::QVStateButton::newButton(
            {.initialState = initial, .states = {state("default"), state("selected"), state("disabled")}});
    }
    // Which buttons show, as 1-based indexes.
    static std::vector<int> shown(const StateButton& b) {
        // A list rather than a single index, so that two buttons showing at once, or none, fails
        // the comparison. Positions are shifted by one to match currentStateIndex().
        std::vector<int> out;
        for (size_t i = 0; i < b.buttons().size(); ++i)
            if (b.buttons()[i]->isVisible) out.push_back(int(i) + 1);
        return out;
    }
    bool touch(TouchPhase phase, double x, double y) { return testsupport::touch(phase, x, y); }

    std::shared_ptr<engine::Stage> stage;
};

TEST_F(QVStateButton, StacksOnePushButtonPerStateAndShowsTheInitialOne) {
    auto b = threeStates();
    ASSERT_EQ(b->buttons().size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(b->child(i), b->buttons()[i]);  // later states above
    EXPECT_EQ(shown(*b), std::vector<int>{1});
    EXPECT_EQ(b->currentStateIndex(), 1);
    EXPECT_TRUE(b->currentState() == "default");
    EXPECT_TRUE(b->buttons()[2]->fields.get(qv::QVStateButton::kStateField) == "disabled");
    EXPECT_EQ(b->currentStateButton(), b->buttons()[0]);
    EXPECT_EQ(b->stateIndex("selected"), 2);
    EXPECT_EQ(b->stateIndex("nothing"), std::nullopt);
    EXPECT_EQ(threeStates("disabled")->currentStateIndex(), 3);
}

// One attempt to leave state 2 of three. A refused row expects index 2 again, an accepted one the
// index it asked for.
struct Change {
    const char* name;
    Value to;
    bool changes;
    int index;  // afterwards
};

// The fixture already derives from Test, so WithParamInterface adds just GetParam(), and the
// parameterized body can still use threeStates() and shown().
class QVStateButtonSetState : public QVStateButton, public ::testing::WithParamInterface<Change> {};

TEST_P(QVStateButtonSetState, ShowsThatStateOrChangesNothing) {
    const Change& c = GetParam();
    // Starting in the middle matters: the accepted rows lead to 3 and 1, so a setState that did
    // nothing could not pass them.
    auto b = threeStates(2);
    EXPECT_EQ(b->setState(c.to), c.changes) << c.name;
    EXPECT_EQ(b->currentStateIndex(), c.index) << c.name;
    EXPECT_EQ(shown(*b), std::vector<int>{c.index}) << c.name;
    // State indexes count from 1 and this array from 0: index 3 reads names[2], "disabled".
    const char* names[] = {"default", "selected", "disabled"};
    EXPECT_TRUE(b->currentState() == names[c.index - 1]) << c.name;
}

// 0 and 4 lie just outside the valid range 1 to 3. The value 1.5 lies within it but is no whole
// number, and it is refused rather than cut down to 1.
INSTANTIATE_TEST_SUITE_P(QVStateButton, QVStateButtonSetState,
                         ::testing::Values(Change{"by name", "disabled", true, 3},
                                           Change{"by index", 1, true, 1}, Change{"index 0", 0, false, 2},
                                           Change{"index 4", 4, false, 2},
                                           Change{"a name no state bears", "gone", false, 2},
                                           Change{"nil", Value(), false, 2},
                                           Change{"a fraction", 1.5, false, 2}));

// The path is 3 -> 1 -> 3 -> 2: a wrap forwards, a wrap backwards, then a plain step back.
TEST_F(QVStateButton, StepsWrapAroundAtBothEnds) {
    auto b = threeStates();
    b->setState("disabled");
    EXPECT_TRUE(b->goToNextState());
    EXPECT_EQ(b->currentStateIndex(), 1);
    EXPECT_EQ(shown(*b), std::vector<int>{1});
    EXPECT_TRUE(b->goToPreviousState());
    EXPECT_EQ(b->currentStateIndex(), 3);
    EXPECT_TRUE(b->currentState() == "disabled");
    b->goToPreviousState();
    EXPECT_EQ(b->currentStateIndex(), 2);
}

TEST_F(QVStateButton, BooleanStateNamesAndAStateWithoutName) {
    // The false given as initial state is matched as a name and is not mistaken for "none given":
    // it selects the second state.
    auto b = qv::QVStateButton::newButton({.initialState = false, .states = {state(true), state(false)}});
    EXPECT_EQ(shown(*b), std::vector<int>{2});
    EXPECT_TRUE(b->currentState() == Value(false));
    b->goToNextState();
    EXPECT_TRUE(b->currentState() == Value(true));
    EXPECT_EQ(b->stateIndex(false), 2);

    // With no initial state given the button starts at index 1, even though that state has no
    // name. The nil name leaves the button's state field unset instead of storing nil in it.
    auto unnamed = qv::QVStateButton::newButton({.states = {state(Value()), state("named")}});
    EXPECT_TRUE(unnamed->currentState().isNil());
    EXPECT_FALSE(unnamed->buttons()[0]->fields.has(qv::QVStateButton::kStateField));
    EXPECT_EQ(unnamed->currentStateIndex(), 1);
}

TEST_F(QVStateButton, AToggleMovesToItsOtherStateOnRelease) {
    // Declared ahead of the handler, which captures it by reference and is built into the states
    // before newButton returns. It must be assigned before the first touch, because the handler
    // dereferences it.
    std::shared_ptr<StateButton> toggle;
    std::vector<Value> values;
    auto onRelease = [&](const engine::widget::ButtonEvent&) {
        toggle->goToNextState();
        values.push_back(toggle->currentState());
    };
    auto yes = state(true), no = state(false);
    // Both states need the handler: after a step the other push button is the one showing, and it
    // takes the next touch.
    yes.button.onRelease = no.button.onRelease = onRelease;
    toggle = qv::QVStateButton::newButton({.initialState = true, .states = {yes, no}});
    toggle->x = 160, toggle->y = 240;
    stage->insert(toggle);
    // Three taps from true give false, true, false. The handler steps before it records, so the
    // values are the states arrived at, and the toggle ends on its second button.
    for (int i = 0; i < 3; ++i) {
        touch(TouchPhase::began, 160, 240);
        touch(TouchPhase::ended, 160, 240);
    }
    ASSERT_EQ(values.size(), 3u);
    EXPECT_TRUE(values[0] == Value(false));
    EXPECT_TRUE(values[1] == Value(true));
    EXPECT_TRUE(values[2] == Value(false));
    EXPECT_EQ(shown(*toggle), std::vector<int>{2});
}

// ---------------------------------------------------------------- cycle buttons

std::vector<engine::DisplayObjectRef> boxes(int n) {
    // Each call makes new rectangles, so the lists passed as buttons and buttonsOver share no
    // display object.
    std::vector<engine::DisplayObjectRef> out;
    for (int i = 0; i < n; ++i) out.push_back(engine::Rect::create({.width = 80, .height = 40}));
    return out;
}

TEST_F(QVStateButton, CycleButtonShowsTheNextImageOnEachRelease) {
    std::vector<std::string> calls;
    // The text is copied into the returned function because the parameter is gone by the time a
    // touch calls it; the log is captured by reference and outlives the touches.
    auto call = [&](std::string what) { return [&calls, what] { calls.push_back(what); }; };
    // The handler lists have gaps on purpose of the script below: image 3 has an empty release
    // handler and no press entry, image 1 an empty press handler. Pressing and releasing them must
    // still step the images.
    auto cycle =
        qv::QVStateButton::newCycleButton({.buttons = boxes(3),
                                           .buttonsOver = boxes(3),
                                           .onReleaseArray = {call("release1"), call("release2"), {}},
                                           .onPressArray = {{}, call("press2")},
                                           .defaultVisible = 2});
    cycle->x = 160, cycle->y = 240;
    stage->insert(cycle);
    // What lies beneath still gets the touch: the cycle's handlers report nothing.
    auto under = engine::Rect::create({.x = 160, .y = 240, .width = 320, .height = 480});
    // Inserted at index 0, behind the cycle, so a touch at 160, 240 meets the cycle first.
    stage->insert(0, under);
    int beneath = 0;
    auto listener = engine::input::addTouchListener(under, [&](const auto& e) {
        if (e.isBegan()) ++beneath;
        return false;
    });

    struct Step {
        TouchPhase phase;
        double x, y;
        int visible;
    };
    // The last number is the image expected after that touch. A press leaves the image as it is; a
    // release on the button advances it.
    std::vector<Step> script = {
        {TouchPhase::began, 160, 240, 2}, {TouchPhase::ended, 160, 240, 3},  // 2 -> 3
        {TouchPhase::began, 160, 240, 3}, {TouchPhase::moved, 10, 10, 3},
        {TouchPhase::ended, 10, 10, 3},                                      // released outside
        {TouchPhase::began, 160, 240, 3}, {TouchPhase::ended, 160, 240, 1},  // 3 wraps to 1
        {TouchPhase::began, 160, 240, 1}, {TouchPhase::ended, 160, 240, 2},
    };
    for (const Step& s : script) {
        touch(s.phase, s.x, s.y);
        EXPECT_EQ(cycle->visibleIndex(), s.visible) << engine::input::phaseName(s.phase);
    }
    // Image 2 logs its press and release, image 3 logs nothing in either of its two presses, and
    // image 1 logs its release alone.
    EXPECT_EQ(calls, (std::vector<std::string>{"press2", "release2", "release1"}));
    // The script has four presses, and the one released outside counts too.
    EXPECT_EQ(beneath, 4);
}

TEST_F(QVStateButton, CycleButtonNeedsTwoImagesAndShowsNoneWithoutDefaultVisible) {
    auto none = qv::QVStateButton::newCycleButton({.buttons = boxes(2), .buttonsOver = boxes(2)});
    EXPECT_EQ(none->visibleIndex(), std::nullopt);
    EXPECT_EQ(none->buttons().size(), 2u);
    // The message is compared as well as the type, hence the try block. FAIL() is reached just
    // when the call returns without throwing.
    try {
        qv::QVStateButton::newCycleButton({.buttons = boxes(1), .buttonsOver = boxes(1)});
        FAIL() << "one image was accepted";
    } catch (const engine::QVError& e) {
        EXPECT_STREQ(e.what(), "assertion failed!");
    }
}

}  // namespace
