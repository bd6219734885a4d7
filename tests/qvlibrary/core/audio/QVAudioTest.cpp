// The audio manager on a recording backend: what it asks the platform to play, stop and fade, the
// switches kept in a real settings file, and the delayed stop of a fade-out on the virtual clock.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/Paths.h"
#include "qvlibrary/core/QVAudio.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "qvlibrary/core/QVTimer.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Table;
using engine::Value;
using engine::audio::RecordingAudioBackend;
using qv::QVAudio;

// Each entry brings out one trait: music is a background stream with loops and fades, click has
// neither, join carries a duration, alarm and bell both name channel 2 so that they compete for
// it, and silent has no file. Bell belongs to no group, so loading a group must pass it by.
Table soundTable() {
    return Table{
        {"music", Table{{"file", "Sounds/music.mp3"},
                        {"isBackground", true},
                        {"loops", -1},
                        {"fadein", 1000},
                        {"fadeout", 1000},
                        {"groups", Table::list({"general"})}}},
        {"click", Table{{"file", "Sounds/click.wav"}, {"groups", Table::list({"general"})}}},
        {"join", Table{{"file", "Sounds/join.wav"}, {"groups", Table::list({"game"})}, {"duration", 300}}},
        {"alarm", Table{{"file", "Sounds/alarm.wav"},
                        {"channel", 2},
                        {"fadeout", 500},
                        {"groups", Table::list({"game"})}}},
        {"bell", Table{{"file", "Sounds/bell.wav"}, {"channel", 2}}},
        {"silent", Table{{"groups", Table::list({"game"})}}},
    };
}

// The manager holds plain pointers to the backend and the settings, so both are declared before it
// and are destroyed after it. The temporary folder comes first and goes last.
class QVAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Runtime::reset();
        // A fatal failure here makes the framework skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(tmp_);
        dir_ = tmp_.path();
        engine::paths().setDocuments(dir_.string());
        // The unnamed stream closes at the end of the statement, so the empty object is on disk
        // before the settings file is opened by its bare name in the documents folder set above.
        std::ofstream(dir_ / "audio-settings.json") << "{}";
        settings_ = std::make_unique<qv::QVSettingsFile>("audio-settings.json");
    }
    void TearDown() override {
        // The manager goes first, while the settings and the backend it points to still exist.
        manager_.reset();
        engine::paths().reset();
    }

    // Builds a manager on the shared backend and settings. A second call replaces the first
    // manager, so a reference kept from an earlier call dangles. Switches that a test wants read
    // at load must be written to the settings before this call.
    QVAudio& make(Table config = soundTable()) {
        manager_ = std::make_unique<QVAudio>(qv::QVAudioParams{
            .config = config, .backend = &backend_, .settings = settings_.get(), .resources = "/res"});
        // Drops whatever the constructor asked of the backend, so the call lists in the tests
        // start with the tests' own actions.
        backend_.clearCalls();
        return *manager_;
    }

    // Reads the file itself and not the settings object, which lets a test tell a value that was
    // only written in memory from one that was saved.
    std::string settingsFileText() const {
        std::ifstream in(dir_ / "audio-settings.json");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    testsupport::TempDir tmp_{"qvaudio"};
    std::filesystem::path dir_;
    RecordingAudioBackend backend_;
    std::unique_ptr<qv::QVSettingsFile> settings_;
    std::unique_ptr<QVAudio> manager_;
};

TEST_F(QVAudioTest, LoadNeedsItsConfiguration) {
    // The registry is shared by the whole process, so a table left by another test would make this
    // construction succeed. It is cleared again at the end for the same reason.
    qv::clearQVConfigs();
    try {
        QVAudio audio(qv::QVAudioParams{.backend = &backend_, .settings = settings_.get()});
        FAIL() << "loaded without configuration";
    } catch (const engine::QVError& e) {
        EXPECT_STREQ(e.what(), "ERROR : QVAudio - configQVAudio not found!");
    }
    // The registry's table is the default.
    qv::setQVConfig("configQVAudio", soundTable());
    QVAudio audio(qv::QVAudioParams{.backend = &backend_, .settings = settings_.get()});
    // No table was passed in, so a non-null handle for click shows that the entry came from the
    // registry.
    EXPECT_FALSE(audio.loadSound("click") == nullptr);
    qv::clearQVConfigs();
}

