// The sound backends: resampling for pitch, the null backend used without a device, and the
// SDL_mixer backend on SDL's dummy device (real mixing thread, real time), whose completions must
// reach the main thread only through pump().

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/audio/Resample.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace engine::audio;

// A mono 16-bit WAV of a sine tone.
std::string writeTone(const std::filesystem::path& path, double seconds, int rate = 44100) {
    // Two seconds at 44100 Hz make 88200 frames, which is 176400 bytes of data.
    const auto frames = static_cast<uint32_t>(seconds * rate);
    std::vector<int16_t> samples(frames);
    for (uint32_t i = 0; i < frames; ++i)
        samples[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / rate));
    std::ofstream out(path, std::ios::binary);
    // Writes the bytes as they lie in memory, which matches the little-endian fields of a WAV file
    // on a little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = frames * 2;
    // The RIFF size leaves out the first 8 bytes of the file: 36 for the rest of the header, plus
    // the samples.
    out.write("RIFF", 4), u32(36 + bytes), out.write("WAVE", 4);
    // Uncompressed PCM, one channel. With one 16-bit sample per frame, a frame takes 2 bytes and a
    // second takes rate * 2.
    out.write("fmt ", 4), u32(16), u16(1), u16(1), u32(static_cast<uint32_t>(rate)),
        u32(static_cast<uint32_t>(rate) * 2), u16(2), u16(16);
    out.write("data", 4), u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
    // The stream is flushed and closed on return, so the caller can load the file at once.
    return path.string();
}

class AudioFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running without a directory.
        ASSERT_TRUE(tmp_);
        dir_ = tmp_.path();
    }
    testsupport::TempDir tmp_{"audio-backend"};
    std::filesystem::path dir_;
};

TEST(Resample, PitchChangesLengthAndInterpolates) {
    const std::vector<int16_t> ramp{0, 100, 200, 300, 400, 500, 600, 700};
    struct Case {
        double pitch;
        std::vector<int16_t> expected;
    };
    // Pitch 2 keeps every second sample, so 8 become 4. Pitch 0.5 gives 16 with midpoints in
    // between, and the final 700 repeats because no later sample exists to interpolate towards. A
    // negative or NaN pitch leaves the sound unchanged.
    for (const Case& c :
         {Case{1, ramp}, Case{2, {0, 200, 400, 600}},
          Case{0.5, {0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650, 700, 700}},
          Case{-1, ramp}, Case{NAN, ramp}}) {
        EXPECT_EQ(resampleS16(ramp.data(), ramp.size(), 1, c.pitch), c.expected) << c.pitch;
    }
    // Stereo frames keep their channels apart.
    const std::vector<int16_t> stereo{0, 1000, 10, 1010, 20, 1020, 30, 1030};
    // The length is counted in frames, not values: 8 values are 4 stereo frames, of which frames 0
    // and 2 remain.
    EXPECT_EQ(resampleS16(stereo.data(), 4, 2, 2), (std::vector<int16_t>{0, 1000, 20, 1020}));
    EXPECT_TRUE(resampleS16(stereo.data(), 0, 2, 2).empty());
}

TEST_F(AudioFiles, NullBackendEndsPlaybacksAtTheNextPumpExceptEndlessLoops) {
    auto backend = createNullAudioBackend();
    const std::string file = writeTone(dir_ / "tone.wav", 0.05);
    auto sound = backend->loadSound(file);
    ASSERT_NE(sound, nullptr);

    std::vector<std::pair<int, bool>> ends;
    auto record = [&](const Completion& c) { ends.emplace_back(c.channel, c.completed); };
    auto once = backend->play(sound, {.onComplete = record});
    auto loop = backend->play(sound, {.loops = -1, .onComplete = record});
    EXPECT_EQ(once.channel, 1);
    EXPECT_EQ(loop.channel, 2);
    // Even a playback that takes no time reports nothing from within play.
    EXPECT_TRUE(ends.empty());
    backend->pump();
    EXPECT_EQ(ends, (std::vector<std::pair<int, bool>>{{1, true}}));
    EXPECT_FALSE(backend->isPlaying(1));
    EXPECT_TRUE(backend->isPlaying(2));
    // The result is the number of playbacks stopped: 1 for a running channel, 0 for an idle one,
    // and -1 for a channel number that does not exist.
    EXPECT_EQ(backend->stop(2), 1);
    EXPECT_EQ(backend->stop(2), 0);
    EXPECT_EQ(backend->stop(99), -1);
    backend->pump();
    // A stopped playback still reports its end, with completed set to false.
    EXPECT_EQ(ends.back(), (std::pair<int, bool>{2, false}));

    engine::log::Capture log;
    EXPECT_EQ(backend->loadSound((dir_ / "missing.wav").string()), nullptr);
    EXPECT_EQ(log.warnings().size(), 1u);
}

