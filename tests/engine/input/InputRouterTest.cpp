// Touch routing, focus, taps and keys of the input router, on real display trees.

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/display/Display.h"
#include "engine/display/Group.h"
#include "engine/display/Mask.h"
#include "engine/display/Shapes.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"

using namespace engine;
using input::TouchPhase;

namespace {

// One touch event of a script. Steps with the same id belong to one finger, so scripts with a
// single finger leave the id at 0.
struct Step {
    TouchPhase phase;
    double x, y;
    int id = 0;
};

// Three overlapping squares on a full-screen back: A (50..150), B in front of it (100..200), and
// a panel group P holding C (200..300, on the right of B). Each records "name:phase" and answers
// what the case tells it to.
class InputRouterTest : public ::testing::Test {
  public:
    // The runtime, display and router are shared by all tests, so they are reset before a new tree
    // is built. Insertion order decides what lies in front: the back goes in first, then A, B and
    // the panel, so B covers A where they overlap.
    void SetUp() override {
        Runtime::reset();
        display().reset();
        input::router().reset();
        stage = Stage::create();
        input::router().setRoot(stage);
        back = add(stage, "back", 160, 240, 320, 480);
        a = add(stage, "A", 100, 100, 100, 100);
        b = add(stage, "B", 150, 150, 100, 100);
        panel = Group::create();
        stage->insert(panel);
        c = add(panel, "C", 250, 250, 100, 100);
    }
    // The fixture's members are destroyed only after TearDown, so the router lets go of the tree
    // while the stage and the connections still exist.
    void TearDown() override { input::router().reset(); }

    // The position is the rectangle's centre: x 100 with width 100 covers 50 to 150. The listener
    // reads `handles` and `focusOnBegan` when it is called, so a test may change them after SetUp,
    // or between two runs.
    std::shared_ptr<Rect> add(const std::shared_ptr<Group>& parent, const std::string& name, double x,
                              double y, double w, double h) {
        auto r = Rect::create({.x = x, .y = y, .width = w, .height = h});
        r->name = name;
        parent->insert(r);
        // The listener holds its rectangle weakly; a strong reference would let the listener keep
        // alive the object it is registered on.
        std::weak_ptr<Rect> weak = r;
        // The connection has to be stored, because a listener is unregistered when its connection
        // goes.
        connections.push_back(input::addTouchListener(r, [this, weak, name](const input::TouchEvent& e) {
            // Logging comes before the focus change, so the log keeps the order in which the
            // listeners were called.
            log.push_back(name + ":" + input::phaseName(e.phase));
            auto self = weak.lock();
            // Focus is taken for this touch id alone, which leaves other fingers to be hit-tested
            // as before.
            if (focusOnBegan.count(name) && e.isBegan()) input::setFocus(self, e.id);
            return handles.count(name) > 0;
        }));
        return r;
    }

    // Dispatches the steps at once, without waiting for a frame. The events carry no time or start
    // point of their own. `afterFirst` runs only if there is a second step, and it would run again
    // in a later call of run() if it were still set.
    void run(const std::vector<Step>& steps) {
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& s = steps[i];
            if (i == 1 && afterFirst) afterFirst();
            input::TouchEvent e;
            e.id = s.id;
            e.phase = s.phase;
            e.x = s.x;
            e.y = s.y;
            input::router().dispatchTouch(e);
        }
    }

    std::shared_ptr<Stage> stage;
    std::shared_ptr<Rect> back, a, b, c;
    std::shared_ptr<Group> panel;
    std::vector<Connection> connections;
    std::vector<std::string> log;
    std::set<std::string> handles;       // names whose listener answers true
    std::set<std::string> focusOnBegan;  // names that take the touch's focus when it begins
    std::function<void()> afterFirst;    // runs between the first and the second step
    // Held by the fixture because `arrange` returns before the steps run; a connection local to it
    // would end the modal layer too early.
    Connection modal;
    std::shared_ptr<Rect> front;
};

