// The scene manager: order of handlers for changes and overlays, purging, effects on the virtual
// clock, blocking of touches and of a second change while one runs.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/display/Display.h"
#include "engine/display/Shapes.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/widget/PushButton.h"

using namespace engine;

namespace {

// Sets up the global runtime, display, touch router and scene manager anew for each test and
// registers five scenes that record what happens to them. Handler calls go into log, which tests
// empty with take() between steps, touches go into touches, and loads counts how often a scene was
// made. The recorders point back to this fixture.
class SceneManagerTest : public ::testing::Test {
  public:
    void SetUp() override {
        Runtime::reset();
        display().reset();
        input::router().reset();
        sceneManager().reset();
        stage = Stage::create();
        // The router and the scene manager share one root, so touches are looked up in the same
        // tree that the scenes' views are put into.
        input::router().setRoot(stage);
        sceneManager().setRoot(stage);
        // Set explicitly because the manager is global and one of the tests below turns it off.
        sceneManager().setPurgeOnSceneChange(true);
        for (const char* name : {"A", "B", "C", "O", "P"}) registerRecorder(name);
    }
    void TearDown() override {
        // The registered scenes and their listeners capture this fixture, while the manager and
        // the router outlive it. Both are therefore reset before its members are destroyed.
        sceneManager().reset();
        input::router().reset();
    }

    // A scene that logs every handler as "name.handler" (with the overlay's name for the overlay
    // handlers) and builds a full-screen rectangle that logs the touches it gets.
    void registerRecorder(const std::string& name) {
        sceneManager().registerScene(name, [this, name] {
            // Counts runs of the loader, not visits: the manager calls it when the scene is first
            // needed and keeps the scene object from then on.
            ++loads[name];
            ScreenRef s = sceneManager().newScene();
            // Takes a handler's name and returns the function that logs under it. Both levels
            // capture by value because the handlers run long after this loader has returned; the
            // name is kept as a pointer, which is fine for string literals.
            auto logger = [this, name](const char* handler) {
                return [this, name, handler](Screen&, const SceneEvent& e) {
                    std::string line = name + "." + handler;
                    // Examples of finished lines: "A.sceneEntered", "A.overlayOpened(O)" and
                    // "A.sceneCreated[12]".
                    if (!e.sceneName.empty()) line += "(" + e.sceneName + ")";
                    if (e.params.has("level"))
                        line += "[" + std::to_string(int(e.params.number("level"))) + "]";
                    log.push_back(line);
                };
            };
            s->handlers.sceneCreated = [this, name, logger](Screen& screen, const SceneEvent& e) {
                logger("sceneCreated")(screen, e);
                // Positioned by its centre: 160 and 240 with a size of 320 by 480 cover the whole
                // content area, so a tap anywhere hits it.
                auto r = Rect::create({.x = 160, .y = 240, .width = 320, .height = 480});
                screen.view()->insert(r);
                // Despite its name, touchLog holds the listeners' connections. The touches
                // themselves are recorded in touches.
                touchLog.push_back(input::addTouchListener(r, [this, name](const input::TouchEvent& t) {
                    // Only the beginning is logged, so one tap gives one entry although two events
                    // arrive.
                    if (t.isBegan()) touches.push_back(name);
                    return true;
                }));
            };
            s->handlers.sceneWillEnter = logger("sceneWillEnter");
            s->handlers.sceneEntered = logger("sceneEntered");
            s->handlers.sceneWillExit = logger("sceneWillExit");
            s->handlers.sceneExited = logger("sceneExited");
            s->handlers.sceneDestroyed = logger("sceneDestroyed");
            s->handlers.overlayOpened = logger("overlayOpened");
            s->handlers.overlayClosed = logger("overlayClosed");
            return s;
        });
    }

    std::vector<std::string> take() {
        auto out = std::move(log);
        // A vector that was moved from has no guaranteed content. Clearing it makes sure that the
        // next take() returns only what was logged after this one.
        log.clear();
        return out;
    }

    void tap(double x, double y) {
        input::TouchEvent e;
        e.x = x, e.y = y;
        // Dispatched straight to the router, so a tap takes effect without a frame. The first
        // event keeps its default phase, the second ends the same touch.
        input::router().dispatchTouch(e);
        e.phase = input::TouchPhase::ended;
        input::router().dispatchTouch(e);
    }

    SceneOptions fade(double ms) {
        SceneOptions o;
        o.effect = "crossFade";
        o.time = ms;
        return o;
    }

