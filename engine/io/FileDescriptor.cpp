/*
 * Wraps the POSIX calls on one descriptor so that callers see neither interrupted calls nor, in
 * the full variants, short transfers. The positional versions use pread and pwrite and leave the
 * file position alone. Nothing here throws on an I/O failure: errno is left for the caller to
 * read, before another call can change it.
 */
#include "engine/io/FileDescriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace engine {
namespace {

// Calls `once(to, room, done)`, one read, until `size` bytes have come or the file ends; the
// count, or -1 on failure.
template <class ReadOnce>
std::ptrdiff_t readUntilFull(void* dst, std::size_t size, ReadOnce once) {
    auto* at = static_cast<std::uint8_t*>(dst);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = once(at + done, size - done, done);
        // An interrupted read moved nothing, so the same range is asked for again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Bytes read before the failure are in the buffer, but their count is lost to the caller.
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            // A 300-byte file read with a size of 1000 ends here and returns 300, so a short count
            // means the end of the file.
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::ptrdiff_t>(done);
}

}  // namespace

FileDescriptor FileDescriptor::open(const std::filesystem::path& path, int flags, mode_t mode) {
    // O_CLOEXEC keeps the descriptor from passing to a program started with exec; the mode matters
    // only when the flags create a file.
    return FileDescriptor(::open(path.c_str(), flags | O_CLOEXEC, mode));
}

void FileDescriptor::reset(int fd) noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
}

bool FileDescriptor::close() {
    // Released first, so the destructor cannot close the number again after the kernel has given
    // it to another file. An empty holder counts as success.
    const int fd = release();
    // Linux releases the descriptor even when close fails, so it is never retried.
    return fd < 0 || ::close(fd) == 0;
}

std::ptrdiff_t FileDescriptor::readSome(void* dst, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd_, dst, size);
        if (n >= 0 || errno != EINTR) {
            return n;
        }
    }
}

std::ptrdiff_t FileDescriptor::readFull(void* dst, std::size_t size) {
    return readUntilFull(dst, size, [this](std::uint8_t* to, std::size_t room, std::size_t) {
        return ::read(fd_, to, room);
    });
}

std::ptrdiff_t FileDescriptor::readFullAt(void* dst, std::size_t size, std::uint64_t offset) {
    return readUntilFull(dst, size, [&](std::uint8_t* to, std::size_t room, std::size_t done) {
        // From offset 4096 with 1000 bytes already read, the next read starts at 5096.
        return ::pread(fd_, to, room, static_cast<off_t>(offset + done));
    });
}

// On false, part of the data may already be written and the position moved; a size of 0 succeeds
// without a call.
bool FileDescriptor::writeAll(const void* src, std::size_t size) {
    const auto* at = static_cast<const std::uint8_t*>(src);
    while (size > 0) {
        const ssize_t n = ::write(fd_, at, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;  // a write that makes no progress would loop for ever
            }
            return false;
        }
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool FileDescriptor::writeAllAt(const void* src, std::size_t size, std::uint64_t offset) {
    const auto* at = static_cast<const std::uint8_t*>(src);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, at, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        // Pointer, offset and remaining size move together, so a partial write resumes at the
        // first unwritten byte.
        at += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace engine
