/*
 * Builds encoded images in memory whose pixels can be computed from their coordinates. Both
 * encoders start from the same raw pixel buffer, which has four channels for PNG and three for
 * JPEG. PNG goes through libpng's simplified API in a sizing call and a writing call, while JPEG
 * goes through libjpeg row by row into a buffer that the library allocates.
 */
#include "tests/support/TestImages.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

// jpeglib needs the stdio types declared first.
#include <jpeglib.h>
#include <png.h>

namespace quilltest {
namespace {
// Rows are packed without padding. Three channels are written without a check, so channels must be
// 3 or 4. With width 400 and 3 channels, pixel (300, 2) starts at byte (2 * 400 + 300) * 3 = 3300
// and has red 300 % 256 = 44.
std::vector<std::uint8_t> pattern(int width, int height, int channels) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * width + x) * channels];
            p[0] = static_cast<std::uint8_t>(x % 256);
            p[1] = static_cast<std::uint8_t>(y % 256);
            p[2] = 128;
            if (channels == 4) {
                p[3] = 255;
            }
        }
    }
    return px;
}
}  // namespace

std::vector<std::uint8_t> makePng(int width, int height) {
    const auto px = pattern(width, height, 4);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only stores the needed size. The row stride 0 means tightly packed
    // rows, which matches pattern.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, nullptr)) {
        throw std::runtime_error("png size");
    }
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, px.data(), 0, nullptr)) {
        throw std::runtime_error("png write");
    }
    // The second call stores the number of bytes really written in size.
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> makeJpeg(int width, int height) {
    const auto px = pattern(width, height, 3);
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    // The standard handler ends the process on a fatal error, so no error return is checked below.
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so it has to be set first.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<std::uint8_t*>(px.data()) +
                       static_cast<std::size_t>(info.next_scanline) * width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // buffer and size hold their final values only after jpeg_finish_compress.
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    // Memory from jpeg_mem_dest belongs to the caller, and destroying the compressor does not
    // release it.
    std::free(buffer);
    return out;
}

}  // namespace quilltest
