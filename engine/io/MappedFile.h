#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/io/FileDescriptor.h"

namespace engine {

// A regular file opened and mapped read-only, the one way the file utilities read a file: its
// bytes are read where the page cache holds them, without a copy. Walking it in windows drops
// each window from the process once it is used, so a large file never stays resident as a whole.
class MappedFile {
public:
    static constexpr std::size_t kWindow = 8u << 20;

    // Nothing when no regular file exists at the path (a folder, a FIFO, ""); IoError
    // when one exists but cannot be opened or mapped.
    static std::optional<MappedFile> open(const std::string& path);

    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const std::string& path() const { return path_; }
    std::size_t size() const { return size_; }
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

    // Lets the pages of [from, to) go from this process; the bytes stay readable.
    void release(std::size_t from, std::size_t to) const;

    // Calls `use` with each window of the file in order, releasing a window after its call.
    template <class Use>
    void walk(Use&& use) const {
        for (std::size_t at = 0; at < size_; at += kWindow) {
            const std::size_t end = at + kWindow < size_ ? at + kWindow : size_;
            use(std::span<const std::uint8_t>(data_ + at, end - at));
            release(at, end);
        }
    }

private:
    MappedFile(std::string path, FileDescriptor fd, const std::uint8_t* data, std::size_t size);
    void unmap();

    std::string path_;
    FileDescriptor fd_;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace engine