TEST_F(QVAudioTest, LoadSetsMasterVolumeAndReadsSwitchesAsOnWhenNeverStored) {
    QVAudio& audio = make();
    EXPECT_EQ(backend_.masterVolume(), 1);
    // The settings file holds just an empty object, so both answers come from the default for a
    // missing key.
    EXPECT_EQ(audio.isEnabled(), true);
    EXPECT_EQ(audio.isSfxEnabled(), true);
}

TEST_F(QVAudioTest, StoredSwitchesAreReadAtLoad) {
    settings_->write("kQVBgmEnabled", false);
    settings_->write("kQVSfxEnabled", true);
    QVAudio& audio = make();
    EXPECT_FALSE(audio.getEnableBgm());
    EXPECT_TRUE(audio.getEnableSfx());
    // An unset switch is read again from the store.
    settings_->write("kQVSfxEnabled", false);
    audio.clearSwitches();
    // The manager keeps the switch it read at load, which was true. After clearSwitches the next
    // question goes back to the settings and finds the false written since.
    EXPECT_FALSE(audio.getEnableSfx());
}

TEST_F(QVAudioTest, SwitchedOffKindPlaysNothingAndPrintsNothing) {
    struct Case {
        const char* title;
        bool music, effects, plays;
    };
    // Each title is tried with its own kind off and the other on, then the other way round. Click
    // with music on and effects off must stay silent, and with music off and effects on it must
    // play, so neither switch can stand in for the other.
    for (const Case& c : {Case{"click", true, false, false}, Case{"music", false, true, false},
                          Case{"click", false, true, true}, Case{"music", true, false, true}}) {
        settings_->write("kQVBgmEnabled", c.music);
        settings_->write("kQVSfxEnabled", c.effects);
        QVAudio& audio = make();
        // Loading before the capture starts keeps the warning about an unloaded title out of the
        // log that is checked below.
        audio.loadSound(c.title);
        engine::log::Capture log;
        auto result = audio.playSound(c.title);
        // A switched-off kind gives an empty result. This differs from a play that the platform
        // refuses, which gives a result with channel 0.
        EXPECT_EQ(result.has_value(), c.plays) << c.title;
        EXPECT_EQ(backend_.countCalls("play "), c.plays ? 1u : 0u) << c.title;
        EXPECT_TRUE(log.lines().empty()) << c.title;
        // The backend outlives the manager of each case, so what plays is stopped before the next
        // make() replaces the manager.
        audio.stopAll(true);
    }
}

TEST_F(QVAudioTest, FirstPlayOfAnUnloadedTitleWarnsOnceThenPlaysWithItsEntry) {
    QVAudio& audio = make();
    engine::log::Capture log;
    auto first = audio.playSound("join", 0.5, 1.25);
    ASSERT_TRUE(first.has_value());
    // The call list below shows channel=0 going to the backend, because the entry names no
    // channel. The backend picks the first free one, here 1, and the result carries that number.
    // The duration of 300 comes from the entry, the volume and pitch from the arguments.
    EXPECT_EQ(first->channel, 1);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{
                  "WARNING : QVAudio : playSound - playing sound was not loaded (will load sound title: "
                  "'join')!"});
    EXPECT_EQ(backend_.calls(),
              (std::vector<std::string>{
                  "loadSound /res/Sounds/join.wav",
                  "play /res/Sounds/join.wav channel=0 loops=0 duration=300 volume=0.5 pitch=1.25"}));
    log.clear();
    auto second = audio.playSound("join");
    ASSERT_TRUE(second.has_value());
    // The first playback still holds channel 1, so the second takes 2. The title is loaded by now,
    // hence no warning, and both channels are recorded under it.
    EXPECT_EQ(second->channel, 2);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(audio.channelsOf("join"), (std::vector<int>{1, 2}));
}

TEST_F(QVAudioTest, MusicLoadsAsAStreamAndPlaysWithItsLoopsAndFadeIn) {
    QVAudio& audio = make();
    audio.loadSound("music");
    auto played = audio.playSound("music", 0.3);
    ASSERT_TRUE(played.has_value());
    // The isBackground flag selects loadStream over loadSound. Loops and fade-in are taken from
    // the entry, the volume from the argument, and the pitch falls back to 1.
    EXPECT_EQ(backend_.calls(),
              (std::vector<std::string>{
                  "loadStream /res/Sounds/music.mp3",
                  "play /res/Sounds/music.mp3 channel=0 loops=-1 fadein=1000 volume=0.3 pitch=1"}));
}

