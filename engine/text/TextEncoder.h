#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/TextEncoding.h"

namespace engine {

// Turns UTF-8 text into bytes of an encoding piece by piece. Invalid UTF-8 is written as U+FFFD;
// a character the encoding cannot hold is written as '?'.
class TextEncoder {
public:
    explicit TextEncoder(const TextEncoding& encoding);
    ~TextEncoder();
    TextEncoder(const TextEncoder&) = delete;
    TextEncoder& operator=(const TextEncoder&) = delete;

    const TextEncoding& encoding() const { return encoding_; }

    // Appends the bytes of `text` to `out`; returns the number of input bytes consumed. Unless
    // `final`, an incomplete UTF-8 sequence at the end is left for the next call.
    std::size_t encode(std::string_view text, bool final, std::string& out);

private:
    TextEncoding encoding_;
    void* cd_ = nullptr;
    std::string scratch_;
};

// The bytes of `text` in `encoding`, starting with the encoding's byte-order mark if it has one.
std::vector<std::uint8_t> encodeText(std::string_view text, const TextEncoding& encoding);

}  // namespace engine
