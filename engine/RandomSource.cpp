/*
 * Draws uniform integers and floats from one shared generator, made on first use and seeded from
 * the random device. Calling seed restarts it, so the same value repeats the same draws.
 */
#include "engine/RandomSource.h"

#include <random>

namespace engine {
namespace {
std::mt19937_64& generator() {
    static std::mt19937_64 gen{std::random_device{}()};
    return gen;
}
}  // namespace

int RandomSource::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // The distribution includes both ends, hence the minus one: range(0, 3) yields 0, 1 or 2.
    std::uniform_int_distribution<long long> dist(minInclusive,
                                                  static_cast<long long>(maxExclusive) - 1);
    return static_cast<int>(dist(generator()));
}

float RandomSource::range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) {
        return minInclusive;
    }
    std::uniform_real_distribution<float> dist(minInclusive, maxInclusive);
    return dist(generator());
}

void RandomSource::seed(std::uint64_t value) {
    generator().seed(value);
}

}  // namespace engine
