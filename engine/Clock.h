#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// The local wall clock in 100-nanosecond ticks since 0001-01-01 00:00 local time.
class Clock {
public:
    static std::int64_t nowTicks();
    // Replaces the clock's source (tests); an empty function restores the real clock.
    static void setSource(std::function<std::int64_t()> source);
};

}  // namespace engine
