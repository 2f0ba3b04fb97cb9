#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Small POSIX file helpers of the file utilities; every failure is an engine::IoError naming the
// path, except where said.
namespace net::posix {

[[noreturn]] void throwIo(std::string_view what, std::string_view path, int err);

// True for a path that names a regular file (links followed); false for "" and folders.
bool isRegularFile(const std::string& path);

// Reads up to n bytes; fewer only at the end of the file.
std::size_t readSome(int fd, std::uint8_t* dst, std::size_t n, std::string_view path);
void writeAll(int fd, const std::uint8_t* src, std::size_t n, std::string_view path);
void pwriteAll(int fd, const std::uint8_t* src, std::size_t n, off_t at, std::string_view path);

// Creates the folder part of a target path; a bare file name has none and is refused with
// engine::ArgumentError.
void ensureParentFolder(const std::string& path);

}  // namespace net::posix
