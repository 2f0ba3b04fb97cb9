/*
 * Opens a regular file, maps it read-only and owns both the mapping and the descriptor until
 * destruction. The path is checked before opening and the open descriptor again afterwards, since
 * the file may be replaced in between. Moving hands the mapping over and leaves the source empty,
 * so it is unmapped once. Pages given up by release() are read in again from the file on the next
 * access.
 */
#include "engine/io/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "engine/io/PosixIo.h"

namespace engine {
namespace {

std::size_t pageSize() {
    static const std::size_t size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

}  // namespace

std::optional<MappedFile> MappedFile::open(const std::string& path) {
    if (!posix::isRegularFile(path)) {
        return std::nullopt;
    }
    // Non-blocking, so a FIFO put in the file's place since the check does not wait for a writer.
    FileDescriptor fd = FileDescriptor::open(path, O_RDONLY | O_NONBLOCK);
    if (!fd) {
        // The file vanished after the check above, which counts as absent and not as an error.
        if (errno == ENOENT) {
            return std::nullopt;
        }
        posix::throwIo("cannot open file", path, errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        posix::throwIo("cannot read file", path, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    // mmap refuses a length of zero, so an empty file is held with a null pointer and no mapping.
    if (size == 0) {
        return MappedFile(path, std::move(fd), nullptr, 0);
    }
    // The descriptor's size at this moment fixes the length of the mapping; later growth of the
    // file is not seen.
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (data == MAP_FAILED) {
        posix::throwIo("cannot read file", path, errno);
    }
    ::madvise(data, size, MADV_SEQUENTIAL);
    return MappedFile(path, std::move(fd), static_cast<const std::uint8_t*>(data), size);
}

MappedFile::MappedFile(std::string path, FileDescriptor fd, const std::uint8_t* data,
                       std::size_t size)
    : path_(std::move(path)), fd_(std::move(fd)), data_(data), size_(size) {}

MappedFile::~MappedFile() {
    unmap();
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::move(other.fd_)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        // Must come before size_ is overwritten, as munmap needs the old mapping's length.
        unmap();
        path_ = std::move(other.path_);
        fd_ = std::move(other.fd_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void MappedFile::unmap() {
    if (data_ != nullptr) {
        ::munmap(const_cast<std::uint8_t*>(data_), size_);
        data_ = nullptr;
    }
}

void MappedFile::release(std::size_t from, std::size_t to) const {
    // Whole pages only; the partial page at either end stays.
    const std::size_t page = pageSize();
    // The start rounds up and the end down. With 4096-byte pages, [5000, 13000) gives [8192,
    // 12288). When `to` is the file's size it is kept as is, so the last, partly filled page goes
    // too; madvise needs only the start aligned.
    const std::size_t start = (from + page - 1) / page * page;
    const std::size_t end = to == size_ ? to : to / page * page;
    if (data_ != nullptr && start < end) {
        ::madvise(const_cast<std::uint8_t*>(data_) + start, end - start, MADV_DONTNEED);
    }
}

}  // namespace engine
