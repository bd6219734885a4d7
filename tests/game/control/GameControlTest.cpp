// The input-control layer on the virtual clock: touches and taps sent on as "control", a d-pad
// whose arrows repeat while held (300 / 75 ms) and slide from arrow to arrow, the d-pad with
// action buttons, and tilt mapped to a range for the device's orientation and calibration.

#include "game/Screens/ScreenGame/GameControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/display/Shapes.h"
#include "engine/input/Motion.h"
#include "engine/runtime/Runtime.h"
#include "tests/support/FakeMotion.h"
#include "tests/support/TestWorld.h"
#include "tests/support/Touch.h"

using namespace game;
using engine::Table;
using Phase = engine::input::TouchPhase;

namespace {

// An event cut down to what the d-pad tests compare; the whole record goes into events.
struct Sent {
    std::string name, phase, button;
    double at;  // ms after the test's start
};

class GameControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal assertion inside open would return from open alone; the wrapper makes SetUp stop
        // as well, before the stage is used.
        ASSERT_NO_FATAL_FAILURE(world.open({.assets = {.resources = PLIMMETS_BINARY_DIR}}, stage));
        // Reset here and in TearDown, so that an orientation or reading set by one test does not
        // reach the next.
        engine::input::motion().reset();
        for (const char* name : {kControlEvent, kDPadEvent, kDPadAndButtonsEvent})
            listeners.push_back(engine::runtime().addEventListener(name, [this](const Table& e) {
                // One touch can send events under several of these names, and both vectors take
                // them all in order of arrival.
                events.push_back(e);
                sent.push_back(
                    {e.text("name"), e.text("phase"), e.text("button"), engine::runtime().nowMs() - start});
            }));
        // Taken last, so that times count from the end of the set-up; a test may move it to time a
        // later step.
        start = engine::runtime().nowMs();
    }
    void TearDown() override {
        engine::input::motion().reset();
        world.close();
    }

    static GameControl::ArrowParams arrow(const char* id, double x, double y) {
        return {.imageSheet = "assets/General/General.png",
                .sheetInfo = "assets.General.General",
                .defaultImageName = "bt_yes_notpressed",
                .overImageName = "bt_yes_pressed",
                .id = id,
                .xButtonOffset = x,
                .yButtonOffset = y};
    }
    // A d-pad centred at (160, 240): arrows at (60, 240), (160, 160), (260, 240), (160, 320).
    static GameControl::DPadParams dPad() {
        return {.x = 160,
                .y = 240,
                .buttons = {.left = arrow(GameControl::kDPadLeft, -100, 0),
                            .up = arrow(GameControl::kDPadUp, 0, -80),
                            .right = arrow(GameControl::kDPadRight, 100, 0),
                            .down = arrow(GameControl::kDPadDown, 0, 80),
                            .center = GameControl::CenterParams{.imageSheet = "assets/General/General.png",
                                                                .sheetInfo = "assets.General.General",
                                                                .imageName = "0-fill"}}};
    }
    std::shared_ptr<GameControl::DPadAndButtons> pad(GameControl::DPadAndButtonsParams params = {}) {
        // A spec whose d-pad has no x gets the standard one, so a test names only what it changes,
        // such as the buttons or the control's own position.
        if (!params.dPad.x) params.dPad = dPad();
        auto control = GameControl::addControl(stage, params);
        return std::dynamic_pointer_cast<GameControl::DPadAndButtons>(control);
    }
    // Returns the events of one name but clears the events of all names, so whatever else arrived
    // since the last call is lost. The events vector is left alone.
    std::vector<Sent> take(const std::string& name) {
        std::vector<Sent> out;
        for (const auto& s : sent)
            if (s.name == name) out.push_back(s);
        sent.clear();
        return out;
    }
    static void expectAt(const std::vector<Sent>& got,
                         const std::vector<std::pair<std::string, double>> want) {
        // Guards the indexing below. It leaves only this helper on failure; the calling test goes
        // on.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].phase + " " + got[i].button, want[i].first) << i;
            EXPECT_NEAR(got[i].at, want[i].second, 1000.0 / 60) << i;  // timers fire on frames
        }
    }

    testsupport::TestWorld world;
    std::shared_ptr<engine::Stage> stage;
    std::vector<engine::Connection> listeners;
    // Holds events of all three names and is emptied only by the tests themselves, so its size
    // counts everything sent since the last clear.
    std::vector<Table> events;
    std::vector<Sent> sent;
    double start = 0;
};

}  // namespace

