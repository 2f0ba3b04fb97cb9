/*
 * Wraps a few path operations and turns their failures into exceptions that carry the path and the
 * system's error text.
 */
#include "engine/io/PosixIo.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "engine/base/Errors.h"

namespace engine::posix {

// The error code is a parameter, not read from errno, so a code held in a std::error_code can be
// reported too.
void throwIo(std::string_view what, std::string_view path, int err) {
    throw IoError(std::string(what) + " '" + std::string(path) + "': " + std::strerror(err));
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    // A failed stat, such as for a missing file, also counts as false.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void ensureParentFolder(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) {
        throw ArgumentError("path '" + path + "' has no folder part");
    }
    std::error_code ec;
    // An existing folder sets no error, so only ec decides. For "a/b/c.txt" this creates "a/b".
    fs::create_directories(parent, ec);
    if (ec) {
        throwIo("cannot create folder", parent.string(), ec.value());
    }
}

}  // namespace engine::posix
