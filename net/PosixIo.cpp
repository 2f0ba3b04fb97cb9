#include "net/PosixIo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/Errors.h"

namespace net::posix {

void throwIo(std::string_view what, std::string_view path, int err) {
    throw engine::IoError(std::string(what) + " '" + std::string(path) +
                          "': " + std::strerror(err));
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::size_t readSome(int fd, std::uint8_t* dst, std::size_t n, std::string_view path) {
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = ::read(fd, dst + done, n - done);
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwIo("cannot read file", path, errno);
        }
        if (r == 0) {
            break;
        }
        done += static_cast<std::size_t>(r);
    }
    return done;
}

void writeAll(int fd, const std::uint8_t* src, std::size_t n, std::string_view path) {
    while (n > 0) {
        ssize_t w = ::write(fd, src, n);
        if (w < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwIo("cannot write file", path, errno);
        }
        src += w;
        n -= static_cast<std::size_t>(w);
    }
}

void pwriteAll(int fd, const std::uint8_t* src, std::size_t n, off_t at, std::string_view path) {
    while (n > 0) {
        ssize_t w = ::pwrite(fd, src, n, at);
        if (w < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwIo("cannot write file", path, errno);
        }
        src += w;
        at += w;
        n -= static_cast<std::size_t>(w);
    }
}

void ensureParentFolder(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) {
        throw engine::ArgumentError("path '" + path + "' has no folder part");
    }
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) {
        throwIo("cannot create folder", parent.string(), ec.value());
    }
}

}  // namespace net::posix
