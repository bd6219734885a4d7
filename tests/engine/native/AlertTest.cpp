// Alerts: the game's own drawing answered by taps through the router (and by a script through the
// running application), one at a time in the order asked, and the recording fake behaving alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

// Midpoint of the object's bounds in content coordinates, the units that both Screen::tap and the
// script's tap command are given in these tests.
Point centreOf(const DisplayObjectRef& o) {
    Bounds b = o->contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

}  // namespace

TEST(InGameAlerts, AScriptedTapOnAButtonAnswersTheAlertAndScreenshotsShowIt) {
    testimages::TempDir dir;
    CommandLine cl;
    cl.headless = true;
    // Far more frames than the 140 or so iterations this test can run.
    cl.frames = 100000;
    cl.documents = dir.file("documents");
    cl.temporary = dir.file("temporary");
    // Twice the 320 x 480 content on each axis; px below relies on this factor of 2.
    cl.windowWidth = 640;
    cl.windowHeight = 960;
    auto app = App::create(cl);
    ASSERT_NE(app, nullptr);
    // Centred on (160, 240), it spans 0 to 320 by 0 to 480 and so fills the content. Its plain
    // white is what the pixel checks compare against, with the alert up and once it has gone.
    app->backend().stage().insert(Rect::create({.x = 160, .y = 240, .width = 320, .height = 480}));

    // A list and not a single value, so that a listener called twice would show up. An empty
    // optional would stand for an alert closed without a button.
    std::vector<std::optional<size_t>> answers;
    native::showAlert({.title = "Enjoying Plimmets?",
                       .message = "Would you take a moment to rate it? It won't take more than a minute.",
                       .buttons = {"Later", "Rate it"},
                       .listener = [&](const AlertAnswer& a) { answers.push_back(a.button); }});
    // The common interface is enough to show an alert; the concrete type is needed to reach the
    // view and its buttons.
    auto* alerts = dynamic_cast<native::InGameAlerts*>(&native::alerts());
    ASSERT_NE(alerts, nullptr);
    // The button's position is read from its bounds just below, so the card must have stopped
    // growing first, or the tap and the sampled pixel would be aimed at a passing position.
    for (int i = 0; i < 20; ++i) app->iterate();  // the alert has popped up

    Bounds rate = alerts->view()->buttons()[1]->contentBounds();
    Point inside{rate.xMin + 5, (rate.yMin + rate.yMax) / 2};  // on the button, clear of its label
    Point tapAt = centreOf(alerts->view()->buttons()[1]);
    std::string before = dir.file("alert.png"), after = dir.file("answered.png");
    // The first screenshot comes before the tap, while the alert is still up. The wait leaves some
    // frames for the answered alert to disappear before the second one is taken.
    ScriptRunner script(Script::parse("screenshot " + before + "\ntap " + std::to_string(tapAt.x) + " " +
                                      std::to_string(tapAt.y) + "\nwait 100\nscreenshot " + after),
                        &app->backend());
    double elapsed = 0;
    // The bound of 120 frames makes a stuck script fail the assertion after the loop instead of
    // hanging. Script time advances by one frame length per iteration, so the wait does not depend
    // on how fast the machine is.
    for (int frame = 0; frame < 120 && !script.finished(); ++frame, elapsed += Runtime::kFrameMs) {
        script.beforeFrame(elapsed);
        ASSERT_TRUE(app->iterate());
    }
    ASSERT_TRUE(script.finished());
    // The braces give one element holding 1, the zero-based index of "Rate it": answered once, and
    // by that button.
    ASSERT_EQ(answers, (std::vector<std::optional<size_t>>{1}));
    EXPECT_EQ(alerts->view(), nullptr);

    SDL_Surface* shown = IMG_Load(before.c_str());
    SDL_Surface* gone = IMG_Load(after.c_str());
    ASSERT_TRUE(shown && gone);
    // Reads the pixel at a content position: (10, 10) becomes window pixel (20, 20). The loaded
    // PNG may have another layout, and testimages::pixel reads 32-bit ARGB words, hence the
    // converted copy, freed on each call.
    auto px = [](SDL_Surface* s, Point p) {
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        uint32_t v = testimages::pixel(argb, int(p.x * 2), int(p.y * 2));
        SDL_FreeSurface(argb);
        return v;
    };
    EXPECT_TRUE(near(px(shown, inside), 66, 152, 232))
        << std::hex << px(shown, inside);                  // the highlighted button
    // The same spot is pure white without the alert, so a red clearly below 255 can only come from
    // something drawn over it.
    EXPECT_LT(testimages::red(px(shown, {10, 10})), 200);  // the veil darkens the game
    EXPECT_TRUE(near(px(gone, inside), 255, 255, 255));
    EXPECT_TRUE(near(px(gone, {10, 10}), 255, 255, 255));
    SDL_FreeSurface(shown);
    SDL_FreeSurface(gone);
}

