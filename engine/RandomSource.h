#pragma once

#include <cstdint>

namespace engine {

// Uniform random integers, process-wide.
class RandomSource {
public:
    // A uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int range(int minInclusive, int maxExclusive);
    static float range(float minInclusive, float maxInclusive);
    static void seed(std::uint64_t seed);
};

}  // namespace engine
