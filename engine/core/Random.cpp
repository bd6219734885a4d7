/*
 * Expands one seed into four state words, steps them in next() and maps the bits to integers or
 * fractions.
 */
#include "engine/core/Random.h"

namespace engine {

namespace {
// k must lie in 1..63, as a shift by 64 is undefined.
uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::seed_(uint64_t s) {
    for (auto& word : s_) {
        uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        word = z ^ (z >> 31);
    }
}

uint64_t Random::next() {
    uint64_t result = rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int64_t Random::integer(int64_t lo, int64_t hi) {
    if (hi <= lo) return lo;
    // Computed unsigned because the distance can exceed int64_t.
    uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1;
    if (span == 0) return static_cast<int64_t>(next());  // the full 64-bit range
    // Rejection sampling keeps every value equally likely.
    uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    // For 1..6 the span is 6 and the limit a multiple of 6, so each remainder is equally frequent.
    uint64_t x;
    do x = next();
    while (x >= limit);
    return lo + static_cast<int64_t>(x % span);
}

double Random::real() {
    // The top 53 bits fill a double's precision; the largest result is 1 - 2^-53.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

Random& random() {
    static Random generator;
    return generator;
}

}  // namespace engine
