#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// The whole content of a file; an IoError when it cannot be read.
std::vector<std::uint8_t> readFileBytes(const std::string& path);

}  // namespace engine
