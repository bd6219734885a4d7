/*
 * Builds a pitched copy by walking the input in steps of `pitch` frames and blending the two
 * frames around each position.
 */
#include "engine/audio/Resample.h"

#include <cmath>

namespace engine::audio {

std::vector<int16_t> resampleS16(const int16_t* samples, size_t frameCount, int channels, double pitch) {
    if (channels <= 0 || frameCount == 0) return {};
    // Written as a negation so that NaN lands here too.
    if (!(pitch > 0) || pitch == 1 || !std::isfinite(pitch))
        return std::vector<int16_t>(samples, samples + frameCount * static_cast<size_t>(channels));
    const auto outFrames = static_cast<size_t>(std::floor(static_cast<double>(frameCount) / pitch));
    std::vector<int16_t> out(outFrames * static_cast<size_t>(channels));
    for (size_t i = 0; i < outFrames; ++i) {
        const double position = static_cast<double>(i) * pitch;
        const auto first = static_cast<size_t>(position);
        // The last frame has no successor, so it blends with itself: 4 frames at pitch 0.5 give 8,
        // and the eighth reads position 3.5 from frame 3 alone.
        const size_t second = first + 1 < frameCount ? first + 1 : first;
        const double weight = position - static_cast<double>(first);
        for (int c = 0; c < channels; ++c) {
            const double a = samples[first * channels + c];
            const double b = samples[second * channels + c];
            out[i * channels + c] = static_cast<int16_t>(std::lround(a + (b - a) * weight));
        }
    }
    return out;
}

}  // namespace engine::audio
