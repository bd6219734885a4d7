// The game against a data.db that another program (tests/dblock) holds in an exclusive transaction:
// the frames stay short, the achievements the game-over screen unlocks meanwhile read back at once
// and reach the file after the lock is gone, also when the process is killed right after.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/Database.h"
#include "engine/storage/Files.h"
#include "qvlibrary/core/QVDB.h"
#include "qvlibrary/services/QVGameNetwork.h"
#include "tests/game/startup/GameRun.h"
#include "tests/support/DatabaseLock.h"
#include "tests/support/RealGame.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using testsupport::DatabaseLock;

namespace {

// A rank-10 player who has seen the tutorial: the game-over screen earns Rank Five and Rank Ten.
constexpr const char* kRankTenPlayer =
    R"({"didShowTutorial":true,"kLevelManagerKey":{"currentLevel":10,"currentExperience":2700000}})";

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The unlocked flag of an achievement in data.db, read by a connection of the test's own; nil when
// there is no row.
engine::Value unlockedOnFile(const std::string& file, const std::string& id) {
    auto db = engine::sql::Database::open({.path = file});
    auto row = db->execute("SELECT unlocked FROM achievements WHERE id = ?1", {id}).first();
    return row ? row->get("unlocked") : engine::Value();
}

struct Timings {
    double startMs = 0;       // the start-up, up to the first frame
    double worstFrameMs = 0;  // the longest of the frames that followed
};

// The game-over demo for three seconds of frames, with another program taking the lock before the
// start or just after it; each frame timed. The lock is released afterwards, a second goes by, and
// the achievements must be on the file.
Timings playOverALockedDataDb(bool lockBeforeStart, std::vector<std::string>* warnings) {
    Timings run;
    std::unique_ptr<DatabaseLock> lock;
    std::string dataDb;
    std::string error;
    auto takeLock = [&] {
        lock = DatabaseLock::hold(dataDb, DatabaseLock::Kind::exclusive, &error);
        EXPECT_TRUE(lock) << error;
    };
    engine::log::Capture log;
    testsupport::RealGame game;
    qv::QVDB::reset();
    auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(game.open(
        {.documents = "plimmets-locked-db", .demo = "gameover", .prepare = [&](const std::string& documents) {
             std::ofstream(documents + "/QVSettingsFile.json") << kRankTenPlayer;
             dataDb = documents + "/data.db";
             if (lockBeforeStart) takeLock();
         }}));
    if (!lockBeforeStart) takeLock();
    run.startMs = msSince(started);
    for (int frame = 0; frame < 180; ++frame) {
        const auto before = std::chrono::steady_clock::now();
        EXPECT_TRUE(game.frames(1));
        run.worstFrameMs = std::max(run.worstFrameMs, msSince(before));
    }
    EXPECT_EQ(qv::QVGameNetwork::isAchievUnlocked("RankTen"), true) << "read back while the lock is held";

    EXPECT_TRUE(lock && lock->release());
    game.runMs(1000);
    EXPECT_EQ(unlockedOnFile(dataDb, "RankFive"), engine::Value(1)) << "written once the lock was gone";
    EXPECT_EQ(unlockedOnFile(dataDb, "RankTen"), engine::Value(1));
    *warnings = log.warnings();
    game.close();
    qv::QVDB::reset();
    return run;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

size_t countWith(const std::vector<std::string>& lines, const std::string& text) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace

TEST(QVDB, ALockedDataDbKeepsFramesShortAndUnlocksReachTheFileOnceItIsFree) {
    for (const bool lockBeforeStart : {true, false}) {
        SCOPED_TRACE(lockBeforeStart ? "locked before the start" : "locked while the game runs");
        std::vector<std::string> warnings;
        const Timings run = playOverALockedDataDb(lockBeforeStart, &warnings);
        std::printf("locked data.db (%s): start-up %.0f ms, worst frame %.0f ms\n",
                    lockBeforeStart ? "before the start" : "while running", run.startMs, run.worstFrameMs);
        // A statement used to wait a second for the lock; the sanitizer build's own frames are far
        // shorter than that.
        EXPECT_LT(run.worstFrameMs, 500);
        EXPECT_LT(run.startMs, 5000);
        EXPECT_EQ(countWith(warnings, "is locked by another program"), 1u);
        EXPECT_EQ(countWith(warnings, "QVGameNetwork"), 1u) << "only that the game network is off";
    }
}

// The real binary, killed (SIGKILL, nothing saved at exit) a moment after the lock went: the
// unlocks it made while the lock was held are on the file.
TEST(QVDB, AKillAfterTheLockIsGoneKeepsTheUnlocks) {
    testsupport::TempDir folder("plimmets-locked-kill");
    ASSERT_TRUE(folder);
    const fs::path docs = folder.path() / "documents";
    fs::create_directories(docs);
    std::ofstream(docs / "QVSettingsFile.json") << kRankTenPlayer;
    std::ofstream(folder.path() / "script.txt") << "wait 600000\nquit\n";
    const std::string dataDb = (docs / "data.db").string();
    std::string error;
    auto lock = DatabaseLock::hold(dataDb, DatabaseLock::Kind::exclusive, &error);
    ASSERT_TRUE(lock) << error;

    const std::string output = (folder.path() / "output.txt").string();
    std::vector<std::string> args = {std::string(PLIMMETS_BINARY_DIR) + "/plimmets",
                                     "--headless",
                                     "--demo",
                                     "gameover",
                                     "--documents",
                                     docs.string(),
                                     "--temporary",
                                     (folder.path() / "temporary").string(),
                                     "--script",
                                     (folder.path() / "script.txt").string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t redirect;
    posix_spawn_file_actions_init(&redirect);
    posix_spawn_file_actions_addopen(&redirect, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&redirect, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &redirect, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&redirect);
    ASSERT_EQ(spawned, 0);
    // The game-over screen has unlocked them once the game network says it is off.
    auto saw = [&](const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (engine::files::read(output).value_or("").find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    const bool unlocked = saw("was not confirmed (the game network is off)");
    EXPECT_TRUE(unlocked) << engine::files::read(output).value_or("");
    EXPECT_TRUE(lock->release());
    if (unlocked) {
        EXPECT_TRUE(saw("is free again")) << engine::files::read(output).value_or("");
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "killed, not ended";

    EXPECT_EQ(unlockedOnFile(dataDb, "RankFive"), engine::Value(1));
    EXPECT_EQ(unlockedOnFile(dataDb, "RankTen"), engine::Value(1));
    EXPECT_EQ(countWith(lines(engine::files::read(output).value_or("")), "is locked by another program"), 1u);
}
