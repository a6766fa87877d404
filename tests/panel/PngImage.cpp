/*
 * Decodes PNG bytes held in memory into a PngImage of straight-alpha pixels. A Reader tracks how
 * far cairo has consumed the buffer, and readBytes feeds cairo's stream decoder from it. decode
 * then copies each 32-bit pixel word out of the cairo image surface and undoes cairo's
 * premultiplication. The surface is destroyed on every return path.
 */
#include "PngImage.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace {

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t offset;
};

cairo_status_t readBytes(void* closure, unsigned char* target, unsigned int length)
{
    auto* reader = static_cast<Reader*>(closure);
    // The check compares against the remaining bytes rather than adding offset and length, so the
    // sum cannot wrap. A request past the end fails the whole decode.
    if (length > reader->size - reader->offset)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(target, reader->data + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::optional<PngImage> PngImage::decode(const uint8_t* data, size_t size)
{
    Reader reader{data, size, 0};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readBytes, &reader);
    // cairo hands back an error surface instead of null when reading fails, so the status is
    // checked and that surface is still destroyed.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    PngImage image;
    image.width = cairo_image_surface_get_width(surface);
    image.height = cairo_image_surface_get_height(surface);
    const auto format = cairo_image_surface_get_format(surface);
    image.hasAlpha = format == CAIRO_FORMAT_ARGB32;
    // Only the two 32-bit-per-pixel formats are unpacked below. Any other format cairo produces is
    // rejected.
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
    {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    const unsigned char* bytes = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
    {
        // Rows are stride bytes apart, which can exceed width * 4, so each row is addressed from
        // the surface base.
        const auto* row = reinterpret_cast<const uint32_t*>(bytes + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < image.width; ++x)
        {
            const uint32_t word = row[x];
            const double a = image.hasAlpha ? static_cast<double>(word >> 24) : 255.0;
            const auto unpremultiply = [a](uint32_t channel) {
                // cairo stores colour premultiplied. For example, a = 128 and a stored red of 64
                // give 64 * 255 / 128 = 127.5. Fully transparent pixels get colour 0, and the min
                // keeps rounding from going above 255.
                return a > 0.0 ? std::min(255.0, channel * 255.0 / a) : 0.0;
            };
            Pixel& p = image.pixels[static_cast<size_t>(y) * image.width + x];
            p.a = a;
            p.r = unpremultiply((word >> 16) & 0xFF);
            p.g = unpremultiply((word >> 8) & 0xFF);
            p.b = unpremultiply(word & 0xFF);
        }
    }
    cairo_surface_destroy(surface);
    return image;
}
