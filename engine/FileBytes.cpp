/*
 * Loads a whole file into one buffer sized from fstat, then corrected to what the reads deliver;
 * failures leave as an IoError naming the path.
 */
#include "engine/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/base/Errors.h"
#include "engine/io/FileDescriptor.h"

namespace engine {
namespace {

[[noreturn]] void cannotRead(const std::string& path, int err) {
    throw IoError("cannot read " + path + ": " + std::strerror(err));
}

}  // namespace

std::vector<std::uint8_t> readFileBytes(const std::string& path) {
    FileDescriptor file = FileDescriptor::open(path, O_RDONLY);
    if (!file) {
        cannotRead(path, errno);
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) {
        cannotRead(path, errno);
    }
    // Opening a folder read-only can succeed, so folders are turned away here.
    if (S_ISDIR(st.st_mode)) {
        throw IoError("cannot read " + path + ": it is a folder");
    }
    // One read of the size the file has; a file that grew meanwhile is read on to its end.
    std::vector<std::uint8_t> bytes(S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0);
    const auto readInto = [&](std::uint8_t* dst, std::size_t n) -> std::size_t {
        const std::ptrdiff_t got = file.readFull(dst, n);
        if (got < 0) {
            cannotRead(path, errno);
        }
        return static_cast<std::size_t>(got);
    };
    std::size_t done = readInto(bytes.data(), bytes.size());
    // A full buffer may not be the end: 100 bytes grown to 130 read as 100, 30, then 0.
    // Non-regular files start at size 0 and are read wholly here.
    if (done == bytes.size()) {
        std::uint8_t more[16384];
        while (const std::size_t got = readInto(more, sizeof more)) {
            bytes.insert(bytes.end(), more, more + got);
        }
        done = bytes.size();
    }
    // Drops the tail when the file shrank after fstat.
    bytes.resize(done);
    return bytes;
}

}  // namespace engine
