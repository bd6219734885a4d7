// Sound effects and the music loop, synthesised from oscillators, envelopes and noise.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

inline constexpr int kSampleRate = 44100;

struct SoundEntry {
    std::string key;   // sound key of the audio table ("kButtonSound1")
    std::string file;  // file name in the sounds folder ("button_click.wav")
};

// Reads the table of sound keys and file names (a JSON object key -> file name).
std::vector<SoundEntry> readSoundTable(const std::filesystem::path& path);

// Mono samples in [-1, 1] at kSampleRate for a sound key; throws for a key it does not know.
std::vector<float> synthesizeEffect(std::string_view key);
// The background music: a seamless loop.
std::vector<float> composeMusic();

// 16-bit PCM, mono, kSampleRate.
void writeWav(const std::vector<float>& samples, const std::filesystem::path& path);
// MP3 when the encoder is built in; otherwise the same sound as WAV data under the given name (the
// mixer recognises the format by its content). Returns whether the file is really MP3.
bool writeMp3(const std::vector<float>& samples, const std::filesystem::path& path);

// Writes the file for one table entry, choosing the format by the file's extension.
void writeSound(const SoundEntry& entry, const std::filesystem::path& soundsFolder);

}  // namespace assetgen