TEST_F(QVAudioTest, UnknownTitlesWarnOrDoNothing) {
    QVAudio& audio = make();
    engine::log::Capture log;
    EXPECT_FALSE(audio.playSound("nope").has_value());
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"WARNING : QVAudio : playSound - sound not found for title 'nope'!"});
    log.clear();
    // Stopping an unknown title is silent, while playing or loading one warns under the name of
    // the method called. None of the three reaches the backend.
    EXPECT_FALSE(audio.stopSound("nope").has_value());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(audio.loadSound("nope"), nullptr);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"WARNING : QVAudio : loadSound - sound not found for title 'nope'!"});
    EXPECT_TRUE(backend_.calls().empty());
}

TEST_F(QVAudioTest, LoadSoundLoadsOnceAndNeedsAFile) {
    QVAudio& audio = make();
    EXPECT_NE(audio.loadSound("click"), nullptr);
    // Null here means that there was nothing to do, since the title is loaded already. A failed
    // load further down returns null as well, so a caller has to ask soundIsLoaded to tell the two
    // apart.
    EXPECT_EQ(audio.loadSound("click"), nullptr);
    EXPECT_EQ(backend_.countCalls("loadSound"), 1u);
    EXPECT_TRUE(audio.soundIsLoaded("click"));
    try {
        // An entry without a file is treated as a broken configuration and throws, unlike an
        // unknown title, which gets a warning.
        audio.loadSound("silent");
        FAIL() << "loaded an entry without file";
    } catch (const engine::QVError& e) {
        EXPECT_STREQ(e.what(), "ERROR : QVAudio : loadSound - sound.file not found!");
    }
    // A file the platform can't read leaves the title unloaded.
    backend_.failLoadsOf("/res/Sounds/bell.wav");
    EXPECT_EQ(audio.loadSound("bell"), nullptr);
    EXPECT_FALSE(audio.soundIsLoaded("bell"));
}

TEST_F(QVAudioTest, GroupsLoadAndStopOnlyTheirTitles) {
    QVAudio& audio = make();
    audio.loadSoundGroup("general");
    EXPECT_TRUE(audio.soundIsLoaded("music"));
    EXPECT_TRUE(audio.soundIsLoaded("click"));
    EXPECT_FALSE(audio.soundIsLoaded("join"));
    EXPECT_FALSE(audio.soundIsLoaded("bell"));

    audio.playSound("click");
    // Join was not in the loaded group, so this play loads it first. It lands on channel 2, since
    // click holds 1.
    audio.playSound("join");
    backend_.clearCalls();
    auto stopped = audio.stopGroup("general");
    // Music is in the group and loaded but not playing, so it adds nothing. Only the one click
    // channel is counted.
    EXPECT_EQ(stopped.count, 1);
    EXPECT_TRUE(stopped.ok);
    EXPECT_EQ(backend_.playingChannels(), std::vector<int>{2});  // join plays on
    EXPECT_TRUE(audio.channelsOf("click").empty());
}

TEST_F(QVAudioTest, PlatformRefusalWarnsReturnsChannelZeroAndRecordsNothing) {
    QVAudio& audio = make();
    audio.loadSound("click");
    backend_.refusePlays(true);
    engine::log::Capture log;
    auto result = audio.playSound("click");
    ASSERT_TRUE(result.has_value());
    // The result is present but its channel is 0, which is how a caller recognises a refusal.
    // Nothing is recorded, so a later stop has no false channel to act on.
    EXPECT_EQ(result->channel, 0);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"WARNING: QVAudio : playSound - Failed on audio.play!"});
    EXPECT_TRUE(audio.playingChannels().empty());
}

