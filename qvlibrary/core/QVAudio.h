#pragma once
// QVAudio: the application's sounds by title. Each title is described once in the configuration
// table "configQVAudio" (title to {file, isBackground, channel, loops, duration, fadein, fadeout,
// groups}); callers only name titles. The manager loads sounds on demand or by group, plays them
// with their configured channel, loops, duration and fade-in, remembers which channel plays which
// title, stops them with their configured fade-out, and keeps two switches in the settings store:
// background music ("kQVBgmEnabled") and sound effects ("kQVSfxEnabled"), both on until set.
//
// A fade-out's delayed stop is a platform timer of its own: cancelling the library's timers does
// not cut it short. It never stops or releases what a later playSound started meanwhile.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Value.h"
#include "engine/runtime/Connection.h"

namespace qv {

class QVSettingsFile;

struct QVAudioParams {
    std::optional<engine::Table> config = std::nullopt;  // absent: the table "configQVAudio"
    engine::audio::AudioBackend* backend =
        nullptr;                         // absent: the process's backend; must outlive the manager
    QVSettingsFile* settings = nullptr;  // absent: the application's settings store
    std::string resources = {};          // folder of relative sound files; empty: the resources folder
};

class QVAudio {
  public:
    static constexpr const char* kConfigName = "configQVAudio";
    static constexpr const char* kBgmEnabledKey = "kQVBgmEnabled";
    static constexpr const char* kSfxEnabledKey = "kQVSfxEnabled";

    using Params = QVAudioParams;

    // Fails with "ERROR : QVAudio - configQVAudio not found!" without configuration. Reads both
    // switches, sets the master volume to 1 and runs the backend's completions every frame.
    explicit QVAudio(Params params = {});
    ~QVAudio();
    QVAudio(const QVAudio&) = delete;
    QVAudio& operator=(const QVAudio&) = delete;

    // The application's manager, made at its first use (or by load).
    static QVAudio& shared();
    static QVAudio& load(Params params = {});
    static void resetShared();

    struct StopResult {
        int count = 0;
        bool ok = true;
    };

    // Plays the title when its switch is on. Nothing for an unknown title (with a WARNING) or a
    // switched-off kind (silently); channel 0 when the platform refused to play.
    std::optional<engine::audio::PlayResult> playSound(std::string_view title, double volume = 1,
                                                       double pitch = 1,
                                                       engine::audio::CompletionListener onComplete = {});
    // Stops every channel of the title (with its configured fade-out when it has one), then
    // releases the sound (dispose) or rewinds it. Nothing for an unknown title.
    std::optional<StopResult> stopSound(std::string_view title, bool dispose = false);
    // Fades the title's channels out over `time` ms and stops them then; returns {0, true} at once.
    // `time` must be a number: "ERROR : QVAudio : fadeOutSound - number expected got <kind> instead!".
    StopResult stopWithFadeOut(std::string_view title, const engine::Value& time, bool dispose = false);
    StopResult stopWithFadeOut(std::string_view title, double timeMs, bool dispose = false) {
        return stopWithFadeOut(title, engine::Value(timeMs), dispose);
    }
    void pauseSound(std::string_view title);
    void resumeSound(std::string_view title);
    StopResult resumeChannels(const std::vector<int>& channels);
    StopResult stopGroup(std::string_view group);
    StopResult stopBgm(bool dispose = false);
    StopResult stopSfx(bool dispose = false);
    StopResult stopAll(bool dispose = false);

    // Loads the configured sound (a stream for background music); nothing when it is loaded
    // already, when the title is unknown (with a WARNING) or when the file can't be read.
    // Fails with "ERROR : QVAudio : loadSound - sound.file not found!" for an entry without file.
    engine::audio::SoundHandle loadSound(std::string_view title);
    void loadSoundGroup(std::string_view group);
    bool soundIsLoaded(std::string_view title) const;

    bool getEnableBgm();
    bool getEnableSfx();
    void setEnableBgm(bool on, bool force = false);
    void setEnableSfx(bool on, bool force = false);
    bool initEnabledBgm();
    bool initEnabledSfx();
    // The switches as the manager holds them (unset until read).
    std::optional<bool> isEnabled() const { return isEnabled_; }
    std::optional<bool> isSfxEnabled() const { return isSfxEnabled_; }
    void clearSwitches() { isEnabled_.reset(), isSfxEnabled_.reset(); }  // forces a new read

    // Channels and the title last started on each, as recorded.
    const std::map<int, std::string>& playingChannels() const { return playing_; }
    std::vector<int> channelsOf(std::string_view title) const;
    engine::audio::AudioBackend& backend();  // the one given, else the process's

  private:
    struct Entry {
        std::string file;
        bool isBackground = false;
        int channel = 0;
        int loops = 0;
        std::optional<double> duration;
        double fadein = 0;
        std::optional<double> fadeout;
        std::vector<std::string> groups;
    };
    struct Fade;

    std::optional<Entry> entry(std::string_view title) const;
    std::vector<std::string> titlesOfGroup(std::string_view group) const;
    std::string resolve(const std::string& file) const;
    StopResult stopLoaded(bool background, bool effects, bool dispose);
    void release(const std::string& title);
    // replaying: the title is about to play again, so its sound stays as it is.
    void finishFade(const std::shared_ptr<Fade>& fade, bool replaying = false);
    QVSettingsFile& settings();

    engine::Table config_;
    engine::audio::AudioBackend* backend_;
    QVSettingsFile* settings_;
    std::string resources_;

    std::map<std::string, engine::audio::SoundHandle, std::less<>> loaded_;
    std::map<int, std::string> playing_;
    // Per channel, the count of playSound calls that landed there; per title, the count of its
    // plays. A fade's delayed stop compares them to tell what was started after it.
    std::map<int, uint64_t> channelPlays_;
    std::map<std::string, uint64_t, std::less<>> titlePlays_;
    std::vector<std::shared_ptr<Fade>> fades_;

    std::optional<bool> isEnabled_;
    std::optional<bool> isSfxEnabled_;

    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // owner of the delayed stops
    engine::Connection pump_;
};

}  // namespace qv
