/*
 * Mixes synthesised voices into a mono buffer of float samples. The voices convert seconds to
 * sample indices, compute an envelope and a waveform, and sum the result into the buffer through
 * add, so overlapping voices mix. The sum may exceed full scale until finish levels it, so finish
 * belongs after the last voice. A wrapping track carries tails past its end back to the start,
 * which makes a loop seamless.
 */
#include "tools/assetgen/Synth.h"

#include <algorithm>

#include "tools/assetgen/Sound.h"

namespace assetgen {

namespace {
constexpr double kTau = 6.283185307179586;

// A xorshift generator giving values between -1 and 1. The state must not be zero, since zero
// would repeat forever; callers set the lowest bit for that reason. The same seed repeats the same
// noise, so output is reproducible.
struct Noise {
    std::uint32_t state;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (state / 4294967295.0) * 2 - 1;
    }
};
}  // namespace

// Equal temperament with note 69 at 440 Hz; twelve notes up doubles it, so 81 gives 880 Hz.
double midiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

Track::Track(double seconds, bool wrap)
    : samples_(static_cast<size_t>(seconds * kSampleRate), 0.f), wrap_(wrap) {}

// Samples before the start are dropped. Past the end they are dropped too, unless the track wraps:
// with 100 samples, index 105 lands on 5.
void Track::add(long index, double value) {
    const long n = length();
    if (index < 0) return;
    if (index >= n) {
        if (!wrap_) return;
        index %= n;
    }
    samples_[index] += static_cast<float>(value);
}

// Both frequencies must be positive, because the glide uses their ratio: from 200 to 800 Hz, the
// halfway point is 400 Hz.
void Track::tone(double start, double duration, double f0, double f1, double amp, double attack, double tau,
                 double harmonics) {
    const long s0 = static_cast<long>(start * kSampleRate);
    const long n = static_cast<long>(duration * kSampleRate);
    double phase = 0;
    for (long i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double k = static_cast<double>(i) / std::max(1L, n);
        double f = f0 * std::pow(f1 / f0, k);  // exponential glide sounds even
        // The phase is accumulated because the frequency changes with each sample; computing it
        // from f * t would bend the glide.
        phase += kTau * f / kSampleRate;
        // Rises linearly during the attack, then decays exponentially. The inner min holds the
        // exponent at zero until the attack is over.
        double env = (t < attack ? t / attack : 1.0) * std::exp(-(t - std::min(t, attack)) / tau);
        env *= std::min(1.0, (n - i) / (0.004 * kSampleRate));  // no click at the end
        double v =
            std::sin(phase) + harmonics * 0.5 * std::sin(2 * phase) + harmonics * 0.25 * std::sin(3 * phase);
        add(s0 + i, amp * env * v);
    }
}

void Track::bell(double start, double duration, double freq, double amp, double tau, double brightness) {
    const long s0 = static_cast<long>(start * kSampleRate);
    const long n = static_cast<long>(duration * kSampleRate);
    for (long i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double env = std::min(1.0, t / 0.003) * std::exp(-t / tau);
        env *= std::min(1.0, (n - i) / (0.01 * kSampleRate));
        // Frequency modulation at 3.5 times the pitch gives the inharmonic, metallic strike. Its
        // depth fades four times faster than the note, so the tone turns nearly pure as it rings.
        double mod = brightness * 2.2 * std::exp(-t / (tau * 0.25)) * std::sin(kTau * freq * 3.5 * t);
        double v = std::sin(kTau * freq * t + mod) +
                   0.2 * std::sin(kTau * freq * 2 * t) * std::exp(-t / (tau * 0.5));
        add(s0 + i, amp * env * v);
    }
}