TEST_F(QVAudioTest, StopWithoutFadeOutStopsEveryChannelThenRewindsOrReleases) {
    QVAudio& audio = make();
    audio.loadSound("click");
    audio.playSound("click");
    audio.playSound("click");
    backend_.clearCalls();
    auto stopped = audio.stopSound("click");
    ASSERT_TRUE(stopped.has_value());
    EXPECT_EQ(stopped->count, 2);
    // Both channels play the same loaded sound, so it is rewound once, after the last stop.
    // Without dispose it stays loaded for the next play.
    EXPECT_EQ(backend_.calls(),
              (std::vector<std::string>{"stop 1", "stop 2", "rewind /res/Sounds/click.wav"}));
    EXPECT_TRUE(audio.soundIsLoaded("click"));

    audio.playSound("click");
    backend_.finish(1);  // ended on its own: the channel is still recorded, but stops nothing
    // The count covers channels really stopped, and channel 1 had already ended, so it is 0.
    // Disposal does not depend on that count: the sound is released all the same.
    stopped = audio.stopSound("click", true);
    EXPECT_EQ(stopped->count, 0);
    EXPECT_FALSE(audio.soundIsLoaded("click"));
    EXPECT_EQ(backend_.loadedCount(), 0);
}

TEST_F(QVAudioTest, FadeOutReturnsAtOnceThenStopsAndRestoresVolumeLater) {
    QVAudio& audio = make();
    audio.loadSound("music");
    auto played = audio.playSound("music");
    ASSERT_TRUE(played.has_value());
    // A volume other than the one played at makes the restoring after the fade visible.
    backend_.setVolume(played->channel, 0.8);
    backend_.clearCalls();

    auto stopped = audio.stopSound("music");
    ASSERT_TRUE(stopped.has_value());
    // A fade has only begun when the call returns, so no channel counts as stopped yet, and ok
    // still reports success. The fade time of 1000 is the entry's fadeout.
    EXPECT_EQ(stopped->count, 0);
    EXPECT_TRUE(stopped->ok);
    EXPECT_EQ(backend_.calls(), std::vector<std::string>{"fadeOut 1 1000"});
    EXPECT_TRUE(audio.channelsOf("music").empty());

    // The library's timers are not the fade's: cancelling them all changes nothing.
    qv::QVTimer::cancelAll();
    // At 990 ms the fade of 1000 ms is still running. The 20 ms that follow bring the clock to
    // 1010, past the delayed stop, which also puts the volume back to 0.8 and rewinds.
    engine::runtime().advanceMs(990);
    EXPECT_TRUE(backend_.isPlaying(1));
    engine::runtime().advanceMs(20);
    EXPECT_FALSE(backend_.isPlaying(1));
    EXPECT_DOUBLE_EQ(backend_.volume(1), 0.8);
    EXPECT_EQ(backend_.calls().back(), "rewind /res/Sounds/music.mp3");
    EXPECT_TRUE(audio.soundIsLoaded("music"));
}

TEST_F(QVAudioTest, FadeOutWithDisposeReleasesAtTheEndOrAtOnceWithoutChannels) {
    QVAudio& audio = make();
    audio.loadSound("music");
    audio.playSound("music");
    audio.stopWithFadeOut("music", 200, true);
    EXPECT_TRUE(audio.soundIsLoaded("music"));
    // The entry's own fadeout is 1000 ms, so a release by 250 ms shows that the 200 passed in was
    // used. Until the fade ends the sound must stay loaded, because the channel is still playing
    // it.
    engine::runtime().advanceMs(250);
    EXPECT_FALSE(audio.soundIsLoaded("music"));

    audio.loadSound("click");
    // Click was loaded but not played, so there is no fade to wait for and the release happens
    // within the call.
    audio.stopWithFadeOut("click", 200, true);
    EXPECT_FALSE(audio.soundIsLoaded("click"));
}

TEST_F(QVAudioTest, FadeOutTimeMustBeANumber) {
    QVAudio& audio = make();
    // A string of digits is refused rather than converted. The check also applies though music has
    // no channel playing here, so a wrong time is reported even when there is nothing to fade.
    for (const auto& [time, kind] : std::vector<std::pair<Value, std::string>>{
             {Value("1000"), "string"}, {Value(), "nil"}, {Value(Table()), "table"}}) {
        try {
            audio.stopWithFadeOut("music", time);
            FAIL() << kind;
        } catch (const engine::QVError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "ERROR : QVAudio : fadeOutSound - number expected got " + kind + " instead!");
        }
    }
}

