// The settings and credits stores never lose a player's progress, whatever stands in the documents
// folder: each case runs the real game over a prepared folder (start-up, a suspend, a resume and the
// exit, or a few seconds of a classic game) and looks at what it said and what it left.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/startup/GameRun.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using startuptest::readJson;
using startuptest::readText;

constexpr const char* kSettings = "QVSettingsFile.json";
constexpr const char* kCredits = "QVCreditsFile.json";

// Root may read and write anything; the cases about a file the player may not touch run the game
// without root's power over file modes (the user stays the same, so the checkout may lie in a
// folder only its owner enters), as a player who once ran the game as root would be.
bool root() {
    return ::geteuid() == 0;
}
std::string asAPlayer() {
    return root() ? "setpriv --bounding-set=-dac_override,-dac_read_search -- " : "";
}
void closeFileToPlayer(const fs::path& file) {
    ::chmod(file.c_str(), 0000);
}
void closeFolderToPlayer(const fs::path& dir) {
    ::chmod(dir.c_str(), 0555);
}

// The output lines that hold every one of the needles.
std::vector<std::string> linesWith(const std::string& output, std::initializer_list<std::string> needles) {
    std::vector<std::string> out;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        bool all = true;
        for (const auto& n : needles) all = all && line.find(n) != std::string::npos;
        if (all) out.push_back(line);
    }
    return out;
}

void put(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

struct Case {
    const char* name;
    std::function<void(const fs::path& docs)> prepare;
    std::function<void(const fs::path& docs, const std::string& output)> check;
    bool intoAGame = false;  // PLAY and NORMAL (the tutorial marked as seen), a few seconds of play
    bool asAPlayer = false;  // run without root's power over file modes
};

// A broken settings file is moved aside whole, said once, and the game starts from its defaults.
Case movedAside(const char* name, std::string contents) {
    return {name, [contents](const fs::path& docs) { put(docs / kSettings, contents); },
            [contents](const fs::path& docs, const std::string& output) {
                EXPECT_EQ(readText(docs / (std::string(kSettings) + ".corrupt-1")), contents);
                auto lines = linesWith(output, {"WARNING", kSettings});
                ASSERT_EQ(lines.size(), 1u) << output;
                EXPECT_NE(lines[0].find("moved it to"), std::string::npos) << lines[0];
                EXPECT_EQ(readJson(docs / kSettings).get("appliedFixture"), engine::Value(true));
            }};
}

}  // namespace

TEST(StoreFile, NeverLosesProgress) {
    const std::string progress =
        R"({"appliedFixture":true,"playCount":41,"kHighScoresSettingsKey":{"kHighScoreCategoryClassicNormal":23456}})";
    const Case cases[] = {
        {"a settings file the player may not read is left as it is",
         [&](const fs::path& docs) {
             put(docs / kSettings, progress);
             closeFileToPlayer(docs / kSettings);
         },
         [&](const fs::path& docs, const std::string& output) {
             EXPECT_EQ(readText(docs / kSettings), progress);
             auto lines = linesWith(output, {"WARNING", kSettings});
             ASSERT_EQ(lines.size(), 1u) << output;
             EXPECT_NE(lines[0].find("cannot be read (Permission denied)"), std::string::npos) << lines[0];
         },
         true, true},
        {"keys come back as written, and files written before still read",
         [](const fs::path& docs) {
             put(docs / kSettings,
                 R"({"custom":{"'1":"text","7":"number","9999999999999999":"long"},)"
                 R"("kLevelManagerKey":{"currentLevel":2,"experienceForLevel":{"0":0,"1":9000,"2":20250}}})");
         },
         [](const fs::path& docs, const std::string&) {
             const std::string text = readText(docs / kSettings);
             EXPECT_NE(text.find(R"("custom":{"'1":"text","7":"number","9999999999999999":"long"})"),
                       std::string::npos)
                 << text;
             engine::Table thresholds;
             thresholds.set(int64_t{0}, 0);
             thresholds.set(1, 9000);
             thresholds.set(2, 20250);
             EXPECT_TRUE(engine::deepEquals(
                 readJson(docs / kSettings).get("kLevelManagerKey").asTable().get("experienceForLevel"),
                 thresholds))
                 << text;
             EXPECT_EQ(readJson(docs / kSettings).get("appliedFixture"), engine::Value(true)) << "saved";
         }},
        movedAside("JSON false is moved aside", "false"),
        movedAside("a list is moved aside", "[1, 2, 3]"),
        movedAside("a file over 16 MiB is moved aside",
                   R"({"pad":")" + std::string(size_t{17} << 20, 'x') + R"("})"),
        {"a folder where the credits file belongs is said once",
         [](const fs::path& docs) { fs::create_directory(docs / kCredits); },
         [](const fs::path& docs, const std::string& output) {
             auto lines = linesWith(output, {"WARNING", kCredits});
             ASSERT_EQ(lines.size(), 1u) << output;
             EXPECT_NE(lines[0].find("is a folder"), std::string::npos) << lines[0];
             EXPECT_TRUE(fs::is_directory(docs / kCredits));
             EXPECT_TRUE(fs::is_empty(docs / kCredits));
         },
         true},
        {"saves that keep failing are said once per store",
         [](const fs::path& docs) {
             put(docs / kSettings, "{}");
             closeFolderToPlayer(docs);
         },
         [](const fs::path& docs, const std::string& output) {
             EXPECT_EQ(linesWith(output, {"WARNING", kSettings, "could not be written"}).size(), 1u)
                 << output;
             EXPECT_EQ(linesWith(output, {"WARNING", kCredits, "could not be written"}).size(), 1u) << output;
             EXPECT_EQ(readText(docs / kSettings), "{}");
         },
         false, true},
        {"numbers beyond any integer play on",
         [](const fs::path& docs) {
             put(docs / kSettings,
                 R"({"appliedFixture":true,"didShowTutorial":true,"playCount":1e300,)"
                 R"("kHighScoresSettingsKey":{"kHighScoreCategoryClassicNormal":1e300},)"
                 R"("kLevelManagerKey":{"currentLevel":1e300,"currentExperience":-1e300}})");
             put(docs / kCredits, R"({"kCreditJoker":1e300})");
         },
         [](const fs::path& docs, const std::string& output) {
             EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
             EXPECT_EQ(readJson(docs / kSettings).get("currentGameMode"), engine::Value("kGameModeClassic"))
                 << "the game was reached";
         },
         true},
    };
    const std::string startAndLeave = "wait 300\nsuspend\nresume\nwait 100\nquit\n";
    const std::string playAndLeave =
        "wait 1000\ntap 150 205\nwait 1500\ntap 105 365\nwait 2500\nsuspend\nresume\nquit\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir tmp("plimmets-stores");
        ASSERT_TRUE(tmp);
        const fs::path docs = tmp / "documents";
        fs::create_directory(docs);
        put(tmp / "script.txt", c.intoAGame ? playAndLeave : startAndLeave);
        c.prepare(docs);
        auto run =
            startuptest::runGame(docs, "--window 1 --seed 3 --script '" + (tmp / "script.txt").string() + "'",
                                 "", c.asAPlayer ? asAPlayer() : "");
        EXPECT_EQ(run.status, 0) << run.output;
        c.check(docs, run.output);
        ::chmod(docs.c_str(), 0700);  // for the clean-up
    }
}
