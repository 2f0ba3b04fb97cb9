#include "engine/FileBytes.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/Errors.h"

namespace engine {

std::vector<std::uint8_t> readFileBytes(const std::string& path) {
    // A folder opens as a stream on Linux and fails only on the first read, with an error of the
    // stream library's own.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        throw IoError("cannot read " + path + ": it is a folder");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw IoError("cannot read " + path);
    }
    try {
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        if (!in.bad()) {
            return bytes;
        }
    } catch (const std::ios_base::failure&) {
    }
    throw IoError("cannot read " + path);
}

}  // namespace engine
