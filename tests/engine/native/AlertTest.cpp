// Alerts: the game's own drawing answered by taps through the router (and by a script through the
// running application), one at a time in the order asked, and the recording fake behaving alike.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "NativeTestSupport.h"
#include "engine/app/App.h"
#include "engine/app/ScriptRunner.h"
#include "engine/display/Shapes.h"
#include "engine/native/Alert.h"
#include "engine/native/InGameAlerts.h"
#include "engine/native/RecordingAlerts.h"
#include "engine/native/TextWrap.h"
#include "engine/widget/PushButton.h"

using namespace engine;
using native::AlertAnswer;
using nativetest::near;
using nativetest::Screen;

namespace {

// Gives the middle in content coordinates, the units that taps use: bounds of 100 to 220 give 160.
// The object must not be null.
Point centreOf(const DisplayObjectRef& o) {
    Bounds b = o->contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

}  // namespace

TEST(InGameAlerts, AScriptedTapOnAButtonAnswersTheAlertAndScreenshotsShowIt) {
    testimages::TempDir dir;
    CommandLine cl;
    cl.headless = true;
    // Far more frames than the 140 this test can run, so the frame limit doesn't end the
    // application midway.
    cl.frames = 100000;
    cl.documents = dir.file("documents");
    cl.temporary = dir.file("temporary");
    cl.windowWidth = 640;
    cl.windowHeight = 960;
    auto app = App::create(cl);
    ASSERT_NE(app, nullptr);
    // Covers the whole 320 by 480 content area with white, a known colour to compare the pixels
    // against with and without the alert.
    app->backend().stage().insert(Rect::create({.x = 160, .y = 240, .width = 320, .height = 480}));

    // A list, so that a second answer to the same alert would show; the optional is empty when an
    // alert ends without a button.
    std::vector<std::optional<size_t>> answers;
    native::showAlert({.title = "Enjoying Plimmets?",
                       .message = "Would you take a moment to rate it? It won't take more than a minute.",
                       .buttons = {"Later", "Rate it"},
                       .listener = [&](const AlertAnswer& a) { answers.push_back(a.button); }});
    auto* alerts = dynamic_cast<native::InGameAlerts*>(&native::alerts());
    ASSERT_NE(alerts, nullptr);
    for (int i = 0; i < 20; ++i) app->iterate();  // the alert has popped up

    // Measured only once the alert has settled, because the tap position is written into the
    // script as fixed numbers.
    Bounds rate = alerts->view()->buttons()[1]->contentBounds();
    Point inside{rate.xMin + 5, (rate.yMin + rate.yMax) / 2};  // on the button, clear of its label
    Point tapAt = centreOf(alerts->view()->buttons()[1]);
    std::string before = dir.file("alert.png"), after = dir.file("answered.png");
    // The first picture is taken before the tap and the second 100 ms after it, which gives the
    // answered alert time to leave the screen.
    ScriptRunner script(Script::parse("screenshot " + before + "\ntap " + std::to_string(tapAt.x) + " " +
                                      std::to_string(tapAt.y) + "\nwait 100\nscreenshot " + after),
                        &app->backend());
    // The script runs on counted frame time, not the wall clock, so the result doesn't depend on
    // the machine's speed. Each step is given before the frame that handles it, and the limit of
    // 120 frames turns a stuck script into a failure instead of an endless loop.
    double elapsed = 0;
    for (int frame = 0; frame < 120 && !script.finished(); ++frame, elapsed += Runtime::kFrameMs) {
        script.beforeFrame(elapsed);
        ASSERT_TRUE(app->iterate());
    }
    ASSERT_TRUE(script.finished());
    // Buttons are numbered from 0, so 1 is "Rate it".
    ASSERT_EQ(answers, (std::vector<std::optional<size_t>>{1}));
    EXPECT_EQ(alerts->view(), nullptr);

    SDL_Surface* shown = IMG_Load(before.c_str());
    SDL_Surface* gone = IMG_Load(after.c_str());
    ASSERT_TRUE(shown && gone);
    // Reads one pixel at a content position. The window is twice the content size, so {10, 10}
    // becomes pixel (20, 20). Converting to ARGB8888 first fixes the layout of the 32-bit value,
    // whatever format the image was loaded in.
    auto px = [](SDL_Surface* s, Point p) {
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        uint32_t v = testimages::pixel(argb, int(p.x * 2), int(p.y * 2));
        SDL_FreeSurface(argb);
        return v;
    };
    EXPECT_TRUE(near(px(shown, inside), 66, 152, 232))
        << std::hex << px(shown, inside);                  // the highlighted button
    EXPECT_LT(testimages::red(px(shown, {10, 10})), 200);  // the veil darkens the game
    // White at both places again: neither the button nor the veil is left behind.
    EXPECT_TRUE(near(px(gone, inside), 255, 255, 255));
    EXPECT_TRUE(near(px(gone, {10, 10}), 255, 255, 255));
    SDL_FreeSurface(shown);
    SDL_FreeSurface(gone);
}

TEST(InGameAlerts, TouchesBehindAnAlertReachNothingUntilItIsAnswered) {
    Screen screen;
    auto alerts = native::InGameAlerts::create({.layer = screen.layer});
    int pressed = 0;
    // Spans 10 to 310 across and 10 to 110 down, so the taps at (160, 60) hit its centre.
    auto behind = widget::PushButton::create(
        {.id = "behind", .x = 160, .y = 60, .width = 300, .height = 100, .onRelease = [&](auto&) {
             ++pressed;
         }});
    screen.stage().insert(behind);
    std::optional<AlertAnswer> answer;
    alerts->show({.title = "Error", .message = "No connection", .listener = [&](const AlertAnswer& a) {
                      answer = a;
                  }});
    ASSERT_EQ(alerts->view()->buttons().size(), 1u);  // no buttons given: one "OK"
    // Scenes inserted after the alert still draw beneath it once a frame has run.
    screen.stage().insert(Rect::create({.x = 160, .y = 400, .width = 320, .height = 160}));
    screen.frame();
    // The last child is drawn last, so the frame has moved the alert's group back above the
    // rectangle inserted after it.
    EXPECT_EQ(screen.stage().children().back(), screen.layer->group());

    // The tap is swallowed: it doesn't press the button beneath, and a touch outside the alert's
    // own buttons doesn't count as an answer.
    Screen::tap(160, 60);
    EXPECT_EQ(pressed, 0);
    EXPECT_FALSE(answer);
    Point ok = centreOf(alerts->view()->buttons()[0]);
    Screen::tap(ok.x, ok.y);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->button, 0u);
    // The same tap now gets through, which proves that the earlier one was stopped by the alert
    // and didn't simply miss.
    Screen::tap(160, 60);
    EXPECT_EQ(pressed, 1);
}

