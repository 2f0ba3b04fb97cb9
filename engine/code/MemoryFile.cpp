#include "engine/code/MemoryFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "engine/base/Errors.h"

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

MemoryFile::Writer::Writer()
    : file_(::memfd_create("code-module", MFD_CLOEXEC | MFD_ALLOW_SEALING)) {
    if (!file_) {
        fail("cannot make one");
    }
}

void MemoryFile::Writer::append(std::span<const std::uint8_t> bytes) {
    if (!file_.writeAll(bytes.data(), bytes.size())) {
        fail("cannot write it");
    }
    size_ += bytes.size();
}

MemoryFile MemoryFile::Writer::seal() {
    // Sealed, so the bytes stay what was written, for the loader and for every reader.
    if (::fcntl(file_.get(), F_ADD_SEALS,
                F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        fail("cannot seal it");
    }
    const std::uint8_t* data = nullptr;
    if (size_ > 0) {
        void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, file_.get(), 0);
        if (mapped == MAP_FAILED) {
            fail("cannot map it");
        }
        data = static_cast<const std::uint8_t*>(mapped);
    }
    return MemoryFile(std::make_shared<const Sealed>(std::move(file_), data, size_));
}

MemoryFile MemoryFile::copyOf(std::span<const std::uint8_t> bytes) {
    Writer writer;
    writer.append(bytes);
    return writer.seal();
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
