/*
 * Computes MD5 through an OpenSSL context that the constructor starts, update() feeds and hex()
 * ends. For a whole file, of() runs that sequence over the mapping's windows.
 */
#include "net/Md5.h"

#include <openssl/evp.h>

#include "engine/base/Errors.h"
#include "engine/io/MappedFile.h"

namespace net {

Md5::Md5() : ctx_(EVP_MD_CTX_new()) {
    if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_md5(), nullptr) != 1) {
        throw engine::Error("MD5 digest is not available");
    }
}

void Md5::update(std::span<const std::uint8_t> bytes) {
    // An empty span may carry a null pointer, so it never reaches OpenSSL.
    if (!bytes.empty() && EVP_DigestUpdate(ctx_.get(), bytes.data(), bytes.size()) != 1) {
        throw engine::Error("MD5 digest failed");
    }
}

// Finalizes the context, so call it once and pass no more bytes afterwards.
std::string Md5::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx_.get(), digest, &length) != 1) {
        throw engine::Error("MD5 digest failed");
    }
    return textOf({digest, length});
}

std::string Md5::textOf(std::span<const std::uint8_t> digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (const std::uint8_t byte : digest) {
        // High half first: 0x3a becomes "3a".
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 0xF]);
    }
    return text;
}

std::string Md5::of(const engine::MappedFile& file) {
    Md5 md5;
    file.walk([&md5](std::span<const std::uint8_t> window) { md5.update(window); });
    return md5.hex();
}

}  // namespace net
