/*
 * Owns a cairo image surface together with its pixel size and scale. The unit constructor converts
 * unit sizes with pixels() and delegates to withPixels, which creates the cairo surface and sets
 * its device scale. A move hands over the pointer and leaves null behind, so only one destructor
 * releases it. fillPixels writes straight into the surface's memory, so it flushes before writing
 * and marks the surface dirty afterwards.
 */
#include "Surface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace zelvar::artwork {

int Surface::pixels(int units, double scale)
{
    // lround rounds halves away from zero: 17 units at 1.5 give 25.5, so 26 pixels.
    return static_cast<int>(std::lround(units * scale));
}

Surface::Surface(int width, int height, double scale) : Surface(withPixels(pixels(width, scale), pixels(height, scale), scale))
{
}

Surface Surface::withPixels(int pixelWidth, int pixelHeight, double scale)
{
    // The test is negated so that NaN, which fails every comparison, is rejected along with zero,
    // negative and infinite scales.
    if (!(scale > 0.0 && std::isfinite(scale)))
        throw std::runtime_error("invalid scale " + std::to_string(scale));
    Surface made;
    made.w = pixelWidth;
    made.h = pixelHeight;
    made.s = scale;
    made.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    // cairo reports a failed creation through the surface's status rather than a null pointer, so
    // the status is checked here.
    if (cairo_surface_status(made.surface) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("cannot create a ") + std::to_string(pixelWidth) + " x " +
                                 std::to_string(pixelHeight) + " surface: " +
                                 cairo_status_to_string(cairo_surface_status(made.surface)));
    if (scale != 1.0)
        cairo_surface_set_device_scale(made.surface, scale, scale);
    return made;
}

Surface::~Surface()
{
    if (surface)
        cairo_surface_destroy(surface);
}

Surface::Surface(Surface&& other) noexcept
    : surface(std::exchange(other.surface, nullptr)), w(other.w), h(other.h), s(other.s)
{
}

Surface& Surface::operator=(Surface&& other) noexcept
{
    if (this != &other)
    {
        if (surface)
            cairo_surface_destroy(surface);
        surface = std::exchange(other.surface, nullptr);
        w = other.w;
        h = other.h;
        s = other.s;
    }
    return *this;
}

void Surface::fillPixels(const std::function<Rgba(double x, double y)>& shade)
{
    // Pending cairo drawing must reach memory before the raw writes, and mark_dirty below tells
    // cairo that the memory changed.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const auto channel = [](double v) {
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    // Pixel p's centre is at (p + 0.5) / s units, which is the 1x pixel
    // index (p + 0.5) / s - 0.5: exactly p at scale 1.
    const auto unit = [this](int p) { return s == 1.0 ? static_cast<double>(p) : (p + 0.5) / s - 0.5; };
    for (int y = 0; y < h; ++y)
    {
        // Rows are located by stride, which may be larger than four bytes times the width.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        const double uy = unit(y);
        for (int x = 0; x < w; ++x)
        {
            const Rgba c = shade(unit(x), uy);
            // Alpha is clamped before it premultiplies the colour, so no colour channel exceeds
            // alpha: white at alpha 0.5 stores 128 in every channel.
            const double a = std::clamp(c.a, 0.0, 1.0);
            // Cairo keeps premultiplied colour in native-endian words.
            row[x] = (channel(a) << 24) | (channel(c.r * a) << 16) | (channel(c.g * a) << 8) | channel(c.b * a);
        }
    }
    cairo_surface_mark_dirty(surface);
}

bool Surface::writePng(const std::string& path, std::string& error) const
{
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    if (status == CAIRO_STATUS_SUCCESS)
        return true;
    error = cairo_status_to_string(status);
    return false;
}

Context::Context(const Surface& target) : cr(cairo_create(target.get()))
{
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(std::string("cannot create a drawing context: ") + cairo_status_to_string(cairo_status(cr)));
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
}

Context::~Context()
{
    cairo_destroy(cr);
}

} // namespace zelvar::artwork
