#pragma once

#include <cstdint>
#include <vector>

namespace quilltest {

// Encoded images for tests; pixel (x, y) has red x % 256, green y % 256, blue 128, opaque.
std::vector<std::uint8_t> makePng(int width, int height);
std::vector<std::uint8_t> makeJpeg(int width, int height);

}  // namespace quilltest
