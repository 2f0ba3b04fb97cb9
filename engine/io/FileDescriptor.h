#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <utility>

namespace engine {

// An owned POSIX file descriptor, closed when the holder goes. The reads and writes retry calls
// a signal interrupted; a failure answers -1 or false and leaves errno telling why, so that each
// caller words its own message.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    // open(2) with O_CLOEXEC added; an empty holder (errno set) when the file cannot be opened.
    static FileDescriptor open(const std::filesystem::path& path, int flags, mode_t mode = 0666);

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    // Closes the descriptor held, if any, and takes `fd`. A failure of that close goes unseen:
    // use close() where a deferred write error matters.
    void reset(int fd = -1) noexcept;
    // Closes now; false (errno set) when the kernel reports a failure, such as a write it could
    // not complete. The descriptor is gone either way.
    bool close();

    // One read of up to `size` bytes; 0 at the end of the file, -1 on failure.
    std::ptrdiff_t readSome(void* dst, std::size_t size);
    // Reads until `size` bytes or the end of the file; the count, or -1 on failure.
    std::ptrdiff_t readFull(void* dst, std::size_t size);
    // The same from `offset`, without moving the file position.
    std::ptrdiff_t readFullAt(void* dst, std::size_t size, std::uint64_t offset);
    // Writes every byte at the file position, or at `offset` without moving it.
    bool writeAll(const void* src, std::size_t size);
    bool writeAllAt(const void* src, std::size_t size, std::uint64_t offset);

private:
    int fd_ = -1;
};

}  // namespace engine
