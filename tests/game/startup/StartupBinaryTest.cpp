// Start-up seen from outside: the real binary, run headless over a documents folder.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/core/Json.h"
#include "tests/game/startup/GameRun.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using startuptest::GameRun;
using startuptest::readJson;
using startuptest::runGame;

// Each test gets its own fixture object and so its own documents folder. Progress passes from one
// run to the next through the files there, so two runGame calls over the same folder act as an
// install followed by a restart, and a test can plant a settings file before the first one.
class StartupBinary : public ::testing::Test {
  protected:
    // A failed assertion here keeps the test body from running, so no game is started over an
    // empty documents path.
    void SetUp() override {
        ASSERT_TRUE(tmp);
        documents = tmp.path();
    }
    fs::path settingsFile() const { return documents / "QVSettingsFile.json"; }
    testsupport::TempDir tmp{"plimmets-startup"};
    fs::path documents;
};

// The index counts from 1, as the game's level numbers do: get(1) is the first entry of the JSON
// array. The second argument of boolean makes a level without a flag count as locked, so an
// expectation of "unlocked" needs a stored false.
bool levelLocked(const engine::Table& settings, int index) {
    return settings.get("QVGameLevelsManager")
        .asTable()
        .get("levels")
        .asTable()
        .get(index)
        .asTable()
        .boolean("locked", true);
}

}  // namespace

TEST_F(StartupBinary, FreshInstallWritesDefaultsAndRunsTheFixOnce) {
    GameRun first = runGame(documents);
    ASSERT_EQ(first.status, 0) << first.output;
    // Both lines are searched as one string, so level 2 has to follow level 1 with nothing printed
    // between them.
    EXPECT_NE(first.output.find("Unlocking level 1\nUnlocking level 2\n"), std::string::npos) << first.output;

    engine::Table settings = readJson(settingsFile());
    EXPECT_EQ(settings.get("appliedFixture"), engine::Value(true));
    EXPECT_EQ(settings.get("firstPlay"), engine::Value(true));
    // The fix opens levels up to one past the current one: with currentLevel 1 that is 1 and 2,
    // and level 3 is the first that must stay locked.
    EXPECT_EQ(settings.get("QVGameLevelsManager").asTable().get("currentLevel"), engine::Value(1));
    EXPECT_FALSE(levelLocked(settings, 1));
    EXPECT_FALSE(levelLocked(settings, 2));
    EXPECT_TRUE(levelLocked(settings, 3));
    EXPECT_TRUE(fs::exists(documents / "QVCreditsFile.json"));

    // Every write of a store replaces its file, so a file that keeps its inode was not rewritten.
    auto inode = [](const fs::path& file) {
        struct stat st {};
        // Inode 0 stands for a file that cannot be read. Two missing files would compare equal,
        // which is why the credits file is checked for existence before its inode is taken.
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    const ino_t creditsInode = inode(documents / "QVCreditsFile.json");
    GameRun second = runGame(documents);
    ASSERT_EQ(second.status, 0) << second.output;
    // The appliedFixture flag saved by the first run is what the second one finds, so it reports
    // that and unlocks nothing again.
    EXPECT_NE(second.output.find("Already applied fixture"), std::string::npos) << second.output;
    EXPECT_EQ(second.output.find("Unlocking level"), std::string::npos) << second.output;
    // The credits did not change, and their file is not rewritten.
    EXPECT_EQ(inode(documents / "QVCreditsFile.json"), creditsInode) << "unchanged content: no rewrite";
}

TEST_F(StartupBinary, ASecondStartWithNothingChangedWritesNoFileButTheLaunchCount) {
    // Every file under the documents folder (the temporary folder lies inside it): a write
    // replaces a file (a new inode) or at least moves its time. The rating prompt counts every
    // launch in the settings store, so that file changes, and in that count alone.
    const std::string kSettings = "QVSettingsFile.json";
    // The map is keyed by relative path, so comparing two snapshots also catches a file that was
    // added or removed, besides one whose inode, size or time changed.
    auto snapshot = [&] {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(documents)) {
            // The comparison is with the path relative to the documents folder, so only the
            // settings file at its top is left out, not a file of the same name deeper down.
            if (fs::relative(entry.path(), documents).string() == kSettings) continue;
            struct stat st {};
            // lstat describes the entry itself, so a symbolic link is recorded as a link and not
            // as its target.
            EXPECT_EQ(::lstat(entry.path().c_str(), &st), 0) << entry.path();
            files[fs::relative(entry.path(), documents).string()] =
                "inode " + std::to_string(st.st_ino) + " size " + std::to_string(st.st_size) + " mtime " +
                std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
        }
        return files;
    };
    // Hands the launch count out through the parameter and returns the rest of the settings as
    // text, so one string comparison covers every other key. The count goes from 1 to 2 between
    // the runs, so the texts can only match if blanking it through rating also shows in settings.
    auto settingsBesidesLaunches = [&](engine::Value& launches) {
        engine::Table settings = readJson(documents / kSettings);
        engine::Table rating = settings.get("kQVRatingStatus").asTable();
        launches = rating.get("kEventUses");
        rating.set("kEventUses", engine::Value());
        return engine::json::encode(engine::Value(settings)).text.value_or("");
    };
    GameRun first = runGame(documents);
    ASSERT_EQ(first.status, 0) << first.output;
    // The baseline is taken after the first run, because that one creates the files a fresh folder
    // lacks.
    const auto before = snapshot();
    engine::Value launchesBefore, launchesAfter;
    const std::string settingsBefore = settingsBesidesLaunches(launchesBefore);
    GameRun second = runGame(documents);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(settingsBesidesLaunches(launchesAfter), settingsBefore);
    EXPECT_EQ(launchesBefore, engine::Value(1));
    EXPECT_EQ(launchesAfter, engine::Value(2));
}

