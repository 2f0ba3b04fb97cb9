#include "net/PendingFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string_view>

#include "net/PosixIo.h"

namespace net {
namespace {

// A name beside the target that no other writer picks.
std::string tempName(std::string_view base) {
    static std::atomic<unsigned> counter{0};
    static const unsigned salt = std::random_device{}();
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%d.%x.%x.part", static_cast<int>(::getpid()), salt,
                  counter.fetch_add(1));
    return std::string(base) + suffix;
}

}  // namespace

PendingFile::PendingFile(int dirFd, std::string target)
    : dirFd_(dirFd), target_(std::move(target)) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = tempName(target_);
        int fd = ::openat(dirFd_, temp_.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            fd_.reset(fd);
            return;
        }
        if (errno != EEXIST) {
            posix::throwIo("cannot create file", target_, errno);
        }
    }
    posix::throwIo("cannot create file", target_, EEXIST);
}

PendingFile::~PendingFile() {
    if (!committed_) {
        fd_.reset();
        ::unlinkat(dirFd_, temp_.c_str(), 0);
    }
}

void PendingFile::commit() {
    if (::close(fd_.release()) != 0) {
        posix::throwIo("cannot write file", target_, errno);
    }
    if (::renameat(dirFd_, temp_.c_str(), dirFd_, target_.c_str()) != 0) {
        posix::throwIo("cannot replace file", target_, errno);
    }
    committed_ = true;
}

}  // namespace net
