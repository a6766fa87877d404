// Colours of the artwork as straight (not premultiplied) RGBA in 0..1.
#pragma once

#include <algorithm>
#include <cstdint>

namespace zelvar::artwork {

struct Rgba
{
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 1.0;
};

// 0xRRGGBB, opaque unless an alpha is given.
constexpr Rgba rgb(uint32_t hex, double alpha = 1.0)
{
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha};
}

inline Rgba withAlpha(Rgba c, double alpha)
{
    c.a = alpha;
    return c;
}

inline Rgba mix(const Rgba& from, const Rgba& to, double t)
{
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

// Brightness scaled by a factor (alpha kept), clamped to 0..1.
inline Rgba scaled(const Rgba& c, double factor)
{
    const auto clamp01 = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return {clamp01(c.r * factor), clamp01(c.g * factor), clamp01(c.b * factor), c.a};
}

} // namespace zelvar::artwork
