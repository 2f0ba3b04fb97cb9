/*
 * Converts encoded bytes to UTF-8, either through the UTF-8 sanitizer or through an iconv
 * descriptor held for the object's lifetime. The constructor makes that choice once, and decode
 * follows it by testing the descriptor for null. The free functions decode a whole buffer in one
 * final call.
 */
#include "engine/text/TextDecoder.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "engine/base/Errors.h"
#include "engine/text/Utf16.h"

namespace engine {

TextDecoder::TextDecoder(const TextEncoding& encoding) : encoding_(encoding) {
    if (encoding_.kind() == TextEncoding::Kind::Utf8) {
        return;
    }
    iconv_t cd = iconv_open("UTF-8", encoding_.name().c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw ArgumentError("unknown text encoding: " + encoding_.name());
    }
    cd_ = cd;
}

TextDecoder::~TextDecoder() {
    if (cd_) {
        iconv_close(static_cast<iconv_t>(cd_));
    }
}

// The caller must present unconsumed bytes again, followed by more data. For UTF-16LE, the bytes
// 41 00 42 append "A" and return 2; with final set they append "A" and U+FFFD and return 3.
std::size_t TextDecoder::decode(const std::uint8_t* data, std::size_t size, bool final,
                                std::string& out) {
    if (!cd_) {
        return utf16::appendSanitizedUtf8(out, data, size, final);
    }

    auto cd = static_cast<iconv_t>(cd_);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(data));
    std::size_t inLeft = size;
    char chunk[16384];
    while (inLeft > 0) {
        char* o = chunk;
        std::size_t oLeft = sizeof chunk;
        const std::size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
        // Saved before the append, which may allocate and change errno.
        const int err = errno;
        // Output made before an error is kept, so the text stays in order with any replacement
        // that follows.
        out.append(chunk, static_cast<std::size_t>(o - chunk));
        if (rc != static_cast<std::size_t>(-1)) {
            continue;
        }
        // The chunk is full; the next round empties it and goes on from the advanced input
        // pointer.
        if (err == E2BIG) {
            continue;
        }
        if (err == EILSEQ) {
            // Skip one code unit of the bad input and stand a replacement in its place.
            const std::size_t skip = std::min(encoding_.unitSize(), inLeft);
            in += skip;
            inLeft -= skip;
            utf16::appendUtf8(out, utf16::kReplacement);
            continue;
        }
        if (err == EINVAL) {  // incomplete character at the end
            if (!final) {
                break;
            }
            utf16::appendUtf8(out, utf16::kReplacement);
            in += inLeft;
            inLeft = 0;
            break;
        }
        throw IoError(std::string("text decoding failed: ") + std::strerror(err));
    }
    return size - inLeft;
}

std::string decodeText(std::span<const std::uint8_t> bytes, const TextEncoding& encoding) {
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    auto bom = TextEncoding::detectBom(p, n);
    // A mark overrides the encoding the caller asked for.
    TextDecoder decoder(bom ? bom->encoding : encoding);
    if (bom) {
        p += bom->bomSize;
        n -= bom->bomSize;
    }
    std::string out;
    out.reserve(n);
    decoder.decode(p, n, true, out);
    return out;
}

std::string decodeUtf8KeepBom(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    utf16::appendSanitizedUtf8(out, bytes.data(), bytes.size(), true);
    return out;
}

}  // namespace engine
