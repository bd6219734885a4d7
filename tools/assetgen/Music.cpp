// The background music: eight bars in C major at 132 beats a minute, a marimba tune over plucked
// arpeggios, a soft bass and light drums. Notes that ring past the end wrap to the start, so the loop
// has no seam.
#include <vector>

#include "tools/assetgen/Sound.h"
#include "tools/assetgen/Synth.h"

namespace assetgen {

namespace {

struct Note {
    double beat;
    double length;
    int midi;
};

constexpr double kBpm = 132;
constexpr double kBeat = 60.0 / kBpm;
constexpr int kBars = 8;

const std::vector<Note>& melody() {
    static const std::vector<Note> notes = {
        // C
        {0, 1, 76},
        {1, 1, 79},
        {2, 1.5, 84},
        {3.5, 0.5, 83},
        // Am
        {4, 1, 81},
        {5, 0.5, 79},
        {5.5, 0.5, 76},
        {6, 2, 72},
        // F
        {8, 1, 77},
        {9, 1, 81},
        {10, 1, 84},
        {11, 1, 81},
        // G
        {12, 1.5, 79},
        {13.5, 0.5, 77},
        {14, 1, 76},
        {15, 1, 74},
        // C
        {16, 0.5, 76},
        {16.5, 0.5, 79},
        {17, 1, 84},
        {18, 1, 86},
        {19, 1, 88},
        // Am
        {20, 1, 84},
        {21, 1, 81},
        {22, 1, 76},
        {23, 1, 81},
        // Dm, G
        {24, 1, 77},
        {25, 1, 81},
        {26, 1, 83},
        {27, 1, 86},
        // C
        {28, 2, 84},
        {30, 1, 79},
        {31, 1, 76},
    };
    return notes;
}

struct Chord {
    int root;  // bass note
    int tones[3];
};

// Two chords per bar, as half-bar slots.
const Chord kChords[kBars * 2] = {
    {36, {60, 64, 67}}, {36, {60, 64, 67}}, {45, {57, 60, 64}}, {45, {57, 60, 64}},
    {41, {57, 60, 65}}, {41, {57, 60, 65}}, {43, {55, 59, 62}}, {43, {55, 59, 62}},
    {36, {60, 64, 67}}, {36, {60, 64, 67}}, {45, {57, 60, 64}}, {45, {57, 60, 64}},
    {38, {57, 62, 65}}, {38, {57, 62, 65}}, {43, {55, 59, 62}}, {43, {55, 59, 62}},
};

}  // namespace

std::vector<float> composeMusic() {
    const double length = kBars * 4 * kBeat;
    Track mix(length, true);

    for (const Note& n : melody())
        mix.bell(n.beat * kBeat, n.length * kBeat + 0.35, midiToHz(n.midi), 0.3, 0.3 + 0.1 * n.length, 0.45);

    const int pattern[8] = {0, 1, 2, 1, 3, 2, 1, 2};  // 3 is the root an octave up
    for (int slot = 0; slot < kBars * 2; ++slot) {
        const Chord& c = kChords[slot];
        for (int i = 0; i < 4; ++i) {
            int step = pattern[(slot % 2) * 4 + i];
            int midi = step == 3 ? c.tones[0] + 12 : c.tones[step];
            double start = (slot * 2 + i * 0.5) * kBeat;
            mix.pluck(start, kBeat * 1.5, midiToHz(midi), 0.16);
        }
        mix.bass(slot * 2 * kBeat, kBeat * 0.95, midiToHz(c.root), 0.34);
        mix.bass((slot * 2 + 1.5) * kBeat, kBeat * 0.45, midiToHz(c.root + 12), 0.2);
    }

    for (int beat = 0; beat < kBars * 4; ++beat) {
        double t = beat * kBeat;
        if (beat % 2 == 0) mix.kick(t, 0.45);
        if (beat % 2 == 1) mix.noise(t, 0.14, 0.16, 0.001, 0.045, 0.3, true, 700 + beat);
        for (int half = 0; half < 2; ++half)
            mix.noise(t + half * kBeat / 2, 0.05, half ? 0.05 : 0.035, 0.0005, 0.012, 0.9, true,
                      900 + beat * 2 + half);
    }
    mix.finish(0.82);
    return mix.samples();
}

}  // namespace assetgen