TEST(InGameAlerts, LongTextsWrapInsideTheCardAndManyButtonsStack) {
    Screen screen;
    auto alerts = native::InGameAlerts::create({.layer = screen.layer});
    // The long word is wider than a line by itself, so wrapping at spaces isn't enough and the
    // word must be split.
    std::string message =
        "A message long enough to need several lines inside the card, with a "
        "Supercalifragilisticexpialidociousandthensomemoreletters word that cannot fit on one.";
    alerts->show({.title = "Three choices", .message = message, .buttons = {"One", "Two", "Three"}});
    screen.frame();
    auto view = alerts->view();
    Bounds card = view->card()->contentBounds();
    for (const auto& child : view->card()->children()) {
        Bounds b = child->contentBounds();
        EXPECT_GE(b.xMin, card.xMin - 0.5);
        EXPECT_LE(b.xMax, card.xMax + 0.5);
    }
    const auto& buttons = view->buttons();
    ASSERT_EQ(buttons.size(), 3u);
    // Starts at 1 to compare each button with the one before. Equal x means one column; centres
    // more than a button's height apart mean that the buttons run downwards in the order given,
    // without overlapping.
    for (size_t i = 1; i < buttons.size(); ++i) {
        EXPECT_DOUBLE_EQ(centreOf(buttons[i]).x, centreOf(buttons[0]).x);
        EXPECT_GT(centreOf(buttons[i]).y, centreOf(buttons[i - 1]).y + native::AlertView::kButtonHeight);
    }
    // Every word of the message is kept, in order, over the wrapped lines.
    std::string joined;
    for (const auto& line : native::wrapText(message, kSystemFont, native::AlertView::kMessageSize, 200)) {
        EXPECT_LE(native::textWidth(line, kSystemFont, native::AlertView::kMessageSize), 200);
        joined += line;
    }
    // A line break may swallow the space it falls on, and a split word has none to lose, so both
    // texts are compared without spaces. A lost, repeated or reordered letter would still show.
    std::string spaceless = message;
    std::erase(spaceless, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, spaceless);
}

