#pragma once
#include <cstdint>

// Where a stream of FlxRandom::integer(0, max) draws rolls a 1: used to pick seeds for which the
// game's "one chance in max + 1 per frame" events happen at known frames.
struct RandomRolls {
    uint64_t seed = 0;
    int first = -1;   // index of the first draw that gave 1
    int second = -1;  // index of the next one

    // The first seed from 1 up whose first two 1s come between minGap and maxGap draws apart,
    // both within `limit` draws. seed stays 0 when none is found among `seeds` seeds.
    static RandomRolls find(int max, int minGap, int maxGap, int limit = 20000, int seeds = 2000);
};
