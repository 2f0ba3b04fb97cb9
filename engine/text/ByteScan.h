#pragma once

#include <cstdint>
#include <cstring>

// Finding bytes in text sixteen at a time, the way memchr does, for the one to three bytes a
// text scanner looks for (a delimiter, a quote, line ends). Plain C++ over the compiler's vector
// types: SSE2 on x86-64, NEON on ARM.
namespace engine::scan {

namespace detail {

using Block = std::uint8_t __attribute__((vector_size(16)));

inline Block load(const char* p) {
    Block b;
    std::memcpy(&b, p, sizeof b);
    return b;
}

// The index of the first marked byte of a block whose marked bytes are 0xFF, or 16.
inline int firstMarked(Block marks) {
    std::uint64_t lo, hi;
    std::memcpy(&lo, &marks, 8);
    std::memcpy(&hi, reinterpret_cast<const char*>(&marks) + 8, 8);
    if (lo != 0) {
        return __builtin_ctzll(lo) / 8;
    }
    if (hi != 0) {
        return 8 + __builtin_ctzll(hi) / 8;
    }
    return 16;
}

template <class Match>
inline const char* find(const char* p, const char* end, Match match) {
    while (end - p >= 16) {
        const Block b = load(p);
        const int at = firstMarked(reinterpret_cast<Block>(match(b)));
        if (at < 16) {
            return p + at;
        }
        p += 16;
    }
    for (; p < end; ++p) {
        const auto c = static_cast<std::uint8_t>(*p);
        Block one = {c};
        if (reinterpret_cast<Block>(match(one))[0] != 0) {
            return p;
        }
    }
    return end;
}

}  // namespace detail

// The first `a` in [p, end), or end.
inline const char* findByte(const char* p, const char* end, char a) {
    const auto ua = static_cast<std::uint8_t>(a);
    return detail::find(p, end, [ua](detail::Block b) { return b == ua; });
}

// The first `a` or `b` in [p, end), or end.
inline const char* findEither(const char* p, const char* end, char a, char b) {
    const auto ua = static_cast<std::uint8_t>(a);
    const auto ub = static_cast<std::uint8_t>(b);
    return detail::find(p, end, [ua, ub](detail::Block x) { return (x == ua) | (x == ub); });
}

// The first byte of [p, end) at or above 0x80, or end.
inline const char* findNonAscii(const char* p, const char* end) {
    return detail::find(p, end, [](detail::Block x) { return x >= 0x80; });
}

}  // namespace engine::scan
