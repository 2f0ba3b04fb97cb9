#include "engine/FileBytes.h"

#include <fstream>
#include <iterator>

#include "engine/Errors.h"

namespace engine {

std::vector<std::uint8_t> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw IoError("cannot read " + path);
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw IoError("cannot read " + path);
    }
    return bytes;
}

}  // namespace engine
