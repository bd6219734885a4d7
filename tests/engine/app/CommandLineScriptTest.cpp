/*
 * Checks how command-line options and script text become values, and what happens to input that
 * does not fit. A bad option lands in the errors of the parse result, while a bad script line is
 * dropped with a logged warning and the lines around it still load. Tests that count those
 * warnings therefore create a log::Capture before they parse. A script file that yields no command
 * at all is a load error instead, and carries no script.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/app/CommandLine.h"
#include "engine/app/Script.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

using namespace engine;

TEST(CommandLine, ReadsEveryOption) {
    auto cl = CommandLine::parse({"--headless", "--frames", "120", "--script", "s.txt", "--screenshot",
                                  "o.png", "--documents", "/tmp/d", "--seed", "42", "--platform", "ipad",
                                  "--window", "640x960", "--services", "svc.json", "--offline"});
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
    // A lone number scales a base of 320x480, so 2 gives the same 640x960 as the explicit form
    // above.
    auto scaled = CommandLine::parse({"--window", "2"});
    EXPECT_EQ(scaled.windowWidth, 640);
    EXPECT_EQ(scaled.windowHeight, 960);
}

TEST(CommandLine, BadOptionsAreReportedNotGuessed) {
    const std::vector<std::vector<std::string>> cases = {
        {"--frames", "many"},    {"--frames"},  {"--seed", "-1"}, {"--window", "0"}, {"--window", "axb"},
        {"--platform", "amiga"}, {"--unknown"},
    };
    // Exactly one error per case: the "-1" after --seed is taken as its value and not reported
    // again as an unknown option.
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
        "tap 1\n"           // too few numbers
        "drag a b c d e\n"  // not numbers
        "dance\n"           // unknown
        "suspend\nresume\n"
        "screenshot out.png\n"
        "waitnet 3000\n"
        "quit");
    // Skipped lines leave no gap: three bad ones follow "key back" at index 3, yet suspend is at
    // index 4.
    ASSERT_EQ(s.commands.size(), 9u);
    using K = ScriptCommand::Kind;
    EXPECT_EQ(s.commands[0].kind, K::Wait);
    EXPECT_EQ(s.commands[0].ms, 500);
    EXPECT_EQ(s.commands[1].kind, K::Tap);
    EXPECT_EQ(s.commands[1].y1, 240);
    // The numbers of a drag are start, end and duration: from 40,300 to 120,300 in 200 ms.
    EXPECT_EQ(s.commands[2].kind, K::Drag);
    EXPECT_EQ(s.commands[2].x2, 120);
    EXPECT_EQ(s.commands[2].ms, 200);
    EXPECT_EQ(s.commands[3].text, "back");
    EXPECT_EQ(s.commands[6].text, "out.png");
    EXPECT_EQ(s.commands[7].kind, K::WaitNet);
    EXPECT_EQ(s.commands[7].ms, 3000);
    EXPECT_EQ(s.commands[8].kind, K::Quit);
    ASSERT_EQ(capture.warnings().size(), 3u);
    // The count starts at 1 and includes comments and blank lines, which makes 'tap 1' the
    // seventh.
    EXPECT_EQ(capture.warnings()[0], "WARNING : Script : line 7 - cannot read 'tap 1', skipped");
}

TEST(Script, AFileThatGivesNoCommandIsAnError) {
    testsupport::TempDir dir("plimmets-script");
    ASSERT_TRUE(dir);
    // Each temporary stream closes at the end of its statement, so the contents are on disk before
    // load reads them.
    std::ofstream(dir / "empty.txt") << "";
    std::ofstream(dir / "comments.txt") << "# nothing\n\n";
    std::ofstream(dir / "good.txt") << "wait 10\nquit\n";
    // A directory exists but holds no readable text, which tells "cannot be read" apart from "does
    // not exist".
    std::filesystem::create_directory(dir / "folder.txt");
    struct Case {
        std::string file;
        const char* error;  // empty: the script loads
    };
    const Case cases[] = {
        {"missing.txt", "does not exist"},
        {"empty.txt", "holds no command"},
        {"comments.txt", "holds no command"},
        {"folder.txt", "cannot be read"},
        {"good.txt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto loaded = Script::load(dir.file(c.file));
        // The good case leaves the loop body here, because the checks below require a missing
        // script and an error text.
        if (*c.error == 0) {
            ASSERT_TRUE(loaded.script);
            EXPECT_EQ(loaded.script->commands.size(), 2u);
            continue;
        }
        EXPECT_FALSE(loaded.script);
        // The message has to name the full path as well as the reason.
        EXPECT_NE(loaded.error.find(dir.file(c.file)), std::string::npos) << loaded.error;
        EXPECT_NE(loaded.error.find(c.error), std::string::npos) << loaded.error;
    }
}

// The usage text is the parser's own table: every form it shows parses, and what lies just beyond
// the forms (a scale of 9, a platform it does not name) does not.
TEST(CommandLine, UsageListsExactlyWhatIsAccepted) {
    const std::string usage = CommandLine::usage();
    std::vector<std::vector<std::string>> shown;
    for (size_t open = usage.find('['); open != std::string::npos; open = usage.find('[', open + 1)) {
        // Takes the text between the brackets: "[--frames N]" gives "--frames N", which splits
        // into name and forms. A flag such as "[--offline]" leaves forms empty.
        std::istringstream item(usage.substr(open + 1, usage.find(']', open) - open - 1));
        std::string name, forms;
        item >> name >> forms;
        if (forms.empty()) {
            shown.push_back({name});
            continue;
        }
        std::istringstream alternatives(forms);
        // Each alternative becomes its own argument pair, so "--window WxH|1|2" would give three.
        for (std::string form; std::getline(alternatives, form, '|');) {
            // Placeholders stand for a value of their kind.
            if (form == "N") form = "7";
            // A new kind of placeholder in the usage text needs a replacement here, otherwise its
            // literal name is passed to the parser.
            if (form == "FILE" || form == "DIR") form = "x";
            if (form == "WxH") form = "640x960";
            shown.push_back({name, form});
        }
    }
    // Without a lower bound the loop below would pass on an empty list if the bracket layout of
    // the usage text changed.
    EXPECT_GE(shown.size(), 20u) << usage;
    for (const auto& args : shown)
        EXPECT_TRUE(CommandLine::parse(args).errors.empty()) << args[0] << " " << args.back();
    EXPECT_NE(usage.find("[--window WxH|1|2|3|4|5|6|7|8]"), std::string::npos) << usage;
    EXPECT_NE(usage.find("[--platform android|ios|ipad|linux]"), std::string::npos) << usage;
    // 31x480 has the right form and is still refused, so matching WxH alone is not enough.
    for (const auto& beyond : std::vector<std::vector<std::string>>{
             {"--window", "9"}, {"--window", "31x480"}, {"--platform", "windows"}})
        EXPECT_EQ(CommandLine::parse(beyond).errors.size(), 1u) << beyond[1];
}

TEST(Script, PlatformEventsAndNetworkWaits) {
    log::Capture capture;
    auto s = Script::parse(
        "devicetoken 0a1b2c\n"
        "push   Try Super Game now!  \n"  // the text is the rest of the line
        "waitnet 3000\n"
        "devicetoken\n"      // no token
        "devicetoken a b\n"  // a token is one word
        "push\n"             // no text
        "waitnet soon\n");
    using K = ScriptCommand::Kind;
    ASSERT_EQ(s.commands.size(), 3u);
    EXPECT_EQ(s.commands[0].kind, K::DeviceToken);
    EXPECT_EQ(s.commands[0].text, "0a1b2c");
    EXPECT_EQ(s.commands[1].kind, K::Push);
    // Blanks around the text are trimmed, those between its words stay.
    EXPECT_EQ(s.commands[1].text, "Try Super Game now!");
    EXPECT_EQ(s.commands[2].kind, K::WaitNet);
    EXPECT_EQ(s.commands[2].ms, 3000);
    EXPECT_EQ(capture.warnings().size(), 4u);
    // The push text is one argument, so it may contain spaces.
    EXPECT_EQ(CommandLine::parse({"--launch-push", "Try it!"}).launchPush, "Try it!");
}
