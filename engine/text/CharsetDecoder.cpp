/*
 * Picks a decoding path from a charset name and produces UTF-8 text, and extracts such a name from
 * a Content-Type value. UTF-8, ASCII and Latin-1 names are handled directly; other names go
 * through TextEncoding and TextDecoder. The result of charsetOf can be passed straight to decode,
 * since its empty result selects UTF-8.
 */
#include "engine/text/CharsetDecoder.h"

#include <algorithm>
#include <cctype>

#include "engine/base/Errors.h"
#include "engine/text/TextDecoder.h"
#include "engine/text/TextEncoding.h"
#include "engine/text/Utf16.h"

namespace engine {
namespace {
std::string lower(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 0x7F may have.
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

}  // namespace

std::string CharsetDecoder::utf8(std::span<const std::uint8_t> bytes) {
    return decodeUtf8KeepBom(bytes);
}

std::string CharsetDecoder::latin1(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::uint8_t c : bytes) {
        // A Latin-1 byte's value is its code point, so 0xE9 becomes the two bytes C3 A9.
        utf16::appendUtf8(out, c);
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
    // ASCII is a subset of UTF-8, so valid input comes out unchanged.
    if (name == "us-ascii" || name == "ascii") {
        return utf8(bytes);
    }
    try {
        const std::uint8_t* data = bytes.data();
        std::size_t size = bytes.size();
        // Throws ArgumentError for an unknown name, which the handler below turns into UTF-8
        // decoding; an IoError from the decoder passes through to the caller.
        TextEncoding encoding = TextEncoding::named(name);
        // "utf-16" and "utf-32" leave the byte order to a leading mark, which is no text.
        if (auto mark = TextEncoding::orderByMark(name, data, size)) {
            encoding = mark->encoding;
            data += mark->bomSize;
            size -= mark->bomSize;
        }
        TextDecoder decoder(encoding);
        std::string out;
        decoder.decode(data, size, true, out);
        return out;
    } catch (const ArgumentError&) {
        return utf8(bytes);  // a charset iconv does not know
    }
}

std::string CharsetDecoder::charsetOf(std::string_view contentType) {
    std::size_t pos = contentType.find(';');
    while (pos != std::string_view::npos) {
        std::string_view rest = contentType.substr(pos + 1);
        const std::size_t next = rest.find(';');
        std::string_view param = trim(rest.substr(0, next));
        const std::size_t eq = param.find('=');
        // The first charset parameter wins, even if its value is empty.
        if (eq != std::string_view::npos && lower(trim(param.substr(0, eq))) == "charset") {
            std::string_view value = trim(param.substr(eq + 1));
            // The size test keeps a lone quote from counting as both the opening and the closing
            // one.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            return lower(value);
        }
        // next counts from the start of rest, which is pos + 1. In "a/b;x=1;charset=l1", pos 3 and
        // next 3 give 7, the second semicolon.
        pos = next == std::string_view::npos ? next : pos + 1 + next;
    }
    return {};
}

}  // namespace engine