// One row of the routing table. `arrange` may be null, and `expected` is the complete log in
// order, so an extra call fails the case just as a missing one does.
struct RouteCase {
    const char* name;
    std::function<void(InputRouterTest&)> arrange;
    std::vector<Step> steps;
    std::vector<std::string> expected;
};

// GoogleTest finds this by the argument's type and prints the case's name instead of the raw bytes
// of the struct.
void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << c.name;
}

class InputRouterTableTest : public InputRouterTest, public ::testing::WithParamInterface<RouteCase> {};

// The tree is already built when `arrange` runs, so a case can hide, remove or add objects before
// the first touch.
TEST_P(InputRouterTableTest, RoutesTouchScript) {
    const RouteCase& rc = GetParam();
    if (rc.arrange) rc.arrange(*this);
    run(rc.steps);
    EXPECT_EQ(log, rc.expected) << rc.name;
}

constexpr auto began = TouchPhase::began;
constexpr auto moved = TouchPhase::moved;
constexpr auto ended = TouchPhase::ended;
constexpr auto cancelled = TouchPhase::cancelled;

// The points used below: (60, 60) lies in A alone, (120, 120) in both A and B, (180, 180) in B
// alone and (260, 260) in C alone. The back lies under all of them, so it is the last to hear a
// touch that nobody handles.
INSTANTIATE_TEST_SUITE_P(
    InputRouter, InputRouterTableTest,
    ::testing::Values(RouteCase{"front to back until handled",
                                [](InputRouterTest& t) { t.handles = {"A"}; },
                                {{began, 120, 120}},
                                {"B:began", "A:began"}},
                      RouteCase{"the first handler stops propagation",
                                [](InputRouterTest& t) {
                                    // A would handle the touch as well, but B is in front and
                                    // answers first, so A must not appear in the log.
                                    t.handles = {"B", "A"};
                                },
                                {{began, 120, 120}},
                                {"B:began"}},
                      RouteCase{"nobody handles: everything under the point, the back last",
                                nullptr,
                                {{began, 120, 120}},
                                {"B:began", "A:began", "back:began"}},
                      RouteCase{"without focus each phase is hit-tested where the finger is",
                                [](InputRouterTest& t) {
                                    // Everything handles, so each step logs just the front object
                                    // at its point. B gets a move and C an end without ever having
                                    // had the beginning.
                                    t.handles = {"A", "B", "C", "back"};
                                },
                                {{began, 60, 60}, {moved, 120, 120}, {ended, 260, 260}},
                                {"A:began", "B:moved", "C:ended"}},
                      RouteCase{"focus follows the finger and is released at ended",
                                [](InputRouterTest& t) {
                                    // A takes focus at (60, 60) and then gets the move over C and
                                    // the end over B. The last touch reuses id 0 at (180, 180) and
                                    // reaches B, which shows that the focus did not outlast the
                                    // end.
                                    t.handles = {"A", "B", "C", "back"};
                                    t.focusOnBegan = {"A"};
                                },
                                {{began, 60, 60}, {moved, 260, 260}, {ended, 180, 180}, {began, 180, 180}},
                                {"A:began", "A:moved", "A:ended", "B:began"}},
                      RouteCase{"focus is released at cancelled",
                                [](InputRouterTest& t) {
                                    // The cancel happens over B but goes to A, which holds the
                                    // focus. The move after it is hit-tested again and finds B.
                                    t.handles = {"A", "B"};
                                    t.focusOnBegan = {"A"};
                                },
                                {{began, 60, 60}, {cancelled, 180, 180}, {moved, 180, 180}},
                                {"A:began", "A:cancelled", "B:moved"}},
                      RouteCase{"a focused touch reaches only its holder, even unhandled",
                                [](InputRouterTest& t) { t.focusOnBegan = {"B"}; },
                                {{began, 120, 120}, {moved, 120, 120}},
                                {"B:began", "A:began", "back:began", "B:moved"}},
                      RouteCase{"focus is per touch id",
                                [](InputRouterTest& t) {
                                    // The two fingers swap places: touch 1 moves over C and touch
                                    // 2 over A, yet each stays with its own holder. Both end at
                                    // (5, 5), where only the back lies.
                                    t.handles = {"A", "B", "C", "back"};
                                    t.focusOnBegan = {"A", "C"};
                                },
                                {{began, 60, 60, 1},
                                 {began, 260, 260, 2},
                                 {moved, 260, 260, 1},
                                 {moved, 60, 60, 2},
                                 {ended, 5, 5, 1},
                                 {ended, 5, 5, 2}},
                                {"A:began", "C:began", "A:moved", "C:moved", "A:ended", "C:ended"}},
                      RouteCase{"a modal layer takes every touch",
                                [](InputRouterTest& t) {
                                    // The touch at (60, 60) is over A, outside the panel, and is
                                    // dropped although A would handle it. At (260, 260) C hears
                                    // the touch and does not handle it, and still the back below
                                    // the layer is not asked.
                                    t.modal = input::router().addModalLayer(t.panel);
                                    t.handles = {"A"};
                                },
                                {{began, 60, 60}, {ended, 60, 60}, {began, 260, 260}},
                                {"C:began"}},
                      RouteCase{"objects in front of a modal layer still get touches",
                                [](InputRouterTest& t) {
                                    // F joins the stage after the panel, so it lies in front of
                                    // the layer. It does not handle the touch, which then stops at
                                    // the layer: A and the back are under the point too but hear
                                    // nothing.
                                    t.modal = input::router().addModalLayer(t.panel);
                                    t.front = t.add(t.stage, "F", 60, 60, 20, 20);
                                },
                                {{began, 60, 60}},
                                {"F:began"}},
                      RouteCase{"an invisible hit-testable rectangle takes touches",
                                [](InputRouterTest& t) {
                                    // `isHitTestable` keeps B reachable while it is not drawn. B
                                    // is still in front of A, so it answers first.
                                    t.b->isVisible = false;
                                    t.b->isHitTestable = true;
                                    t.handles = {"B"};
                                },
                                {{began, 120, 120}},
                                {"B:began"}},
                      RouteCase{"an invisible or transparent object does not",
                                [](InputRouterTest& t) {
                                    // B is hidden and A has alpha 0; either is enough to drop out
                                    // of hit testing, which leaves the back alone.
                                    t.b->isVisible = false;
                                    t.a->alpha = 0;
                                },
                                {{began, 120, 120}},
                                {"back:began"}},
                      RouteCase{"a hidden group hides its children from touches",
                                [](InputRouterTest& t) { t.panel->isVisible = false; },
                                {{began, 260, 260}},
                                {"back:began"}},
                      RouteCase{"a removed object gets no touch",
                                [](InputRouterTest& t) { t.b->removeSelf(); },
                                {{began, 120, 120}},
                                {"A:began", "back:began"}},
                      RouteCase{
                          "a focused object removed mid-touch gets no more of it, nor does anything else",
                          [](InputRouterTest& t) {
                              // C takes the focus, and its parent is removed before the second
                              // step. The move and the end at (120, 120) reach nobody, although B,
                              // A and the back lie there. Only the next beginning is hit-tested
                              // afresh, and as none of the three handles it, all of them log it.
                              t.focusOnBegan = {"C"};
                              t.handles = {"C"};
                              t.afterFirst = [&t] { t.panel->removeSelf(); };
                          },
                          {{began, 260, 260}, {moved, 120, 120}, {ended, 120, 120}, {began, 120, 120}},
                          {"C:began", "B:began", "A:began", "back:began"}}),
    [](const ::testing::TestParamInfo<RouteCase>& info) {
        // Test names may hold only letters, digits and underscores, so "focus is per touch id"
        // becomes "focus_is_per_touch_id". Two case names that differ only in punctuation would
        // collide.
        std::string n = info.param.name;
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(InputRouterTest, TakeFocusCancelsTheHolderAndCaptureSeesTouchesFirst) {
    // The panel captures touches meant for C; once the finger has moved it takes them.
    focusOnBegan = {"C"};
    handles = {"C"};
    // The capture listener hears each event before the target does, even while C holds the focus.
    // Answering false lets the event go on to C; answering true keeps it from C.
    Connection capture = input::router().addTouchCapture(panel, [this](const input::TouchEvent& e) {
        log.push_back(std::string("capture:") + input::phaseName(e.phase));
        // The focus check makes the takeover happen once: the second move finds the panel already
        // holding the touch and goes to the return below.
        if (e.isMoved() && input::router().focus(e.id) != panel) {
            // C is told of the cancel during this call, so "C:cancelled" follows the
            // "capture:moved" of the very same event.
            input::router().takeFocus(panel, e.id);
            return true;
        }
        return input::router().focus(e.id) == panel;
    });
    run({{began, 260, 260}, {moved, 270, 270}, {moved, 280, 280}, {ended, 280, 280}});
    EXPECT_EQ(log, (std::vector<std::string>{"capture:began", "C:began", "capture:moved", "C:cancelled",
                                             "capture:moved", "capture:ended"}));
    // The end of the touch must also clear the router's record of it, though the holder changed on
    // the way.
    EXPECT_EQ(input::router().activeTouchCount(), 0u);
}

TEST_F(InputRouterTest, FocusForEveryTouchYieldsToAPerTouchFocusAndBackAgain) {
    handles = {"A", "B", "back"};
    std::vector<std::string> seen;
    // B handles the beginning without taking focus, so the touch has no holder yet when the two
    // focuses are set.
    run({{began, 120, 120}});
    input::setFocus(back);  // every touch
    input::setFocus(a, 0);  // this touch: wins over the focus for every touch
    run({{moved, 300, 300}});
    // Clearing the focus of touch 0 does not touch the one for every touch, so the next move goes
    // to the back. After the end that focus is gone as well, and the new touch at (120, 120) is
    // hit-tested to B.
    input::setFocus(nullptr, 0);  // back to the focus for every touch
    run({{moved, 300, 300}, {ended, 300, 300}, {began, 120, 120}});
    EXPECT_EQ(log, (std::vector<std::string>{"B:began", "A:moved", "back:moved", "back:ended", "B:began"}));
}

TEST_F(InputRouterTest, MaskClipsHitsUnlessSwitchedOffForTheObject) {
    // A 40 x 40 opaque mask centred on C's centre: only the middle of C takes touches.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    panel->setMask(Mask::create(TextureData::fromSurface(s)));
    // The panel stands at the origin, so its mask position equals stage coordinates. The mask
    // covers 230 to 270 on both axes: (250, 250) passes, while (290, 290) is inside C but outside
    // the mask and falls to the back.
    panel->maskX = 250;
    panel->maskY = 250;
    handles = {"C", "back"};
    run({{began, 250, 250}, {ended, 250, 250}, {began, 290, 290}, {ended, 290, 290}});
    // Same point as before, but with the mask ignored for hits the whole of C takes touches again.
    input::router().setHitTestMasked(panel, false);
    run({{began, 290, 290}});
    EXPECT_EQ(log, (std::vector<std::string>{"C:began", "C:ended", "back:began", "back:ended", "C:began"}));
}

TEST_F(InputRouterTest, BlockedTouchesAreSwallowedForTheirWholeLife) {
    handles = {"A", "B", "back"};
    focusOnBegan = {"A"};
    // A takes focus of touch 1 here, before the block exists.
    run({{began, 60, 60, 1}});  // under way before the block: keeps its focus
    Connection block = input::router().blockTouches();
    // Touch 2 begins under the block and is swallowed, while touch 1 still reaches A.
    run({{began, 120, 120, 2}, {moved, 60, 60, 1}});
    block.disconnect();
    // The block is over, but touch 2 began under it, so its move and end stay silent even though B
    // lies at (130, 130) and would handle them. Touch 3 is new and reaches B.
    run({{moved, 130, 130, 2}, {ended, 130, 130, 2}, {began, 130, 130, 3}});
    EXPECT_EQ(log, (std::vector<std::string>{"A:began", "A:moved", "B:began"}));
}

TEST_F(InputRouterTest, UnhandledTouchesReachTheGlobalDispatcher) {
    std::vector<std::string> global;
    // This local `c` is the listener's connection and hides the fixture's square C for the rest of
    // the test.
    Connection c = runtime().addEventListener("touch", [&](const Table& e) {
        global.push_back(e.text("phase") + "@" + std::to_string(int(e.number("x"))));
    });
    // Without the back, (310, 10) hits no object at all. The touch at (60, 60) is handled by A and
    // so must not reach the global listener; only the second one does.
    back->removeSelf();
    handles = {"A"};
    run({{began, 60, 60}, {began, 310, 10, 1}});
    EXPECT_EQ(global, (std::vector<std::string>{"began@310"}));
}

TEST_F(InputRouterTest, InjectedTouchesWaitForTheNextFrame) {
    handles = {"A"};
    input::TouchEvent e;
    e.x = 60, e.y = 60;
    // An injected event is queued and not dispatched, so the log stays empty until a frame runs.
    // The phase was not set, and the log shows that it defaults to began.
    input::router().inject(e);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(input::router().queuedCount(), 1u);
    runtime().advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"A:began"}));
    // A runtime replaced meanwhile gets the hook too.
    Runtime::reset();
    // The frame that emptied the queue before belonged to the old runtime. This event arrives only
    // if the router hooks itself to the new one.
    e.phase = TouchPhase::ended;
    input::router().inject(e);
    runtime().advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"A:began", "A:ended"}));
}

