#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/Object.h"

namespace engine {

// A 2D image in memory, 8-bit RGBA, rows from the top. Shared by the sprites made from it.
class Texture : public Object {
public:
    enum class Format { Rgba32 };

    // A texture of the given size, every pixel transparent black.
    Texture(int width, int height, Format format = Format::Rgba32);

    int width() const { return width_; }
    int height() const { return height_; }
    Format format() const { return format_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    // Replaces size and pixels by a PNG or JPEG image; false, and the texture unchanged, when
    // the bytes are neither.
    bool loadImage(std::span<const std::uint8_t> bytes);

    // Frees the pixels; the texture then counts as destroyed.
    void release();

private:
    int width_;
    int height_;
    Format format_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace engine