TEST(InGameAlerts, TouchesBehindAnAlertReachNothingUntilItIsAnswered) {
    Screen screen;
    auto alerts = native::InGameAlerts::create({.layer = screen.layer});
    int pressed = 0;
    // It covers x 10 to 310 and y 10 to 110, so the taps at (160, 60) land in its middle and would
    // press it if nothing stood in the way.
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
    // The last child is drawn on top. The rectangle above was inserted later, so the layer must
    // have been moved back to the end during the frame.
    EXPECT_EQ(screen.stage().children().back(), screen.layer->group());

    Screen::tap(160, 60);
    // The tap is swallowed, and it does not dismiss the alert either.
    EXPECT_EQ(pressed, 0);
    EXPECT_FALSE(answer);
    Point ok = centreOf(alerts->view()->buttons()[0]);
    Screen::tap(ok.x, ok.y);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->button, 0u);
    // The very same tap now gets through, which shows that the alert had blocked it before and
    // that the button was not simply missed.
    Screen::tap(160, 60);
    EXPECT_EQ(pressed, 1);
}

TEST(InGameAlerts, LongTextsWrapInsideTheCardAndManyButtonsStack) {
    Screen screen;
    auto alerts = native::InGameAlerts::create({.layer = screen.layer});
    std::string message =
        "A message long enough to need several lines inside the card, with a "
        "Supercalifragilisticexpialidociousandthensomemoreletters word that cannot fit on one.";
    alerts->show({.title = "Three choices", .message = message, .buttons = {"One", "Two", "Three"}});
    screen.frame();
    auto view = alerts->view();
    Bounds card = view->card()->contentBounds();
    // The word of over fifty letters is the hard case here: it has to be split, or its line would
    // stick out of the card. Half a unit is allowed for rounding.
    for (const auto& child : view->card()->children()) {
        Bounds b = child->contentBounds();
        EXPECT_GE(b.xMin, card.xMin - 0.5);
        EXPECT_LE(b.xMax, card.xMax + 0.5);
    }
    const auto& buttons = view->buttons();
    ASSERT_EQ(buttons.size(), 3u);
    for (size_t i = 1; i < buttons.size(); ++i) {
        EXPECT_DOUBLE_EQ(centreOf(buttons[i]).x, centreOf(buttons[0]).x);
        // Centres further apart than one button's height mean that neighbours do not overlap, and
        // that they run downwards in the order given.
        EXPECT_GT(centreOf(buttons[i]).y, centreOf(buttons[i - 1]).y + native::AlertView::kButtonHeight);
    }
    // Every word of the message is kept, in order, over the wrapped lines.
    std::string joined;
    for (const auto& line : native::wrapText(message, kSystemFont, native::AlertView::kMessageSize, 200)) {
        EXPECT_LE(native::textWidth(line, kSystemFont, native::AlertView::kMessageSize), 200);
        joined += line;
    }
    std::string spaceless = message;
    // A line break may take the place of a space, and a long word is split where there is none, so
    // only the other characters are compared.
    std::erase(spaceless, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(joined, spaceless);
}

namespace {

// A text of whole words, or of one character over and over, of that many bytes.
std::string wordsOf(size_t size) {
    static const char* words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "tempor", "eiusmod", "elit"};
    std::string text;
    // As 7 and 8 share no factor, the index visits all eight words before repeating: 3, 2, 1, 0,
    // 7, 6, 5, 4. The text is thus the same on every run.
    for (size_t i = 0; text.size() < size; ++i) text += std::string(words[(i * 7 + 3) % 8]) + " ";
    // The loop stops at or past the size, so the last word may be cut short. The words are plain
    // ASCII, so no character is split.
    text.resize(size);
    return text;
}

struct LongAlert {
    std::string name;
    std::string title;
    std::string message;
};

// Each case strains the layout differently: many words, one word with no place to break, a new
// line at every character, and a title that is too long as well.
std::vector<LongAlert> longAlerts() {
    return {{"Push800", "Push Alert", wordsOf(800)},
            {"Push200k", "Push Alert", wordsOf(200000)},
            {"OneWord200k", "Push Alert", std::string(200000, 'W')},
            {"LineBreaks200k", "Push Alert", std::string(200000, '\n')},
            {"LongTitleAndMessage", wordsOf(5000), wordsOf(5000)}};
}

// Collects the Text objects among the group's direct children, in child order; other kinds of
// children are skipped and nested groups are not searched.
std::vector<std::string> textsOf(const Group& group) {
    std::vector<std::string> out;
    for (const auto& child : group.children())
        if (auto text = std::dynamic_pointer_cast<Text>(child)) out.push_back(text->text());
    return out;
}

// Edges may touch or pass by half a unit: with an outer xMin of 0, an inner -0.4 still counts as
// inside and -0.6 does not.
bool inside(const Bounds& inner, const Bounds& outer) {
    return inner.xMin >= outer.xMin - 0.5 && inner.xMax <= outer.xMax + 0.5 &&
           inner.yMin >= outer.yMin - 0.5 && inner.yMax <= outer.yMax + 0.5;
}

}  // namespace

