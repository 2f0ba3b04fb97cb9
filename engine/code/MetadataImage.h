#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/code/SupplementResult.h"

namespace engine {

// The metadata image of an ahead-of-time module. Layout, little-endian:
//   "QMDI", u16 version (1), u16 flags (0),
//   u32 length + module name (UTF-8), u32 entry count, per entry u32 length + text,
//   u32 CRC-32 of every byte before it; nothing after.
struct MetadataImage {
    static constexpr std::uint16_t currentVersion = 1;
    static constexpr std::uint32_t maxNameLength = 4096;
    static constexpr std::uint32_t maxEntryLength = 65536;

    std::string moduleName;
    // What the image describes of the module (type and instantiation names).
    std::vector<std::string> entries;

    // ArgumentError for an empty or overlong module name or an overlong entry.
    std::vector<std::uint8_t> encode() const;

    // Ok and the image, BadImage or UnsupportedVersion.
    static SupplementResult decode(std::span<const std::uint8_t> bytes, MetadataImage& out);
};

}  // namespace engine
