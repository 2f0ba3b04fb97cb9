#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/Culture.h"

namespace tdx::cellparse {

enum class WholeResult { Ok, Format, Overflow };

// A whole number: white space around, an optional leading sign of the culture, decimal digits
// and nothing else; Overflow when it is well formed but outside [min, max].
WholeResult parseWhole(std::string_view text, std::int64_t min, std::int64_t max,
                       std::int64_t& value, const engine::Culture& culture);

// A float: white space around, an optional sign, digits with the culture's group separators in
// the integer part, at most one decimal separator, an optional exponent; or the culture's
// infinity and not-a-number texts. Rounded once to the nearest 32-bit float.
std::optional<float> parseFloat(std::string_view text, const engine::Culture& culture);

// "True" or "False" in any letter case, with white space and NUL characters around it ignored.
std::optional<bool> parseBool(std::string_view text);

}  // namespace tdx::cellparse
