#include "engine/code/MemoryFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "engine/Errors.h"

namespace engine {
namespace {

[[noreturn]] void fail(const char* what) {
    throw IoError(std::string("in-memory file: ") + what + ": " + std::strerror(errno));
}

}  // namespace

struct MemoryFile::Sealed {
    Sealed(FileDescriptor sealedFile, const std::uint8_t* mapped, std::size_t bytes)
        : file(std::move(sealedFile)), data(mapped), size(bytes) {}
    ~Sealed() {
        if (data != nullptr) {
            ::munmap(const_cast<std::uint8_t*>(data), size);
        }
    }
    Sealed(const Sealed&) = delete;
    Sealed& operator=(const Sealed&) = delete;
    FileDescriptor file;
    const std::uint8_t* data;
    std::size_t size;
};

MemoryFile::Writer::Writer(std::size_t capacity)
    : file_(::memfd_create("code-module", MFD_CLOEXEC | MFD_ALLOW_SEALING)) {
    if (!file_) {
        fail("cannot make one");
    }
    map(capacity);
}

MemoryFile::Writer::~Writer() {
    if (data_ != nullptr) {
        ::munmap(data_, capacity_);
    }
}

void MemoryFile::Writer::map(std::size_t capacity) {
    if (::ftruncate(file_.get(), static_cast<off_t>(capacity)) != 0) {
        fail("cannot size it");
    }
    if (data_ != nullptr) {
        ::munmap(data_, capacity_);
        data_ = nullptr;
        capacity_ = 0;
    }
    if (capacity == 0) {
        return;
    }
    void* data = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_SHARED, file_.get(), 0);
    if (data == MAP_FAILED) {
        fail("cannot map it");
    }
    data_ = static_cast<std::uint8_t*>(data);
    capacity_ = capacity;
#ifdef MADV_POPULATE_WRITE
    // The pages in one call rather than one fault each as they are first written.
    ::madvise(data_, capacity_, MADV_POPULATE_WRITE);
#endif
}

void MemoryFile::Writer::grow(std::size_t capacity) {
    if (capacity > capacity_) {
        map(capacity);  // the file keeps what was written; only the mapping is new
    }
}

MemoryFile MemoryFile::Writer::seal(std::size_t size) {
    if (data_ != nullptr) {
        ::munmap(data_, capacity_);
        data_ = nullptr;
    }
    capacity_ = 0;
    if (::ftruncate(file_.get(), static_cast<off_t>(size)) != 0) {
        fail("cannot size it");
    }
    // Sealed, so the bytes stay what was written, for the loader and for every reader.
    if (::fcntl(file_.get(), F_ADD_SEALS,
                F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        fail("cannot seal it");
    }
    const std::uint8_t* data = nullptr;
    if (size > 0) {
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, file_.get(), 0);
        if (mapped == MAP_FAILED) {
            fail("cannot map it");
        }
        data = static_cast<const std::uint8_t*>(mapped);
    }
    return MemoryFile(std::make_shared<const Sealed>(std::move(file_), data, size));
}

MemoryFile MemoryFile::copyOf(std::span<const std::uint8_t> bytes) {
    Writer writer(bytes.size());
    if (!bytes.empty()) {
        std::memcpy(writer.data(), bytes.data(), bytes.size());
    }
    return writer.seal(bytes.size());
}

std::span<const std::uint8_t> MemoryFile::bytes() const {
    if (!sealed_) {
        return {};
    }
    return {sealed_->data, sealed_->size};
}

int MemoryFile::fd() const {
    return sealed_ ? sealed_->file.get() : -1;
}

}  // namespace engine