// The planted file has 64 levels with only the first open, currentLevel 10 and no appliedFixture
// flag, so the fix still has to run. It must open 10 + 1 = 11 levels and leave level 12 locked.
TEST_F(StartupBinary, FixUnlocksUpToOnePastTheStoredLevel) {
    std::string levels;
    for (int i = 1; i <= 64; ++i)
        levels += std::string(i > 1 ? "," : "") + "{\"locked\":" + (i == 1 ? "false" : "true") + "}";
    // The unnamed stream closes at the end of the statement, so the whole file is on disk before
    // the game starts.
    std::ofstream(settingsFile()) << "{\"QVGameLevelsManager\":{\"currentLevel\":10,\"levels\":[" << levels
                                  << "]}}";
    GameRun run = runGame(documents);
    ASSERT_EQ(run.status, 0) << run.output;
    engine::Table settings = readJson(settingsFile());
    for (int i = 1; i <= 11; ++i) EXPECT_FALSE(levelLocked(settings, i)) << i;
    EXPECT_TRUE(levelLocked(settings, 12));
    EXPECT_NE(run.output.find("Unlocking level 11\n"), std::string::npos);
    EXPECT_EQ(run.output.find("Unlocking level 12\n"), std::string::npos);
}

TEST_F(StartupBinary, CorruptSettingsAreKeptAsideAndStartUpGoesOn) {
    // The text breaks off inside the word true, so it is not valid JSON.
    std::ofstream(settingsFile()) << "{\"firstPlay\": tru";
    GameRun run = runGame(documents);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("WARNING"), std::string::npos) << run.output;
    bool keptAside = false;
    for (auto& entry : fs::directory_iterator(documents)) {
        std::string name = entry.path().filename().string();
        // The dot at the end of the prefix matters: it matches a copy with a further suffix but
        // not the live QVSettingsFile.json.
        if (name.rfind("QVSettingsFile.json.", 0) == 0) {
            keptAside = true;
            std::ifstream in(entry.path());
            std::string text((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(text, "{\"firstPlay\": tru");
        }
    }
    EXPECT_TRUE(keptAside);
    // The live file must be a new, readable one that has been through the fix, just as after a
    // fresh install.
    engine::Table settings = readJson(settingsFile());
    EXPECT_EQ(settings.get("appliedFixture"), engine::Value(true));
    EXPECT_FALSE(levelLocked(settings, 1));
}

// How much two screenshots differ, per colour channel of a pixel, inside a rectangle.
double meanDifference(const fs::path& a, const fs::path& b, int x0, int y0, int x1, int y1) {
    // Converting to ARGB8888 gives every image four bytes per pixel, whatever the PNG held, which
    // the pixel reads below rely on. The conversion makes a new surface, so the loaded one is
    // freed here and the caller frees the result. A file that cannot be loaded gives null.
    auto load = [](const fs::path& png) {
        SDL_Surface* loaded = IMG_Load(png.string().c_str());
        SDL_Surface* s = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        if (loaded) SDL_FreeSurface(loaded);
        return s;
    };
    SDL_Surface *sa = load(a), *sb = load(b);
    // -1 means the images could not be compared, because one is missing or their sizes differ. No
    // real mean is negative, so it fails both "greater than 20" and "equal to 0".
    double sum = -1;
    if (sa && sb && sa->w == sb->w && sa->h == sb->h) {
        sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // The pitch is a row's length in bytes, padding included; divided by 4 it is the
                // step in pixels from one row to the next. The rectangle must lie inside the
                // image, and x1 and y1 are exclusive.
                const uint32_t pa = static_cast<const uint32_t*>(sa->pixels)[y * (sa->pitch / 4) + x];
                const uint32_t pb = static_cast<const uint32_t*>(sb->pixels)[y * (sb->pitch / 4) + x];
                // These shifts pick blue, green and red; alpha, at 24, is left out.
                for (int shift : {0, 8, 16})
                    sum += std::abs(int((pa >> shift) & 0xff) - int((pb >> shift) & 0xff));
            }
        // The mean is over three channels per pixel: a 104 x 45 rectangle has 4680 pixels, so the
        // sum is divided by 14040. The rectangle must not be empty.
        sum /= 3.0 * (x1 - x0) * (y1 - y0);
    }
    if (sa) SDL_FreeSurface(sa);
    if (sb) SDL_FreeSurface(sb);
    return sum;
}

