#pragma once

#include <string>

#include "net/FileDescriptor.h"

namespace net {

// A file written under a temporary name beside its target and renamed over it only when
// complete, so a failed write never touches the target. Uncommitted, it is removed.
class PendingFile {
public:
    // `dirFd` is the folder the target lies in (AT_FDCWD: target is a path).
    PendingFile(int dirFd, std::string target);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    int fd() const { return fd_.get(); }
    const std::string& target() const { return target_; }

    void commit();

private:
    int dirFd_;
    std::string target_;
    std::string temp_;
    FileDescriptor fd_;
    bool committed_ = false;
};

}  // namespace net
