#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "engine/io/FileDescriptor.h"

namespace engine {

// Writes a file beside its target, under a fresh name, and renames it over the target once
// complete: a reader sees the old file or the whole new one, never a part. A write that fails or
// is abandoned (the holder goes without commit) leaves the target as it was and removes the
// temporary file. Failures are IoErrors naming the target.
class ReplaceFile {
public:
    // The temporary file goes in the target's folder, which must exist.
    explicit ReplaceFile(std::filesystem::path target);
    // The same inside the open folder `folder` (not owned), `name` relative to it; the name is
    // never followed through a symbolic link.
    ReplaceFile(int folder, std::filesystem::path name);
    ~ReplaceFile();
    ReplaceFile(const ReplaceFile&) = delete;
    ReplaceFile& operator=(const ReplaceFile&) = delete;

    const std::filesystem::path& target() const { return target_; }
    // The temporary file, for writers that need the descriptor itself (positioned writes).
    FileDescriptor& file() { return file_; }

    void write(std::span<const std::uint8_t> bytes);
    void write(std::string_view text);
    // Closes the temporary file and renames it over the target.
    void commit();

private:
    int folder_;
    std::filesystem::path target_;
    std::filesystem::path temp_;
    FileDescriptor file_;
    bool committed_ = false;
};

}  // namespace engine