TEST_F(StartupBinary, TheFpsSwitchShowsTheFrameRateOverlay) {
    const fs::path plain = documents / "plain.png", withFps = documents / "fps.png";
    // Both runs get the same seed, window scale and frame count, so that the switch is the only
    // difference on the command line. This string takes the place of runGame's default frame
    // count.
    const std::string same = "--window 1 --seed 3 --frames 30 ";
    ASSERT_EQ(runGame(documents, "--screenshot '" + plain.string() + "'", same).status, 0);
    ASSERT_EQ(runGame(documents, "--fps --screenshot '" + withFps.string() + "'", same).status, 0);
    // The overlay hangs 105 x 45 from the middle of the top edge; the rest of the screen is as it was.
    EXPECT_GT(meanDifference(plain, withFps, 108, 0, 212, 45), 20);
    // Centred on 320 columns, the overlay spans about 107.5 to 212.5, so columns 108 to 211 above
    // lie within it. Here the rows start at 60, 15 below its lower edge, and a mean of exactly 0
    // means that not one pixel differs.
    EXPECT_EQ(meanDifference(plain, withFps, 0, 60, 320, 480), 0);
}

TEST_F(StartupBinary, BadCommandLineAndBadScriptLinesAreReported) {
    // runGame puts its own --frames 5 first, so the unreadable value is the second --frames on the
    // line.
    GameRun bad = runGame(documents, "--frames lots");
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.output.find("--frames needs a whole number"), std::string::npos) << bad.output;

    fs::path script = documents / "script.txt";
    std::ofstream(script) << "wait 100\ntap here\nquit\n";
    GameRun scripted = runGame(documents, "--script '" + script.string() + "'");
    EXPECT_EQ(scripted.status, 0) << scripted.output;
    EXPECT_NE(scripted.output.find("WARNING : Script : line 2 - cannot read 'tap here', skipped"),
              std::string::npos)
        << scripted.output;
}

