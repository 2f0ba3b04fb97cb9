#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Finding bytes in text sixteen at a time, the way memchr does, for the one or two bytes a text
// scanner looks for (a delimiter, a quote, line ends). Plain
// C++ over the compiler's vector types: SSE2 on x86-64, NEON on ARM.
namespace engine::scan {

namespace detail {

using Block = std::uint8_t __attribute__((vector_size(16)));
using Chars = char __attribute__((vector_size(16)));

inline Block load(const char* p) {
    Block b;
    std::memcpy(&b, p, sizeof b);
    return b;
}

// One bit per byte of a block, the byte's high bit, the first byte lowest. For a block of
// comparison results (0xFF or 0) that is one bit per marked byte.
inline unsigned maskOf(Block marks) {
#if defined(__SSE2__)
    return static_cast<unsigned>(__builtin_ia32_pmovmskb128(
        reinterpret_cast<__attribute__((vector_size(16))) char&>(marks)));
#else
    std::uint64_t lo, hi;
    std::memcpy(&lo, &marks, 8);
    std::memcpy(&hi, reinterpret_cast<const char*>(&marks) + 8, 8);
    constexpr std::uint64_t highBits = 0x8080808080808080ull;
    constexpr std::uint64_t gather = 0x0002040810204081ull;  // moves bit 8k+7 to bit 56+k
    return static_cast<unsigned>(((lo & highBits) * gather) >> 56) |
           (static_cast<unsigned>(((hi & highBits) * gather) >> 56) << 8);
#endif
}

// The first byte of [p, end) that `match` marks, or end. Bytes from `floor` on may be read: a
// range shorter than a block that ends at least a block after `floor` is read as the block that
// ends with it, with the marks before `p` ignored.
template <class Match, class MatchOne>
inline const char* find(const char* floor, const char* p, const char* end, Match match,
                        MatchOne matchOne) {
    while (end - p >= 32) {
        const unsigned m = maskOf(reinterpret_cast<Block>(match(load(p)))) |
                           (maskOf(reinterpret_cast<Block>(match(load(p + 16)))) << 16);
        if (m != 0) {
            return p + __builtin_ctz(m);
        }
        p += 32;
    }
    while (end - p >= 16) {
        const unsigned m = maskOf(reinterpret_cast<Block>(match(load(p))));
        if (m != 0) {
            return p + __builtin_ctz(m);
        }
        p += 16;
    }
    if (p == end) {
        return end;
    }
    if (end - floor >= 16) {
        const char* last = end - 16;
        const unsigned m = maskOf(reinterpret_cast<Block>(match(load(last)))) >> (p - last);
        return m != 0 ? p + __builtin_ctz(m) : end;
    }
    for (; p < end; ++p) {
        if (matchOne(static_cast<std::uint8_t>(*p))) {
            return p;
        }
    }
    return end;
}

}  // namespace detail

// Each finder looks in [p, end) and returns end when nothing is found. `floor` (at most p) is
// where the caller's readable bytes begin, which lets a short range be read as one block.

// The first `a`.
inline const char* findByte(const char* floor, const char* p, const char* end, char a) {
    const auto ua = static_cast<std::uint8_t>(a);
    return detail::find(
        floor, p, end, [ua](detail::Block b) { return b == ua; },
        [ua](std::uint8_t c) { return c == ua; });
}

// The first `a` or `b`.
inline const char* findEither(const char* floor, const char* p, const char* end, char a, char b) {
    const auto ua = static_cast<std::uint8_t>(a);
    const auto ub = static_cast<std::uint8_t>(b);
    return detail::find(
        floor, p, end, [ua, ub](detail::Block x) { return (x == ua) | (x == ub); },
        [ua, ub](std::uint8_t c) { return c == ua || c == ub; });
}

// Finds one byte again and again along a range: each block of 32 bytes is compared once,
// however many finds land in it, and a find is a shift and a count of trailing zeros.
class ByteFinder {
public:
    // The range is [floor, end).
    ByteFinder(const char* floor, const char* end, char byte)
        : floor_(floor), end_(end), byte_(static_cast<std::uint8_t>(byte)) {}

    // The first of the byte in [p, end), or end.
    const char* next(const char* p) {
        for (;;) {
            if (p < block_ || p >= block_ + blockLength_) {
                if (p >= end_) {
                    return end_;
                }
                compareAt(p);
            }
            const std::uint32_t m = bits_ >> (p - block_);
            if (m != 0) {
                return p + __builtin_ctz(m);
            }
            p = block_ + blockLength_;
        }
    }

private:
    std::uint32_t marks16(const char* p) const {
        return detail::maskOf(reinterpret_cast<detail::Block>(detail::load(p) == byte_));
    }
    std::uint32_t marks(const char* p) const { return marks16(p) | (marks16(p + 16) << 16); }

    void compareAt(const char* p) {
        block_ = p;
        blockLength_ = end_ - p < 32 ? end_ - p : 32;
        if (blockLength_ == 32) {
            bits_ = marks(p);
        } else if (end_ - floor_ >= 32) {
            bits_ = marks(end_ - 32) >> (32 - blockLength_);
        } else {
            bits_ = 0;
            for (std::ptrdiff_t i = 0; i < blockLength_; ++i) {
                bits_ |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(p[i]) == byte_) << i;
            }
        }
    }

    const char* floor_;
    const char* end_;
    std::uint8_t byte_;
    const char* block_ = nullptr;
    std::ptrdiff_t blockLength_ = 0;
    std::uint32_t bits_ = 0;
};

}  // namespace engine::scan
