#pragma once

#include <span>
#include <string>
#include <vector>

namespace engine {
class MappedFile;
}  // namespace engine

namespace net {

// The MD5 digests of several files made together on one core: up to eight files are digested
// side by side in the lanes of 256-bit vectors, so a set of files takes about the time of the
// largest. It takes the 256-bit forms of the AVX-512 rotate and three-input logic, which shorten
// each step's chain of dependent instructions to four; a processor without them, or one file
// alone, gets Md5::of each. Each file's windows are released as they are used, as
// engine::MappedFile::walk does.
class Md5Batch {
public:
    Md5Batch() = delete;

    // Lower-case hex digests, in the order of `files`.
    static std::vector<std::string> hexOf(std::span<const engine::MappedFile* const> files);
};

}  // namespace net
