#include "engine/text/TextEncoding.h"

#include <iconv.h>

#include "engine/Errors.h"

namespace engine {
namespace {

constexpr std::uint8_t kUtf8Bom[] = {0xEF, 0xBB, 0xBF};
constexpr std::uint8_t kUtf16LEBom[] = {0xFF, 0xFE};
constexpr std::uint8_t kUtf16BEBom[] = {0xFE, 0xFF};
constexpr std::uint8_t kUtf32LEBom[] = {0xFF, 0xFE, 0x00, 0x00};
constexpr std::uint8_t kUtf32BEBom[] = {0x00, 0x00, 0xFE, 0xFF};

std::string upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

}  // namespace

TextEncoding TextEncoding::utf8() {
    return {Kind::Utf8, "UTF-8", true};
}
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
    const std::string u = upper(iconvName);
    if (u == "UTF-8" || u == "UTF8")
        return utf8();
    if (u == "UTF-16LE" || u == "UTF-16" || u == "UNICODE")
        return utf16LE();
    if (u == "UTF-16BE")
        return utf16BE();
    if (u == "UTF-32LE" || u == "UTF-32")
        return utf32LE();
    if (u == "UTF-32BE")
        return utf32BE();
    iconv_t cd = iconv_open("UTF-8", iconvName.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw ArgumentError("unknown text encoding: " + iconvName);
    }
    iconv_close(cd);
    return {Kind::Other, iconvName, false};
}

std::span<const std::uint8_t> TextEncoding::preamble() const {
    if (!bom_)
        return {};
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
    if (n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF)
        return Detected{utf8(), 3};
    if (n >= 2 && d[0] == 0xFF && d[1] == 0xFE)
        return Detected{utf16LE(), 2};
    if (n >= 2 && d[0] == 0xFE && d[1] == 0xFF)
        return Detected{utf16BE(), 2};
    return std::nullopt;
}

}  // namespace engine
