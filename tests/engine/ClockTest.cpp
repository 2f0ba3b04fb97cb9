#include <gtest/gtest.h>

#include <ctime>

#include "engine/Clock.h"
#include "engine/RandomSource.h"

TEST(Clock, TicksCountFromTheYearOneInLocalTime) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const long long expected =
        621355968000000000LL + (static_cast<long long>(now) + local.tm_gmtoff) * 10000000LL;
    const long long ticks = engine::Clock::nowTicks();
    EXPECT_LT(std::llabs(ticks - expected), 50000000LL);  // within 5 s
    engine::Clock::setSource([] { return 42LL; });
    EXPECT_EQ(engine::Clock::nowTicks(), 42);
    engine::Clock::setSource(nullptr);
}

TEST(RandomSource, RangeIsHalfOpen) {
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = engine::RandomSource::range(3, 6);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 6);
        sawLow |= v == 3;
        sawHigh |= v == 5;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(engine::RandomSource::range(4, 4), 4);
}
