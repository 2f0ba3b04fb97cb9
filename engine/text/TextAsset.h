#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/text/TextDecoder.h"

namespace engine {

// An asset holding raw bytes of text, as the asset system hands it over.
class TextAsset {
public:
    TextAsset() = default;
    TextAsset(std::string name, std::vector<std::uint8_t> bytes)
        : name_(std::move(name)), bytes_(std::move(bytes)) {}

    const std::string& name() const { return name_; }
    std::span<const std::uint8_t> bytes() const { return bytes_; }
    // The bytes decoded as text: UTF-8 unless a byte-order mark chooses another encoding.
    std::string text() const { return decodeText(bytes_); }

private:
    std::string name_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace engine