// A fade-out forgets its channels at once, so another title may take one before the delayed stop
// runs; that stop must leave the newcomer playing, at the volume the channel had before the fade.
TEST_F(QVAudioTest, DelayedStopOfAFadeLeavesAChannelThatAnotherTitleTook) {
    QVAudio& audio = make();
    audio.loadSound("alarm");
    audio.loadSound("bell");
    // Alarm and bell both name channel 2 in the table, so bell has to take the channel that alarm
    // is fading on.
    ASSERT_EQ(audio.playSound("alarm")->channel, 2);
    backend_.setVolume(2, 0.9);
    audio.stopSound("alarm");  // fades over 500 ms
    // This is 200 ms into a fade of 500, so the volume is on its way down and the delayed stop is
    // still to come.
    engine::runtime().advanceMs(200);

    auto bell = audio.playSound("bell");
    ASSERT_TRUE(bell.has_value());
    ASSERT_EQ(bell->channel, 2);
    EXPECT_DOUBLE_EQ(backend_.volume(2), 0.9);  // not the faded volume

    // The clock reaches 600 ms, so the moment of alarm's delayed stop, at 500, has gone by while
    // bell plays.
    engine::runtime().advanceMs(400);
    EXPECT_TRUE(backend_.isPlaying(2));
    // That the channel plays is not enough, since it could still be alarm. The path shows whose
    // sound it is.
    EXPECT_EQ(backend_.channel(2).sound->path(), "/res/Sounds/bell.wav");
    EXPECT_DOUBLE_EQ(backend_.volume(2), 0.9);
    EXPECT_EQ(audio.playingChannels().at(2), "bell");
    // Bell has no fadeout, so its stop is immediate and counted, which also shows that its record
    // survived the end of alarm's fade.
    EXPECT_EQ(audio.stopSound("bell")->count, 1);
}

TEST_F(QVAudioTest, MusicSwitchedOffAndOnDuringItsFadeStartsAgainAndStaysLoaded) {
    QVAudio& audio = make();
    audio.loadSound("music");
    audio.playSound("music");
    audio.stopBgm(true);  // fade over 1000 ms, then release
    engine::runtime().advanceMs(300);

    engine::log::Capture log;
    auto again = audio.playSound("music");
    ASSERT_TRUE(again.has_value());
    EXPECT_NE(again->channel, 0);
    // The release waits for the end of the fade, so 300 ms in the title is still loaded and no
    // warning about loading is due.
    EXPECT_TRUE(log.warnings().empty());
    // The clock stands at 1800 ms, well past the 1000 ms at which the first stop would have ended
    // the music and released it. The new play must have called that off.
    engine::runtime().advanceMs(1500);
    EXPECT_TRUE(backend_.isPlaying(again->channel));
    EXPECT_TRUE(audio.soundIsLoaded("music"));
    EXPECT_EQ(audio.channelsOf("music"), std::vector<int>{again->channel});
}

TEST_F(QVAudioTest, SetEnableBgmStopsMusicStoresWithoutSavingAndActsOnlyOnChangeOrForce) {
    QVAudio& audio = make();
    audio.loadSoundGroup("general");
    audio.playSound("music");
    audio.playSound("click");
    backend_.clearCalls();

    audio.setEnableBgm(false);
    EXPECT_EQ(backend_.calls(), std::vector<std::string>{"fadeOut 1 1000"});  // the click plays on
    EXPECT_EQ(settings_->read("kQVBgmEnabled"), Value(false));
    // Changing a switch writes to the settings object but leaves the file alone. The key reaches
    // the disk at the explicit save() at the end of this test.
    EXPECT_EQ(settingsFileText().find("kQVBgmEnabled"), std::string::npos);
    EXPECT_FALSE(audio.playSound("music").has_value());

    // Lets the fade of 1000 ms run out, so that its delayed stop cannot mix with the play that
    // follows.
    engine::runtime().advanceMs(1100);
    audio.setEnableBgm(true);
    auto played = audio.playSound("music");
    ASSERT_TRUE(played.has_value());
    backend_.clearCalls();
    audio.setEnableBgm(true);
    EXPECT_TRUE(backend_.calls().empty());
    audio.setEnableBgm(true, true);  // forced: stored again, nothing stopped since it is on
    EXPECT_TRUE(backend_.calls().empty());
    EXPECT_EQ(settings_->read("kQVBgmEnabled"), Value(true));

    settings_->save();
    EXPECT_NE(settingsFileText().find("kQVBgmEnabled"), std::string::npos);
}

