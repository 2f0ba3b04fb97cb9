#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/OpenSslHandles.h"

namespace engine {
class MappedFile;
}  // namespace engine

namespace net {

// An MD5 digest built piece by piece, given as the digest text: 32 lower-case hex digits.
class Md5 {
public:
    Md5();

    void update(std::span<const std::uint8_t> bytes);
    std::string hex();

    // The digest text of the whole file.
    static std::string of(const engine::MappedFile& file);
    // The digest text of a digest's bytes.
    static std::string textOf(std::span<const std::uint8_t> digest);

private:
    engine::DigestContextHandle ctx_;
};

}  // namespace net
