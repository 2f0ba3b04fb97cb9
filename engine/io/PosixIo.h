#pragma once

#include <string>
#include <string_view>

// POSIX helpers of the mapped file and of net/'s file and archive code; every failure is an
// IoError naming the path, except where said.
namespace engine::posix {

[[noreturn]] void throwIo(std::string_view what, std::string_view path, int err);

// True for a path that names a regular file (links followed); false for "" and folders.
bool isRegularFile(const std::string& path);

// Creates the folder part of a target path; a bare file name has none and is refused with
// ArgumentError.
void ensureParentFolder(const std::string& path);

}  // namespace engine::posix
