// The script lines for several fingers, tilt and orientation: how they read, and what the runner
// does with them (fingers of one frame move together; tilts become accelerometer readings).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/CommandLine.h"
#include "engine/app/Script.h"
#include "engine/app/ScriptRunner.h"
#include "engine/core/Log.h"
#include "engine/display/Group.h"
#include "engine/display/Shapes.h"
#include "engine/input/Input.h"
#include "engine/input/Motion.h"
#include "engine/runtime/Runtime.h"

using namespace engine;
using K = ScriptCommand::Kind;

TEST(Script, ReadsTouchTiltAndOrientationLines) {
    log::Capture capture;
    auto s = Script::parse(
        "touch began 1 100 200\n"
        "touch moved 12 -5.5 480\n"
        "touch cancelled 0 1 2\n"
        "tilt 0.1 -0.2\n"
        "tilt 0 0 1\n"
        "orientation landscapeRight\n"
        // Malformed: each skipped with one warning.
        "touch pressed 1 100 200\n"
        "touch began 1.5 100 200\n"
        "touch began -1 100 200\n"
        "touch began 1 100\n"
        "tilt 0.1\n"
        "tilt a b\n"
        "orientation sideways\n");
    ASSERT_EQ(s.commands.size(), 6u);
    EXPECT_EQ(s.commands[0].kind, K::Touch);
    EXPECT_EQ(s.commands[0].text, "began");
    EXPECT_EQ(s.commands[0].touchId, 1);
    EXPECT_DOUBLE_EQ(s.commands[0].y1, 200);
    // Finger ids may have more than one digit.
    EXPECT_EQ(s.commands[1].touchId, 12);
    EXPECT_DOUBLE_EQ(s.commands[1].x1, -5.5);
    EXPECT_EQ(s.commands[2].text, "cancelled");
    EXPECT_EQ(s.commands[3].kind, K::Tilt);
    EXPECT_DOUBLE_EQ(s.commands[3].y1, -0.2);
    EXPECT_DOUBLE_EQ(s.commands[3].z, -1);  // flat face up unless given
    EXPECT_DOUBLE_EQ(s.commands[4].z, 1);
    EXPECT_EQ(s.commands[5].kind, K::Orientation);
    EXPECT_EQ(s.commands[5].text, "landscapeRight");
    // The id must be a whole number of at least 0: 1.5 and -1 are refused here, while the 0 of the
    // cancelled touch above is accepted.
    EXPECT_EQ(capture.warnings().size(), 7u);
}

TEST(Script, FingersOfOneFrameMoveTogetherAndTiltsReachTheAccelerometer) {
    // Runtime, router and motion are shared by the whole process, so leftovers of earlier tests
    // would change the frame numbers and readings expected below.
    Runtime::reset();
    input::router().reset();
    input::motion().reset();
    input::motion().setSensor(std::make_unique<input::FedMotionSensor>());
    auto stage = Stage::create();
    input::router().setRoot(stage);
    // The position is the centre, so the pad covers 0 to 320 by 0 to 480 and every touch of the
    // script lands on it.
    auto pad = Rect::create({.x = 160, .y = 240, .width = 320, .height = 480});
    stage->insert(pad);
    std::vector<std::string> seen;
    Connection touches = input::addTouchListener(pad, [&](const input::TouchEvent& e) {
        // An entry reads frame:finger:phase, so "3:2:moved" is finger 2 moving in frame 3.
        seen.push_back(std::to_string(runtime().frameCount()) + ":" + std::to_string(e.id) + ":" +
                       input::phaseName(e.phase));
        return true;
    });
    std::vector<Table> readings;
    Connection tilt =
        runtime().addEventListener("accelerometer", [&](const Table& e) { readings.push_back(e); });

    // One frame falls just short of 17 ms, so each wait lasts until the second frame after it: the
    // three groups of touches land in frames 1, 3 and 5. Lines with no wait between them share a
    // frame.
    ScriptRunner runner(Script::parse("touch began 1 100 240\n"
                                      "touch began 2 200 240\n"
                                      "wait 17\n"
                                      "touch moved 1 90 240\n"
                                      "touch moved 2 210 240\n"
                                      "tilt 0.05 0\n"
                                      "orientation landscapeLeft\n"
                                      "wait 17\n"
                                      "touch ended 1 90 240\n"
                                      "touch ended 2 210 240\n"),
                        nullptr);
    double elapsed = 0;
    // Six frames are enough for the last group in frame 5, and the limit ends the loop even if the
    // runner never finishes.
    for (int frame = 0; frame < 6 && !runner.finished(); ++frame) {
        // Runs ahead of the frame, so that the touches due now are seen under that frame's number.
        // The time passed in is simulated, which keeps the test independent of the real clock.
        runner.beforeFrame(elapsed);
        runtime().advanceFrames(1);
        elapsed += Runtime::kFrameMs;
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1:1:began", "1:2:began", "3:1:moved", "3:2:moved", "5:1:ended",
                                              "5:2:ended"}));
    // One tilt line gives one reading, although more frames follow it.
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_DOUBLE_EQ(readings[0].number("xGravity"), 0.05);
    // The script line gives no third number, so the default of -1 arrives.
    EXPECT_DOUBLE_EQ(readings[0].number("zGravity"), -1);
    EXPECT_EQ(input::motion().orientation(), "landscapeLeft");
    // Hands the shared input state back without this test's stage and orientation.
    input::motion().reset();
    input::router().reset();
}

TEST(CommandLine, ReadsTheDemoToOpen) {
    EXPECT_EQ(CommandLine::parse({"--demo", "views"}).demo, "views");
    // The option without a name is an error and does not fall back to some demo.
    EXPECT_EQ(CommandLine::parse({"--demo"}).errors.size(), 1u);
}
