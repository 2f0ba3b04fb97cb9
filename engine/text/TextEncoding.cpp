/*
 * Maps encoding names and leading byte-order marks to TextEncoding values, and supplies the mark
 * and unit size that follow from each kind. Names are compared in a canonical spelling; those
 * outside the Unicode forms are tried with iconv and kept as given. A mark found in the data is
 * returned with its length, so that the caller can step past it before decoding.
 */
#include "engine/text/TextEncoding.h"

#include <iconv.h>

#include "engine/base/Errors.h"

namespace engine {
namespace {

// These arrays have static storage, so the spans that preamble returns stay valid after the
// TextEncoding is gone.
constexpr std::uint8_t kUtf8Bom[] = {0xEF, 0xBB, 0xBF};
constexpr std::uint8_t kUtf16LEBom[] = {0xFF, 0xFE};
constexpr std::uint8_t kUtf16BEBom[] = {0xFE, 0xFF};
constexpr std::uint8_t kUtf32LEBom[] = {0xFF, 0xFE, 0x00, 0x00};
constexpr std::uint8_t kUtf32BEBom[] = {0x00, 0x00, 0xFE, 0xFF};

// The name upper-cased, without the dashes and underscores that spellings differ by.
std::string canonical(const std::string& name) {
    // "utf-16le" and "UTF_16LE" both become "UTF16LE". Only ASCII letters are changed, whatever
    // the locale.
    std::string out;
    for (char c : name) {
        if (c == '-' || c == '_') {
            continue;
        }
        out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

// Names of UTF-16 and UTF-32 that leave the byte order open.
bool leavesByteOrderOpen(const std::string& canonicalName) {
    return canonicalName == "UTF16" || canonicalName == "UCS2" || canonicalName == "UNICODE" ||
           canonicalName == "UTF32" || canonicalName == "UCS4";
}

}  // namespace

TextEncoding TextEncoding::utf8() {
    return {Kind::Utf8, "UTF-8", true};
}
// Same kind and name as utf8(), yet the two compare unequal because the mark flag differs.
TextEncoding TextEncoding::utf8WithoutBom() {
    return {Kind::Utf8, "UTF-8", false};
}
TextEncoding TextEncoding::utf16LE() {
    return {Kind::Utf16LE, "UTF-16LE", true};
}
TextEncoding TextEncoding::utf16BE() {
    return {Kind::Utf16BE, "UTF-16BE", true};
}
TextEncoding TextEncoding::utf32LE() {
    return {Kind::Utf32LE, "UTF-32LE", true};
}
TextEncoding TextEncoding::utf32BE() {
    return {Kind::Utf32BE, "UTF-32BE", true};
}

TextEncoding TextEncoding::named(const std::string& iconvName) {
    // The Unicode forms are ours to decode: iconv's UCS-2 refuses surrogate pairs, and not every
    // spelling reaches the same converter.
    const std::string c = canonical(iconvName);
    // A UTF-8 name gives the form with a mark, so encodeText with it starts with EF BB BF.
    if (c == "UTF8") {
        return utf8();
    }
    // The names without an order are settled here and below, which is why orderByMark can call
    // this function without reaching iconv.
    if (c == "UTF16LE" || c == "UCS2LE" || c == "UTF16" || c == "UCS2" || c == "UNICODE") {
        return utf16LE();
    }
    if (c == "UTF16BE" || c == "UCS2BE") {
        return utf16BE();
    }
    if (c == "UTF32LE" || c == "UCS4LE" || c == "UTF32") {
        return utf32LE();
    }
    if (c == "UTF32BE" || c == "UCS4BE" || c == "UCS4") {
        return utf32BE();
    }
    // A trial open that only tests the name; the descriptor is closed at once, and a TextDecoder
    // or TextEncoder opens its own.
    iconv_t cd = iconv_open("UTF-8", iconvName.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw ArgumentError("unknown text encoding: " + iconvName);
    }
    iconv_close(cd);
    return {Kind::Other, iconvName, false};
}

std::optional<TextEncoding::Detected> TextEncoding::orderByMark(const std::string& name,
                                                                const std::uint8_t* data,
                                                                std::size_t size) {
    // A name that states its order, such as "UTF-16LE", stops here, so a mark in its data is not
    // reported.
    if (!leavesByteOrderOpen(canonical(name))) {
        return std::nullopt;
    }
    // The width comes from the name and the order from the mark. "UCS-4" alone means big-endian,
    // but FF FE 00 00 in the data makes it little-endian.
    const std::size_t width = named(name).unitSize();
    auto mark = detectBom(data, size);
    if (!mark) {
        return std::nullopt;
    }
    // In UTF-16, FF FE 00 00 is the little-endian mark followed by U+0000.
    if (width == 2 && mark->encoding.kind() == Kind::Utf32LE) {
        return Detected{utf16LE(), 2};
    }
    // Rejects a mark of another form: for "utf-16", the UTF-8 mark has unit size 1, not 2.
    if (mark->encoding.unitSize() != width) {
        return std::nullopt;
    }
    return mark;
}

std::span<const std::uint8_t> TextEncoding::preamble() const {
    if (!bom_) {
        return {};
    }
    switch (kind_) {
        case Kind::Utf8:
            return kUtf8Bom;
        case Kind::Utf16LE:
            return kUtf16LEBom;
        case Kind::Utf16BE:
            return kUtf16BEBom;
        case Kind::Utf32LE:
            return kUtf32LEBom;
        case Kind::Utf32BE:
            return kUtf32BEBom;
        // Listed without a default label, so a compiler can warn when a new kind is not handled.
        case Kind::Other:
            break;
    }
    return {};
}

std::size_t TextEncoding::unitSize() const {
    switch (kind_) {
        case Kind::Utf16LE:
        case Kind::Utf16BE:
            return 2;
        case Kind::Utf32LE:
        case Kind::Utf32BE:
            return 4;
        default:
            return 1;
    }
}

std::optional<TextEncoding::Detected> TextEncoding::detectBom(const std::uint8_t* d,
                                                              std::size_t n) {
    // UTF-32 LE shares its first two bytes with UTF-16 LE, so it is tested first.
    if (n >= 4 && d[0] == 0xFF && d[1] == 0xFE && d[2] == 0 && d[3] == 0) {
        return Detected{utf32LE(), 4};
    }
    if (n >= 4 && d[0] == 0 && d[1] == 0 && d[2] == 0xFE && d[3] == 0xFF) {
        return Detected{utf32BE(), 4};
    }
    if (n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) {
        return Detected{utf8(), 3};
    }
    if (n >= 2 && d[0] == 0xFF && d[1] == 0xFE) {
        return Detected{utf16LE(), 2};
    }
    if (n >= 2 && d[0] == 0xFE && d[1] == 0xFF) {
        return Detected{utf16BE(), 2};
    }
    return std::nullopt;
}

}  // namespace engine
