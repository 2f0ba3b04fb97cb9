#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// Turns bytes in a named character set into UTF-8 text.
class CharsetDecoder {
public:
    // UTF-8 as it stands, with a leading byte-order mark kept (as U+FEFF) and every malformed
    // sequence replaced by U+FFFD.
    static std::string utf8(std::span<const std::uint8_t> bytes);
    static std::string latin1(std::span<const std::uint8_t> bytes);
    // Decodes by `charset` (case-insensitive); an empty or unknown name decodes as UTF-8. For
    // "utf-16" and "utf-32", which name no byte order, a leading byte-order mark chooses it and
    // is dropped.
    static std::string decode(std::span<const std::uint8_t> bytes, std::string_view charset);
    // The charset parameter of a Content-Type value, lower-cased; "" when absent.
    static std::string charsetOf(std::string_view contentType);
};

}  // namespace engine