TEST_F(InputRouterTest, EventsCarryStartTimeAndTarget) {
    std::vector<input::TouchEvent> got;
    Connection l = input::addTouchListener(c, [&](const input::TouchEvent& e) {
        got.push_back(e);
        return true;
    });
    // run() sets no time on its events, so the 1234 checked below can only come from the runtime's
    // virtual clock.
    runtime().virtualClock()->set(1234);
    run({{began, 210, 220}, {moved, 240, 250}});
    ASSERT_EQ(got.size(), 2u);
    // The second event is the move to (240, 250); its start must still be (210, 220), where the
    // touch began.
    EXPECT_EQ(got[1].xStart, 210);
    EXPECT_EQ(got[1].yStart, 220);
    EXPECT_EQ(got[1].x, 240);
    EXPECT_EQ(got[1].time, 1234);
    EXPECT_EQ(got[1].target, c);
    // The table form carries the same values under string keys, with the target as an object
    // reference.
    Table t = got[1].toTable();
    EXPECT_EQ(t.text("phase"), "moved");
    EXPECT_EQ(t.number("yStart"), 220);
    EXPECT_EQ(t.get("target").asObject(), c);
}

TEST_F(InputRouterTest, ListenerHandlesUnregisterThemselves) {
    handles = {"A", "B"};
    // Destroying the connections is enough to unregister. Otherwise B, which is in front and
    // handles touches, would log the beginning.
    connections.clear();  // drops every listener of the fixture
    run({{began, 120, 120}});
    EXPECT_TRUE(log.empty());
}