TEST_F(GameControlTest, TouchesAndTapsOnTheTargetAreSentOnAsControlEvents) {
    auto beneath = engine::Rect::create({.x = 160, .y = 240, .width = 320, .height = 480});
    auto target = engine::Rect::create({.x = 160, .y = 240, .width = 100, .height = 100});
    stage->insert(beneath);
    stage->insert(target);
    int below = 0;
    engine::Connection under =
        engine::input::addTouchListener(beneath, [&](const auto&) { return ++below, true; });
    auto control = std::dynamic_pointer_cast<GameControl::TouchControl>(
        GameControl::addControl(target, kControlTypeTouch));
    ASSERT_TRUE(control);
    EXPECT_EQ(control->type, kControlTypeTouch);
    EXPECT_EQ(control->event, kControlEvent);
    EXPECT_EQ(GameControl::controlOf(*target), control);

    // The target covers x from 110 to 210 and y from 190 to 290, so both touches land on it. Two
    // touches make three events: began, ended and then the tap, which still counts although the
    // finger shifted by two.
    testsupport::touch(Phase::began, 150, 230);
    testsupport::touch(Phase::ended, 152, 231);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].text("phase"), "began");
    EXPECT_EQ(events[0].get("target").asObject(), target);
    EXPECT_EQ(events[1].text("phase"), "ended");
    EXPECT_TRUE(events[2].boolean("isTap"));
    EXPECT_EQ(events[2].number("numTaps"), 1);
    EXPECT_EQ(below, 2);  // not claimed
    // The control keeps the last touch position, here that of the ended phase, until
    // initializeControl empties it.
    EXPECT_DOUBLE_EQ(*control->x, 152);
    control->initializeControl();
    EXPECT_FALSE(control->x);

    GameControl::removeControl(target);
    EXPECT_EQ(GameControl::controlOf(*target), nullptr);
    GameControl::removeControl(target);  // a second removal does nothing
    testsupport::touch(Phase::began, 150, 230);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(GameControlTest, AnArrowHeldDownRepeatsAfter300MsEvery75) {
    auto control = pad();
    ASSERT_TRUE(control);
    // Drops anything sent while the pad was built. The clock has not moved since SetUp, so the
    // touch below counts as time 0.
    sent.clear();
    testsupport::touch(Phase::began, 60, 240);
    EXPECT_EQ(control->dPad->pressedButton, GameControl::kDPadLeft);
    EXPECT_TRUE(control->dPad->buttons.at(GameControl::kDPadLeft)->pressed);
    engine::runtime().advanceMs(500);
    testsupport::touch(Phase::ended, 60, 240);
    // The first repeat needs the 300 ms wait and then one 75 ms interval, so it comes at 375, and
    // the next at 450. A third would fall at 525, after the release at 500.
    expectAt(take(kDPadEvent), {{"pressed kDPadLeft", 0},
                                {"pressed kDPadLeft", 375},
                                {"pressed kDPadLeft", 450},
                                {"released kDPadLeft", 500}});
    EXPECT_FALSE(control->dPad->pressedButton);
    engine::runtime().advanceMs(500);
    EXPECT_TRUE(take(kDPadEvent).empty());  // nothing repeats after the release

    // Taken off the display while held, it stops repeating although the touch never ended.
    testsupport::touch(Phase::began, 60, 240);
    // The router still holds the touch at this point, so no ended phase will come to stop the
    // timers; leaving the display has to do it.
    control->removeSelf();
    engine::runtime().advanceMs(1000);
    // The one event is the press itself: removal sends no release.
    EXPECT_EQ(take(kDPadEvent).size(), 1u);
    EXPECT_TRUE(control->dPad->timers().timers().empty());
}

