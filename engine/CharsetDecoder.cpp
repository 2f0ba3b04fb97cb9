/*
 * Converts bytes in a named charset to UTF-8 text. charsetOf extracts the name from a content
 * type, and decode picks the converter: the built-in UTF-8 or Latin-1 code, or iconv for other
 * names. Malformed input does not stop a conversion; U+FFFD is put in its place and decoding goes
 * on.
 */
#include "engine/CharsetDecoder.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <vector>

namespace engine {
namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::string lower(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 0x7F can have.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// Writes the shortest UTF-8 form: 0xE9 becomes C3 A9, with the top bits in the lead byte and six
// bits in each following one. Surrogates and values above U+10FFFF are not rejected; latin1 passes
// only 0 to 255, so it gets one or two bytes.
void appendCodePoint(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Any other charset goes through iconv; a name iconv does not know falls back to UTF-8.
bool viaIconv(std::span<const std::uint8_t> bytes, const std::string& charset, std::string& out) {
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    // On this return `out` is untouched, and decode falls back to UTF-8.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    // iconv takes a pointer to non-const input, so it works on a copy.
    std::vector<char> input(bytes.begin(), bytes.end());
    char* in = input.data();
    std::size_t inLeft = input.size();
    std::string result;
    std::vector<char> buffer(4096);
    while (inLeft > 0) {
        char* o = buffer.data();
        std::size_t oLeft = buffer.size();
        const std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        result.append(buffer.data(), buffer.size() - oLeft);
        // E2BIG only means that the 4096-byte buffer filled up. The output so far has been
        // appended and iconv has advanced `in`, so the next pass continues from there.
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // An invalid or cut-off sequence: one replacement character, then go on.
            result.append(kReplacement);
            // Skipping one byte guarantees progress, so the loop ends even when nothing in the
            // input converts.
            ++in;
            --inLeft;
        }
    }
    char* o = buffer.data();
    std::size_t oLeft = buffer.size();
    // A call without input makes iconv write out anything it still holds back; it must come before
    // iconv_close.
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    result.append(buffer.data(), buffer.size() - oLeft);
    iconv_close(cd);
    out = std::move(result);
    return true;
}
}  // namespace

std::string CharsetDecoder::utf8(std::span<const std::uint8_t> b) {
    std::string out;
    out.reserve(b.size());
    std::size_t i = 0;
    const std::size_t n = b.size();
    while (i < n) {
        const std::uint8_t c = b[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // The sequence length and the allowed range of the second byte (no overlongs, no
        // surrogates, nothing above U+10FFFF).
        int len = 0;
        std::uint8_t lo = 0x80;
        std::uint8_t hi = 0xBF;
        // C0 and C1 could only start overlong forms, and F5 and above would exceed U+10FFFF. These
        // bytes, like stray continuation bytes, leave len at 0 and are replaced one at a time.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) {
                lo = 0xA0;
            } else if (c == 0xED) {
                hi = 0x9F;
            }
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) {
                lo = 0x90;
            } else if (c == 0xF4) {
                hi = 0x8F;
            }
        }
        if (len == 0) {
            out.append(kReplacement);
            ++i;
            continue;
        }
        // The longest valid prefix of a broken sequence becomes one replacement character.
        std::size_t j = i + 1;
        bool ok = true;
        for (int k = 1; k < len; ++k, ++j) {
            const std::uint8_t lower = k == 1 ? lo : 0x80;
            const std::uint8_t upper = k == 1 ? hi : 0xBF;
            // The bounds test comes first so that a sequence cut off by the end of the input is
            // not read past it.
            if (j >= n || b[j] < lower || b[j] > upper) {
                ok = false;
                break;
            }
        }
        if (ok) {
            out.append(reinterpret_cast<const char*>(b.data() + i), static_cast<std::size_t>(len));
        } else {
            out.append(kReplacement);
        }
        // On failure j stands at the byte that did not fit, which is then decoded afresh: E2 82 41
        // gives one U+FFFD followed by "A".
        i = j;
    }
    return out;
}

// Each Latin-1 byte equals its code point, so no input is invalid. Bytes from 0x80 up take two
// bytes in the result, which may outgrow the reserve.
std::string CharsetDecoder::latin1(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::uint8_t c : bytes) {
        appendCodePoint(out, c);
    }
    return out;
}

std::string CharsetDecoder::decode(std::span<const std::uint8_t> bytes, std::string_view charset) {
    const std::string name = lower(trim(charset));
    if (name.empty() || name == "utf-8" || name == "utf8") {
        return utf8(bytes);
    }
    if (name == "iso-8859-1" || name == "latin1" || name == "iso8859-1" || name == "l1") {
        return latin1(bytes);
    }
    // ASCII is a subset of UTF-8, so bytes above 0x7F are accepted here when they form valid
    // UTF-8.
    if (name == "us-ascii" || name == "ascii") {
        return utf8(bytes);
    }
    std::string out;
    if (viaIconv(bytes, name, out)) {
        return out;
    }
    return utf8(bytes);
}

// Walks the parameters after the first semicolon and returns the first charset in lower case, so
// `text/html; Charset="GBK"` gives "gbk". Without one the result is empty, which decode treats as
// UTF-8.
std::string CharsetDecoder::charsetOf(std::string_view contentType) {
    std::size_t pos = contentType.find(';');
    while (pos != std::string_view::npos) {
        std::string_view rest = contentType.substr(pos + 1);
        const std::size_t next = rest.find(';');
        std::string_view param = trim(rest.substr(0, next));
        const std::size_t eq = param.find('=');
        if (eq != std::string_view::npos && lower(trim(param.substr(0, eq))) == "charset") {
            std::string_view value = trim(param.substr(eq + 1));
            // The size test keeps a lone quote from counting as both the opening and the closing
            // one.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            return lower(value);
        }
        // `next` is relative to `rest`, which starts at pos + 1. In "a/b;x=1;charset=gbk" pos is 3
        // and next is 3, so the second semicolon is at 7.
        pos = next == std::string_view::npos ? next : pos + 1 + next;
    }
    return {};
}

}  // namespace engine
