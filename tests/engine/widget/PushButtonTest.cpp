// The push button: press, drag out and back, release and cancel; its looks from images, sheet
// frames or the drawn default, checked on the headless renderer too.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/display/Display.h"
#include "engine/display/Image.h"
#include "engine/display/Shapes.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/widget/PushButton.h"
#include "tests/support/TempDir.h"
#include "tests/support/Touch.h"

using namespace engine;
using Phase = input::TouchPhase;
using widget::PushButton;

namespace {

// Gives each test an empty stage as the router's root and a log of callbacks in the order they
// fired. Runtime, display and router are shared by the whole process, so they are reset before
// anything is built on them.
class PushButtonTest : public ::testing::Test {
  public:
    void SetUp() override {
        Runtime::reset();
        display().reset();
        input::router().reset();
        stage = Stage::create();
        input::router().setRoot(stage);
    }
    // Runs before the fixture's members are destroyed, so the router is cleared while the stage
    // and the log used by the callbacks still exist.
    void TearDown() override { input::router().reset(); }

    // A 120 x 40 drawn button centred at (160, 240) that logs its callbacks.
    std::shared_ptr<PushButton> makeButton(PushButton::Params p = {}) {
        // Id, position and the three callbacks are overwritten whatever the caller passed; a test
        // that needs its own callback has to create the button itself.
        p.id = "btTest";
        p.x = 160;
        p.y = 240;
        p.onPress = [this](const widget::ButtonEvent& e) { log.push_back(e.phase); };
        p.onRelease = [this](const widget::ButtonEvent& e) { log.push_back(e.phase); };
        p.onEvent = [this](const widget::ButtonEvent& e) {
            log.push_back("event:" + e.phase + (e.isInside ? "" : ":outside"));
        };
        auto b = PushButton::create(p);
        stage->insert(b);
        return b;
    }

    // Tells whether something on the stage took the touch.
    bool touch(Phase phase, double x, double y) { return testsupport::touch(phase, x, y); }

    std::shared_ptr<Stage> stage;
    std::vector<std::string> log;
};

// One touch and whether the button must show as pressed right after it.
struct Step {
    Phase phase;
    double x, y;
    bool pressedAfter;
};

struct ButtonCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
};