// --- taps

struct TapStep {
    // A touch that begins at `time`, in milliseconds, and ends 50 ms later at the same point. A
    // negative `moveTo` means that there is no move between.
    double x, y, time;
    double moveTo = -1;  // a move to (moveTo, y) before the end
};

struct TapCase {
    const char* name;
    std::vector<TapStep> touches;
    std::vector<int> expected;  // numTaps of each tap seen on A
};

void PrintTo(const TapCase& c, std::ostream* os) {
    *os << c.name;
}

class InputTapTest : public InputRouterTest, public ::testing::WithParamInterface<TapCase> {};

// Plays each touch with id 0 through the router and collects the count that A's tap listener is
// given. An empty `expected` therefore means that no tap was reported at all.
TEST_P(InputTapTest, CountsTaps) {
    std::vector<int> taps;
    Connection l = input::addTapListener(a, [&](const input::TapEvent& e) {
        taps.push_back(e.numTaps);
        EXPECT_EQ(e.target, a);
        return true;
    });
    for (const auto& t : GetParam().touches) {
        input::TouchEvent e;
        e.x = t.x, e.y = t.y, e.time = t.time;
        input::router().dispatchTouch(e);
        if (t.moveTo >= 0) {
            e.phase = TouchPhase::moved;
            e.x = t.moveTo;
            input::router().dispatchTouch(e);
            // The finger returns to where it began, so the end point alone looks like a tap; the
            // router must remember that the touch strayed.
            e.x = t.x;
        }
        e.phase = TouchPhase::ended;
        e.time = t.time + 50;
        input::router().dispatchTouch(e);
    }
    EXPECT_EQ(taps, GetParam().expected) << GetParam().name;
}

