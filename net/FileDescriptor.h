/*
 * Gives one descriptor a single owner that can be moved but not copied: a move takes the number
 * through release() and leaves -1 behind, which stands for holding nothing.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace net {

// An owned POSIX file descriptor, closed when the holder goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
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

    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    // Closes the held descriptor before taking `fd`, so `fd` must not be the one already held.
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_;
};

}  // namespace net
