// A PNG decoded by cairo into straight (not premultiplied) RGBA, for
// looking at the panel's bitmaps pixel by pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct Pixel
{
    double r = 0.0; // 0..255, straight alpha
    double g = 0.0;
    double b = 0.0;
    double a = 0.0;

    double luminance() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
};

struct PngImage
{
    int width = 0;
    int height = 0;
    bool hasAlpha = false; // decoded as ARGB32 rather than RGB24
    std::vector<Pixel> pixels;

    const Pixel& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // Nothing when the bytes are not a PNG cairo can read.
    static std::optional<PngImage> decode(const uint8_t* data, size_t size);
    static std::optional<PngImage> decode(const std::vector<uint8_t>& bytes)
    {
        return decode(bytes.data(), bytes.size());
    }
};
