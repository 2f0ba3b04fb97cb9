/*
 * Holds RGBA pixels and fills them from PNG or JPEG bytes. loadImage picks a decoder by the
 * leading signature bytes, decodes into locals and moves the result into the texture only on
 * success. PNG goes through libpng's simplified API straight to RGBA; JPEG is read as RGB by
 * libjpeg, whose errors return by longjmp, and is then widened with opaque alpha.
 */
#include "engine/view/Texture.h"

#include <csetjmp>
#include <cstdio>

// jpeglib needs the stdio types declared first.
#include <jpeglib.h>
#include <png.h>

#include "engine/base/Errors.h"

namespace engine {
namespace {
// Bounds memory as well: 16384 * 16384 * 4 is 2^30 bytes, which still fits 32-bit size arithmetic.
constexpr int kMaxSide = 16384;

// Frees what libpng holds for an image however the read ends; freeing twice is harmless.
struct PngImage {
    // libpng refuses an image whose version is not set before the read begins.
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
    png_image image{};
};

bool decodePng(std::span<const std::uint8_t> bytes, int& w, int& h,
               std::vector<std::uint8_t>& out) {
    PngImage png;
    png_image& image = png.image;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide ||
        image.height > kMaxSide) {
        return false;
    }
    // Has to be set between begin and finish: it makes libpng convert any source layout to RGBA,
    // and PNG_IMAGE_SIZE depends on it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top first.
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        return false;
    }
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    out = std::move(pixels);
    return true;
}

// mgr must stay the first member: libjpeg hands back only a pointer to it, which jpegFail casts to
// the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, so this jumps back to the setjmp in
// decodeJpegInto.
void jpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
// Replaces the default handler, which prints messages to stderr.
void jpegQuiet(j_common_ptr) {}

// Kept free of C++ objects with destructors between setjmp and longjmp.
bool decodeJpegInto(std::span<const std::uint8_t> bytes, jpeg_decompress_struct& info,
                    JpegError& err, std::vector<std::uint8_t>& rgb, int& w, int& h) {
    // Yields 0 when first called and 1 when jpegFail jumps here. It comes before the first libjpeg
    // call, as any of them may fail.
    if (setjmp(err.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        return false;
    }
    // Takes effect only between reading the header and starting decompression; greyscale sources
    // also come out with three components.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_width == 0 || info.output_height == 0 ||
        info.output_width > static_cast<unsigned>(kMaxSide) ||
        info.output_height > static_cast<unsigned>(kMaxSide) || info.output_components != 3) {
        return false;
    }
    w = static_cast<int>(info.output_width);
    h = static_cast<int>(info.output_height);
    rgb.resize(static_cast<std::size_t>(w) * h * 3);
    // The library advances output_scanline as it delivers rows, which moves the loop on. At width
    // 100, row 2 starts at byte 600.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb.data() + static_cast<std::size_t>(info.output_scanline) * w * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

// Owns the decoder, error state and RGB buffer, so they outlive a longjmp out of decodeJpegInto
// and are cleaned up here on failure too.
bool decodeJpeg(std::span<const std::uint8_t> bytes, int& w, int& h,
                std::vector<std::uint8_t>& out) {
    jpeg_decompress_struct info{};
    JpegError err{};
    // The error manager must be in place before the decompressor is created, since creation can
    // already report an error.
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.output_message = jpegQuiet;
    std::vector<std::uint8_t> rgb;
    const bool ok = decodeJpegInto(bytes, info, err, rgb, w, h);
    jpeg_destroy_decompress(&info);
    if (!ok) {
        return false;
    }
    out.resize(static_cast<std::size_t>(w) * h * 4);
    // Widens three bytes to four: pixel 1 moves from bytes 3..5 to bytes 4..6, with alpha in byte
    // 7.
    for (std::size_t i = 0, n = static_cast<std::size_t>(w) * h; i < n; ++i) {
        out[i * 4] = rgb[i * 3];
        out[i * 4 + 1] = rgb[i * 3 + 1];
        out[i * 4 + 2] = rgb[i * 3 + 2];
        out[i * 4 + 3] = 255;
    }
    return true;
}
}  // namespace

Texture::Texture(int width, int height, Format format)
    : width_(width), height_(height), format_(format) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        throw ArgumentError("Texture: size out of range");
    }
    pixels_.assign(static_cast<std::size_t>(width) * height * 4, 0);
}

bool Texture::loadImage(std::span<const std::uint8_t> bytes) {
    if (destroyed()) {
        throw MissingObjectError("Texture: the texture is destroyed");
    }
    // Locals, because a decoder may set the size and then fail on the pixel data.
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> pixels;
    // The length test comes first, as png_sig_cmp reads eight bytes.
    const bool png = bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
    const bool jpeg = bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    const bool ok =
        (png && decodePng(bytes, w, h, pixels)) || (jpeg && decodeJpeg(bytes, w, h, pixels));
    if (!ok) {
        return false;
    }
    width_ = w;
    height_ = h;
    pixels_ = std::move(pixels);
    return true;
}

void Texture::release() {
    // clear alone keeps the capacity, hence the shrink. Width and height keep their old values
    // although pixels() is now empty.
    pixels_.clear();
    pixels_.shrink_to_fit();
    markDestroyed();
}

}  // namespace engine
