/*
 * Synthesises the sound effects and stores audio as WAV or MP3. A table entry's key selects a
 * recipe, which layers voices on a Track, levels it with finish and hands back float samples.
 * Those are converted to 16-bit PCM, wrapped in a container in memory and saved through writeText.
 * The file extension decides the encoder, and the music key takes its samples from composeMusic
 * instead of a recipe.
 */
#include "tools/assetgen/Sound.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "tools/assetgen/Sheets.h"
#include "tools/assetgen/Synth.h"

#ifdef ASSETGEN_HAVE_LAME
#include <lame/lame.h>
#endif

namespace assetgen {

namespace fs = std::filesystem;

// The ordered JSON type keeps the entries in file order. Malformed JSON or a value that is not a
// string throws from the library.
std::vector<SoundEntry> readSoundTable(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    const nlohmann::ordered_json table = nlohmann::ordered_json::parse(in);
    std::vector<SoundEntry> entries;
    for (const auto& [key, file] : table.items()) entries.push_back({key, file.get<std::string>()});
    return entries;
}

namespace {

// A short bubbly blip, one pitch per creature colour.
Track pieceBlip(double note, bool bell) {
    Track t(bell ? 0.32 : 0.18);
    const double f = midiToHz(note);
    if (bell) {
        t.bell(0, 0.32, f, 0.6, 0.12, 0.6);
        t.tone(0, 0.1, f * 0.5, f, 0.3, 0.003, 0.05);
    } else {
        t.tone(0, 0.18, f * 0.75, f * 1.05, 0.8, 0.004, 0.06, 0.3);
        t.tone(0.012, 0.12, f * 2, f * 2.1, 0.15, 0.002, 0.03);
    }
    t.finish(0.7);
    return t;
}

// Recipes share one pattern: size the track in seconds, add voices in any order, then call finish
// last. Voice amplitudes matter only relative to each other, since finish scales the sum to the
// given peak.
Track effect(std::string_view key) {
    if (key == "kButtonSound1") {
        Track t(0.09);
        t.tone(0, 0.09, 900, 1500, 0.8, 0.001, 0.018, 0.4);
        t.noise(0, 0.01, 0.4, 0.0005, 0.003, 0.5, true, 11);
        t.finish(0.7);
        return t;
    }
    if (key == "kPageTurnSound") {
        Track t(0.24);
        t.noise(0, 0.24, 0.9, 0.05, 0.06, 0.08, false, 21);
        t.noise(0.03, 0.18, 0.3, 0.04, 0.05, 0.6, true, 22);
        t.finish(0.6);
        return t;
    }
    if (key == "kLevelUpBarSound") {
        // Rising ticks while the rank bar fills; the game stops it when the fill ends.
        Track t(1.6);
        for (int i = 0; i < 26; ++i) {
            // The pitch climbs exponentially, so the steps sound even: 600 Hz at i = 0 and about
            // 1534 Hz at i = 25. Ticks start 60 ms apart and last 50 ms, which leaves a short gap
            // between them, and the last one ends at 1.55 s.
            double f = 600 * std::pow(2.0, i / 24.0 * 1.3);
            t.tone(i * 0.06, 0.05, f, f * 1.02, 0.6, 0.002, 0.015, 0.5);
        }
        t.finish(0.55);
        return t;
    }
    if (key == "kLevelUpSound") {
        Track t(1.1);
        const double notes[] = {72, 76, 79, 84};
        // The durations shrink as the starts move later, so all four notes end together at 1.1 s.
        // The last note decays more slowly and carries the chord.
        for (int i = 0; i < 4; ++i)
            t.bell(i * 0.1, 1.1 - i * 0.1, midiToHz(notes[i]), 0.5, i == 3 ? 0.4 : 0.18, 0.6);
        t.bell(0.3, 0.8, midiToHz(88), 0.25, 0.35, 0.3);
        t.finish(0.8);
        return t;
    }
    if (key == "kBadJoinSound") {
        Track t(0.32);
        t.tone(0, 0.14, 330, 290, 0.7, 0.004, 0.08, 0.8);
        // Starts 10 ms before the first tone ends, so the two falling tones join without a gap.
        t.tone(0.13, 0.19, 250, 180, 0.7, 0.004, 0.1, 0.8);
        t.finish(0.65);
        return t;
    }
    if (key == "kGoodJoinSound") {
        Track t(0.42);
        t.tone(0, 0.08, 500, 1400, 0.5, 0.002, 0.05);
        t.bell(0.06, 0.36, midiToHz(88), 0.5, 0.14, 0.5);
        t.bell(0.1, 0.32, midiToHz(91), 0.4, 0.14, 0.5);
        t.finish(0.75);
        return t;
    }
    // Maps a key to its MIDI note and whether it uses the bell form. The views point at string
    // literals, so they stay valid for the life of this static map.
    static const std::map<std::string_view, std::pair<double, bool>> pieces = {
        {"kRedPieceSound", {72, false}},    {"kOrangePieceSound", {74, false}},
        {"kGreenPieceSound", {76, false}},  {"kBluePieceSound", {79, false}},
        {"kPurplePieceSound", {81, false}}, {"kWhitePieceSound", {84, true}},
        {"kBlackPieceSound", {67, true}},
    };
    if (auto it = pieces.find(key); it != pieces.end()) return pieceBlip(it->second.first, it->second.second);
    if (key == "kGoldenPieceSound") {
        Track t(0.55);
        const double chord[] = {84, 88, 91, 96};
        // The last note would run to 0.605 s, past the end of the track. Track drops the excess,
        // and the short fade in finish hides the cut.
        for (int i = 0; i < 4; ++i) t.bell(i * 0.035, 0.5, midiToHz(chord[i]), 0.35, 0.22, 0.7);
        t.noise(0, 0.4, 0.12, 0.02, 0.12, 0.7, true, 31);
        t.finish(0.75);
        return t;
    }
    if (key == "kBrickSound") {
        Track t(0.16);
        t.tone(0, 0.16, 170, 85, 0.9, 0.001, 0.05);
        t.noise(0, 0.06, 0.5, 0.001, 0.015, 0.15, false, 41);
        t.finish(0.75);
        return t;
    }
    if (key == "kJokerSound1") {
        // A magic glissando up a pentatonic scale (the game plays it higher when disarming).
        Track t(0.55);
        const double scale[] = {72, 74, 76, 79, 81, 84, 86, 88, 91};
        for (int i = 0; i < 9; ++i) t.bell(i * 0.035, 0.25, midiToHz(scale[i]), 0.3, 0.08, 0.5);
        t.noise(0, 0.4, 0.1, 0.1, 0.15, 0.8, true, 51);
        t.finish(0.7);
        return t;
    }
    if (key == "kJokerSound2") {
        Track t(0.5);
        const double notes[] = {96, 91, 100, 93, 98};
        for (int i = 0; i < 5; ++i) t.bell(i * 0.055, 0.3, midiToHz(notes[i]), 0.3, 0.07, 0.7);
        t.tone(0, 0.3, 400, 1200, 0.25, 0.02, 0.1);
        t.finish(0.7);
        return t;
    }
    if (key == "kPillSound1") {
        // The capsule rattles while it shakes.
        Track t(0.55);
        // Odd bursts are quieter than even ones, which makes the rattle sound uneven rather than
        // mechanical. The tones below start at the same moments and add a hard click.
        for (int i = 0; i < 10; ++i)
            t.noise(i * 0.05, 0.04, i % 2 ? 0.6 : 0.9, 0.001, 0.008, 0.35, true, 60 + i);
        for (int i = 0; i < 10; ++i) t.tone(i * 0.05, 0.03, 2400, 2200, 0.15, 0.001, 0.006);
        t.finish(0.6);
        return t;
    }
    if (key == "kPillSound2") {
        Track t(0.4);
        t.tone(0, 0.05, 200, 120, 0.7, 0.001, 0.02);
        t.tone(0.02, 0.18, 400, 1300, 0.5, 0.005, 0.08, 0.3);
        t.bell(0.12, 0.28, midiToHz(91), 0.35, 0.1, 0.5);
        t.finish(0.75);
        return t;
    }
    if (key == "kTimeUpSound") {
        // One tick of the alarm in the last seconds: a wood tick and a short beep.
        Track t(0.2);
        t.tone(0, 0.03, 1900, 1700, 0.8, 0.0005, 0.008);
        t.tone(0.03, 0.1, 988, 988, 0.45, 0.003, 0.06, 0.9);
        t.finish(0.7);
        return t;
    }
    if (key == "kGameOverSound") {
        // The clock rings, then a falling jingle.
        Track t(1.6);
        // The six rings are over by 0.295 s, just before the jingle starts at 0.35 s.
        for (int i = 0; i < 6; ++i) t.tone(i * 0.05, 0.045, 1320, 1320, 0.3, 0.001, 0.02, 0.8);
        const double notes[] = {79, 76, 72, 67};
        for (int i = 0; i < 4; ++i) {
            t.bell(0.35 + i * 0.16, i == 3 ? 0.9 : 0.3, midiToHz(notes[i]), 0.5, i == 3 ? 0.35 : 0.15, 0.4);
            // Twelve semitones lower, so each jingle note is doubled an octave down.
            t.tone(0.35 + i * 0.16, 0.2, midiToHz(notes[i] - 12), midiToHz(notes[i] - 12), 0.25, 0.005, 0.1);
        }
        t.finish(0.8);
        return t;
    }
    if (key == "kGoalCompleteSound") {
        Track t(0.5);
        t.bell(0, 0.25, midiToHz(88), 0.5, 0.1, 0.5);
        t.bell(0.09, 0.4, midiToHz(93), 0.55, 0.16, 0.5);
        t.finish(0.75);
        return t;
    }
    if (key == "kLevelCompleteSound") {
        Track t(1.8);
        const double run[] = {72, 76, 79, 84};
        for (int i = 0; i < 4; ++i) t.bell(i * 0.09, 0.3, midiToHz(run[i]), 0.45, 0.12, 0.5);
        const double chord[] = {72, 76, 79, 84, 88};
        // The chord enters at 0.42 s while the last note of the run, started at 0.27 s, is still
        // ringing.
        for (double n : chord) t.bell(0.42, 1.35, midiToHz(n), 0.25, 0.5, 0.35);
        // A quiet sparkle over the chord, cycling through notes 96, 98 and 100 twice.
        for (int i = 0; i < 6; ++i) t.bell(0.5 + i * 0.11, 0.25, midiToHz(96 + (i % 3) * 2), 0.1, 0.06, 0.7);
        t.finish(0.8);
        return t;
    }
    // The music key also ends up here if passed in directly; writeSound diverts it beforehand.
    throw std::runtime_error("no sound for key '" + std::string(key) + "'");
}

// Writes the low byte first whatever the byte order of the host: 0x1234 in two bytes becomes 34
// 12.
void appendLe(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Clamping comes before the conversion, because a value beyond full scale would not fit in 16
// bits. Scaling by 32767 keeps both ends symmetric: 1 gives 32767, -1 gives -32767 and 0.5 rounds
// to 16384.
std::vector<std::int16_t> toPcm16(const std::vector<float>& samples) {
    std::vector<std::int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.f, 1.f) * 32767));
    return pcm;
}

