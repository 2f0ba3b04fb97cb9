#include "engine/text/Utf16.h"

#include <algorithm>
#include <cstring>

#include "engine/text/ByteScan.h"
#include "engine/text/Utf8Check.h"

namespace engine::utf16 {
namespace {

// Result of decoding one character at p: len > 0 a valid sequence of len bytes; len < 0 an
// invalid maximal subpart of -len bytes; len == 0 a valid but incomplete start at the end.
struct Step {
    int len;
    char32_t cp;
};

Step decodeOne(const std::uint8_t* p, const std::uint8_t* end) {
    const std::uint8_t b0 = p[0];
    if (b0 < 0x80) {
        return {1, b0};
    }
    int need;
    std::uint8_t lo = 0x80, hi = 0xBF;
    char32_t cp;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) {
            lo = 0xA0;
        }
        if (b0 == 0xED) {
            hi = 0x9F;
        }
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) {
            lo = 0x90;
        }
        if (b0 == 0xF4) {
            hi = 0x8F;
        }
    } else {
        return {-1, kReplacement};
    }
    int i = 1;
    for (; i <= need; ++i) {
        if (p + i >= end) {
            return {0, 0};
        }
        const std::uint8_t b = p[i];
        if (b < lo || b > hi) {
            return {-i, kReplacement};
        }
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
    }
    return {need + 1, cp};
}

}  // namespace

void appendUtf8(std::string& out, char32_t c) {
    if (isSurrogate(c) || c > 0x10FFFF) {
        c = kReplacement;
    }
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string utf8Of(char32_t codePoint) {
    std::string s;
    appendUtf8(s, codePoint);
    return s;
}

std::size_t length(std::string_view utf8) {
    auto* p = reinterpret_cast<const std::uint8_t*>(utf8.data());
    auto* end = p + utf8.size();
    std::size_t n = 0;
    while (p < end) {
        Step s = decodeOne(p, end);
        if (s.len == 0) {  // truncated tail: one replacement
            return n + 1;
        }
        if (s.len > 0) {
            n += s.cp >= 0x10000 ? 2 : 1;
            p += s.len;
        } else {
            n += 1;
            p += -s.len;
        }
    }
    return n;
}

std::size_t byteOffset(std::string_view utf8, std::size_t units) {
    auto* begin = reinterpret_cast<const std::uint8_t*>(utf8.data());
    auto* p = begin;
    auto* end = p + utf8.size();
    std::size_t n = 0;
    while (p < end && n < units) {
        Step s = decodeOne(p, end);
        if (s.len == 0) {
            return utf8.size();
        }
        const std::size_t w = (s.len > 0 && s.cp >= 0x10000) ? 2 : 1;
        if (n + w > units) {
            break;
        }
        n += w;
        p += s.len > 0 ? s.len : -s.len;
    }
    return static_cast<std::size_t>(p - begin);
}

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    auto* p = reinterpret_cast<const std::uint8_t*>(utf8.data());
    auto* end = p + utf8.size();
    while (p < end) {
        Step s = decodeOne(p, end);
        if (s.len == 0) {
            out.push_back(static_cast<char16_t>(kReplacement));
            break;
        }
        if (s.len < 0) {
            out.push_back(static_cast<char16_t>(kReplacement));
            p += -s.len;
            continue;
        }
        if (s.cp >= 0x10000) {
            const char32_t v = s.cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(s.cp));
        }
        p += s.len;
    }
    return out;
}

std::string fromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        appendUtf8(out, c);
    }
    return out;
}

namespace {

// The bytes of 32 that play each part in UTF-8, one bit per byte: continuation bytes, and the
// leads of two or more, three or more and four bytes. `odd` marks bytes no valid text holds (C0,
// C1, F5 to FF) and the leads whose second byte has a narrower range (E0, ED, F0, F4).
struct ByteParts {
    std::uint32_t tail, lead2up, lead3up, lead4, odd;
};

ByteParts partsOf(const std::uint8_t* p) {
    using Signed = signed char __attribute__((vector_size(16)));
    using scan::detail::Block;
    const auto bits = [](auto marks) {
        return scan::detail::maskOf(reinterpret_cast<Block>(marks));
    };
    ByteParts parts{};
    for (int half = 0; half < 2; ++half) {
        const Block x =
            scan::detail::load(reinterpret_cast<const char*>(p) + std::ptrdiff_t{16} * half);
        // Shifted so that 0x80 to 0xFF compare as 0 to 127 in signed bytes.
        const Signed y = reinterpret_cast<Signed>(x ^ 0x80);
        const int at = 16 * half;
        parts.tail |= bits((x & 0xC0) == 0x80) << at;
        parts.lead2up |= bits(y >= 0x40) << at;
        parts.lead3up |= bits(y >= 0x60) << at;
        parts.lead4 |= bits(y >= 0x70) << at;
        parts.odd |= bits(((x & 0xFE) == 0xC0) | (y >= 0x75) | (x == 0xE0) | (x == 0xED) |
                          (x == 0xF0) | (x == 0xF4))
                     << at;
    }
    return parts;
}

// Passes over characters one by one from p until `limit` (the last may run past it); stops
// before `limit` only at one that is not valid UTF-8.
const std::uint8_t* passChars(const std::uint8_t* p, const std::uint8_t* limit,
                              const std::uint8_t* end) {
    while (p < limit) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const Step s = decodeOne(p, end);
        if (s.len <= 0) {
            return p;
        }
        p += s.len;
    }
    return p;
}

