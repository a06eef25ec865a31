/*
 * Replays the generator for each candidate seed and measures the gap between its first two 1s.
 */
#include "support/RandomRolls.h"

#include "flixel/math/FlxRandom.h"

RandomRolls RandomRolls::find(int max, int minGap, int maxGap, int limit, int seeds) {
    for (int s = 1; s <= seeds; ++s) {
        flixel::FlxRandom random(static_cast<uint64_t>(s));
        int first = -1;
        for (int i = 0; i < limit; ++i) {
            if (random.integer(0, max) != 1) {
                continue;
            }
            if (first < 0) {
                first = i;
                continue;
            }
            // With limits 10 and 20, 1s at draws 5 and 17 pass: the gap is 12.
            if (i - first >= minGap && i - first <= maxGap) {
                return RandomRolls{static_cast<uint64_t>(s), first, i};
            }
            // A wrong gap rules the seed out.
            break;
        }
    }
    return RandomRolls{};
}
