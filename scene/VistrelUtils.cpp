/*
 * Evaluates and measures cubic curves, and converts colours to and from text.
 */
#include "scene/VistrelUtils.h"

#include "engine/base/Errors.h"
#include "engine/view/HtmlColor.h"

using engine::Vec3;

Vec3 VistrelUtils::CalculateCubicBezierPoint(float t, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3) {
    // The four weights add up to 1 for any t; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
    const float u = 1 - t;
    const float uu = u * u;
    const float tt = t * t;
    return p0 * (uu * u) + p1 * (3 * uu * t) + p2 * (3 * u * tt) + p3 * (tt * t);
}

void VistrelUtils::ArcLengthUtil(Vec3 A, Vec3 B, Vec3 C, Vec3 D, std::uint32_t subdiv, float& L) {
    if (subdiv > 0) {
        // Repeated midpoints split the curve at t = 0.5 into two cubics that meet at M and
        // together trace the same curve.
        const Vec3 AB = A + (B - A) * 0.5f;
        const Vec3 BC = B + (C - B) * 0.5f;
        const Vec3 CD = C + (D - C) * 0.5f;
        const Vec3 ABC = AB + (BC - AB) * 0.5f;
        const Vec3 BCD = BC + (CD - BC) * 0.5f;
        const Vec3 M = ABC + (BCD - ABC) * 0.5f;
        ArcLengthUtil(A, AB, ABC, M, subdiv - 1, L);
        ArcLengthUtil(M, BCD, CD, D, subdiv - 1, L);
        return;
    }
    // The chord is at most the curve's length and the control polygon at least that, so their mean
    // is the estimate: a chord of 1 and a polygon of 3 add 2.
    const float chord = (D - A).length();
    const float polygon = (B - A).length() + (C - B).length() + (D - C).length();
    L += (chord + polygon) * 0.5f;
}

std::string VistrelUtils::colorToString(engine::Rgba CColor) {
    // Appended rather than joined with operator+, which GCC 12 at -O3 takes for an overlapping
    // copy (-Wrestrict).
    std::string text = "#";
    text += engine::HtmlColor::toRgbaHex(CColor);
    return text;
}

engine::Rgba VistrelUtils::stringToColor(std::string_view col) {
    if (auto parsed = engine::HtmlColor::parse(col)) {
        return *parsed;
    }
    throw engine::FormatError("not a colour: \"" + std::string(col) + "\"");
}
