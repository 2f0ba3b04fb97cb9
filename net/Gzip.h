#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/code/MemoryFile.h"

namespace engine {
class MappedFile;
}  // namespace engine

namespace net {

// gzip of whole files.
class Gzip {
public:
    Gzip() = delete;

    // The content of the file's gzip members, joined. The input is streamed through the
    // inflater window by window and the output allocated once from the size the trailer names
    // (grown only when the file holds more than one member or lies about it). Data that is not
    // gzip throws engine::FormatError.
    static std::vector<std::uint8_t> decompress(const engine::MappedFile& file);
    // The same into an in-memory file, which a code module loads from without a copy.
    static engine::MemoryFile decompressToMemoryFile(const engine::MappedFile& file);

    // Writes `data` as one gzip member at the customary level, replacing the file at `path`
    // only once it is complete.
    static void compressToFile(std::span<const std::uint8_t> data, const std::string& path);
};

}  // namespace net