TEST_F(GameControlTest, AFingerSlidesFromArrowToArrowAndKeepsTheLastOne) {
    auto control = pad();
    testsupport::touch(Phase::began, 60, 240);
    // Held on the left arrow for less than its first repeat, so that no repeat is pending in the
    // record when the finger slides.
    engine::runtime().advanceMs(100);
    sent.clear();
    // Times below count from the slide, not from the first touch.
    start = engine::runtime().nowMs();
    testsupport::touch(Phase::moved, 160, 160);  // onto the up arrow: its count starts again
    engine::runtime().advanceMs(200);
    testsupport::touch(Phase::moved, 300, 420);  // off every arrow: up stays pressed
    engine::runtime().advanceMs(250);
    testsupport::touch(Phase::ended, 300, 420);
    // Had the count carried over from the left arrow, the first repeat would come at 275 and not
    // at 375. Leaving the up arrow at 200 does not restart it either. The repeat at 450 fires
    // while the clock advances, ahead of the release sent at the same time. No release of the left
    // arrow is expected on the slide.
    expectAt(take(kDPadEvent), {{"pressed kDPadUp", 0},
                                {"pressed kDPadUp", 375},
                                {"pressed kDPadUp", 450},
                                {"released kDPadUp", 450}});
    EXPECT_FALSE(control->dPad->buttons.at(GameControl::kDPadUp)->pressed);
    // The touch ended far from every arrow, and the router must still have let go of it.
    EXPECT_EQ(engine::input::router().activeTouchCount(), 0u);
}

TEST_F(GameControlTest, TheDPadWithButtonsResendsPressesOfEveryDPadAndItsButtons) {
    auto first =
        pad({.buttons = {{.id = GameControl::kAButton, .x = 280, .y = 440, .width = 60, .height = 40}}});
    // Both controls hear the same d-pad events, so this one resends presses made on the first
    // one's arrows although its own are out of reach.
    auto second = pad({.x = 0, .y = 1000});  // its d-pad far below the screen
    sent.clear();
    testsupport::touch(Phase::began, 60, 240);
    // Long enough for the repeat at 375 and too short for the one at 450: two presses, each resent
    // by two controls, make four.
    engine::runtime().advanceMs(400);
    testsupport::touch(Phase::ended, 60, 240);
    auto resent = take(kDPadAndButtonsEvent);
    ASSERT_EQ(resent.size(), 4u);  // the press and its repeat, once per control; no release
    for (const auto& s : resent) EXPECT_EQ(s.button, GameControl::kDPadLeft);

    testsupport::touch(Phase::began, 280, 440);
    testsupport::touch(Phase::ended, 280, 440);
    auto button = take(kDPadAndButtonsEvent);
    // A button's press is sent once, by the control that owns the button, unlike the d-pad presses
    // above.
    ASSERT_EQ(button.size(), 1u);
    EXPECT_EQ(button[0].button, GameControl::kAButton);
    EXPECT_EQ(button[0].phase, "press");

    first->removeControl();
    second->removeControl();
    testsupport::touch(Phase::began, 60, 240);
    testsupport::touch(Phase::ended, 60, 240);
    EXPECT_TRUE(take(kDPadAndButtonsEvent).empty());
    // For this kind of control removeControl ends the resending but leaves the control registered
    // and on the display; the stage reports the one added last.
    EXPECT_EQ(GameControl::controlOf(*stage), second);  // d-pad controls stay set
    EXPECT_EQ(first->parent(), stage.get());

    // The control becomes a child of its target, as parent() shows above, so a target that cannot
    // hold children is refused.
    auto leaf = engine::Rect::create({});
    EXPECT_THROW(GameControl::addControl(leaf, GameControl::DPadAndButtonsParams{}), engine::QVError);
}

TEST_F(GameControlTest, TiltMapsToTheRangeForTheOrientation) {
    // The result is the middle of the range plus five times the gravity times the width of the
    // range, held within 0 to 320 across and 0 to 480 down. For gx 0.15 that is 160 + 240 = 400,
    // cut to 320. Vertically the sign is reversed: gy 0.02 gives 240 - 48 = 192.
    struct Case {
        const char* orientation;
        double gx, gy;
        double x, y;
    } cases[] = {
        {"portrait", 0, 0, 160, 240},
        {"portrait", 0.05, 0, 240, 240},  // 160 + 5 x 0.05 x 320
        {"portrait", 0.15, -0.3, 320, 480},
        {"portrait", -0.2, 0.02, 0, 240 - 0.1 * 480},
        {"portraitUpsideDown", 0.05, 0, 80, 240},
        {"landscapeLeft", 0.05, 0.02, 160 + 0.1 * 320, 240 - 0.25 * 480},  // the axes swap
        {"landscapeRight", 0.05, 0.02, 160 - 0.1 * 320, 240 + 0.25 * 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        engine::input::motion().reset();
        // Set before the control is added, so the control has to pick up the current orientation
        // at its creation.
        engine::input::motion().setOrientation(c.orientation);
        auto target = engine::Rect::create({});
        stage->insert(target);
        GameControl::AccelerometerParams params;
        // All four are listed because the default leaves out landscapeLeft, as the next test
        // shows.
        params.suportedOrientations = {"portrait", "portraitUpsideDown", "landscapeLeft", "landscapeRight"};
        auto control = std::dynamic_pointer_cast<GameControl::AccelerometerControl>(
            GameControl::addControl(target, params));
        // Leaves only what the single reading below causes.
        events.clear();
        engine::input::motion().deliver({c.gx, c.gy, -1});
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].text("name"), kControlEvent);
        EXPECT_NEAR(events[0].number("x"), c.x, 1e-9);
        EXPECT_NEAR(events[0].number("y"), c.y, 1e-9);
        EXPECT_DOUBLE_EQ(events[0].number("zGravity"), -1);  // the rest of the reading as it came
        EXPECT_NEAR(control->x, c.x, 1e-9);
        // Without this, the controls of earlier cases would answer the next reading too and the
        // count of one event would fail.
        control->removeControl();
    }
}

