#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Text is UTF-8 in std::string; where the framework must count, cut or compare 16-bit text units
// (as the game code's own strings do), it goes through these helpers so that a UTF-8 sequence
// is never cut in half.
namespace utf16 {

constexpr char32_t kReplacement = 0xFFFD;

constexpr bool isSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// Appends the UTF-8 form of a code point; surrogates and values beyond U+10FFFF become U+FFFD.
void appendUtf8(std::string& out, char32_t codePoint);
std::string utf8Of(char32_t codePoint);

// The number of 16-bit units of the text (a supplementary character counts two); invalid bytes
// count as one U+FFFD each.
std::size_t length(std::string_view utf8);

// The byte offset of the 16-bit unit `units` into the text, clamped to its end. A cut that would
// fall between the two units of a supplementary character moves back to before it.
std::size_t byteOffset(std::string_view utf8, std::size_t units);

std::u16string toUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string fromUtf16(std::u16string_view text);

// The length of the longest prefix of `data` that is valid UTF-8 and ends on a whole character.
std::size_t validUtf8Prefix(const std::uint8_t* data, std::size_t size);
// The same without the wide vectors that validUtf8Prefix uses where the processor has them; the
// two must agree.
std::size_t validUtf8PrefixPortable(const std::uint8_t* data, std::size_t size);

// Appends `data` to `out` as UTF-8, each maximal invalid subsequence replaced by one U+FFFD.
// With `final` false, an incomplete sequence at the end is not consumed; the return value is the
// number of bytes consumed.
std::size_t appendSanitizedUtf8(std::string& out, const std::uint8_t* data, std::size_t size,
                                bool final = true);

// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string sanitizeUtf8(std::string_view text);

}  // namespace utf16
}  // namespace engine