std::string wavBytes(const std::vector<float>& samples) {
    const std::vector<std::int16_t> pcm = toPcm16(samples);
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::string out = "RIFF";
    // The RIFF size leaves out its own 8-byte header, so 36 covers the rest of the header: 4 for
    // WAVE, 24 for the format chunk and 8 for the data chunk's header. One second of sound has
    // 88200 data bytes, giving 88236.
    appendLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    appendLe(out, 16, 4);
    appendLe(out, 1, 2);  // PCM
    appendLe(out, 1, 2);  // mono
    appendLe(out, kSampleRate, 4);
    // Bytes per second, followed by bytes per sample frame and bits per sample. These must agree
    // with the mono 16-bit layout above.
    appendLe(out, kSampleRate * 2, 4);
    appendLe(out, 2, 2);
    appendLe(out, 16, 2);
    out += "data";
    appendLe(out, dataBytes, 4);
    for (std::int16_t v : pcm) appendLe(out, static_cast<std::uint16_t>(v), 2);
    return out;
}

}  // namespace

std::vector<float> synthesizeEffect(std::string_view key) {
    return effect(key).samples();
}

void writeWav(const std::vector<float>& samples, const fs::path& path) {
    writeText(wavBytes(samples), path);
}

// Builds the whole stream in memory and writes it once at the end, so an encoding error leaves no
// partial file. The encoder handle must be closed on each way out, including before the throws.
bool writeMp3(const std::vector<float>& samples, const fs::path& path) {
#ifdef ASSETGEN_HAVE_LAME
    lame_global_flags* lame = lame_init();
    if (!lame) throw std::runtime_error("cannot start the MP3 encoder");
    lame_set_in_samplerate(lame, kSampleRate);
    lame_set_out_samplerate(lame, kSampleRate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 96);
    lame_set_quality(lame, 2);
    // Keeps an ID3 tag from being put in front of the audio, so the info frame sits at offset 0,
    // where it is replaced below.
    lame_set_write_id3tag_automatic(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        throw std::runtime_error("cannot configure the MP3 encoder");
    }
    std::vector<std::int16_t> pcm = toPcm16(samples);
    std::string out;
    // Sized for the whole clip plus a fixed reserve, although a call encodes at most 8192 samples.
    // The reserve also leaves room for the flush when the clip is empty.
    std::vector<unsigned char> buffer(pcm.size() * 5 / 4 + 7200 + 16384);
    const int chunk = 8192;
    for (size_t i = 0; i < pcm.size(); i += chunk) {
        int n = static_cast<int>(std::min<size_t>(chunk, pcm.size() - i));
        int bytes = lame_encode_buffer(lame, pcm.data() + i, nullptr, n, buffer.data(),
                                       static_cast<int>(buffer.size()));
        // Zero is a normal result, as the encoder may hold samples back until it has a full frame.
        // Only negative values are errors.
        if (bytes < 0) {
            lame_close(lame);
            throw std::runtime_error("MP3 encoding failed");
        }
        out.append(reinterpret_cast<char*>(buffer.data()), bytes);
    }
    // Drains the samples the encoder still holds; without it the end of the sound would be
    // missing.
    int bytes = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
    if (bytes > 0) out.append(reinterpret_cast<char*>(buffer.data()), bytes);
    // The first frame is a placeholder for the info tag that lets players trim the encoder's delay.
    size_t tagBytes = lame_get_lametag_frame(lame, buffer.data(), buffer.size());
    // The tag is complete only after the flush and must be fetched before the encoder closes. It
    // overwrites the same number of bytes, so the frames after it do not move.
    if (tagBytes > 0 && tagBytes <= out.size())
        out.replace(0, tagBytes, reinterpret_cast<char*>(buffer.data()), tagBytes);
    lame_close(lame);
    writeText(out, path);
    return true;
#else
    writeWav(samples, path);
    return false;
#endif
}

// The extension comparison is case-sensitive, and anything other than ".mp3" is stored as WAV.
void writeSound(const SoundEntry& entry, const fs::path& soundsFolder) {
    const fs::path path = soundsFolder / entry.file;
    const std::vector<float> samples = entry.key == "kBGMGame" ? composeMusic() : synthesizeEffect(entry.key);
    if (path.extension() == ".mp3")
        writeMp3(samples, path);
    else
        writeWav(samples, path);
}

}  // namespace assetgen
