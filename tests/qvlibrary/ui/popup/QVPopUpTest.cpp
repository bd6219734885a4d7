// The modal pop-up over a real stage with real buttons: its blocker swallows what is aimed below
// it, closing runs clean before the removal and the callback after it, and nothing it does
// leaves the screen below locked.

#include "qvlibrary/ui/QVPopUp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/widget/PushButton.h"
#include "tests/support/TestWorld.h"
#include "tests/support/Touch.h"

namespace {

using engine::input::TouchPhase;
namespace PU = qv::QVPopUp;

// Each test starts with one button on the stage and two registered modules: "Box", whose view
// holds an ok button and whose clean step logs to calls, and "Nothing", which returns an empty
// Content.
class QVPopUp : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(world.open({}, stage));
        below = button("below", 160, 400, belowReleases);
        stage->insert(below);
        PU::registerContentModule("Box", [this](const engine::Table& params) {
            auto box = engine::Group::create();
            box->insert(button("ok", 160, 240, okReleases));
            const std::string title = params.text("title");
            // Copied out and captured by value, since the clean step runs later, at closing, and
            // should not depend on params still existing. The suffix " (shown)" is added only if
            // PU::group() is still set at that moment, so the log also records the order of
            // cleaning and removal.
            return PU::Content{.view = box, .clean = [this, title] {
                                   calls.push_back("clean " + title + (PU::group() ? " (shown)" : ""));
                               }};
        });
        PU::registerContentModule("Nothing", [](const engine::Table&) { return PU::Content{}; });
    }
    // The pop-up is reached through free functions, not through the fixture, so it is reset here
    // to keep it out of the next test, and before the world under it closes.
    void TearDown() override {
        PU::reset();
        world.close();
    }
    // The handler keeps a reference to the counter, so the counter must outlive the button; the
    // callers pass fixture members.
    static std::shared_ptr<engine::widget::PushButton> button(const char* id, double x, double y,
                                                              int& releases) {
        return engine::widget::PushButton::create(
            {.id = id, .x = x, .y = y, .width = 100, .height = 40, .onRelease = [&releases](const auto&) {
                 ++releases;
             }});
    }
    static void tap(double x, double y) {
        testsupport::touch(TouchPhase::began, x, y);
        testsupport::touch(TouchPhase::ended, x, y);
    }

    testsupport::TestWorld world;
    std::shared_ptr<engine::Stage> stage;
    std::shared_ptr<engine::widget::PushButton> below;
    int belowReleases = 0, okReleases = 0;
    std::vector<std::string> calls;
};

TEST_F(QVPopUp, TheBlockerSwallowsATapAimedAtAButtonBelow) {
    PU::openPopUp("Box");
    ASSERT_TRUE(PU::isOpen());
    const auto b = PU::blocker()->contentBounds();
    EXPECT_DOUBLE_EQ(b.width(), qv::screenWidth());
    EXPECT_DOUBLE_EQ(b.height(), qv::screenHeight());
    EXPECT_DOUBLE_EQ(PU::blocker()->alpha, 0.5);
    EXPECT_EQ(stage->children().back(), PU::group()) << "on top of the stage";

    // The button below is centred 160 points under the ok button, which is 40 high, so only the
    // blocker can stop this tap.
    tap(160, 400);
    EXPECT_EQ(belowReleases, 0);
    EXPECT_FALSE(below->isPressed());
    tap(160, 240);
    EXPECT_EQ(okReleases, 1) << "the pop-up itself takes touches";

    PU::closePopUp();
    tap(160, 400);
    EXPECT_EQ(belowReleases, 1) << "the screen below is free again";
}

TEST_F(QVPopUp, CloseCleansBeforeTheRemovalAndCallsBackAfterIt) {
    PU::openPopUp("Box", engine::Table{{"title", "A"}});
    // Holding the group here lets the callback ask isAlive() after the pop-up has let go of it.
    auto group = PU::group();
    PU::closePopUp([&] { calls.push_back(std::string("callback") + (group->isAlive() ? " (shown)" : "")); });
    EXPECT_EQ(calls, (std::vector<std::string>{"clean A (shown)", "callback"}));
    EXPECT_FALSE(PU::isOpen());
    EXPECT_EQ(PU::popUp(), nullptr);
    EXPECT_EQ(PU::blocker(), nullptr);

    // Emptied so that a second run of the clean step would show up beside the callback.
    calls.clear();
    PU::closePopUp([&] { calls.push_back("callback"); });
    EXPECT_EQ(calls, std::vector<std::string>{"callback"}) << "nothing open: the callback alone";
}

TEST_F(QVPopUp, AContentModuleThatMakesNothingLeavesNothingBehind) {
    engine::log::Capture capture;
    // Taken before opening, so a blocker or group left behind by either failure changes the count.
    const size_t children = stage->numChildren();
    PU::openPopUp("Nothing");
    EXPECT_EQ(capture.count("Module Nothing must return a table object"), 1u);
    EXPECT_FALSE(PU::isOpen());
    EXPECT_EQ(stage->numChildren(), children);
    tap(160, 400);
    EXPECT_EQ(belowReleases, 1);

    // An unregistered name throws, whereas a module that returns no view is only logged.
    EXPECT_THROW(PU::openPopUp("NoSuchModule"), engine::QVError);
    EXPECT_EQ(stage->numChildren(), children);
    tap(160, 400);
    EXPECT_EQ(belowReleases, 2);
}

TEST_F(QVPopUp, ASecondPopUpReplacesTheFirstWithOneBlocker) {
    PU::openPopUp("Box", engine::Table{{"title", "first"}});
    PU::openPopUp("Box", engine::Table{{"title", "second"}});
    // Opening the second closed the first, whose clean step ran while its group was still set; the
    // second has not been cleaned yet.
    EXPECT_EQ(calls, std::vector<std::string>{"clean first (shown)"});
    size_t popUps = 0;
    // Each comparison adds 0 or 1, giving the number of stage children with that name.
    for (const auto& child : stage->children()) popUps += child->name == "QVPopUp";
    EXPECT_EQ(popUps, 1u);

    PU::openPopUp("Nothing");  // fails: the second one is gone too, nothing stays locked
    EXPECT_FALSE(PU::isOpen());
    tap(160, 400);
    EXPECT_EQ(belowReleases, 1);
}

}  // namespace
