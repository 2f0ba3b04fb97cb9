#include "tables/CellParse.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tdx::cellparse {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool eat(std::string_view& s, std::string_view token) {
    if (token.empty() || !s.starts_with(token)) {
        return false;
    }
    s.remove_prefix(token.size());
    return true;
}

// Reads a leading sign; true for negative.
bool eatSign(std::string_view& s, const engine::Culture& culture) {
    // The longer sign first, so that one sign that starts the other cannot hide it.
    const bool negFirst = culture.negativeSign.size() >= culture.positiveSign.size();
    if (negFirst) {
        if (eat(s, culture.negativeSign)) {
            return true;
        }
        eat(s, culture.positiveSign);
        return false;
    }
    if (eat(s, culture.positiveSign)) {
        return false;
    }
    return eat(s, culture.negativeSign);
}

// Whether a plain number that does not fit a float is too large (rather than too small): its
// decimal order of magnitude, first significant digit against the point plus the exponent.
bool tooLarge(std::string_view plain) {
    long long order = 0;
    bool seenPoint = false;
    bool significant = false;
    std::size_t i = plain.front() == '-' ? 1 : 0;
    for (; i < plain.size() && plain[i] != 'e'; ++i) {
        const char c = plain[i];
        if (c == '.') {
            seenPoint = true;
        } else if (!significant && c == '0') {
            if (seenPoint) {
                --order;
            }
        } else {
            significant = true;
            if (!seenPoint) {
                ++order;
            }
        }
    }
    long long exponent = 0;
    if (i < plain.size()) {
        ++i;
        const bool negative = i < plain.size() && plain[i] == '-';
        if (negative) {
            ++i;
        }
        for (; i < plain.size(); ++i) {
            if (exponent < 1'000'000'000) {
                exponent = exponent * 10 + (plain[i] - '0');
            }
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    return order + exponent > 0;
}

}  // namespace

WholeResult parseWhole(std::string_view text, std::int64_t min, std::int64_t max,
                       std::int64_t& value, const engine::Culture& culture) {
    std::string_view s = trim(text);
    const bool negative = eatSign(s, culture);
    if (s.empty()) {
        return WholeResult::Format;
    }
    std::uint64_t magnitude = 0;
    bool overflow = false;
    constexpr std::uint64_t limit = std::uint64_t{1} << 63;  // |INT64_MIN|
    for (char c : s) {
        if (!isDigit(c)) {
            return WholeResult::Format;
        }
        if (!overflow) {
            const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
            if (magnitude > (limit - d) / 10) {
                overflow = true;
            } else {
                magnitude = magnitude * 10 + d;
            }
        }
    }
    if (overflow) {
        return WholeResult::Overflow;
    }
    if (negative) {
        if (magnitude > static_cast<std::uint64_t>(-(min + 1)) + 1) {
            return WholeResult::Overflow;
        }
        value = magnitude == limit ? std::numeric_limits<std::int64_t>::min()
                                   : -static_cast<std::int64_t>(magnitude);
    } else {
        if (magnitude > static_cast<std::uint64_t>(max)) {
            return WholeResult::Overflow;
        }
        value = static_cast<std::int64_t>(magnitude);
    }
    return WholeResult::Ok;
}

std::optional<float> parseFloat(std::string_view text, const engine::Culture& culture) {
    std::string_view s = trim(text);
    if (!culture.positiveInfinity.empty() && s == culture.positiveInfinity) {
        return std::numeric_limits<float>::infinity();
    }
    if (!culture.negativeInfinity.empty() && s == culture.negativeInfinity) {
        return -std::numeric_limits<float>::infinity();
    }
    if (!culture.nan.empty() && s == culture.nan) {
        return std::numeric_limits<float>::quiet_NaN();
    }

    // Rewritten into the plain form that from_chars reads, then rounded once.
    std::string plain;
    plain.reserve(s.size() + 1);
    if (eatSign(s, culture)) {
        plain.push_back('-');
    }
    bool digits = false;
    bool decimal = false;
    while (!s.empty()) {
        const char c = s.front();
        if (isDigit(c)) {
            plain.push_back(c);
            digits = true;
            s.remove_prefix(1);
        } else if (!decimal && eat(s, culture.decimalSeparator)) {
            plain.push_back('.');
            decimal = true;
        } else if (digits && !decimal && eat(s, culture.groupSeparator)) {
        } else {
            break;
        }
    }
    if (!digits) {
        return std::nullopt;
    }
    if (!s.empty() && (s.front() == 'e' || s.front() == 'E')) {
        s.remove_prefix(1);
        plain.push_back('e');
        if (eatSign(s, culture)) {
            plain.push_back('-');
        }
        if (s.empty() || !isDigit(s.front())) {
            return std::nullopt;
        }
        while (!s.empty() && isDigit(s.front())) {
            plain.push_back(s.front());
            s.remove_prefix(1);
        }
    }
    if (!s.empty()) {
        return std::nullopt;
    }

    float value = 0;
    const char* first = plain.data();
    const char* last = first + plain.size();
    auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Beyond the float range: infinity when too large, zero when too small.
        const bool negative = plain.front() == '-';
        return tooLarge(plain) ? (negative ? -std::numeric_limits<float>::infinity()
                                           : std::numeric_limits<float>::infinity())
                               : (negative ? -0.0f : 0.0f);
    }
    if (ec != std::errc() || ptr != last) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> parseBool(std::string_view text) {
    auto junk = [](char c) { return isSpace(c) || c == '\0'; };
    while (!text.empty() && junk(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && junk(text.back())) {
        text.remove_suffix(1);
    }
    auto same = [&](std::string_view word) {
        if (text.size() != word.size()) {
            return false;
        }
        for (std::size_t i = 0; i < word.size(); ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
            if (c != word[i]) {
                return false;
            }
        }
        return true;
    };
    if (same("true")) {
        return true;
    }
    if (same("false")) {
        return false;
    }
    return std::nullopt;
}

}  // namespace tdx::cellparse