// Touches 300 ms apart still count together, and 400 ms apart they do not. The triple spans 400 ms
// in all but has 200 ms between neighbours, so the gap is measured from the previous tap and not
// from the first. An offset of (4, 2) is close enough, while 30 is too far.
INSTANTIATE_TEST_SUITE_P(
    InputRouter, InputTapTest,
    ::testing::Values(TapCase{"single", {{60, 60, 0}}, {1}},
                      TapCase{"double within 300 ms", {{60, 60, 0}, {64, 62, 300}}, {1, 2}},
                      TapCase{"triple", {{60, 60, 0}, {60, 60, 200}, {60, 60, 400}}, {1, 2, 3}},
                      TapCase{"too slow", {{60, 60, 0}, {60, 60, 400}}, {1, 1}},
                      TapCase{"too far apart", {{60, 60, 0}, {90, 60, 200}}, {1, 1}},
                      // Strayed beyond the slop, even though it came back.
                      TapCase{"a drag is no tap", {{60, 60, 0, 90}}, {}}),
    [](const ::testing::TestParamInfo<TapCase>& info) {
        // The same naming rule as for the routing cases: "double within 300 ms" becomes
        // "double_within_300_ms".
        std::string n = info.param.name;
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(InputRouterTest, TapsRespectModalLayersAndCancelledTouchesMakeNone) {
    int taps = 0;
    Connection l = input::addTapListener(a, [&](const input::TapEvent&) { return ++taps, true; });
    run({{began, 60, 60}, {cancelled, 60, 60}});
    EXPECT_EQ(taps, 0);
    // A lies outside the panel, so the layer keeps the whole touch from it and no tap can form.
    // The same touch counts once the layer is disconnected.
    modal = input::router().addModalLayer(panel);
    run({{began, 60, 60}, {ended, 60, 60}});
    EXPECT_EQ(taps, 0);
    modal.disconnect();
    run({{began, 60, 60}, {ended, 60, 60}});
    EXPECT_EQ(taps, 1);
}

// --- keys

TEST_F(InputRouterTest, KeysReachEveryListenerAndUnhandledBackRunsTheDefault) {
    std::vector<std::string> seen;
    int defaults = 0;
    input::router().setDefaultBackAction([&] { ++defaults; });
    Connection swallow = input::addKeyListener([&](const input::KeyEvent& e) {
        seen.push_back("swallow:" + e.keyName);
        // Answers true for the back key alone. The other listener still hears that key, since a
        // handled key goes on to the remaining listeners; the answer only decides the result and
        // whether the default runs.
        return e.isBack();
    });
    Connection screen = input::addKeyListener([&](const input::KeyEvent& e) {
        seen.push_back(std::string("screen:") + e.keyName +
                       (e.phase == input::KeyPhase::up ? ":up" : ":down"));
        return false;
    });
    auto key = [](std::string name, input::KeyPhase phase) {
        input::KeyEvent k;
        k.keyName = std::move(name);
        k.phase = phase;
        return input::router().dispatchKey(k);
    };
    // Key names are normalised before the listeners see them: "Escape" and "escape" both arrive as
    // "back", and "Space" as "space".
    EXPECT_TRUE(key("Escape", input::KeyPhase::down));
    EXPECT_TRUE(key("escape", input::KeyPhase::up));
    EXPECT_FALSE(key("Space", input::KeyPhase::up));
    EXPECT_EQ(defaults, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"swallow:back", "screen:back:down", "swallow:back",
                                              "screen:back:up", "swallow:space", "screen:space:up"}));
    swallow.disconnect();
    // With `swallow` gone nobody handles the key. The result stays false even for the release that
    // runs the default action, so it tells whether a listener took the key and not whether
    // anything happened.
    EXPECT_FALSE(key("back", input::KeyPhase::down));
    EXPECT_EQ(defaults, 0);  // only the release leaves
    EXPECT_FALSE(key("back", input::KeyPhase::up));
    EXPECT_EQ(defaults, 1);
}