    std::shared_ptr<Stage> stage;
    std::vector<std::string> log;
    std::vector<std::string> touches;
    std::vector<Connection> touchLog;
    std::map<std::string, int> loads;
};

using V = std::vector<std::string>;

TEST_F(SceneManagerTest, ChangeOfSceneCallsTheHandlersInTheFixedOrder) {
    // Without an effect the whole change happens inside the call, and no frame is needed to see
    // the entered handler.
    sceneManager().gotoScene("A");
    EXPECT_EQ(take(), (V{"A.sceneCreated", "A.sceneWillEnter", "A.sceneEntered"}));
    EXPECT_EQ(sceneManager().currentSceneName(), "A");

    ASSERT_TRUE(sceneManager().gotoScene("B", fade(500)));
    // With an effect the change comes in two parts. The old scene is told that it will go and the
    // new one is built before the first frame, while the exited, destroyed and entered handlers
    // wait until the effect is over.
    EXPECT_EQ(take(), (V{"A.sceneWillExit", "B.sceneCreated", "B.sceneWillEnter"}));
    EXPECT_TRUE(sceneManager().isChanging());
    runtime().advanceMs(250);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(sceneManager().currentSceneName(), "A");  // until the effect ends
    // 250 + 260 = 510 ms, a little past the effect's 500.
    runtime().advanceMs(260);
    EXPECT_EQ(take(), (V{"A.sceneExited", "A.sceneDestroyed", "B.sceneEntered"}));
    EXPECT_EQ(sceneManager().currentSceneName(), "B");
    EXPECT_FALSE(sceneManager().isChanging());
    // Purging takes the view away, but the scene object stays and can still be asked for.
    EXPECT_EQ(sceneManager().getScene("A")->view(), nullptr);
}

TEST_F(SceneManagerTest, PurgeRebuildsTheViewOnTheNextVisitWhileTheModuleStays) {
    sceneManager().gotoScene("A");
    // Holding the first view keeps its memory in use, so the second one cannot get the same
    // address and the comparison of the pointers below means something.
    auto firstView = sceneManager().getScene("A")->view();
    sceneManager().gotoScene("B");
    sceneManager().gotoScene("A");
    auto secondView = sceneManager().getScene("A")->view();
    EXPECT_FALSE(firstView->isAlive());
    EXPECT_NE(firstView, secondView);
    EXPECT_EQ(secondView->numChildren(), 1u);  // nothing of the first visit survives
    EXPECT_EQ(loads["A"], 1);                  // the scene object is made once
    int created = 0;
    // Adds 1 for each matching line. The two visits to A built the view twice, although the loader
    // ran once.
    for (const auto& l : log) created += l == "A.sceneCreated";
    EXPECT_EQ(created, 2);
}

TEST_F(SceneManagerTest, WithoutPurgeTheViewIsKeptHiddenAndShownAgain) {
    sceneManager().setPurgeOnSceneChange(false);
    sceneManager().gotoScene("A");
    auto view = sceneManager().getScene("A")->view();
    sceneManager().gotoScene("B");
    EXPECT_TRUE(view->isAlive());
    EXPECT_FALSE(view->isVisible);
    take();
    sceneManager().gotoScene("A");
    // Neither created nor destroyed appears, since A's view was kept and B's is only hidden. The
    // arriving scene hears that it will enter before the leaving one hears that it has exited.
    EXPECT_EQ(take(), (V{"B.sceneWillExit", "A.sceneWillEnter", "B.sceneExited", "A.sceneEntered"}));
    EXPECT_EQ(sceneManager().getScene("A")->view(), view);
    EXPECT_TRUE(view->isVisible);
    // A purge by hand removes the hidden view.
    sceneManager().purgeScene("B");
    EXPECT_EQ(take(), (V{"B.sceneDestroyed"}));
    EXPECT_EQ(sceneManager().getScene("B")->view(), nullptr);
}

TEST_F(SceneManagerTest, OverlayOpensAndClosesAboveItsScene) {
    sceneManager().gotoScene("A");
    take();
    SceneOptions open = fade(400);
    open.isModal = true;
    ASSERT_TRUE(sceneManager().showOverlay("O", open));
    EXPECT_EQ(take(), (V{"O.sceneCreated", "O.sceneWillEnter"}));
    runtime().advanceMs(410);
    // The scene beneath learns of the overlay only after the overlay itself has been entered. It
    // gets no exit handler of its own, because it stays the current scene.
    EXPECT_EQ(take(), (V{"O.sceneEntered", "A.overlayOpened(O)"}));
    EXPECT_EQ(sceneManager().overlayName(), "O");

    ASSERT_TRUE(sceneManager().hideOverlay(fade(500)));
    EXPECT_EQ(take(), (V{"O.sceneWillExit"}));
    runtime().advanceMs(510);
    EXPECT_EQ(take(), (V{"O.sceneExited", "O.sceneDestroyed", "A.overlayClosed(O)"}));
    EXPECT_EQ(sceneManager().overlayName(), "");
    // The return value tells a caller whether a closing was started.
    EXPECT_FALSE(sceneManager().hideOverlay());  // nothing left to hide

    // Every opening builds the overlay anew.
    sceneManager().showOverlay("O");
    EXPECT_EQ(take(), (V{"O.sceneCreated", "O.sceneWillEnter", "O.sceneEntered", "A.overlayOpened(O)"}));
}

TEST_F(SceneManagerTest, ASceneLeftWithItsOverlayOpenClosesTheOverlayFirst) {
    sceneManager().gotoScene("A");
    // Opened without an effect, so the overlay is fully in place when the next line asks for its
    // view.
    sceneManager().showOverlay("O", {.isModal = true});
    auto overlayView = sceneManager().getScene("O")->view();
    take();
    auto sceneView = sceneManager().getScene("A")->view();
    ASSERT_TRUE(sceneManager().gotoScene("B", fade(250)));
    // Its picture fades out with the scene beneath it.
    EXPECT_TRUE(overlayView->isAlive());
    // The overlay's view has been moved into the view of the scene it covered, so whatever the
    // effect does to that view applies to both. Left in a place of its own, it would not follow
    // the fade.
    EXPECT_EQ(overlayView->parent(), sceneView.get());
    runtime().advanceMs(260);
    // All of the overlay's closing handlers come before the scene's first exit handler, so A hears
    // overlayClosed while it is still in front.
    EXPECT_EQ(take(), (V{"O.sceneWillExit", "O.sceneExited", "O.sceneDestroyed", "A.overlayClosed(O)",
                         "A.sceneWillExit", "B.sceneCreated", "B.sceneWillEnter", "A.sceneExited",
                         "A.sceneDestroyed", "B.sceneEntered"}));
    EXPECT_FALSE(overlayView->isAlive());
    // The modal layer went with the overlay: B takes touches.
    tap(160, 240);
    EXPECT_EQ(touches, (V{"B"}));
}

TEST_F(SceneManagerTest, ASecondChangeDuringACrossFadeIsIgnoredWithOneWarning) {
    sceneManager().gotoScene("A");
    sceneManager().gotoScene("B", fade(500));
    take();
    // Collects the warnings logged from here on, for the checks on their number and text.
    log::Capture capture;
    runtime().advanceMs(100);
    // A refused change returns false and is not queued: after the effect B is current, and no
    // handler of C has run.
    EXPECT_FALSE(sceneManager().gotoScene("C", fade(500)));
    EXPECT_FALSE(sceneManager().showOverlay("O"));
    ASSERT_EQ(capture.warnings().size(), 2u);
    EXPECT_EQ(capture.warnings()[0],
              "WARNING : SceneManager : gotoScene - a change of scene is under way, ignored: C");
    EXPECT_EQ(capture.count("showOverlay"), 1u);
    // 100 + 500 = 600 ms, past the end of the first change, which the two refused calls did not
    // disturb.
    runtime().advanceMs(500);
    EXPECT_EQ(sceneManager().currentSceneName(), "B");
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the line begins with "C.".
    for (const auto& l : take()) EXPECT_EQ(l.rfind("C.", 0), std::string::npos) << l;
}

TEST_F(SceneManagerTest, TouchesAreBlockedDuringTheEffectOnly) {
    sceneManager().gotoScene("A");
    sceneManager().gotoScene("B", fade(500));
    runtime().advanceMs(200);
    tap(160, 240);
    // At 200 of 500 ms both full-screen rectangles are in the tree, yet neither gets the tap.
    EXPECT_TRUE(touches.empty());
    runtime().advanceMs(400);
    tap(160, 240);
    EXPECT_EQ(touches, (V{"B"}));
}

TEST_F(SceneManagerTest, AModalOverlayTakesEveryTouchAndAPlainOneLetsThemThrough) {
    sceneManager().gotoScene("A");
    // A small overlay panel on the right: a touch on the left misses it.
    sceneManager().registerScene("panel", [] {
        ScreenRef s = sceneManager().newScene();
        s->handlers.sceneCreated = [](Screen& screen, const SceneEvent&) {
            // Covers x from 280 to 320 and y from 220 to 260, so the taps at x = 20 below fall
            // outside it.
            screen.view()->insert(Rect::create({.x = 300, .y = 240, .width = 40, .height = 40}));
        };
        return s;
    });
    sceneManager().showOverlay("panel", {.isModal = true});
    tap(20, 240);
    // The panel was missed, but a modal overlay also keeps touches outside its picture away from
    // the scene beneath. Opened again without isModal, it lets the same tap through to A.
    EXPECT_TRUE(touches.empty());
    sceneManager().hideOverlay();
    sceneManager().showOverlay("panel", {.isModal = false});
    tap(20, 240);
    EXPECT_EQ(touches, (V{"A"}));
}

TEST_F(SceneManagerTest, ParamsReachCreatedWillEnterAndEntered) {
    // The recorder adds the level in square brackets, which shows for each handler whether the
    // parameters reached it. In the overlay's case below, overlayOpened on the scene beneath has
    // none: the parameters go to the scene being opened.
    sceneManager().gotoScene("A", {.params = Table{{"level", 12}}});
    EXPECT_EQ(take(), (V{"A.sceneCreated[12]", "A.sceneWillEnter[12]", "A.sceneEntered[12]"}));
    sceneManager().showOverlay("O", {.params = Table{{"level", 3}}});
    EXPECT_EQ(take(),
              (V{"O.sceneCreated[3]", "O.sceneWillEnter[3]", "O.sceneEntered[3]", "A.overlayOpened(O)"}));
}

TEST_F(SceneManagerTest, AnEffectWhoseTransitionsAreCancelledStillEndsTheChange) {
    sceneManager().gotoScene("A");
    sceneManager().gotoScene("B", fade(500));
    runtime().advanceMs(100);
    runtime().transitions().cancelAll();  // as a screen that cancels every transition would
    // The end of a change does not hang on the completion callback of its transitions, which does
    // not come after a cancel. Otherwise the manager would stay in the changing state and go on
    // blocking touches.
    runtime().advanceFrames(1);
    EXPECT_EQ(sceneManager().currentSceneName(), "B");
    // The fade was stopped after 100 of 500 ms, so the full alpha must have been set when the
    // change was ended.
    EXPECT_EQ(sceneManager().getScene("B")->view()->alpha, 1);
    tap(160, 240);
    EXPECT_EQ(touches, (V{"B"}));
}

TEST_F(SceneManagerTest, SceneEnteredMayChangeTheSceneAgain) {
    auto b = sceneManager().getScene("B");
    // Replaces the recorder's handler. It runs as the last step of the change to B, and the
    // manager must by then accept a new change, or the call would be ignored like a second change
    // during an effect.
    b->handlers.sceneEntered = [](Screen&, const SceneEvent&) { sceneManager().gotoScene("C"); };
    sceneManager().gotoScene("A");
    sceneManager().gotoScene("B", fade(100));
    // Covers the 100 ms effect. The change to C has no effect and is over within the same frame.
    runtime().advanceMs(200);
    EXPECT_EQ(sceneManager().currentSceneName(), "C");
}

TEST_F(SceneManagerTest, MisusesAndUnknownEffects) {
    EXPECT_THROW(sceneManager().gotoScene("nowhere"), QVError);
    // The failed call must leave no change under way, or the following ones would be refused.
    EXPECT_FALSE(sceneManager().isChanging());
    sceneManager().gotoScene("A");
    log::Capture capture;
    EXPECT_FALSE(sceneManager().gotoScene("A"));  // already in front
    // An unknown effect does not stop the change. It is made without any effect, and the given 300
    // ms are not waited for.
    EXPECT_TRUE(sceneManager().gotoScene("B", {.effect = "spin", .time = 300}));
    EXPECT_EQ(sceneManager().currentSceneName(), "B");  // changed at once
    // One warning for going to the scene that is already in front and one for the unknown effect.
    EXPECT_EQ(capture.warnings().size(), 2u);
    EXPECT_EQ(capture.count("unknown effect \"spin\""), 1u);
}

TEST_F(SceneManagerTest, AButtonReleasedThroughInjectedTouchesChangesTheScene) {
    // As the script runner drives the game: touches queued, routed at the start of each frame.
    sceneManager().registerScene("menu", [] {
        ScreenRef s = sceneManager().newScene();
        s->handlers.sceneCreated = [](Screen& screen, const SceneEvent&) {
            widget::PushButton::Params p;
            p.x = 160, p.y = 240;
            p.onRelease = [](const widget::ButtonEvent&) {
                sceneManager().gotoScene("B", {.effect = "crossFade", .time = 400});
            };
            screen.view()->insert(widget::PushButton::create(p));
        };
        return s;
    });
    sceneManager().gotoScene("menu");
    input::TouchEvent e;
    e.x = 160, e.y = 240;
    // inject only queues the event, unlike dispatchTouch. After both calls the menu is still the
    // current scene, and nothing happens before the next frame.
    input::router().inject(e);
    e.phase = input::TouchPhase::ended;
    input::router().inject(e);
    EXPECT_EQ(sceneManager().currentSceneName(), "menu");
    // Both events are routed in this one frame, so the button is pressed and released and its
    // listener starts the change.
    runtime().advanceFrames(1);
    EXPECT_TRUE(sceneManager().isChanging());
    runtime().advanceMs(420);
    EXPECT_EQ(sceneManager().currentSceneName(), "B");
    EXPECT_EQ(sceneManager().getScene("menu")->view(), nullptr);
}

TEST_F(SceneManagerTest, AViewEndedInsideItsOwnHandlerIsDeadAtOnceAndFreedWhenTheDispatchReturns) {
    // A handler that leaves its scene without an effect, so that the scene's view goes inside the
    // handler, and that then goes on with that view, as handlers do: from a key, and from a timer.
    struct Seen {
        // ran, aliveAfterChange and childrenAfterChange start with the opposite of what is
        // expected at the end, so a handler that did not run cannot pass.
        bool ran = false;
        bool aliveAfterChange = true;
        size_t childrenAfterChange = 0;
        bool pieceCalledBack = false;
    };
    for (const std::string source : {"key", "timer"}) {
        SCOPED_TRACE(source);
        Seen seen;
        std::vector<Connection> connections;
        std::vector<TimerRef> timers;
        // A scene object made here is registered in place of a loader, which lets the test keep a
        // pointer to it and define its handler next to the variables it captures.
        auto leaving = sceneManager().newScene();
        leaving->handlers.sceneCreated = [&](Screen& screen, const SceneEvent&) {
            Group& view = *screen.view();
            auto piece = Rect::create({.x = 160, .y = 240, .width = 100, .height = 100});
            view.insert(piece);
            // Holds the view by plain reference and so does not keep it alive. The reads after
            // gotoScene rely on the manager holding on to the view until the dispatch that called
            // this has returned.
            auto leave = [&view, &seen] {
                // Without an effect the old scene is left and its view destroyed before this call
                // returns, while the code below still uses that view.
                sceneManager().gotoScene("B");
                seen.ran = true;
                seen.aliveAfterChange = view.isAlive();
                seen.childrenAfterChange = view.numChildren();
            };
            if (source == "key")
                connections.push_back(input::addKeyListener([leave](const input::KeyEvent&) {
                    leave();
                    return true;
                }));
            else
                timers.push_back(
                    runtime().timers().performWithDelay(50, [leave](const TimerEvent&) { leave(); }));
            // Something the view's piece owns, due after the view has gone.
            timers.push_back(runtime().timers().performWithDelay(
                100, [&seen](const TimerEvent&) { seen.pieceCalledBack = true; }, 1, WeakOwner(piece)));
        };
        sceneManager().registerScene("leaving." + source, leaving);
        sceneManager().gotoScene("leaving." + source);
        // Only a weak pointer, since an owning one in the test would itself prevent the freeing
        // that is checked below.
        std::weak_ptr<Group> view = leaving->view();

        if (source == "key") input::router().dispatchKey({.keyName = "back", .phase = input::KeyPhase::up});
        // For the timer this passes the 50 ms and runs the handler. For the key, which was handled
        // before this line, it gives the runtime frames in which to free the view.
        runtime().advanceMs(60);
        ASSERT_TRUE(seen.ran);
        EXPECT_EQ(sceneManager().currentSceneName(), "B");
        EXPECT_FALSE(seen.aliveAfterChange) << "destroyed inside the handler: dead at once";
        EXPECT_EQ(seen.childrenAfterChange, 1u) << "but still there for the handler that ran on it";
        EXPECT_TRUE(view.expired()) << "freed once the dispatch was over";
        // 60 + 100 = 160 ms, past the 100 ms of the timer that belongs to the piece. Its owner has
        // gone with the view, so it is dropped without a call.
        runtime().advanceMs(100);
        EXPECT_FALSE(seen.pieceCalledBack) << "a removed object gets no further callback";
        connections.clear();
        sceneManager().gotoScene("A");
    }
}

// --- effects

struct EffectCase {
    // Names the effect and, through the generator at the end, also the test case, so it may
    // contain only letters, digits and underscores and must not occur twice.
    const char* effect;
    // Placement of the leaving and the arriving view half-way: {alpha, x, y}.
    double outAlpha, outX, outY;
    // A 0 or 1 is expected exactly. Larger numbers give the direction and the limit of an offset
    // that is still under way.
    double inAlpha, inX, inY;
};

// Found by GoogleTest through the argument's namespace, so a failing case is reported by its
// effect's name instead of its bytes.
void PrintTo(const EffectCase& c, std::ostream* os) {
    *os << c.effect;
}

// SceneManagerTest already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class SceneEffectTest : public SceneManagerTest, public ::testing::WithParamInterface<EffectCase> {};

// -1 marks a value strictly between its start and its end (checked by sign).
TEST_P(SceneEffectTest, MovesBothViewsAndSettlesThem) {
    const EffectCase& c = GetParam();
    sceneManager().gotoScene("A");
    auto a = sceneManager().getScene("A")->view();
    sceneManager().gotoScene("B", {.effect = c.effect, .time = 400});
    auto b = sceneManager().getScene("B")->view();
    // Half of the 400 ms, the moment that the placements in EffectCase describe.
    runtime().advanceMs(200);
    // Easing makes the exact half-way offset a matter of the effect, so it is tested by sign and
    // bound. With -320 wanted, -160 passes because the product is positive and 160 < 320, while
    // +160 or -320 fails.
    auto check = [](double got, double want, const char* what) {
        if (want == -1)
            EXPECT_TRUE(got > 0 && got < 1) << what << " " << got;
        else if (want == 0 || want == 1)
            EXPECT_DOUBLE_EQ(got, want) << what;
        else
            EXPECT_TRUE(got * want > 0 && std::fabs(got) < std::fabs(want)) << what << " " << got;
    };
    check(a->alpha, c.outAlpha, "out alpha");
    check(a->x, c.outX, "out x");
    check(a->y, c.outY, "out y");
    check(b->alpha, c.inAlpha, "in alpha");
    check(b->x, c.inX, "in x");
    check(b->y, c.inY, "in y");
    // 200 + 220 = 420 ms, past the end. Whatever the effect did, the new view must now be opaque
    // and at its origin.
    runtime().advanceMs(220);
    EXPECT_EQ(sceneManager().currentSceneName(), "B");
    EXPECT_EQ(b->alpha, 1);
    EXPECT_EQ(b->x, 0);
    EXPECT_EQ(b->y, 0);
}

// W and H: the sign and the bound of an offset under way (content 320 x 480).
constexpr double W = 320, H = 480;

// A slide moves both views the same way: for slideLeft the old one heads for -W while the new one
// comes in from +W. The effects named "from" leave the old view in place and bring the new one in
// over it. The lambda at the end names each case after its effect.
INSTANTIATE_TEST_SUITE_P(
    SceneManager, SceneEffectTest,
    ::testing::Values(EffectCase{"crossFade", -1, 0, 0, -1, 0, 0},
                      // fade: the old view is gone at half-time, the new one not yet in.
                      EffectCase{"fade", 0, 0, 0, 0, 0, 0}, EffectCase{"slideLeft", 1, -W, 0, 1, W, 0},
                      EffectCase{"slideRight", 1, W, 0, 1, -W, 0}, EffectCase{"slideUp", 1, 0, -H, 1, 0, H},
                      EffectCase{"slideDown", 1, 0, H, 1, 0, -H}, EffectCase{"fromRight", 1, 0, 0, 1, W, 0},
                      EffectCase{"fromTop", 1, 0, 0, 1, 0, -H}),
    [](const ::testing::TestParamInfo<EffectCase>& info) { return info.param.effect; });

}  // namespace