// Whether the 128 bytes at p are all ASCII.
bool asciiOnly(const std::uint8_t* p) {
    scan::detail::Block any{};
    for (int i = 0; i < 8; ++i) {
        any |= scan::detail::load(reinterpret_cast<const char*>(p) + std::ptrdiff_t{16} * i);
    }
    return scan::detail::maskOf(any) == 0;
}

// The lead of the character that `carry` (continuation bytes expected at p) says runs into p.
const std::uint8_t* charStart(const std::uint8_t* p, std::uint32_t carry) {
    if (carry != 0) {
        do {
            --p;
        } while ((*p & 0xC0) == 0x80);
    }
    return p;
}

}  // namespace

std::size_t validUtf8Prefix(const std::uint8_t* data, std::size_t size) {
    // Whole chunks checked with wide vectors where the processor has them; from the last
    // character that starts before the first chunk not passed (which may run into it), on
    // character by character.
    std::size_t checked = utf8check::validChunks(data, size);
    if (checked > 0) {
        do {
            --checked;
        } while (checked > 0 && (data[checked] & 0xC0) == 0x80);
    }
    return checked + validUtf8PrefixPortable(data + checked, size - checked);
}

std::size_t validUtf8PrefixPortable(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* p = data;
    const std::uint8_t* end = data + size;
    // Blocks of 32 bytes are checked whole, without a branch per character: every lead followed
    // by exactly its continuation bytes. `carry` marks the continuation bytes that a character
    // running past the last block expects at the start of this one. Runs of 128 ASCII bytes are
    // passed at once; the test is made per run rather than per block, so that text mixing ASCII
    // and other characters does not mispredict it.
    std::uint32_t carry = 0;
    while (end - p >= 32) {
        if (carry == 0 && end - p >= 128 && asciiOnly(p)) {
            p += 128;
            continue;
        }
        const std::uint8_t* runEnd = p + std::min<std::ptrdiff_t>(128, end - p);
        while (p < runEnd && end - p >= 32) {
            const ByteParts parts = partsOf(p);
            // A lead of n bytes expects continuation bytes at the n - 1 places after it.
            const std::uint64_t tails = (std::uint64_t{parts.lead2up} << 1) |
                                        (std::uint64_t{parts.lead3up} << 2) |
                                        (std::uint64_t{parts.lead4} << 3);
            if (parts.odd == 0 && (static_cast<std::uint32_t>(tails) | carry) == parts.tail) {
                carry = static_cast<std::uint32_t>(tails >> 32);
                p += 32;
                continue;
            }
            // Character by character through this block, to the first character past it.
            const std::uint8_t* blockEnd = p + 32;
            p = passChars(charStart(p, carry), blockEnd, end);
            carry = 0;
            if (p < blockEnd) {
                return static_cast<std::size_t>(p - data);
            }
        }
    }
    p = passChars(charStart(p, carry), end, end);
    return static_cast<std::size_t>(p - data);
}

std::size_t appendSanitizedUtf8(std::string& out, const std::uint8_t* data, std::size_t size,
                                bool final) {
    std::size_t pos = 0;
    while (pos < size) {
        const std::size_t ok = validUtf8Prefix(data + pos, size - pos);
        out.append(reinterpret_cast<const char*>(data + pos), ok);
        pos += ok;
        if (pos == size) {
            break;
        }
        Step s = decodeOne(data + pos, data + size);
        if (s.len == 0) {  // incomplete sequence at the end
            if (!final) {
                return pos;
            }
            appendUtf8(out, kReplacement);
            return size;
        }
        appendUtf8(out, kReplacement);
        pos += static_cast<std::size_t>(-s.len);
    }
    return pos;
}

std::string sanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendSanitizedUtf8(out, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return out;
}

}  // namespace engine::utf16
