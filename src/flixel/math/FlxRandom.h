#pragma once
#include <cstdint>

namespace flixel {

// The framework's single seedable generator (xoshiro256**). The same seed gives the same sequence
// on every machine and compiler.
class FlxRandom {
  public:
    explicit FlxRandom(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);
    uint64_t seed() const { return seed_; }

    // A whole number from min to max, both included; the bounds may come in either order.
    int integer(int min = 0, int max = 2147483647);
    // A floating-point number in [min, max); the bounds may come in either order.
    double floating(double min = 0.0, double max = 1.0);
    // True with `chance` percent probability (0..100).
    bool boolean(double chance = 50.0);
    // Raw 64 random bits.
    uint64_t next();

  private:
    uint64_t seed_ = 1;
    uint64_t s_[4] = {};
};

}  // namespace flixel