TEST(InGameAlerts, ALongTextIsCutWithAnEllipsisAndTheButtonsStayOnTheScreenAndAnswer) {
    for (const LongAlert& alert : longAlerts()) {
        SCOPED_TRACE(alert.name);
        Screen screen;
        auto alerts = native::InGameAlerts::create({.layer = screen.layer});
        std::optional<AlertAnswer> answer;
        alerts->show({.title = alert.title,
                      .message = alert.message,
                      .buttons = {"Close", "View"},
                      .listener = [&](const AlertAnswer& a) { answer = a; }});
        for (int i = 0; i < 20; ++i) screen.frame();  // popped up to full size
        auto view = alerts->view();
        ASSERT_NE(view, nullptr);
        const Bounds visible = Stage::visibleBounds();
        EXPECT_TRUE(inside(view->card()->contentBounds(), visible));
        for (const auto& button : view->buttons()) EXPECT_TRUE(inside(button->contentBounds(), visible));
        // What did not fit ends in an ellipsis; nothing but the card's share of it was laid out.
        auto texts = textsOf(*view->card());
        ASSERT_FALSE(texts.empty());
        // One Text per line of the 200000 line breaks would break this bound by far.
        EXPECT_LT(texts.size(), 40u);
        // Looks at the last Text in child order, so it holds only while the end of the message is
        // inserted after the card's other texts.
        EXPECT_TRUE(texts.back().ends_with("\u2026")) << texts.back();
        Point viewButton = centreOf(view->buttons()[1]);
        Screen::tap(viewButton.x, viewButton.y);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->button, 1u);
    }
}

TEST(InGameAlerts, AnAlertOfAnyLengthCostsAboutWhatAShortOneCosts) {
    using clock = std::chrono::steady_clock;
    auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    struct Cost {
        double show = 0, frame = 0;
    };
    // The alert laid out and its first frame drawn, then the mean of later frames. Each is the
    // least of a few tries: a machine shared with other work only ever adds time.
    auto costOf = [&](const std::string& message) {
        // Start values larger than any real timing, so the first measurement always replaces them.
        Cost cost{.show = 1e9, .frame = 1e9};
        for (int attempt = 0; attempt < 2; ++attempt) {
            Screen screen;
            auto alerts = native::InGameAlerts::create({.layer = screen.layer});
            auto start = clock::now();
            alerts->show({.title = "Push Alert", .message = message, .buttons = {"Close", "View"}});
            // Timed together with show, because work put off until the first draw, such as making
            // textures, belongs to the cost of showing.
            screen.frame();
            cost.show = std::min(cost.show, ms(clock::now() - start));
            // Left untimed, to keep the work of the first frames out of the mean.
            for (int i = 0; i < 10; ++i) screen.frame();
            constexpr int kFrames = 10;
            for (int batch = 0; batch < 3; ++batch) {
                start = clock::now();
                for (int i = 0; i < kFrames; ++i) screen.frame();
                // The mean over ten frames evens out single ones; the least of three such batches
                // in each of two attempts is kept.
                cost.frame = std::min(cost.frame, ms(clock::now() - start) / kFrames);
            }
        }
        return cost;
    };
    // The result is dropped. Without this run, one-time start-up costs would fall on the baseline
    // below and loosen the limits drawn from it.
    costOf("warm-up");
    const Cost full = costOf(wordsOf(800));  // as much as the card shows
    for (const LongAlert& alert : longAlerts()) {
        SCOPED_TRACE(alert.name);
        // Only the message is passed on; costOf gives every alert the same short title.
        const Cost cost = costOf(alert.message);
        std::printf("alert %s: shown in %.1f ms, then %.2f ms a frame (800 characters: %.1f ms, %.2f ms)\n",
                    alert.name.c_str(), cost.show, cost.frame, full.show, full.frame);
        // The fixed part keeps a very quick baseline from making the limit too tight: a baseline
        // of 10 ms to show allows 50 ms, and 1 ms a frame allows 4 ms.
        EXPECT_LT(cost.show, 3 * full.show + 20);
        EXPECT_LT(cost.frame, 2 * full.frame + 2);
    }
}

