#pragma once

#include <cstddef>
#include <cstdint>

// Checking UTF-8 with 256-bit vectors, 64 bytes at a time, where the processor has AVX2. It finds
// whether whole chunks are valid, not where a fault lies: utf16::validUtf8Prefix checks on from
// the last chunk it passes, character by character.
namespace engine::utf8check {

// Whether the processor can run validChunks.
bool wideAvailable();

// The length of the longest run of whole 64-byte chunks at the start of `data` that holds no
// fault of UTF-8, counting the characters that start before each chunk and run into it; a
// character that runs on past the last of them is not checked. 0 without AVX2.
std::size_t validChunks(const std::uint8_t* data, std::size_t size);

}  // namespace engine::utf8check
