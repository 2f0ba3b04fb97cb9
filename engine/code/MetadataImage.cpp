#include "engine/code/MetadataImage.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "engine/base/Errors.h"

namespace engine {
namespace {

constexpr std::uint8_t magic[4] = {'Q', 'M', 'D', 'I'};

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

void putText(std::vector<std::uint8_t>& out, const std::string& text) {
    put32(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

std::uint32_t crcOf(std::span<const std::uint8_t> bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes a uInt length; feed large inputs in pieces.
    while (!bytes.empty()) {
        const std::size_t n = std::min<std::size_t>(bytes.size(), 1u << 30);
        crc = crc32(crc, bytes.data(), static_cast<uInt>(n));
        bytes = bytes.subspan(n);
    }
    return static_cast<std::uint32_t>(crc);
}

// Bounds-checked reading; any read past the end marks the reader failed.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool failed() const { return failed_; }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return bytes_.size() - pos_; }

    std::uint32_t read(int width) {
        if (failed_ || remaining() < static_cast<std::size_t>(width)) {
            failed_ = true;
            return 0;
        }
        std::uint32_t v = 0;
        for (int i = 0; i < width; ++i) {
            v |= static_cast<std::uint32_t>(bytes_[pos_ + i]) << (8 * i);
        }
        pos_ += width;
        return v;
    }

    std::string text(std::uint32_t maxLength) {
        const std::uint32_t length = read(4);
        if (failed_ || length > maxLength || remaining() < length) {
            failed_ = true;
            return {};
        }
        std::string out(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length;
        return out;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

}  // namespace

std::vector<std::uint8_t> MetadataImage::encode() const {
    if (moduleName.empty() || moduleName.size() > maxNameLength ||
        moduleName.find('\0') != std::string::npos) {
        throw ArgumentError("metadata image: the module name must be 1 to " +
                            std::to_string(maxNameLength) + " bytes without NUL");
    }
    std::vector<std::uint8_t> out(std::begin(magic), std::end(magic));
    put16(out, currentVersion);
    put16(out, 0);
    putText(out, moduleName);
    put32(out, static_cast<std::uint32_t>(entries.size()));
    for (const auto& entry : entries) {
        if (entry.size() > maxEntryLength) {
            throw ArgumentError("metadata image: an entry is longer than " +
                                std::to_string(maxEntryLength) + " bytes");
        }
        putText(out, entry);
    }
    put32(out, crcOf(out));
    return out;
}

SupplementResult MetadataImage::decode(std::span<const std::uint8_t> bytes, MetadataImage& out) {
    if (bytes.size() < 8 || std::memcmp(bytes.data(), magic, sizeof magic) != 0) {
        return SupplementResult::BadImage;
    }
    Reader r(bytes.subspan(4));
    if (r.read(2) != currentVersion) {
        return SupplementResult::UnsupportedVersion;
    }
    if (bytes.size() < 12) {
        return SupplementResult::BadImage;
    }
    const std::size_t body = bytes.size() - 4;
    Reader crc(bytes.subspan(body));
    if (crcOf(bytes.first(body)) != crc.read(4)) {
        return SupplementResult::BadImage;
    }
    Reader fields(bytes.first(body).subspan(6));
    MetadataImage image;
    const std::uint32_t flags = fields.read(2);
    image.moduleName = fields.text(maxNameLength);
    const std::uint32_t count = fields.read(4);
    // Each entry takes at least its length field, which bounds a lying count.
    if (fields.failed() || flags != 0 || image.moduleName.empty() ||
        image.moduleName.find('\0') != std::string::npos || count > fields.remaining() / 4) {
        return SupplementResult::BadImage;
    }
    image.entries.reserve(count);
    for (std::uint32_t i = 0; i < count && !fields.failed(); ++i) {
        image.entries.push_back(fields.text(maxEntryLength));
    }
    if (fields.failed() || fields.remaining() != 0) {
        return SupplementResult::BadImage;
    }
    out = std::move(image);
    return SupplementResult::Ok;
}

}  // namespace engine
