/*
 * Converts colours between float channels and hexadecimal text. Writing passes each channel
 * through channelByte and emits its high then low digit; reading looks digits up with hexDigit and
 * divides the byte by 255. Eight digits that are parsed and written again come back the same, but
 * for upper case and the dropped '#'.
 */
#include "engine/view/HtmlColor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {
int channelByte(float v) {
    if (!(v > 0)) {
        return 0;  // also NaN
    }
    return static_cast<int>(std::lround(std::min(v, 1.0f) * 255.0f));
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}
}  // namespace

std::string HtmlColor::toRgbaHex(Rgba c) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (float v : {c.r, c.g, c.b, c.a}) {
        const int byte = channelByte(v);
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

std::optional<Rgba> HtmlColor::parse(std::string_view text) {
    if (text.empty() || text.front() != '#') {
        return std::nullopt;
    }
    text.remove_prefix(1);
    const std::size_t n = text.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) {
        return std::nullopt;
    }
    const bool shortForm = n <= 4;
    const std::size_t channels = shortForm ? n : n / 2;
    // Alpha starts at 1 because the three-channel forms never reach v[3].
    std::array<float, 4> v{0, 0, 0, 1};
    for (std::size_t i = 0; i < channels; ++i) {
        int byte = 0;
        if (shortForm) {
            const int d = hexDigit(text[i]);
            if (d < 0) {
                return std::nullopt;
            }
            // A short digit stands for itself doubled: 8 gives 136, which is 0x88, and F gives
            // 255.
            byte = d * 17;
        } else {
            const int hi = hexDigit(text[2 * i]);
            const int lo = hexDigit(text[2 * i + 1]);
            if (hi < 0 || lo < 0) {
                return std::nullopt;
            }
            byte = hi * 16 + lo;
        }
        v[i] = static_cast<float>(byte) / 255.0f;
    }
    return Rgba{v[0], v[1], v[2], v[3]};
}

}  // namespace engine
