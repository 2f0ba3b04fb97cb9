#include "engine/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Errors.h"

namespace engine {
namespace {

class OpenFile {
public:
    explicit OpenFile(int fd) : fd(fd) {}
    ~OpenFile() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    const int fd;
};

[[noreturn]] void cannotRead(const std::string& path, int err) {
    throw IoError("cannot read " + path + ": " + std::strerror(err));
}

}  // namespace

std::vector<std::uint8_t> readFileBytes(const std::string& path) {
    OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) {
        cannotRead(path, errno);
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) {
        cannotRead(path, errno);
    }
    if (S_ISDIR(st.st_mode)) {
        throw IoError("cannot read " + path + ": it is a folder");
    }
    // One read of the size the file has; a file that grew meanwhile is read on to its end.
    std::vector<std::uint8_t> bytes(S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0);
    std::size_t done = 0;
    const auto readInto = [&](std::uint8_t* dst, std::size_t n) -> std::size_t {
        for (;;) {
            const ssize_t got = ::read(file.fd, dst, n);
            if (got >= 0) {
                return static_cast<std::size_t>(got);
            }
            if (errno != EINTR) {
                cannotRead(path, errno);
            }
        }
    };
    while (done < bytes.size()) {
        const std::size_t got = readInto(bytes.data() + done, bytes.size() - done);
        if (got == 0) {
            break;
        }
        done += got;
    }
    if (done == bytes.size()) {
        std::uint8_t more[16384];
        while (const std::size_t got = readInto(more, sizeof more)) {
            bytes.insert(bytes.end(), more, more + got);
        }
        done = bytes.size();
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace engine
