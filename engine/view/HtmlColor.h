#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/view/Rgba.h"

namespace engine {

// Colours as HTML-style hexadecimal text.
class HtmlColor {
public:
    // "RRGGBBAA", upper-case, each channel clamped to 0..1 and rounded to 0..255.
    static std::string toRgbaHex(Rgba colour);
    // Reads "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" (either case); alpha is 1 when absent.
    // Nothing for any other text.
    static std::optional<Rgba> parse(std::string_view text);
};

}  // namespace engine
