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
    // Writes a new file of up to `capacity` bytes in place, then seals it.
    class Writer {
    public:
        explicit Writer(std::size_t capacity);
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        // The writable bytes, `capacity` of them; their pages are in place already.
        std::uint8_t* data() { return data_; }
        std::size_t capacity() const { return capacity_; }
        // Makes room for `capacity` bytes, keeping those written.
        void grow(std::size_t capacity);
        // The file of the first `size` bytes written; the writer is done.
        MemoryFile seal(std::size_t size);

    private:
        void map(std::size_t capacity);
        FileDescriptor file_;
        std::uint8_t* data_ = nullptr;
        std::size_t capacity_ = 0;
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
