/*
 * Generates the seeded sequence and maps its 64-bit words to integers, doubles and booleans. Each
 * draw goes through next(), so the number and order of draws decide the later values.
 */
#include "flixel/math/FlxRandom.h"

#include <utility>

namespace flixel {

namespace {

uint64_t splitmix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

void FlxRandom::setSeed(uint64_t seed) {
    seed_ = seed;
    uint64_t state = seed;
    // Four different splitmix states cannot all yield zero, a state in which next() would return 0
    // forever.
    for (auto& word : s_) {
        word = splitmix(state);
    }
}

uint64_t FlxRandom::next() {
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int FlxRandom::integer(int min, int max) {
    if (min > max) {
        std::swap(min, max);
    }
    const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
    // Rejection sampling keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - (UINT64_MAX % range);
    uint64_t r = next();
    // limit is a multiple of range, so the remainders stay even; one call may use several draws.
    while (r >= limit) {
        r = next();
    }
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % range));
}

double FlxRandom::floating(double min, double max) {
    if (min > max) {
        std::swap(min, max);
    }
    // The top 53 bits, scaled by 2^-53, give a unit in [0, 1).
    const double unit = static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
    return min + (max - min) * unit;
}

bool FlxRandom::boolean(double chance) {
    return floating(0.0, 100.0) < chance;
}

}  // namespace flixel
