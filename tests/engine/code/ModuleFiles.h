#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/FileBytes.h"

namespace quilltest {

// The bytes of a built module, as a download would hand them over.
inline std::vector<std::uint8_t> readModule(const std::string& path) {
    return engine::readFileBytes(path);
}

}  // namespace quilltest
