// The real binary over a documents folder whose data.db or notification schedule the player may not
// write: the game plays on, and each cause costs the run at most one WARNING line, however often the
// game meets it (start-up, a game-over that unlocks achievements, suspends and resumes).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "tests/game/startup/GameRun.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Root writes whatever the modes say: the runs that should meet them go without that power.
std::string asAPlayer() {
    return ::geteuid() == 0 ? "setpriv --bounding-set=-dac_override,-dac_read_search -- " : "";
}

// "WARNING : QVDB : write - ..." counted by its component and operation.
std::map<std::string, int> warningsByCause(const std::string& output) {
    std::map<std::string, int> causes;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("WARNING : ", 0) != 0) continue;
        causes[line.substr(0, line.find(" - "))]++;
    }
    return causes;
}

struct Case {
    const char* name;
    std::function<void(const fs::path& docs)> spoil;
    const char* said;  // what the one line says
};

}  // namespace

TEST(QVDB, AFileThatCannotBeWrittenIsSaidOnceARun) {
    const Case cases[] = {
        {"a read-only data.db", [](const fs::path& docs) { ::chmod((docs / "data.db").c_str(), 0444); },
         "WARNING : QVDB : open - "},
        {"a documents folder where nothing can be written",
         [](const fs::path& docs) { ::chmod(docs.c_str(), 0555); }, "WARNING : QVDB : write - "},
        {"a folder where the notification schedule belongs",
         [](const fs::path& docs) {
             fs::remove(docs / "localNotifications.json");
             fs::create_directory(docs / "localNotifications.json");
         },
         "WARNING : LocalNotifications : save - "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir folder("plimmets-unwritable");
        ASSERT_TRUE(folder);
        const fs::path docs = folder.path() / "documents";
        fs::create_directories(docs);
        fs::create_directories(folder.path() / "temporary");
        std::ofstream(docs / "QVSettingsFile.json")
            << R"({"didShowTutorial":true,"kLevelManagerKey":{"currentLevel":10,"currentExperience":2700000}})";
        // A first run leaves every file there; then the player may no longer write one of them.
        ASSERT_EQ(startuptest::runGame(docs, "--demo gameover", "--frames 5").status, 0);
        c.spoil(docs);
        std::ofstream(folder.path() / "script.txt")
            << "wait 3000\nsuspend\nresume\nwait 500\nsuspend\nresume\n"
               "wait 500\nquit\n";
        const auto run = testsupport::runCommand(
            asAPlayer() + PLIMMETS_BINARY_DIR + "/plimmets --headless --demo gameover --documents '" +
            docs.string() + "' --temporary '" + (folder.path() / "temporary").string() + "' --script '" +
            (folder.path() / "script.txt").string() + "'");
        ::chmod(docs.c_str(), 0700);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        for (const auto& [cause, count] : warningsByCause(run.output)) {
            // Other stores report their own files; these are the database's and the schedule's.
            if (cause.find(": QVDB :") == std::string::npos &&
                cause.find(": QVGameNetwork :") == std::string::npos &&
                cause.find(": LocalNotifications :") == std::string::npos)
                continue;
            EXPECT_EQ(count, 1) << cause << "\n" << run.output;
        }
    }
}