TEST_F(GameControlTest, TiltFollowsSupportedOrientationsAndCalibratesToTheMoment) {
    auto& sensor = testsupport::FakeMotionSensor::install();
    auto target = engine::Rect::create({});
    stage->insert(target);
    // The offsets given here do not last: the control calibrates as it is added, and with no
    // reading yet that makes them zero.
    auto control = std::dynamic_pointer_cast<GameControl::AccelerometerControl>(GameControl::addControl(
        target, GameControl::AccelerometerParams{.xGravityOffset = 0.4, .yGravityOffset = 0.4}));
    EXPECT_DOUBLE_EQ(control->xGravityOffset, 0);  // calibrated before any reading
    EXPECT_DOUBLE_EQ(control->x, 160);

    engine::input::motion().setOrientation("landscapeLeft");  // not supported: nothing changes
    EXPECT_EQ(control->horizontalAxis, "x");
    engine::input::motion().setOrientation("portraitUpsideDown");
    EXPECT_DOUBLE_EQ(control->xOrientation, -1);
    // Back to the upright signs, on which the numbers below rest.
    engine::input::motion().setOrientation("portrait");

    sensor.held = engine::input::Gravity{0.3, -0.8, -0.5};  // held at a slant
    engine::runtime().advanceFrames(1);
    // 160 + 5 x 0.3 x 320 is 640, cut to the upper end of the range.
    EXPECT_DOUBLE_EQ(control->x, 320);
    // Makes the current reading the new zero. The sensor still reports the same slant on the next
    // frame, so 0.3 - 0.3 = 0 and both coordinates return to the middle.
    control->calibrateControl();
    events.clear();
    engine::runtime().advanceFrames(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_DOUBLE_EQ(events[0].number("x"), 160);
    EXPECT_DOUBLE_EQ(events[0].number("y"), 240);
    EXPECT_DOUBLE_EQ(control->xGravity, 0);

    // The sensor goes on delivering readings, so an unchanged count shows that the control no
    // longer listens.
    GameControl::removeControl(target);
    engine::runtime().advanceFrames(1);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(GameControlTest, UnknownTypesAndEmptyOrientationsAreRefused) {
    auto target = engine::Rect::create({});
    struct Case {
        // Holds either a type as text or the parameters of one kind of control. The d-pad's own
        // type is refused when given as bare text.
        GameControl::ControlSpec spec;
        const char* error;
    } cases[] = {
        {std::string(GameControl::kControlTypeDPad),
         "ERROR : GameControls : addControl - Control type kControlTypeDPad is invalid."},
        {GameControl::TouchParams{.type = "kControlTypeMouse"},
         "ERROR : GameControls : addControl - Control type kControlTypeMouse is invalid."},
        {GameControl::AccelerometerParams{.suportedOrientations = {}},
         "ERROR : GameControl : addAccelerometerControl - Suported orientations is empty!"},
    };
    for (const auto& c : cases) {
        try {
            GameControl::addControl(target, c.spec);
            // Reached only when nothing was thrown; the expected message says which case it was.
            ADD_FAILURE() << c.error;
        } catch (const engine::QVError& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    // A type given as text installs that control with its defaults.
    auto tilt = GameControl::addControl(target, std::string(kControlTypeAccelerometer));
    EXPECT_EQ(tilt->event, kControlEvent);
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<GameControl::AccelerometerControl>(tilt)->xMax, 320);
}
