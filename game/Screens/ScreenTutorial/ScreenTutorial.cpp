/*
 * Runs the tutorial overlay as a state machine with one state per picture page and a final state.
 * NEXT sends an input to the machine; leaving a state removes its picture and entering the next
 * one inserts the new picture. Entering the final state stores that the tutorial was seen and then
 * calls the caller's function, or closes the overlay when none was given. The state table is
 * shared between openings, while the view, callback and pieces belong to a TutorialView owned by
 * the overlay's view.
 */
#include "game/Screens/ScreenTutorial/ScreenTutorial.h"

#include <array>
#include <cstdio>

#include "engine/display/Shapes.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "game/Constants.h"
#include "game/QVConfig.h"
#include "game/Screens/ScreenSupport.h"
#include "game/Screens/Style.h"
#include "game/Sprites/SpriteTutorial.h"
#include "qvlibrary/core/QVAudio.h"
#include "qvlibrary/core/QVScreenDimensions.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "qvlibrary/core/QVStateMachine.h"
#include "qvlibrary/core/QVUtil.h"
#include "qvlibrary/services/QVAnalytics.h"

namespace game {

namespace {

// One opening of the overlay: its view, the pages' state machine and the continuation; owned by
// the view.
struct TutorialView : qv::StateMachine<TutorialView> {
    std::weak_ptr<engine::Group> view;
    // Taken from the overlay's parameters when it is built and not used until the final state is
    // entered.
    engine::Value callback;
    ScreenTutorial::Parts parts;
    engine::Connection swallow;

