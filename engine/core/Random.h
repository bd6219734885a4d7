#pragma once
// The one seeded random generator. Our own algorithm (xoshiro256**, seeded through splitmix64)
// and our own mapping to ranges, so a seed gives the same game with any standard library.

#include <cstdint>

namespace engine {

class Random {
  public:
    explicit Random(uint64_t seed = 0x5eedULL) { seed_(seed); }

    void seed(uint64_t s) { seed_(s); }
    uint64_t next();                          // 64 uniform bits
    int64_t integer(int64_t lo, int64_t hi);  // uniform in the closed range [lo, hi]; lo when hi < lo
    double real();                            // uniform in [0, 1)

  private:
    void seed_(uint64_t s);
    uint64_t s_[4];
};

// The process-wide generator that the library and the game draw from.
Random& random();

}  // namespace engine
