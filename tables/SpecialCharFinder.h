#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/text/ByteScan.h"

namespace tdx {

// Walks along table text from one special character (the delimiter, the quote, CR or LF) to the
// next. The text is compared a window of 64 bytes at a time, each window once however many
// special characters lie in it, and each step is a count of trailing zeros. The line ends are
// constants of the comparison, which keeps the walk in registers inside the row loop.
class SpecialCharFinder {
public:
    // The text is [begin, end); the walk starts at begin.
    SpecialCharFinder(const char* begin, const char* end, char delimiter, char quote)
        : begin_(begin),
          end_(end),
          window_(begin),
          delimiter_(static_cast<std::uint8_t>(delimiter)),
          quote_(static_cast<std::uint8_t>(quote)) {
        bits_ = marksAt(begin);
    }

    // The first special character that the walk has not passed, or end.
    const char* peek() {
        while (bits_ == 0) {
            if (end_ - window_ <= 64) {
                return end_;
            }
            window_ += 64;
            bits_ = marksAt(window_);
        }
        return window_ + __builtin_ctzll(bits_);
    }
    // Passes the special character that peek() returned.
    void pass() { bits_ &= bits_ - 1; }
    // Passes the special character at p, which the caller knows to be the next one; it may
    // start the next window.
    void passAt(const char* p) {
        if (bits_ == 0) {
            window_ = p;
            bits_ = marksAt(p);
        }
        pass();
    }

private:
    bool isSpecial(char c) const {
        const auto u = static_cast<std::uint8_t>(c);
        return u == delimiter_ || u == quote_ || c == '\r' || c == '\n';
    }
    std::uint64_t marks16(const char* p) const {
        const engine::scan::detail::Block x = engine::scan::detail::load(p);
        return engine::scan::detail::maskOf(reinterpret_cast<engine::scan::detail::Block>(
            (x == delimiter_) | (x == quote_) | (x == std::uint8_t{'\r'}) |
            (x == std::uint8_t{'\n'})));
    }
    std::uint64_t marks64(const char* p) const {
        return marks16(p) | (marks16(p + 16) << 16) | (marks16(p + 32) << 32) |
               (marks16(p + 48) << 48);
    }
    // One bit for each special character of the window at w (64 bytes, fewer at the end of the
    // text). A short last window is read as the 64 bytes that end the text, when there are that
    // many.
    std::uint64_t marksAt(const char* w) const {
        const std::ptrdiff_t length = end_ - w;
        if (length >= 64) {
            return marks64(w);
        }
        if (end_ - begin_ >= 64) {
            return marks64(end_ - 64) >> (64 - length);
        }
        std::uint64_t m = 0;
        for (std::ptrdiff_t i = 0; i < length; ++i) {
            m |= std::uint64_t{isSpecial(w[i])} << i;
        }
        return m;
    }

    const char* begin_;
    const char* end_;
    const char* window_;  // where the window of bits_ starts
    std::uint8_t delimiter_;
    std::uint8_t quote_;
    std::uint64_t bits_ = 0;  // the special characters of the window not yet passed
};

}  // namespace tdx
