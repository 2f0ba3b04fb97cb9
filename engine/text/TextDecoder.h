#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/text/TextEncoding.h"

namespace engine {

// Turns bytes of an encoding into UTF-8 text piece by piece; bytes that are not valid in the
// encoding become U+FFFD.
class TextDecoder {
public:
    explicit TextDecoder(const TextEncoding& encoding);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    const TextEncoding& encoding() const { return encoding_; }

    // Appends the text of `data` to `out` and returns the number of bytes consumed. Unless
    // `final`, an incomplete character at the end is left for the next call.
    std::size_t decode(const std::uint8_t* data, std::size_t size, bool final, std::string& out);

private:
    TextEncoding encoding_;
    void* cd_ = nullptr;  // iconv descriptor for encodings other than UTF-8
};

// The whole text of `bytes`: a byte-order mark at the start chooses the encoding and is dropped;
// without one, `encoding` applies.
std::string decodeText(std::span<const std::uint8_t> bytes,
                       const TextEncoding& encoding = TextEncoding::utf8());

// UTF-8 decoding that keeps a leading byte-order mark as U+FEFF.
std::string decodeUtf8KeepBom(std::span<const std::uint8_t> bytes);

}  // namespace engine
