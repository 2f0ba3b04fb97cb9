/*
 * Converts UTF-8 text to a target encoding, with the same split as the decoder: a null descriptor
 * means UTF-8 output through the sanitizer. For other targets the text is first sanitized into a
 * scratch buffer and then fed to iconv in chunks. encodeText puts the byte-order mark in front, as
 * encode itself adds none.
 */
#include "engine/text/TextEncoder.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "engine/base/Errors.h"
#include "engine/text/Utf16.h"

namespace engine {

TextEncoder::TextEncoder(const TextEncoding& encoding) : encoding_(encoding) {
    if (encoding_.kind() == TextEncoding::Kind::Utf8) {
        return;
    }
    iconv_t cd = iconv_open(encoding_.name().c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw ArgumentError("unknown text encoding: " + encoding_.name());
    }
    cd_ = cd;
}

TextEncoder::~TextEncoder() {
    if (cd_) {
        iconv_close(static_cast<iconv_t>(cd_));
    }
}

std::size_t TextEncoder::encode(std::string_view text, bool final, std::string& out) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    if (!cd_) {
        return utf16::appendSanitizedUtf8(out, data, text.size(), final);
    }

    // iconv gets only valid UTF-8, so its errors are characters the target cannot hold.
    scratch_.clear();
    // The count refers to the caller's text, not to scratch_, whose length can differ: one invalid
    // byte becomes the three bytes of U+FFFD.
    const std::size_t consumed = utf16::appendSanitizedUtf8(scratch_, data, text.size(), final);
    auto cd = static_cast<iconv_t>(cd_);
    char* in = scratch_.data();
    std::size_t inLeft = scratch_.size();
    char chunk[16384];
    bool question = false;
    // The second condition matters when the last character cannot be held: inLeft is then 0, but
    // its question mark is still to be written.
    while (inLeft > 0 || question) {
        char* o = chunk;
        std::size_t oLeft = sizeof chunk;
        std::size_t rc;
        int err = 0;
        if (question) {
            // The question mark goes through iconv as well, so it takes the target's form, for
            // example two bytes in a 16-bit encoding.
            char q = '?';
            char* qp = &q;
            std::size_t qLeft = 1;
            rc = iconv(cd, &qp, &qLeft, &o, &oLeft);
            err = errno;
            question = false;
        } else {
            rc = iconv(cd, &in, &inLeft, &o, &oLeft);
            err = errno;
        }
        out.append(chunk, static_cast<std::size_t>(o - chunk));
        if (rc != static_cast<std::size_t>(-1) || err == E2BIG) {
            continue;
        }
        if (err == EILSEQ || err == EINVAL) {
            // Skip one whole UTF-8 character.
            std::size_t skip = 1;
            // Bytes of the form 10xxxxxx continue a character. For the euro sign, E2 82 AC, skip
            // grows from 1 to 3, so one character yields one question mark, not three.
            while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) {
                ++skip;
            }
            in += skip;
            inLeft -= skip;
            question = true;
            continue;
        }
        throw IoError(std::string("text encoding failed: ") + std::strerror(err));
    }
    return consumed;
}

std::vector<std::uint8_t> encodeText(std::string_view text, const TextEncoding& encoding) {
    TextEncoder encoder(encoding);
    std::string out;
    auto bom = encoding.preamble();
    // The mark is taken from the encoding passed in, so utf8() writes EF BB BF and
    // utf8WithoutBom() nothing.
    out.append(reinterpret_cast<const char*>(bom.data()), bom.size());
    encoder.encode(text, true, out);
    return {out.begin(), out.end()};
}

}  // namespace engine
