/*
 * Returns local time in ticks, from a replaceable source if one is set and otherwise from the
 * system clock.
 */
#include "engine/Clock.h"

#include <chrono>
#include <ctime>

namespace engine {
namespace {

std::function<std::int64_t()>& source() {
    static std::function<std::int64_t()> fn;
    return fn;
}

// Ticks from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 621355968000000000LL;

std::int64_t realTicks() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::int64_t micros = duration_cast<microseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // One microsecond is 10 ticks and one second 10,000,000, so an offset of one hour east of UTC
    // adds 36,000,000,000 ticks.
    return kUnixEpochTicks + micros * 10 + static_cast<std::int64_t>(local.tm_gmtoff) * 10000000LL;
}

}  // namespace

std::int64_t Clock::nowTicks() {
    return source() ? source()() : realTicks();
}
void Clock::setSource(std::function<std::int64_t()> fn) {
    source() = std::move(fn);
}

}  // namespace engine