// The drawn alerts and the recording fake queue, answer and cancel alike.
struct AlertsUnderTest {
    std::string name;
    // Builds the alerts on a given screen; the recording fake has no use for it and ignores it.
    std::function<std::unique_ptr<native::Alerts>(Screen&)> make;
    // Chooses a button of the alert in front.
    std::function<void(native::Alerts&, size_t)> choose;
};

class AlertQueue : public ::testing::TestWithParam<AlertsUnderTest> {};

TEST_P(AlertQueue, OneShowsAtATimeAndCancelledOnesHearNoButton) {
    Screen screen;
    auto alerts = GetParam().make(screen);
    std::vector<std::string> heard;
    // Makes a listener that notes its name and the answer. The name is captured by copy, because
    // the string passed in is a temporary that is gone by the time the alert is answered.
    auto listener = [&](const std::string& name) {
        return [&heard, name](const AlertAnswer& a) {
            // Tests whether there is a button at all, not its index, so button 0 is written as "0"
            // and not as "none".
            heard.push_back(name + ":" + (a.button ? std::to_string(*a.button) : "none"));
        };
    };
    auto a = alerts->show({.title = "A", .buttons = {"no", "yes"}, .listener = listener("A")});
    auto b = alerts->show({.title = "B", .listener = listener("B")});
    auto c =
        alerts->show({.title = "C", .listener = [&](const AlertAnswer& x) {
                          listener("C")(x);
                          alerts->show({.title = "D", .listener = listener("D")});  // shown from a listener
                      }});
    EXPECT_EQ(alerts->current(), a);
    GetParam().choose(*alerts, 1);
    EXPECT_EQ(alerts->current(), b);
    // C's listener is told at once and shows D from inside the cancel, so D joins the queue while
    // B is still in front.
    alerts->cancel(c);  // waiting: taken out of the queue
    alerts->cancel(a);  // already answered: nothing
    alerts->cancel(b);  // on the screen: taken away
    // D's id was not kept, so this only checks that some alert is in front; 0 means none.
    ASSERT_NE(alerts->current(), 0u);
    GetParam().choose(*alerts, 0);
    EXPECT_EQ(alerts->current(), 0u);
    // C comes before B because it was cancelled first, though it was asked for later.
    EXPECT_EQ(heard, (std::vector<std::string>{"A:1", "C:none", "B:none", "D:0"}));
}

INSTANTIATE_TEST_SUITE_P(
    InGameAlerts, AlertQueue,
    ::testing::Values(AlertsUnderTest{"InGame",
                                      [](Screen& s) -> std::unique_ptr<native::Alerts> {
                                          return native::InGameAlerts::create({.layer = s.layer});
                                      },
                                      [](native::Alerts& alerts, size_t button) {
                                          auto& view = dynamic_cast<native::InGameAlerts&>(alerts).view();
                                          // A failed assertion leaves only this function, not the
                                          // test that called it, but it does keep the null view
                                          // from being used.
                                          ASSERT_NE(view, nullptr);
                                          Point p = centreOf(view->buttons().at(button));
                                          Screen::tap(p.x, p.y);
                                      }},
                      AlertsUnderTest{"Recording",
                                      [](Screen&) -> std::unique_ptr<native::Alerts> {
                                          return std::make_unique<native::RecordingAlerts>();
                                      },
                                      [](native::Alerts& alerts, size_t button) {
                                          // Fails the test if the fake reports that it could not
                                          // give the answer, so a wrong choice does not pass
                                          // unnoticed.
                                          ASSERT_TRUE(
                                              dynamic_cast<native::RecordingAlerts&>(alerts).answer(button));
                                      }}),
    [](const auto& info) { return info.param.name; });
