#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/io/FileDescriptor.h"

namespace engine {

// Bytes held in an anonymous in-memory file: written once, then sealed and read only. The code
// runtime loads a module straight from one, so bytes made in one (a decompressed module) reach
// the dynamic loader without being copied into a file of their own. Copies share the file.
class MemoryFile {
public:
    // Writes a new file by appending, then seals it. Written through the file rather than a
    // mapping of it: the kernel then allocates its pages without a fault, or a later unmap, each.
    class Writer {
    public:
        Writer();

        void append(std::span<const std::uint8_t> bytes);
        // The file of the bytes appended; the writer is done.
        MemoryFile seal();

    private:
        FileDescriptor file_;
        std::size_t size_ = 0;
    };

    MemoryFile() = default;
    static MemoryFile copyOf(std::span<const std::uint8_t> bytes);

    std::span<const std::uint8_t> bytes() const;
    std::size_t size() const { return bytes().size(); }
    bool empty() const { return size() == 0; }
    // The file's descriptor, open as long as a copy of this lives; -1 for an empty default.
    int fd() const;

private:
    struct Sealed;
    explicit MemoryFile(std::shared_ptr<const Sealed> sealed) : sealed_(std::move(sealed)) {}
    std::shared_ptr<const Sealed> sealed_;
};

}  // namespace engine