    void goNext() {
        // The final state has no transitions, so a further press stops here and the ending does
        // not run twice.
        if (state() == kTutorialStateFinal) return;
        transitionWithInput(kInputNext);
    }
    // Lays a touch swallower over the view so that nothing reacts while it fades out.
    void disableUI() {
        swallowTouches(view, std::nullopt, parts.touchSwallower, swallow);
    }
    // Reached from finish when there is no continuation. Touches are blocked before the fade
    // begins.
    void backButtonEvent() {
        disableUI();
        qv::QVAudio::shared().playSound(kButtonSound1);
        engine::sceneManager().hideOverlay({.effect = "crossFade", .time = ScreenTutorial::kCloseMs});
    }
};

// The order here is the page order: the index picks the picture, and the neighbours in the array
// become the next and previous pages.
constexpr std::array<const char*, 7> kPageStates = {kTutorialState0, kTutorialState1, kTutorialState2,
                                                    kTutorialState3, kTutorialState4, kTutorialState5,
                                                    kTutorialState6};

void showPage(TutorialView& t, int page) {
    qv::QVAudio::shared().playSound(kButtonSound1);
    auto v = t.view.lock();
    if (!v) return;
    char file[32];
    // Files count from 1 and pages from 0, so page 0 loads tutorial01.png and page 6 loads
    // tutorial07.png.
    std::snprintf(file, sizeof file, "tutorial%02d.png", page + 1);
    auto image = engine::Image::create(std::string(tutorialScreenResourcesFolder) + file, 297, 342);
    image->x = qv::centerX();
    image->y = qv::centerY() + 12;
    v->insert(image);
    t.parts.currentTutorial = image;
}

// Clears the reference as well as the view, so parts() reports no picture once the last page has
// been left.
void hidePage(TutorialView& t) {
    if (t.parts.currentTutorial) t.parts.currentTutorial->removeSelf();
    t.parts.currentTutorial.reset();
}

// The continuation may change the scene, which closes this overlay at once: the NEXT button's lock
// keeps the opening's state until the press is over.
void finish(TutorialView& t) {
    // Written before the continuation runs, so the record is already made if that call changes the
    // scene and ends this overlay.
    qv::QVSettings().write(kDidShowTutorialKey, true);
    // When there is a function, closing the overlay is left to it; the overlay closes itself only
    // in the other branch.
    if (auto fn = t.callback.asFunction()) {
        fn->call({});
    } else {
        t.backButtonEvent();
    }
}

// The table is built on the first call and reused by later openings. Its handlers therefore
// receive the TutorialView as an argument and capture nothing of a particular opening.
std::shared_ptr<const TutorialView::States> states() {
    static auto table = [] {
        auto s = std::make_shared<TutorialView::States>();
        for (size_t i = 0; i < kPageStates.size(); ++i) {
            TutorialView::State state;
            // i is captured by value because the handler outlives the loop.
            state.onEnter = [i](TutorialView& t, const engine::Value&) { showPage(t, static_cast<int>(i)); };
            state.onExit = [](TutorialView& t, const engine::Value&) { hidePage(t); };
            // Index 2 leads on to kTutorialState3, while index 6, the last, leads to the final
            // state.
            state.transitionTable.emplace(
                kInputNext, i + 1 < kPageStates.size() ? kPageStates[i + 1] : kTutorialStateFinal);
            // The first page has nothing before it and so gets no entry for this input.
            if (i > 0) state.transitionTable.emplace(kInputPrevious, kPageStates[i - 1]);
            s->emplace(kPageStates[i], std::move(state));
        }
        TutorialView::State final;
        final.onEnter = [](TutorialView& t, const engine::Value&) { finish(t); };
        s->emplace(kTutorialStateFinal, std::move(final));
        return std::shared_ptr<const TutorialView::States>(s);
    }();
    return table;
}

void build(engine::Group& view, const engine::Table& params) {
    auto t = newVisit<TutorialView>(view);
    t->view = std::static_pointer_cast<engine::Group>(view.self());
    // The parameter is optional: a value that is not a function makes finish close the overlay.
    t->callback = params.get("callback");

    view.insert(engine::Rect::create({.x = qv::screenLeft(),
                                      .y = qv::screenTop(),
                                      .width = qv::screenWidth(),
                                      .height = qv::screenHeight(),
                                      .fill = {25, 10, 35, 240},
                                      .referencePoint = engine::ReferencePoint::topLeft}));
    Style::addScreenTitle(view, {.title = "TUTORIAL"});

    if ((t->parts.creature = SpriteTutorial::create())) {
        t->parts.creature->setSequence(kTutoplimSequence);
        t->parts.creature->play();
        t->parts.creature->x = qv::centerX() - 114;
        t->parts.creature->y = qv::centerY() - 197;
        view.insert(t->parts.creature);
    }

    // t->view has to be set before the machine starts, because showPage locks it to insert the
    // picture and returns without one if that fails.
    t->addStateMachine(*t, {.initialState = kTutorialState0, .states = states()});
    t->resetState();

    auto [sheet, info] = qv::newImageSheet(std::string(tutorialScreenResourcesFolder) + "Tutorial-sheet.png",
                                           std::string(tutorialScreenResourcesPath) + "Tutorial-sheet");
    // The TutorialView holds the button, so a strong pointer in the button's handler would make
    // the two keep each other alive.
    std::weak_ptr<TutorialView> weak = t;
    t->parts.nextButton = Style::addButton(view, {.id = "btCredits",
                                                  .defaultImage = "bt_tuto_notpressed",
                                                  .overImage = "bt_tuto_pressed",
                                                  .imageSheet = sheet,
                                                  .sheetInfo = info,
                                                  .label = "NEXT",
                                                  .onRelease =
                                                      [weak](const engine::widget::ButtonEvent&) {
                                                          if (auto self = weak.lock()) self->goNext();
                                                      },
                                                  .x = qv::screenRight() - 65,
                                                  .y = qv::screenBottom() - 30});
}

}  // namespace

// Returns a copy, because the state name is read from the machine at the time of the call. The
// copied pointers share ownership, so a caller that keeps them also keeps those pieces alive after
// the overlay has closed.
ScreenTutorial::Parts ScreenTutorial::parts() {
    auto t = visitOf<TutorialView>(tutorialScreenModule);
    if (!t) return {};
    Parts p = t->parts;
    p.state = t->state();
    return p;
}

void registerScreenTutorial() {
    // The created handler takes the screen and the event, since the callback arrives in the
    // event's params. The sounds are loaded before build because showing a page plays a click.
    registerScreen(tutorialScreenModule,
                   {.created =
                        [](engine::Screen& s, const engine::SceneEvent& e) {
                            qv::QVAudio::shared().loadSoundGroup(kGeneralSoundGroup);  // the page clicks
                            build(*s.view(), e.params);
                        },
                    .entered = [] { qv::analytics().logEvent("ScreenTutorial"); }});
}

}  // namespace game
