// Small building blocks for synthesis: a mono buffer that instruments add notes into.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace assetgen {

double midiToHz(double note);

class Track {
  public:
    explicit Track(double seconds, bool wrap = false);

    // Adds samples; beyond the end they wrap to the start when the track loops, else are dropped.
    void add(long index, double value);
    std::vector<float>& samples() { return samples_; }
    long length() const { return static_cast<long>(samples_.size()); }

    // A pure tone gliding from f0 to f1 with an attack and an exponential decay (tau in seconds).
    void tone(double start, double duration, double f0, double f1, double amp, double attack, double tau,
              double harmonics = 0);
    // A bell / marimba voice: a sine with a brief bright partial.
    void bell(double start, double duration, double freq, double amp, double tau = 0.35,
              double brightness = 0.5);
    // A plucked string (Karplus-Strong).
    void pluck(double start, double duration, double freq, double amp, double damping = 0.996);
    // A soft triangle bass.
    void bass(double start, double duration, double freq, double amp);
    // A noise burst through a two-pole filter: `cutoff` in (0, 1] is the filter coefficient; highpass keeps
    // what the filter takes away (hiss), lowpass what it keeps (rumble, swish).
    void noise(double start, double duration, double amp, double attack, double tau, double cutoff,
               bool highpass, std::uint32_t seed);
    void kick(double start, double amp);

    // Peak normalisation with a gentle soft clip and short fades at both ends (fades only when not looping).
    void finish(double peak = 0.8);

  private:
    std::vector<float> samples_;
    bool wrap_;
};

}  // namespace assetgen
