#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Vec.h"
#include "engine/view/Rgba.h"

// Curve and colour helpers of the dolly rail.
class VistrelUtils {
public:
    VistrelUtils() = delete;

    // The cubic Bezier point at `t` (not clamped).
    static engine::Vec3 CalculateCubicBezierPoint(float t, engine::Vec3 p0, engine::Vec3 p1,
                                                  engine::Vec3 p2, engine::Vec3 p3);
    // Adds the curve's approximate length to `L`, halving it `subdiv` times.
    static void ArcLengthUtil(engine::Vec3 A, engine::Vec3 B, engine::Vec3 C, engine::Vec3 D,
                              std::uint32_t subdiv, float& L);
    // "#RRGGBBAA".
    static std::string colorToString(engine::Rgba CColor);
    // Reads the forms of HtmlColor::parse; throws FormatError for anything else.
    static engine::Rgba stringToColor(std::string_view col);
};