// GoogleTest finds this by the type's namespace and uses it in failure messages; without it a case
// would be printed as raw bytes.
void PrintTo(const ButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class PushButtonTableTest : public PushButtonTest, public ::testing::WithParamInterface<ButtonCase> {};

constexpr auto began = Phase::began;
constexpr auto moved = Phase::moved;
constexpr auto ended = Phase::ended;
constexpr auto cancelled = Phase::cancelled;

TEST_P(PushButtonTableTest, PressDragAndRelease) {
    auto b = makeButton();
    for (const auto& s : GetParam().steps) {
        touch(s.phase, s.x, s.y);
        EXPECT_EQ(b->isPressed(), s.pressedAfter) << input::phaseName(s.phase) << " at " << s.x << "," << s.y;
        // Exactly one of the two looks is visible at any step, checked separately so that neither
        // both nor none can pass.
        EXPECT_EQ(b->defaultLook()->isVisible, !s.pressedAfter);
        EXPECT_EQ(b->overLook()->isVisible, s.pressedAfter);
    }
    // The whole log is compared, so an extra, missing or misplaced callback fails.
    EXPECT_EQ(log, GetParam().expected);
    EXPECT_EQ(input::router().activeTouchCount(), 0u);
}

// The button spans x 100 to 220 and y 220 to 260. So (219, 259) is just inside, (220, 260) is the
// corner that still counts, and (160, 300) is 40 points below the edge.
INSTANTIATE_TEST_SUITE_P(
    PushButton, PushButtonTableTest,
    ::testing::Values(
        ButtonCase{"press and release on it",
                   {{began, 160, 240, true}, {ended, 165, 245, false}},
                   {"event:began", "press", "event:ended", "release"}},
        ButtonCase{"release outside fires no release",
                   {{began, 160, 240, true}, {moved, 300, 240, false}, {ended, 300, 240, false}},
                   {"event:began", "press", "event:moved:outside", "event:ended:outside"}},
        ButtonCase{"drag out shows the rest look, back in the pressed look",
                   {{began, 110, 230, true},
                    {moved, 160, 300, false},
                    {moved, 219, 259, true},
                    {ended, 219, 259, false}},
                   {"event:began", "press", "event:moved:outside", "event:moved", "event:ended", "release"}},
        ButtonCase{"the edge counts as on it",
                   {{began, 160, 240, true}, {ended, 220, 260, false}},
                   {"event:began", "press", "event:ended", "release"}},
        ButtonCase{"cancelled releases nothing",
                   {{began, 160, 240, true}, {cancelled, 160, 240, false}},
                   {"event:began", "press", "event:cancelled"}},
        ButtonCase{"a touch begun elsewhere does not press it",
                   {{began, 10, 10, false}, {moved, 160, 240, false}, {ended, 160, 240, false}},
                   {}}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) {
        // GoogleTest takes only letters, digits and underscores in these names, so "press and
        // release on it" becomes "press_and_release_on_it". The cast is needed because isalnum is
        // undefined for negative characters.
        std::string n = info.param.name;
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(PushButtonTest, KeepsItsTouchAndLetsNothingBeneathSeeIt) {
    auto beneath = Rect::create({.x = 160, .y = 240, .width = 320, .height = 480});
    // Covers the whole 320 x 480 area and goes in at index 0, below the button, so it would
    // receive any touch the button lets through.
    stage->insert(0, beneath);
    int beneathTouches = 0;
    // The comma counts the touch and then returns false, so the rectangle never claims it.
    Connection c =
        input::addTouchListener(beneath, [&](const input::TouchEvent&) { return ++beneathTouches, false; });
    auto b = makeButton();
    EXPECT_TRUE(touch(began, 160, 240));
    touch(moved, 10, 10);  // off the button, over the rectangle only
    touch(ended, 10, 10);
    // The button took the touch at its start, so it also gets the later phases, even at a point
    // that lies over the rectangle alone.
    EXPECT_EQ(beneathTouches, 0);

    // Disabled, it lets the touch through and shows no press.
    b->setEnabled(false);
    touch(began, 160, 240);
    touch(ended, 160, 240);
    // Both phases now reach the rectangle, while the log still holds only the four entries of the
    // first touch.
    EXPECT_EQ(beneathTouches, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"event:began", "press", "event:moved:outside",
                                             "event:ended:outside"}));
}

TEST_F(PushButtonTest, FocusTakenAwayMidPressDoesNotWedgeTheButton) {
    // A caller hands the touch on when the finger leaves (as a list of levels does).
    PushButton::Params p;
    auto b = makeButton(p);
    touch(began, 160, 240);
    // Takes the focus from the button between press and release, so it cannot count on seeing the
    // end of this touch.
    input::setFocus(nullptr, 0);
    touch(ended, 10, 10);
    touch(began, 160, 240);
    touch(ended, 160, 240);
    // Two presses but one release: the first touch ended off the button, and the second must work
    // as if nothing had happened.
    EXPECT_EQ(std::count(log.begin(), log.end(), "release"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "press"), 2);
}

TEST_F(PushButtonTest, ARemovedButtonGetsNoTouchAndARemovingCallbackIsSafe) {
    PushButton::Params p;
    std::shared_ptr<PushButton> b;
    // The callback captures the variable by reference, since the button it names is created only
    // afterwards. The test's own pointer keeps the object in memory after its removal, so it can
    // still be asked whether it is alive.
    p.onRelease = [&](const widget::ButtonEvent& e) {
        EXPECT_EQ(e.target, b);
        b->removeSelf();  // a scene change from a release removes the button
    };
    p.x = 160, p.y = 240;
    b = PushButton::create(p);
    stage->insert(b);
    touch(began, 160, 240);
    touch(ended, 160, 240);
    EXPECT_FALSE(b->isAlive());
    // Nothing is left at that place, so nobody takes the touch.
    EXPECT_FALSE(touch(began, 160, 240));
}

TEST_F(PushButtonTest, LabelColoursFollowThePressAndTheLabelCanChange) {
    PushButton::Params p;
    p.label = "PLAY";
    p.fontSize = 24;
    p.labelColor = {.defaultColor = {0, 20, 20, 255}, .overColor = {65, 255, 200, 255}};
    p.labelXOffset = -1;
    p.labelYOffset = 2;
    p.emboss = true;
    auto b = makeButton(p);
    ASSERT_TRUE(b->labelText());
    EXPECT_EQ(b->getLabel(), "PLAY");
    // The offsets are the label's position within the button, counted from its centre, so x is -1
    // and not 159.
    EXPECT_EQ(b->labelText()->x, -1);
    EXPECT_EQ(b->labelText()->y, 2);
    EXPECT_EQ(b->numChildren(), 5u);  // two looks, highlight, shadow, label
    EXPECT_EQ(b->labelText()->color, (Color{0, 20, 20, 255}));
    touch(began, 160, 240);
    // The colour changes with the press itself, before any release.
    EXPECT_EQ(b->labelText()->color, (Color{65, 255, 200, 255}));
    touch(ended, 160, 240);
    EXPECT_EQ(b->labelText()->color, (Color{0, 20, 20, 255}));

    b->setLabel("7");
    EXPECT_EQ(b->getLabel(), "7");
    EXPECT_EQ(b->labelText()->text(), "7");
    EXPECT_EQ(b->numChildren(), 5u);  // replaced, not added
    // The position is the centre of the look, whatever the label.
    EXPECT_EQ(b->contentBounds().center().x, 160);
}

// Writes a w x h PNG of one colour.
std::string writePng(const std::filesystem::path& dir, const std::string& name, int w, int h, Color c) {
    // A format with alpha, so the colour's fourth channel can reach the file as well.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    std::string path = (dir / name).string();
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

TEST_F(PushButtonTest, LooksFromImageFilesAndSheetFramesTakeTheirSize) {
    testsupport::TempDir tmp("pushbutton");
    ASSERT_TRUE(tmp);
    const auto dir = tmp.path();
    PushButton::Params files;
    files.defaultFile = writePng(dir, "up.png", 60, 30, {255, 0, 0, 255});
    // Deliberately smaller than the default image, to show which of the two sets the size.
    files.overFile = writePng(dir, "down.png", 10, 10, {0, 0, 255, 255});
    auto b = makeButton(files);
    EXPECT_EQ(b->defaultLook()->width(), 60);
    EXPECT_EQ(b->overLook()->width(), 60);  // the over image takes the default's size
    EXPECT_EQ(b->contentBounds().width(), 60);
    // 25 points right of the centre: within the 30 of the default image's half width, but far
    // outside the 5 of the over image.
    touch(began, 185, 240);  // inside 60 x 30 around (160, 240)
    EXPECT_TRUE(b->isPressed());
    touch(ended, 185, 240);

    // Two frames of a sheet: 47 x 42 and 20 x 20.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 80, 50, 32, SDL_PIXELFORMAT_ARGB8888);
    auto sheet = ImageSheet::create(TextureData::fromSurface(s), {{0, 0, 47, 42}, {50, 0, 20, 20}});
    PushButton::Params frames;
    frames.sheet = sheet;
    // Frames count from 1: frame 1 is the 47 x 42 rectangle and frame 2 the 20 x 20 one.
    frames.defaultFrame = 1;
    frames.overFrame = 2;
    auto f = makeButton(frames);
    EXPECT_EQ(f->defaultLook()->width(), 47);
    // The smaller second frame is stretched to the first one's height, as with the files above.
    EXPECT_EQ(f->overLook()->height(), 42);

    // A missing file falls back to the drawn look, with the image's own warning.
    PushButton::Params missing;
    missing.defaultFile = (dir / "absent.png").string();
    auto m = makeButton(missing);
    // The width of the drawn default, which shows that the button did not shrink to nothing
    // without its image.
    EXPECT_EQ(m->contentBounds().width(), 120);
    std::filesystem::remove_all(dir);
}

TEST_F(PushButtonTest, DrawsItsPressedLook) {
    auto backend = Backend::create({.headless = true, .windowWidth = 320, .windowHeight = 480});
    ASSERT_TRUE(backend);
    // The button goes on the backend's stage, the one that gets drawn, so touches have to be sent
    // there instead of to the fixture's stage.
    input::router().setRoot(backend->stageRef());
    PushButton::Params p;
    p.x = 160, p.y = 240;
    auto b = PushButton::create(p);
    backend->stage().insert(b);
    // Draws a new frame before each look, so the colour belongs to the current state, then reads
    // the pixel at the button's centre. There is no label, so that pixel shows the plain fill.
    auto pixel = [&] {
        backend->drawFrame();
        auto frame = backend->capture();
        // The pitch is the length of a row in bytes and may include padding, so the row is found
        // in bytes and only then indexed by 32-bit pixels.
        auto* row = static_cast<uint8_t*>(frame->pixels) + 240 * frame->pitch;
        uint32_t v = reinterpret_cast<uint32_t*>(row)[160];
        // Red, green and blue sit in bits 16, 8 and 0 upwards: 0xFF8000 gives 255, 128, 0. Alpha
        // is set to 255, so only the colour is compared.
        return Color{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255};
    };
    EXPECT_EQ(pixel(), p.defaultFill);
    touch(began, 160, 240);
    EXPECT_EQ(pixel(), p.overFill);
    touch(moved, 10, 10);
    // The touch is still held, but off the button, so the resting fill is back before the release.
    EXPECT_EQ(pixel(), p.defaultFill);
    touch(ended, 10, 10);
    b->removeSelf();
}

}  // namespace