TEST_F(AudioFiles, StreamsPlayOnOneChannelAtATime) {
    const std::string file = writeTone(dir_ / "music.wav", 0.05);
    RecordingAudioBackend recording;
    auto null = createNullAudioBackend();
    // The casts give both list entries one pointer type, without which the loop over the braces
    // would not compile.
    for (AudioBackend* backend : {static_cast<AudioBackend*>(&recording), null.get()}) {
        auto stream = backend->loadStream(file);
        ASSERT_NE(stream, nullptr);
        // The endless loop keeps the stream busy, so the second play is refused with channel 0
        // until the stop below frees it.
        EXPECT_NE(backend->play(stream, {.loops = -1}).channel, 0) << backend->name();
        EXPECT_EQ(backend->play(stream, {.loops = -1}).channel, 0) << backend->name();
        backend->stop(1);
        EXPECT_NE(backend->play(stream, {}).channel, 0) << backend->name();
    }
}

class SdlAudio : public AudioFiles {
  protected:
    void SetUp() override {
        AudioFiles::SetUp();
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // SDL's silent device, whatever the environment says
        // The driver name must be in the environment before the audio device is opened here.
        backend_ = createSdlAudioBackend();
        if (!backend_) GTEST_SKIP() << "no sound device";
    }
    void TearDown() override {
        // Destroys the backend before the base fixture cleans up.
        backend_.reset();
        AudioFiles::TearDown();
    }
    // Pumps until done() or the deadline.
    template <typename F>
    bool pumpUntil(F done, double seconds = 3) {
        // A steady clock keeps the deadline right when the system time is changed.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            backend_->pump();
            if (done()) return true;
            // Playback runs in real time on another thread, so the loop waits a little between
            // pumps instead of spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    std::unique_ptr<AudioBackend> backend_;
};

TEST_F(SdlAudio, CompletionsRunOnTheCallingThreadOnlyFromPump) {
    auto sound = backend_->loadSound(writeTone(dir_ / "short.wav", 0.05));
    ASSERT_NE(sound, nullptr);
    std::vector<std::thread::id> threads;
    std::vector<bool> completed;
    auto result = backend_->play(sound, {.onComplete = [&](const Completion& c) {
                                     threads.push_back(std::this_thread::get_id());
                                     completed.push_back(c.completed);
                                 }});
    ASSERT_GE(result.channel, 1);
    // Six times the length of the 50 ms tone, so the playback is over before the check, and only
    // the missing pump can hold its report back.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(threads.empty());  // ended on the mixer's thread, but nothing ran there
    ASSERT_TRUE(pumpUntil([&] { return !threads.empty(); }));
    // Exactly one entry, made on the thread that called pump.
    EXPECT_EQ(threads, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(completed, std::vector<bool>{true});
}

TEST_F(SdlAudio, StopAndFadeEndPlaybacksAsStoppedAndEachEndIsReportedOnce) {
    // Two seconds outlast the steps below, so the ends come from replacing, stopping and fading
    // rather than from the tone running out.
    auto sound = backend_->loadSound(writeTone(dir_ / "long.wav", 2));
    ASSERT_NE(sound, nullptr);
    std::vector<std::pair<int, bool>> ends;
    auto record = [&](const Completion& c) { ends.emplace_back(c.channel, c.completed); };
    auto a = backend_->play(sound, {.channel = 3, .onComplete = record});
    auto b = backend_->play(sound, {.loops = -1, .onComplete = record});
    ASSERT_EQ(a.channel, 3);
    ASSERT_GE(b.channel, 1);
    // A new playback on a busy channel ends the old one first.
    auto c = backend_->play(sound, {.channel = 3, .onComplete = record});
    ASSERT_EQ(c.channel, 3);
    // Channel 3 therefore reports twice: once for the playback that was pushed out and once for
    // this stop.
    EXPECT_EQ(backend_->stop(3), 1);
    backend_->setVolume(b.channel, 0.5);
    // Returns at once with the number of channels fading; the end is reported only after the 50 ms
    // have passed.
    EXPECT_EQ(backend_->fadeOut(b.channel, 50), 1);
    ASSERT_TRUE(pumpUntil([&] { return ends.size() == 3; }));
    // The order of the reports is not part of the check. After sorting, the looping playback comes
    // first because it was given a channel below 3.
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends, (std::vector<std::pair<int, bool>>{{b.channel, false}, {3, false}, {3, false}}));
    EXPECT_NEAR(backend_->volume(b.channel), 0.5, 0.01);  // the mixer restores it after its fade
    // One more pump shows that no end is delivered a second time.
    backend_->pump();
    EXPECT_EQ(ends.size(), 3u);
}

TEST_F(SdlAudio, HigherPitchPlaysFaster) {
    auto sound = backend_->loadSound(writeTone(dir_ / "tone.wav", 0.6));
    ASSERT_NE(sound, nullptr);
    // At pitch 3 the 0.6 s tone lasts 0.2 s, so it ends about 0.4 s ahead of the normal one.
    std::vector<double> pitchOrder;
    auto fast = backend_->play(
        sound, {.pitch = 3, .onComplete = [&](const Completion&) { pitchOrder.push_back(3); }});
    auto normal = backend_->play(sound, {.onComplete = [&](const Completion&) { pitchOrder.push_back(1); }});
    ASSERT_NE(fast.channel, 0);
    ASSERT_NE(normal.channel, 0);
    ASSERT_TRUE(pumpUntil([&] { return pitchOrder.size() == 2; }));
    EXPECT_EQ(pitchOrder, (std::vector<double>{3, 1}));
}

TEST_F(SdlAudio, DisposeStopsItsPlaybacksAndRefusesLaterPlays) {
    auto sound = backend_->loadSound(writeTone(dir_ / "tone.wav", 2));
    ASSERT_NE(sound, nullptr);
    int ended = 0;
    // An endless loop cannot finish by itself, so the one reported end must come from dispose.
    auto played = backend_->play(sound, {.loops = -1, .onComplete = [&](const Completion&) { ++ended; }});
    ASSERT_NE(played.channel, 0);
    backend_->dispose(sound);
    // The channel is free as soon as dispose returns, while the completion still waits for a pump.
    EXPECT_FALSE(backend_->isPlaying(played.channel));
    // The test still holds the sound, but once disposed it can no longer be played, and channel 0
    // says so.
    EXPECT_EQ(backend_->play(sound, {}).channel, 0);
    ASSERT_TRUE(pumpUntil([&] { return ended == 1; }));

    engine::log::Capture log;
    EXPECT_EQ(backend_->loadSound((dir_ / "missing.wav").string()), nullptr);
    EXPECT_EQ(log.warnings().size(), 1u);
}

// The generated game sounds, the music included, decode on this backend.
TEST_F(SdlAudio, LoadsEveryGeneratedSound) {
    const fs::path sounds = fs::path(PLIMMETS_ASSETS_DIR) / "Sounds";
    if (!fs::is_directory(sounds)) GTEST_SKIP() << "no generated sounds";
    engine::log::Capture log;
    int count = 0;
    for (const auto& file : fs::directory_iterator(sounds)) {
        // Files ending in .mp3 are loaded as streams, all others as sounds.
        const bool music = file.path().extension() == ".mp3";
        auto sound =
            music ? backend_->loadStream(file.path().string()) : backend_->loadSound(file.path().string());
        EXPECT_NE(sound, nullptr) << file.path();
        ++count;
    }
    // An empty directory would otherwise pass without loading anything.
    EXPECT_GT(count, 0);
    EXPECT_TRUE(log.warnings().empty());
}

}  // namespace