TEST_F(InputRouterTest, AKeyListenerMayRemoveItselfAndOthersDuringDispatch) {
    int first = 0, second = 0;
    // Declared before the first listener so that its callback can name it; the connection is
    // filled in below, before any key is sent.
    Connection b2;
    Connection b1 = input::addKeyListener([&](const input::KeyEvent&) {
        ++first;
        // The callback ends its own registration while it is running and still uses its captures
        // afterwards, so the router must keep it alive until it returns. The second listener is
        // dropped before its turn and must be skipped in this same dispatch.
        b1.disconnect();
        b2.disconnect();
        return false;
    });
    b2 = input::addKeyListener([&](const input::KeyEvent&) { return ++second, false; });
    input::KeyEvent k{"a"};
    input::router().dispatchKey(k);
    // The second key finds no listener left, so `first` stays at 1.
    input::router().dispatchKey(k);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

// A dialog over a dialog: the latest filter takes the back key first; a filter that ends itself
// while it runs hands the next key to the one below, and then to the listeners and the default.
TEST_F(InputRouterTest, KeyFiltersTakeTheBackKeyLatestFirstBeforeListenersAndTheDefault) {
    std::vector<std::string> seen;
    int defaults = 0;
    input::router().setDefaultBackAction([&] { ++defaults; });
    Connection screen = input::addKeyListener([&](const input::KeyEvent& e) {
        seen.push_back("screen:" + e.keyName);
        return false;
    });
    Connection page = input::takeBackKey([&] { seen.push_back("page closed"); });
    // Declared apart from its assignment because the callback below disconnects it by reference.
    Connection alert;
    alert = input::takeBackKey([&] {
        seen.push_back("alert dismissed");
        alert.disconnect();
    });
    // A full press: the key goes down and comes up, and the result is that of the release.
    auto back = [] {
        input::router().dispatchKey({"back", input::KeyPhase::down});
        return input::router().dispatchKey({"back", input::KeyPhase::up});
    };
    // The alert's filter was added last and takes this press. Its action runs once for the pair of
    // events, and the page behind it is not closed by the same press.
    EXPECT_TRUE(back());
    EXPECT_FALSE(input::router().dispatchKey({"a", input::KeyPhase::up}));  // other keys go on
    EXPECT_TRUE(back());
    page.disconnect();
    // No filter is left, so both halves of the press reach the listener, hence two "screen:back"
    // entries; the default action runs only once.
    EXPECT_FALSE(back());
    EXPECT_EQ(seen, (std::vector<std::string>{"alert dismissed", "screen:a", "page closed", "screen:back",
                                              "screen:back"}));
    EXPECT_EQ(defaults, 1);
}

}  // namespace