// The drawn alerts and the recording fake queue, answer and cancel alike.
struct AlertsUnderTest {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    std::string name;
    // Takes the screen because the drawn alerts need its layer; the recording ones ignore it.
    std::function<std::unique_ptr<native::Alerts>(Screen&)> make;
    // Chooses a button of the alert in front.
    std::function<void(native::Alerts&, size_t)> choose;
};

// Runs each TEST_P body once for every entry in the list at the end, so both kinds are held to the
// same expectations.
class AlertQueue : public ::testing::TestWithParam<AlertsUnderTest> {};

TEST_P(AlertQueue, OneShowsAtATimeAndCancelledOnesHearNoButton) {
    Screen screen;
    auto alerts = GetParam().make(screen);
    std::vector<std::string> heard;
    // Makes a listener that writes "name:button". The name is captured by value because the
    // returned lambda outlives this call. The test is on whether a button is present, not on its
    // number, so button 0 gives "D:0" and not "D:none".
    auto listener = [&](const std::string& name) {
        return [&heard, name](const AlertAnswer& a) {
            heard.push_back(name + ":" + (a.button ? std::to_string(*a.button) : "none"));
        };
    };
    auto a = alerts->show({.title = "A", .buttons = {"no", "yes"}, .listener = listener("A")});
    auto b = alerts->show({.title = "B", .listener = listener("B")});
    // Calls show() from inside its own callback, so the queue must bear being added to while it is
    // telling a listener. B is still in front then, so D waits behind it.
    auto c =
        alerts->show({.title = "C", .listener = [&](const AlertAnswer& x) {
                          listener("C")(x);
                          alerts->show({.title = "D", .listener = listener("D")});  // shown from a listener
                      }});
    EXPECT_EQ(alerts->current(), a);
    // Answering A brings B forward at once, without a frame in between.
    GetParam().choose(*alerts, 1);
    EXPECT_EQ(alerts->current(), b);
    // Cancelling still calls the listener, with no button. C hears "none" here and queues D;
    // cancelling B then puts D in front.
    alerts->cancel(c);  // waiting: taken out of the queue
    alerts->cancel(a);  // already answered: nothing
    alerts->cancel(b);  // on the screen: taken away
    // The id of D was never kept, so the test can only ask that some alert is showing; 0 stands
    // for none.
    ASSERT_NE(alerts->current(), 0u);
    GetParam().choose(*alerts, 0);
    EXPECT_EQ(alerts->current(), 0u);
    // C comes before B because listeners are told in the order of the cancel calls, not in the
    // order the alerts were shown.
    EXPECT_EQ(heard, (std::vector<std::string>{"A:1", "C:none", "B:none", "D:0"}));
}

INSTANTIATE_TEST_SUITE_P(
    InGameAlerts, AlertQueue,
    ::testing::Values(AlertsUnderTest{"InGame",
                                      [](Screen& s) -> std::unique_ptr<native::Alerts> {
                                          return native::InGameAlerts::create({.layer = s.layer});
                                      },
                                      [](native::Alerts& alerts, size_t button) {
                                          // The drawn alert is answered by a real tap at the
                                          // button's centre, so the router and the hit test take
                                          // part. The assertion needs a lambda that returns void,
                                          // and leaves only the lambda when it fails.
                                          auto& view = dynamic_cast<native::InGameAlerts&>(alerts).view();
                                          ASSERT_NE(view, nullptr);
                                          Point p = centreOf(view->buttons().at(button));
                                          Screen::tap(p.x, p.y);
                                      }},
                      AlertsUnderTest{"Recording",
                                      [](Screen&) -> std::unique_ptr<native::Alerts> {
                                          return std::make_unique<native::RecordingAlerts>();
                                      },
                                      [](native::Alerts& alerts, size_t button) {
                                          // The recording kind has no view to tap, so the button
                                          // is chosen by number, and the call must report that it
                                          // was accepted.
                                          ASSERT_TRUE(
                                              dynamic_cast<native::RecordingAlerts&>(alerts).answer(button));
                                      }}),
    [](const auto& info) { return info.param.name; });
