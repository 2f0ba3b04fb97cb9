/*
 * Creates a uniquely named temporary file, passes writes to it, and on commit closes it and
 * renames it onto the target. The folder descriptor is used for opening, renaming and removal
 * alike, so the three calls resolve relative names from the same place. Until commit succeeds, the
 * destructor owns the cleanup.
 */
#include "engine/io/ReplaceFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "engine/base/Errors.h"

namespace engine {
namespace {

// Reads errno itself, so call it directly after the failed system call.
[[noreturn]] void fail(const char* what, const std::filesystem::path& target) {
    throw IoError(std::string(what) + " '" + target.string() + "': " + std::strerror(errno));
}

// A name beside the target that no other writer picks, in this process or another; O_EXCL
// catches the rare clash.
std::filesystem::path tempName(const std::filesystem::path& target) {
    // One generator per thread needs no lock; the process id in the suffix separates processes.
    thread_local std::mt19937 random{std::random_device{}()};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%d.%08x.part", static_cast<int>(::getpid()),
                  static_cast<unsigned>(random()));
    return target.string() + suffix;
}

}  // namespace

// AT_FDCWD resolves a relative target against the working directory.
ReplaceFile::ReplaceFile(std::filesystem::path target) : ReplaceFile(AT_FDCWD, std::move(target)) {}

ReplaceFile::ReplaceFile(int folder, std::filesystem::path name)
    : folder_(folder), target_(std::move(name)) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = tempName(target_);
        file_.reset(::openat(folder_, temp_.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (file_) {
            return;
        }
        // Only a name clash is worth another attempt with a new suffix; other errors would just
        // repeat.
        if (errno != EEXIST) {
            fail("cannot create file", target_);
        }
    }
    fail("cannot create file", target_);
}

ReplaceFile::~ReplaceFile() {
    // This also runs after a failed commit, so the temporary file goes then too.
    if (!committed_) {
        file_.reset();
        ::unlinkat(folder_, temp_.c_str(), 0);
    }
}

void ReplaceFile::write(std::span<const std::uint8_t> bytes) {
    if (!file_.writeAll(bytes.data(), bytes.size())) {
        fail("cannot write file", target_);
    }
}

void ReplaceFile::write(std::string_view text) {
    write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void ReplaceFile::commit() {
    // Closed first: a write the kernel deferred may only fail here.
    if (!file_.close()) {
        fail("cannot write file", target_);
    }
    if (::renameat(folder_, temp_.c_str(), folder_, target_.c_str()) != 0) {
        fail("cannot replace file", target_);
    }
    // Set only after the rename, when the temporary name no longer exists.
    committed_ = true;
}

}  // namespace engine
