#pragma once
// Pitch by resampling: playing the samples faster raises the pitch and shortens the sound.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::audio {

// Interleaved signed 16-bit frames of `channels` samples each, read at `pitch` frames per output
// frame with linear interpolation. A pitch of 1 (or one not above 0) returns the input unchanged.
std::vector<int16_t> resampleS16(const int16_t* samples, size_t frameCount, int channels, double pitch);

}  // namespace engine::audio
