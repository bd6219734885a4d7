#include <gtest/gtest.h>

#include "engine/app/CommandLine.h"
#include "engine/app/Script.h"
#include "engine/core/Log.h"

using namespace engine;

TEST(CommandLine, ReadsEveryOption) {
    auto cl = CommandLine::parse({"--headless", "--frames", "120", "--script", "s.txt", "--screenshot", "o.png",
                                  "--documents", "/tmp/d", "--seed", "42", "--platform", "ipad", "--window",
                                  "640x960", "--services", "svc.json", "--offline"});
    EXPECT_TRUE(cl.errors.empty());
    EXPECT_TRUE(cl.headless);
    EXPECT_EQ(cl.frames, 120);
    EXPECT_EQ(cl.script, "s.txt");
    EXPECT_EQ(cl.screenshot, "o.png");
    EXPECT_EQ(cl.documents, "/tmp/d");
    EXPECT_EQ(cl.seed, 42u);
    EXPECT_EQ(cl.platform, "ipad");
    EXPECT_EQ(cl.windowWidth, 640);
    EXPECT_EQ(cl.windowHeight, 960);
    EXPECT_EQ(cl.services, "svc.json");
    EXPECT_TRUE(cl.offline);
    auto scaled = CommandLine::parse({"--window", "2"});
    EXPECT_EQ(scaled.windowWidth, 640);
    EXPECT_EQ(scaled.windowHeight, 960);
}

TEST(CommandLine, BadOptionsAreReportedNotGuessed) {
    const std::vector<std::vector<std::string>> cases = {
        {"--frames", "many"}, {"--frames"}, {"--seed", "-1"}, {"--window", "0"}, {"--window", "axb"},
        {"--platform", "amiga"}, {"--unknown"},
    };
    for (const auto& args : cases) EXPECT_EQ(CommandLine::parse(args).errors.size(), 1u) << args[0];
}

TEST(Script, ParsesCommandsAndSkipsMalformedLinesWithOneWarningEach) {
    log::Capture capture;
    auto s = Script::parse(
        "# a comment\n"
        "wait 500\n"
        "tap 160 240\n"
        "drag 40 300 120 300 200\n"
        "key back\n"
        "\n"
        "tap 1\n"          // too few numbers
        "drag a b c d e\n"  // not numbers
        "dance\n"           // unknown
        "suspend\nresume\n"
        "screenshot out.png\n"
        "waitnet 3000\n"
        "quit");
    ASSERT_EQ(s.commands.size(), 9u);
    using K = ScriptCommand::Kind;
    EXPECT_EQ(s.commands[0].kind, K::Wait);
    EXPECT_EQ(s.commands[0].ms, 500);
    EXPECT_EQ(s.commands[1].kind, K::Tap);
    EXPECT_EQ(s.commands[1].y1, 240);
    EXPECT_EQ(s.commands[2].kind, K::Drag);
    EXPECT_EQ(s.commands[2].x2, 120);
    EXPECT_EQ(s.commands[2].ms, 200);
    EXPECT_EQ(s.commands[3].text, "back");
    EXPECT_EQ(s.commands[6].text, "out.png");
    EXPECT_EQ(s.commands[7].kind, K::WaitNet);
    EXPECT_EQ(s.commands[7].ms, 3000);
    EXPECT_EQ(s.commands[8].kind, K::Quit);
    ASSERT_EQ(capture.warnings().size(), 3u);
    EXPECT_EQ(capture.warnings()[0], "WARNING : Script : line 7 - cannot read 'tap 1', skipped");
}

TEST(Script, MissingFileGivesOneWarningAndAnEmptyScript) {
    log::Capture capture;
    auto s = Script::load("/nonexistent/script.txt");
    EXPECT_TRUE(s.commands.empty());
    EXPECT_EQ(capture.warnings().size(), 1u);
}