// What was asked for and cannot be done ends the run with a message and a non-zero exit; the
// stores still save on the way out.
TEST_F(StartupBinary, WhatCannotBeDoneEndsTheRunWithAMessage) {
    std::ofstream(documents / "empty.txt") << "";
    std::ofstream(documents / "shoots-nowhere.txt")
        << "wait 100\nscreenshot /nonexistent-folder/shot.png\nwait 5000\n";
    struct Case {
        std::string arguments;
        const char* message;
    };
    const Case cases[] = {
        {"--script '" + (documents / "missing.txt").string() + "'", "missing.txt does not exist"},
        {"--script '" + (documents / "empty.txt").string() + "'", "empty.txt holds no command"},
        {"--script '" + (documents / "shoots-nowhere.txt").string() + "'",
         "plimmets: stopped at script line 2: the screenshot /nonexistent-folder/shot.png could not be "
         "written"},
        {"--frames 2 --screenshot /nonexistent-folder/shot.png",
         "plimmets: the screenshot /nonexistent-folder/shot.png could not be written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The empty frames argument drops the default --frames 5, so each case runs on its own
        // arguments alone.
        GameRun run = runGame(documents, c.arguments, "");
        EXPECT_NE(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
    // The four runs share one documents folder, and the settings are read once after the last of
    // them.
    EXPECT_EQ(readJson(settingsFile()).get("appliedFixture"), engine::Value(true)) << "saved on the way out";
}

TEST_F(StartupBinary, StoredProgressSurvivesRestartsAndABrokenLevelsRecordLeavesLevelOnePlayable) {
    std::string levels;
    for (int i = 1; i <= 64; ++i)
        levels += std::string(i > 1 ? "," : "") + "{\"locked\":" + (i <= 6 ? "false" : "true") + "}";
    const std::string progress =
        "\"kLevelManagerKey\":{\"currentLevel\":3,\"currentExperience\":50000},"
        "\"kHighScoresSettingsKey\":{\"kHighScoreCategoryClassicNormal\":12345},"
        "\"kAccumulatedScoresSettingsKey\":{\"kGameModeClassic\":99999}";
    // The flag says the fix is already done, and the levels agree with it: currentLevel 5 with 1
    // to 6 open. Level 7 must therefore stay locked through both launches.
    std::ofstream(settingsFile()) << "{\"appliedFixture\":true,\"QVGameLevelsManager\":{\"currentLevel\":5,"
                                     "\"levels\":["
                                  << levels << "]}," << progress << "}";
    // The second launch reads what the first one saved, so a value lost in saving as well as in
    // loading would show.
    for (int launch = 0; launch < 2; ++launch) {
        GameRun run = runGame(documents);
        ASSERT_EQ(run.status, 0) << run.output;
        engine::Table settings = readJson(settingsFile());
        EXPECT_EQ(settings.get("QVGameLevelsManager").asTable().get("currentLevel"), engine::Value(5));
        for (int i = 1; i <= 6; ++i) EXPECT_FALSE(levelLocked(settings, i)) << i;
        EXPECT_TRUE(levelLocked(settings, 7));
        EXPECT_EQ(settings.get("kLevelManagerKey").asTable().get("currentExperience"), engine::Value(50000));
        EXPECT_EQ(settings.get("kHighScoresSettingsKey").asTable().get("kHighScoreCategoryClassicNormal"),
                  engine::Value(12345));
        EXPECT_EQ(settings.get("kAccumulatedScoresSettingsKey").asTable().get("kGameModeClassic"),
                  engine::Value(99999));
    }

    // This is valid JSON with the wrong types, a word for the level number and a number for the
    // list. It replaces the earlier settings entirely, and the game must fall back to level 1,
    // unlocked.
    std::ofstream(settingsFile()) << "{\"QVGameLevelsManager\":{\"currentLevel\":\"ten\",\"levels\":7}}";
    GameRun broken = runGame(documents);
    ASSERT_EQ(broken.status, 0) << broken.output;
    EXPECT_NE(broken.output.find("WARNING"), std::string::npos) << broken.output;
    engine::Table settings = readJson(settingsFile());
    EXPECT_EQ(settings.get("QVGameLevelsManager").asTable().get("currentLevel"), engine::Value(1));
    EXPECT_FALSE(levelLocked(settings, 1));
}

TEST_F(StartupBinary, APlayerGoesFromHomeThroughTheTutorialIntoAGame) {
    // PLAY on home, NORMAL on the classic card, the seven tutorial pages, then a game.
    fs::path script = documents / "road.txt";
    {
        // The inner block closes the stream, so the script is fully written before the game opens
        // it.
        std::ofstream out(script);
        out << "wait 1000\ntap 150 205\nwait 1500\ntap 105 365\nwait 1500\n";
        for (int page = 0; page < 7; ++page) out << "tap 255 450\nwait 700\n";
        out << "wait 2000\nscreenshot " << (documents / "game.png").string() << "\nquit\n";
    }
    // No frame limit is passed, so the script's quit ends the run. Its waits add up to 4000 + 7 x
    // 700 + 2000 = 10900 ms.
    GameRun run = runGame(documents, "--seed 4 --script '" + script.string() + "'", "");
    ASSERT_EQ(run.status, 0) << run.output;
    engine::Table settings = readJson(settingsFile());
    EXPECT_EQ(settings.get("currentGameMode"), engine::Value("kGameModeClassic"));
    // The button labelled NORMAL is stored as the medium difficulty.
    EXPECT_EQ(settings.get("currentGameDifficulty"), engine::Value("kGameDifficultyMedium"));
    EXPECT_EQ(settings.get("didShowTutorial"), engine::Value(true));
    EXPECT_EQ(settings.get("playCount"), engine::Value(1));  // the game scene counted the game
    EXPECT_TRUE(fs::exists(documents / "game.png"));
}
