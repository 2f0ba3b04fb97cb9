#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace engine {

// A character encoding of byte text, by its iconv name, with the byte-order mark it writes at
// the start of a text (none for most legacy encodings).
class TextEncoding {
public:
    enum class Kind { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Other };

    static TextEncoding utf8();  // writes the UTF-8 byte-order mark
    static TextEncoding utf8WithoutBom();
    static TextEncoding utf16LE();
    static TextEncoding utf16BE();
    static TextEncoding utf32LE();
    static TextEncoding utf32BE();
    // Any encoding iconv knows; an unknown name fails with ArgumentError. The Unicode forms are
    // known in their usual spellings ("UTF-16LE", "UTF16LE", "UCS-2LE", ...); "UTF-16", "UCS-2"
    // and "UTF-32" without a byte order are little-endian, "UCS-4" big-endian.
    static TextEncoding named(const std::string& iconvName);

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    // The byte-order mark written at the start of a text in this encoding; empty when none.
    std::span<const std::uint8_t> preamble() const;
    // The size of one code unit in bytes (1 for UTF-8 and legacy encodings).
    std::size_t unitSize() const;

    struct Detected;
    // The encoding chosen by a byte-order mark at the start of `data`, if one is there.
    static std::optional<Detected> detectBom(const std::uint8_t* data, std::size_t size);
    // For a name of UTF-16 or UTF-32 that gives no byte order ("UTF-16", "UTF-32", ...), the
    // order that a byte-order mark of that form at the start of `data` names; nothing for other
    // names, or when no such mark is there.
    static std::optional<Detected> orderByMark(const std::string& name, const std::uint8_t* data,
                                               std::size_t size);

    friend bool operator==(const TextEncoding& a, const TextEncoding& b) {
        return a.kind_ == b.kind_ && a.name_ == b.name_ && a.bom_ == b.bom_;
    }

private:
    TextEncoding(Kind kind, std::string name, bool bom)
        : kind_(kind), name_(std::move(name)), bom_(bom) {}
    Kind kind_;
    std::string name_;
    bool bom_;
};

struct TextEncoding::Detected {
    TextEncoding encoding;
    std::size_t bomSize = 0;
};

}  // namespace engine