// Karplus-Strong string: a delay line one period long is read in a circle, and its length sets the
// pitch. At 440 Hz it has 100 entries.
void Track::pluck(double start, double duration, double freq, double amp, double damping) {
    const long s0 = static_cast<long>(start * kSampleRate);
    const long n = static_cast<long>(duration * kSampleRate);
    const int period = std::max(2, static_cast<int>(kSampleRate / freq));
    std::vector<double> line(period);
    Noise noise{static_cast<std::uint32_t>(freq * 1000) | 1u};
    // A softened noise burst excites the string, so the attack is round rather than scratchy.
    double prev = 0;
    for (double& v : line) {
        prev = prev * 0.5 + noise.next() * 0.5;
        v = prev;
    }
    int pos = 0;
    for (long i = 0; i < n; ++i) {
        int next = (pos + 1) % period;
        double v = line[pos];
        // Averaging neighbours dulls the high partials on each pass, and a damping below 1 makes
        // the string die away.
        line[pos] = damping * 0.5 * (line[pos] + line[next]);
        pos = next;
        double fade = std::min(1.0, (n - i) / (0.02 * kSampleRate));
        add(s0 + i, amp * v * fade);
    }
}

void Track::bass(double start, double duration, double freq, double amp) {
    const long s0 = static_cast<long>(start * kSampleRate);
    const long n = static_cast<long>(duration * kSampleRate);
    double low = 0;
    for (long i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double ph = std::fmod(freq * t, 1.0);
        // A triangle wave: phase 0 gives 1, 0.25 gives 0 and 0.5 gives -1. The smoothing below
        // rounds its corners.
        double tri = 4 * std::fabs(ph - 0.5) - 1;
        double env =
            std::min(1.0, t / 0.005) * std::exp(-t / 0.45) * std::min(1.0, (n - i) / (0.015 * kSampleRate));
        low += (tri - low) * 0.25;
        add(s0 + i, amp * env * (0.7 * low + 0.3 * std::sin(kTau * freq * t)));
    }
}

void Track::noise(double start, double duration, double amp, double attack, double tau, double cutoff,
                  bool highpass, std::uint32_t seed) {
    const long s0 = static_cast<long>(start * kSampleRate);
    const long n = static_cast<long>(duration * kSampleRate);
    Noise src{seed | 1u};
    double low = 0, lower = 0;
    // The cutoff is a smoothing factor per sample, not a frequency; smaller values give a darker
    // low-pass. The high-pass form subtracts the smoothed signal from the raw noise.
    const double a = std::clamp(cutoff, 0.01, 1.0);
    for (long i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double x = src.next();
        low += (x - low) * a;
        lower += (low - lower) * a;
        double v = highpass ? x - lower : lower;
        double env = (t < attack ? t / attack : 1.0) * std::exp(-(t - std::min(t, attack)) / tau);
        env *= std::min(1.0, (n - i) / (0.003 * kSampleRate));
        add(s0 + i, amp * env * v);
    }
}

void Track::kick(double start, double amp) {
    tone(start, 0.22, 130, 45, amp, 0.002, 0.09);
}

void Track::finish(double peak) {
    double m = 0;
    for (float v : samples_) m = std::max(m, static_cast<double>(std::fabs(v)));
    if (m <= 0) return;
    // The loudest sample maps to tanh(1.2) and is then scaled to exactly peak. Quieter ones are
    // lifted: half the maximum comes out at about 0.64 of peak.
    const double gain = 1.2 / m;
    const double norm = peak / std::tanh(1.2);
    for (float& v : samples_) v = static_cast<float>(std::tanh(v * gain) * norm);
    // Fading the ends would leave an audible dip where a loop repeats.
    if (wrap_) return;
    // At most 220 samples, about 5 ms, and no more than a quarter of a very short track.
    const long fade = std::min<long>(length() / 4, kSampleRate / 200);
    for (long i = 0; i < fade; ++i) {
        samples_[i] *= static_cast<float>(i) / fade;
        samples_[length() - 1 - i] *= static_cast<float>(i) / fade;
    }
}

}  // namespace assetgen