TEST_F(QVAudioTest, SetEnableSfxStopsEffectsOnly) {
    QVAudio& audio = make();
    audio.loadSoundGroup("general");
    audio.playSound("music");
    audio.playSound("click");
    backend_.clearCalls();
    audio.setEnableSfx(false);
    // Music plays on channel 1 and gets no call at all. Click on channel 2 has no fadeout, so it
    // is stopped and rewound at once.
    EXPECT_EQ(backend_.calls(), (std::vector<std::string>{"stop 2", "rewind /res/Sounds/click.wav"}));
    EXPECT_EQ(settings_->read("kQVSfxEnabled"), Value(false));
    backend_.clearCalls();
    audio.setEnableSfx(false);
    EXPECT_TRUE(backend_.calls().empty());
}

TEST_F(QVAudioTest, StopBgmWithDisposeMakesTheNextPlayLoadAgain) {
    // These entries have no fadeout, so stopBgm stops and releases within the call and the clock
    // need not move.
    QVAudio& audio = make(Table{{"music", Table{{"file", "m.mp3"}, {"isBackground", true}, {"loops", -1}}},
                                {"theme", Table{{"file", "t.mp3"}, {"isBackground", true}}},
                                {"click", Table{{"file", "c.wav"}}}});
    audio.loadSound("music");
    audio.loadSound("theme");
    audio.loadSound("click");
    audio.playSound("music");
    audio.playSound("click");
    auto stopped = audio.stopBgm(true);
    // Theme is background music too but was not playing, so it is not counted, yet it is released
    // along with music. Click has no isBackground flag and stays loaded.
    EXPECT_EQ(stopped.count, 1);
    EXPECT_TRUE(stopped.ok);
    EXPECT_FALSE(audio.soundIsLoaded("music"));
    EXPECT_FALSE(audio.soundIsLoaded("theme"));
    EXPECT_TRUE(audio.soundIsLoaded("click"));

    engine::log::Capture log;
    audio.playSound("music");
    EXPECT_EQ(log.count("playing sound was not loaded"), 1u);
}

TEST_F(QVAudioTest, PauseResumeAndResumeChannels) {
    QVAudio& audio = make();
    audio.loadSound("click");
    audio.playSound("click");
    audio.playSound("click");
    // Pausing by title reaches both channels that click plays on, and resuming works the same way.
    audio.pauseSound("click");
    EXPECT_TRUE(backend_.channel(1).paused);
    EXPECT_TRUE(backend_.channel(2).paused);
    audio.resumeSound("click");
    EXPECT_FALSE(backend_.channel(1).paused);

    audio.pauseSound("click");
    // Out-of-range channels (-1) are not counted; idle ones count 0.
    auto resumed = audio.resumeChannels({1, 2, 99, 5});
    // Channels 1 and 2 give one each, 99 gives -1 and is skipped, and idle 5 gives 0, so the sum
    // is 2 and not 1.
    EXPECT_EQ(resumed.count, 2);
    EXPECT_TRUE(resumed.ok);
}

TEST_F(QVAudioTest, CompletionRunsOnTheLoopWithTheEndOfThePlayback) {
    QVAudio& audio = make();
    audio.loadSound("click");
    std::vector<std::pair<int, bool>> ends;
    // The listener keeps a reference to a local list, so the completions have to run before the
    // test returns. The one frame advanced below sees to that.
    auto listener = [&](const engine::audio::Completion& c) { ends.emplace_back(c.channel, c.completed); };
    audio.playSound("click", 1, 1, listener);
    audio.playSound("click", 1, 1, listener);
    backend_.finish(1);
    audio.stopSound("click");
    EXPECT_TRUE(ends.empty());  // nothing runs inside the platform's calls
    engine::runtime().advanceFrames(1);
    // Channel 1 ended by itself and reports true, channel 2 was cut by stopSound and reports
    // false. Each playback reports once, in the order in which they ended.
    EXPECT_EQ(ends, (std::vector<std::pair<int, bool>>{{1, true}, {2, false}}));
}

}  // namespace
